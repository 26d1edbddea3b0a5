/*
 * Collects the findings of the AI map checks in one numbered list and hands it to the editor host,
 * or to a log hook when there is no host. ValidateMap first rebuilds the table of excluded
 * entities, then runs the graph checks, whose results become list entries, and last the smart
 * object check. The checks themselves are hooks in one shared table, and a hook that is not set is
 * skipped. Report and ReportAtLoad only present what the list holds, so they belong after
 * validation.
 */
#include "AI/AIMapValidator.h"

#include "EditorInterface/Host/EditorHost.h"
#include "platform/window/MessageBox.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Owned here: made by the first GetInstance and deleted by ReleaseInstance. A GetInstance after
// that makes a new, separate object, so pointers must not be kept across a release.
cAIMapValidator* g_validator = nullptr;

// Rows with fewer than seven names leave the remaining slots null, and BuildExclusionList skips
// those. A longer row needs a larger array.
struct sExclusionRow {
    const char* level;
    const char* names[7];
};

// Entities of shipped levels whose placement the checks must not report.
const sExclusionRow kExclusions[] = {
    {"levels/1_1_besieged_village", {"Enemy111", "Enemy95"}},
    {"levels/1_5_swamp", {"Smart_o257", "Smart_o127"}},
    {"levels/1_4_haunting_path", {"GHorse", "RightWarg", "LeftWarg", "RightLycan", "LeftLycan"}},
    {"levels/2_3_underground_cave", {"Enemy252", "Enemy248"}},
    {"levels/3_0_the_gauntlet", {"Enemy311", "Enemy313", "Enemy315"}},
    {"levels/4_1_fortress", {"Enemy267", "EnemyTrollBig", "Smart_oViga1", "Smart_oViga2"}},
    {"levels/4_2_fortress_witch", {"Enemy128", "Enemy131", "Enemy149"}},
    {"levels/5_1_dark_forest", {"Enemy2", "Enemy4"}},
    {"levels/5_2_isolated_village",
     {"Enemy3", "Enemy9", "Enemy17", "Smart_Tarrin_Estatua1", "Smart_Tarrin_Estatua2", "Smart_Tarrin_Estatua3"}},
    {"levels/5_4_abbey_catacombs", {"Smart_Resistance_Point1", "Smart_Resistance_Point2"}},
    {"levels/5_8_abbey_tower", {"Enemy57", "Enemy53", "Enemy51", "Enemy55"}},
    {"levels/6_3_castle_hall", {"Enemy3", "EnemyScene1", "Enemy564"}},
    {"levels/6_5_refectory", {"Smart_oMeat"}},
    {"levels/7_3_chromatic_observatory", {"Smart_PosRechargeMech"}},
    {"levels/7_3_chromatic_observatory_a", {"Enemy4", "Enemy6"}},
    {"levels/8_1_tower_base", {"Enemy56", "Enemy58", "Enemy60", "Enemy62"}},
    {"levels/8_4_the_throne_room", {"Enemy4"}},
    {"levels/9_1_bones_forest", {"Enemy"}},
    {"levels/10_1_marsh_of_silence",
     {"Smart_CoffinA_1", "Smart_CoffinB1_1", "Smart_CoffinB1_2", "Smart_CoffinB2_1", "Smart_CoffinB2_2",
      "Smart_CoffinB2_3"}},
    {"levels/10_3_Cementery", {"Enemy44"}},
    {"levels/10_5_crematory_oven", {"Smart_Enemy6", "Smart_Enemy7", "Smart_Enemy9", "Smart_Enemy11"}},
    {"levels/11_8_dracolich", {"Zuvoz"}},
};

} // namespace

// Returns a reference to one static table, so a hook assigned through it is seen by every later
// check. Callers must test a hook before calling it.
sAIMapValidatorHooks& AIMapValidatorHooks() {
    static sAIMapValidatorHooks hooks;
    return hooks;
}

cAIMapValidator* cAIMapValidator::GetInstance() {
    if (!g_validator)
        g_validator = new cAIMapValidator();
    return g_validator;
}

void cAIMapValidator::ReleaseInstance() {
    delete g_validator;
    g_validator = nullptr;
}

// Stores a null text as an empty one. The returned pointer refers to the entry inside m_warnings,
// for the caller to complete; ClearWarnings ends its life.
cAIMapValidator::sWarning* cAIMapValidator::AddWarning(int kind, const char* text) {
    m_warnings.emplace_back();
    sWarning& w = m_warnings.back();
    w.id = ++m_lastId;
    w.kind = kind;
    w.text = text ? text : "";
    return &w;
}

void cAIMapValidator::SetWarningPoints(sWarning* entry, const V3D& p1, const V3D& p2) {
    if (!entry)
        return;
    entry->position = p1;
    entry->position2 = p2;
    entry->hasPosition = true;
}

// Numbering restarts too, so the next warning gets id 1. An id kept from before the call may then
// find a different entry.
void cAIMapValidator::ClearWarnings() {
    m_warnings.clear();
    m_lastId = 0;
}

cAIMapValidator::sWarning* cAIMapValidator::FindWarning(int id) {
    for (sWarning& w : m_warnings)
        if (w.id == id)
            return &w;
    return nullptr;
}

// Lower-cases the level and cuts it to KEY_SIZE - 1 characters; null becomes an empty key. Adding
// and looking up both go through here, so "levels/10_3_Cementery" is found in any letter case.
std::string cAIMapValidator::ExclusionKey(const char* level) {
    char key[KEY_SIZE];
    std::snprintf(key, sizeof(key), "%s", level ? level : "");
    // The cast matters: tolower is undefined for negative values other than EOF, which a plain
    // char above 127 can give.
    for (char* c = key; *c; ++c)
        *c = char(std::tolower(static_cast<unsigned char>(*c)));
    return key;
}

// Mixes each character into h with a shift by 5 and two exclusive ors. For "ab", h is 97 after the
// first character and 97 ^ (98 ^ 3104) = 3107 after the second. The shift is done unsigned to
// avoid signed overflow, and the signed char cast gives the same bucket whether plain char is
// signed or not.
int cAIMapValidator::BucketOf(const std::string& key) {
    int32_t h = 0;
    for (char c : key) {
        const int32_t s = static_cast<signed char>(c);
        h = h ^ (s ^ int32_t(uint32_t(h) << 5));
    }
    int b = int(h % BUCKETS);
    // The remainder takes the sign of h, so a negative one is moved into range: -3 becomes BUCKETS
    // - 3.
    return b < 0 ? b + BUCKETS : b;
}

// Different levels can share a bucket, so the full key is compared before an entry is reused. A
// name already listed for the level, in any letter case, is not added twice.
void cAIMapValidator::AddExclusion(const char* level, const char* name) {
    if (!name)
        return;
    const std::string key = ExclusionKey(level);
    std::vector<sExclusion>& bucket = m_exclusions[BucketOf(key)];
    sExclusion* entry = nullptr;
    for (sExclusion& e : bucket)
        if (e.key == key)
            entry = &e;
    if (!entry) {
        bucket.push_back(sExclusion{key, {}});
        // Taken after push_back, which may move the bucket's entries.
        entry = &bucket.back();
    }
    for (const std::string& n : entry->names)
        if (strcasecmp(n.c_str(), name) == 0)
            return;
    entry->names.push_back(name);
}

// Emptying the buckets first makes repeated calls give the same table, but it also drops whatever
// was added through AddExclusion in between.
void cAIMapValidator::BuildExclusionList() {
    for (std::vector<sExclusion>& bucket : m_exclusions)
        bucket.clear();
    for (const sExclusionRow& row : kExclusions)
        for (const char* name : row.names)
            if (name)
                AddExclusion(row.level, name);
}

// The whole key has to match, not a prefix: the names of "levels/7_3_chromatic_observatory" do not
// apply to "levels/7_3_chromatic_observatory_a", which has its own row.
bool cAIMapValidator::IsInExclusionList(const char* level, const char* name) const {
    if (!name)
        return false;
    const std::string key = ExclusionKey(level);
    for (const sExclusion& e : m_exclusions[BucketOf(key)]) {
        if (e.key != key)
            continue;
        for (const std::string& n : e.names)
            if (strcasecmp(n.c_str(), name) == 0)
                return true;
    }
    return false;
}

// The exclusion list is asked before the geometry, so an excluded entity never reaches the hook.
// False can also mean that there is no class name or no hook, not only that the body fits.
bool cAIMapValidator::CollidesWithGeom(const char* level, const char* name, const char* actClass, bool flying,
                                       const V3D& point) const {
    if (!actClass || IsInExclusionList(level, name))
        return false;
    const sAIMapValidatorHooks& h = AIMapValidatorHooks();
    return h.bodyCollides && h.bodyCollides(actClass, flying, point);
}

// The exclusions come first so that a check asking for them finds the table filled. Existing
// warnings are kept; a caller wanting a fresh list calls ClearWarnings beforehand.
void cAIMapValidator::ValidateMap() {
    BuildExclusionList();
    CheckGraphs();
    const sAIMapValidatorHooks& h = AIMapValidatorHooks();
    if (h.checkSmartObjects)
        h.checkSmartObjects();
}

// Gives the entry the origin as its position. Callers that know the place overwrite it through
// SetWarningPoints; the version and OK lines keep the origin.
cAIMapValidator::sWarning* cAIMapValidator::AddGraphEntry(const char* text, bool error) {
    sWarning* w = AddWarning(KIND_GRAPH, text);
    w->error = error;
    SetWarningPoints(w, V3D(0, 0, 0), V3D(0, 0, 0));
    return w;
}

// The link, no-link and one-way checks each add either their errors or a single OK line, so a
// result with checkOn set always leaves entries in the list.
void cAIMapValidator::AddGraphEntries(const sAIGraphCheckResult& r, bool threeD) {
    if (!r.checkOn)
        return;
    const char* dim = threeD ? "3D" : "2D";
    char text[LINE_SIZE];
    for (int g = 0; g < r.numGraphs; ++g) {
        // A graph without an entry in versionOk counts as an error: with numGraphs 3 and two
        // flags, graph 2 is reported as ERROR.
        const bool ok = g < int(r.versionOk.size()) && r.versionOk[size_t(g)];
        std::snprintf(text, sizeof(text), "%s: %s GRAPH VERSION. NUM GRAPH: %d.", ok ? "OK" : "ERROR", dim, g);
        AddGraphEntry(text, !ok);
    }
    // The colliding points come in groups, three per link in 3D and two in 2D, of which the first
    // two become the warning's points. The loop condition ignores an incomplete last group: 7
    // points in 3D give links at 0 and 3.
    const size_t perLink = threeD ? 3 : 2;
    std::snprintf(text, sizeof(text), "Link between %s graph nodes collides with geometry", dim);
    for (size_t i = 0; i + perLink <= r.colliding.size(); i += perLink)
        SetWarningPoints(AddGraphEntry(text, true), r.colliding[i], r.colliding[i + 1]);
    if (r.colliding.empty()) {
        std::snprintf(text, sizeof(text), "OK: GRAPHS %s WITH CORRECT VERSIONS NOT COLLIDES WITH GEOMETRY", dim);
        AddGraphEntry(text, false);
    }
    std::snprintf(text, sizeof(text), "%s node with no link", dim);
    // A node is a single place, so it fills both points.
    for (const V3D& p : r.noLink)
        SetWarningPoints(AddGraphEntry(text, true), p, p);
    if (r.noLink.empty()) {
        std::snprintf(text, sizeof(text), "OK: GRAPHS %s WITH ALL NODES WITH LINKS", dim);
        AddGraphEntry(text, false);
    }
    // The 3D text's spelling is the one designers search the list for.
    const char* oneWay = threeD ? "3D node link not commmutative" : "2D node link not commutative";
    for (const V3D& p : r.oneWay)
        SetWarningPoints(AddGraphEntry(oneWay, true), p, p);
    if (r.oneWay.empty()) {
        std::snprintf(text, sizeof(text), "OK: GRAPHS %s WITH COMMUTATIVE LINKS", dim);
        AddGraphEntry(text, false);
    }
}

// Both graphs are checked before any entry is added, and the 3D entries are listed first. A graph
// whose hook returns false adds nothing, while the enemy check runs even if neither graph exists.
void cAIMapValidator::CheckGraphs() {
    const sAIMapValidatorHooks& h = AIMapValidatorHooks();
    sAIGraphCheckResult r3, r2;
    const bool has3D = h.checkGraph && h.checkGraph(true, &r3);
    const bool has2D = h.checkGraph && h.checkGraph(false, &r2);
    if (has3D)
        AddGraphEntries(r3, true);
    if (has2D)
        AddGraphEntries(r2, false);
    if (h.validateEnemiesNearGraph)
        h.validateEnemiesNearGraph();
}

void cAIMapValidator::PrintWarnings() const {
    const sAIMapValidatorHooks& h = AIMapValidatorHooks();
    char line[LINE_SIZE];
    for (const sWarning& w : m_warnings) {
        std::snprintf(line, sizeof(line), "%i: %s\n", w.id, w.text.c_str());
        if (h.graphLog)
            h.graphLog(line, w.error ? 255u : 0u);
    }
}

void cAIMapValidator::SendToHost() const {
    IEditorHost* host = GetEditorHost();
    if (!host) {
        // Without the editor the list still reaches the designer, in the log.
        PrintWarnings();
        return;
    }
    // Clearing the host's list first keeps a second send from doubling the entries. Only the text
    // and the error flag go over; ids and positions stay in m_warnings.
    host->ClearMapWarnings();
    host->ShowMapWarnings();
    for (const sWarning& w : m_warnings)
        host->AddMapWarning(w.text.c_str(), w.error);
}

// An empty list is confirmed with a box and the host is left alone. Otherwise the box appears only
// without a host, as the host shows the list itself.
void cAIMapValidator::Report() {
    if (m_warnings.empty()) {
        MessageBox("No errors :)", "Message", MB_OK | MB_TASKMODAL);
        return;
    }
    if (!GetEditorHost())
        MessageBox("There are errors on AI graph! Please check them...", "Message", MB_OK | MB_TASKMODAL);
    SendToHost();
}

// Unlike Report, it stays silent on an empty list and shows the box even when a host is present.
void cAIMapValidator::ReportAtLoad() {
    if (m_warnings.empty())
        return;
    MessageBox("There are errors on AI graph! Please check them...", "Message", MB_OK | MB_TASKMODAL);
    SendToHost();
}
