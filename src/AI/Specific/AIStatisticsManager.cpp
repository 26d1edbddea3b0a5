/*
 * Samples the player during the world update and turns what it sees into timers and yes/no
 * histories that enemy code can query. Update gathers steps until a sample period is full, then
 * hands the gathered time to five passes. The ratio methods read the histories those passes fill,
 * while gauntlet flags, time stamps and last choices are written by callers. Construction and
 * destruction both run Reset, which also restores configuration variables and runs the reset
 * hooks. A separate action log stays off until StartActionDebug and is printed when dumped.
 */
#include "AI/Specific/AIStatisticsManager.h"

#include "AI/AIWorldManagers.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

cIGvar ShowInfoCatchPlayerAIGvar("ShowInfoCatchPlayerAI", 0, GV_COMMAND, "0 = No Show, 1 = Show Inf. Catch To Player");

const char* PlayerAction(const cWalkCharEntity* player) {
    const cActCtrl* ctrl = player ? player->GetActCtrl() : nullptr;
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return name ? name : "";
}

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

} // namespace

// Configuration variables by name -----------------------------------------------------

int AIGvarInt(const char* name, int fallback) {
    // dynamic_cast gives null both for a missing variable and for one of another type, so a float
    // variable asked for as an int also yields the fallback.
    if (const cIGvar* v = dynamic_cast<const cIGvar*>(FindGvar(name)))
        return v->GetValue();
    return fallback;
}

float AIGvarFloat(const char* name, float fallback) {
    if (const cFGvar* v = dynamic_cast<const cFGvar*>(FindGvar(name)))
        return v->GetValue();
    return fallback;
}

const char* AIGvarText(const char* name, const char* fallback) {
    if (const cSGvar* v = dynamic_cast<const cSGvar*>(FindGvar(name)))
        return v->GetValue();
    return fallback;
}

void AIGvarSetBool(const char* name, bool value) {
    if (cBGvar* v = dynamic_cast<cBGvar*>(FindGvar(name)))
        v->SetValue(value);
}

// The player ---------------------------------------------------------------------------

cEntity* GetPlayerEntity() {
    cWorld* world = GetWorld();
    // The world's look-up compares the name too, so another entity whose
    // name shares the hash never stands in for the player.
    return world ? world->FindEntity("Kestrel") : nullptr;
}

cWalkCharEntity* GetPlayerWalkChar() {
    cEntity* e = GetPlayerEntity();
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

// Instance -----------------------------------------------------------------------------

cAIStatisticsManager* cAIStatisticsManager::s_instance = nullptr;

// s_instance is assigned only after the constructor returns, and the constructor runs the reset
// hooks. A hook calling GetInstance at that moment would still find null and begin a second
// construction.
cAIStatisticsManager* cAIStatisticsManager::GetInstance() {
    if (!s_instance)
        s_instance = new cAIStatisticsManager;
    return s_instance;
}

void cAIStatisticsManager::Destroy() {
    delete s_instance;
    s_instance = nullptr;
}

void ReleaseAIStatsManager() {
    cAIStatisticsManager::GetInstance();
    cAIStatisticsManager::Destroy();
}

namespace {
void HookUpdate(float step) { cAIStatisticsManager::GetInstance()->Update(step); }
void HookLogActionUse(const char* className, const char* action) {
    cAIStatisticsManager::GetInstance()->LogActionUse(className, action);
}
} // namespace

void InstallAIStatisticsHooks() {
    AIStatisticsHooks().update = &HookUpdate;
    AIStatisticsHooks().logActionUse = &HookLogActionUse;
}

cAIStatisticsManager::cAIStatisticsManager() { Reset(); }

cAIStatisticsManager::~cAIStatisticsManager() {
    Reset();
    ClearActionsLog();
}

void cAIStatisticsManager::Reset() {
    blockTime = 0.0f;
    timeSinceBlockStart = 0.0f;
    m_dodgeTimer = 0.0f;
    m_airborneTimer = 0.0f;
    catchableTime = 0.0f;
    m_mounted.Reset();
    rapidBlock = false;
    m_dodge.clear();
    m_airborne.clear();
    m_timeStamps.clear();
    // Dumping prints what was gathered and also switches logging off, so a reset ends a running
    // log.
    DumpActionsLog();
    RunAIStatsResetHooks(AI_STATS_RESET_KINDS);
    m_gauntlet[0] = m_gauntlet[1] = m_gauntlet[2] = false;
    whipComboTime = 0.0f;
    AIGvarSetBool("DoActionInhibition", false);
    AIGvarSetBool("SyncBlockPelboAdvisor", false);
    AIGvarSetBool("ForceSyncBlock", false);
    RunAIStatsResetHooks(AI_STATS_RESET_MINIGAMES);
    AIGvarSetBool("IsKestrelBurning", false);
}

void cAIStatisticsManager::SetMountedEntity(cEntity* entity) {
    m_mounted.Reset();
    if (entity)
        entity->AttachRef(&m_mounted);
}

// Sampling -----------------------------------------------------------------------------

void cAIStatisticsManager::Update(float step) {
    // Without a player the clock stops too, so that time never reaches the passes.
    if (!GetPlayerEntity())
        return;
    m_sampleClock += step;
    if (m_sampleClock < m_samplePeriod)
        return;
    // The passes get the whole gathered time, not the nominal period. With steps of 0.02 the
    // second one makes 0.04, past 1/30, so t is 0.04 and no remainder is carried over.
    const float t = m_sampleClock;
    TrackBlock(t);
    SampleDodge(t);
    SampleAirborne(t);
    TrackWhipCombo(t);
    TrackCatchable(t);
    m_sampleClock = 0.0f;
}

// Tells rapid blocking by the time between block starts. With the fallback limit of 0.6, a block
// starting 0.4 seconds after the previous start sets rapidBlock, and one starting after 0.9 clears
// it.
void cAIStatisticsManager::TrackBlock(float t) {
    const float limit = AIGvarFloat("RapidCoverAvoidanceLimit", 0.6f);
    const cWalkCharEntity* player = GetPlayerWalkChar();
    const cActCtrl* ctrl = player ? player->GetActCtrl() : nullptr;
    const bool blocking = player && player->bBlocking && ctrl && ctrl->HasTrack(0, "IsBlocking");
    if (blocking) {
        // Zero marks the first sample of a block, since releasing stores exactly 0.0f.
        // timeSinceBlockStart still holds the age of the previous start here, so it must be
        // compared before it is zeroed.
        if (blockTime == 0.0f) {
            rapidBlock = limit > timeSinceBlockStart;
            timeSinceBlockStart = 0.0f;
        }
        blockTime += t;
        timeSinceBlockStart += t;
        return;
    }
    blockTime = 0.0f;
    // Between blocks the flag can only expire; it turns true again only at the start of a block.
    if (rapidBlock)
        rapidBlock = limit > timeSinceBlockStart;
    timeSinceBlockStart += t;
}

void cAIStatisticsManager::SampleDodge(float t) {
    m_dodgeTimer += t;
    if (m_dodgeTimer < 0.5f)
        return;
    // The remainder is dropped, so samples lie at least half a second apart and 50 of them cover
    // 25 seconds or more.
    m_dodgeTimer = 0.0f;
    const char* action = PlayerAction(GetPlayerWalkChar());
    const bool hit = !std::strcmp(action, "WhipDodgeFront") || !std::strcmp(action, "WhipDodgeLeft") ||
                     !std::strcmp(action, "WhipDodgeRight") || !std::strcmp(action, "WhipDodgeBack");
    m_dodge.push_front(hit);
    if (int(m_dodge.size()) > m_dodgeSize)
        m_dodge.pop_back();
}

void cAIStatisticsManager::SampleAirborne(float t) {
    m_airborneTimer += t;
    if (m_airborneTimer < 0.15f)
        return;
    m_airborneTimer = 0.0f;
    const cWalkCharEntity* player = GetPlayerWalkChar();
    const bool hit = player && player->IsFalling() && !Contains(PlayerAction(player), "Push");
    // Trimming comes before the push here, so the test is against 49: a full 50 drops to 49 and
    // grows back to 50, the same cap as the dodge history.
    if (int(m_airborne.size()) > m_airborneSize - 1)
        m_airborne.pop_back();
    m_airborne.push_front(hit);
}

void cAIStatisticsManager::TrackWhipCombo(float t) {
    const char* action = PlayerAction(GetPlayerWalkChar());
    if (!std::strcmp(action, "WhipBlockComboALoop") || !std::strcmp(action, "WhipBlockComboDLoop"))
        whipComboTime += t;
    else
        whipComboTime = 0.0f;
}

void cAIStatisticsManager::TrackCatchable(float t) {
    const cWalkCharEntity* player = GetPlayerWalkChar();
    const char* action = PlayerAction(player);
    // Names are matched by case-sensitive substring, so Run also catches longer names that contain
    // it. The null test must stay first because IsFalling is called through player.
    if (!player || Contains(action, "Walk") || Contains(action, "Run") || Contains(action, "Sprint") ||
        Contains(action, "Dodge") || player->IsFalling() || Contains(action, "Fh") || Contains(action, "Hit"))
        catchableTime = 0.0f;
    else
        catchableTime += t;
    if (ShowInfoCatchPlayerAIGvar.GetValue() != 0) {
        if (catchableTime > 0.0f)
            DebugPrintfCh(DEBUG_CH_AI_TRACE, "PLAYER ENABLE TO CATCH: Time: %f\n", double(catchableTime));
        else
            DebugPrintfCh(DEBUG_CH_AI_TRACE, "PLAYER NOT ENABLE TO CATCH\n");
    }
}

// Ratios -------------------------------------------------------------------------------

float cAIStatisticsManager::Ratio(const std::deque<bool>& history, int count) {
    // Averages over the samples that exist, not the number asked for: asking for 10 when 4 are
    // stored, 3 of them true, gives 0.75. Index 0 is the newest, so the count reaches back from
    // now.
    int n = count;
    if (n > HISTORY_SIZE)
        n = HISTORY_SIZE;
    if (n > int(history.size()))
        n = int(history.size());
    if (n < 0)
        n = 0;
    int k = 0;
    for (int i = 0; i < n; ++i)
        k += history[size_t(i)] ? 1 : 0;
    // Over no samples this is 0/0: a NaN, which fails every comparison.
    return float(k) / float(n);
}

float cAIStatisticsManager::GetRecentRatio(float count) const { return Ratio(m_airborne, int(count)); }

float cAIStatisticsManager::GetRecentDodgeRatio(int count) const { return Ratio(m_dodge, count); }

float cAIStatisticsManager::GetGauntletRatio() const {
    const int n = (m_gauntlet[0] ? 1 : 0) + (m_gauntlet[1] ? 1 : 0) + (m_gauntlet[2] ? 1 : 0);
    return float(n) * 0.33333334f;
}

// Index 2 is the newest here, the reverse of the deques. Pushing false onto {false, true, true}
// leaves {true, true, false}, so the ratio stays near 0.667.
void cAIStatisticsManager::PushGauntletFlag(bool flag) {
    m_gauntlet[0] = m_gauntlet[1];
    m_gauntlet[1] = m_gauntlet[2];
    m_gauntlet[2] = flag;
}

// Unlike Reset, this leaves the newest flag set, so the ratio restarts at a third.
void cAIStatisticsManager::ResetGauntletHistory() {
    m_gauntlet[0] = false;
    m_gauntlet[1] = false;
    m_gauntlet[2] = true;
    whipComboTime = 0.0f;
}

// Shared memory ------------------------------------------------------------------------

float cAIStatisticsManager::GetTimeStamp(const char* name) {
    const char* key = name ? name : "";
    auto it = m_timeStamps.find(key);
    if (it != m_timeStamps.end())
        return it->second;
    // The first request for a name stores the current time but returns 0. Asked at world time 40
    // and again at 45, the calls return 0 and then 40.
    m_timeStamps.emplace(key, GetWorldTime());
    return 0.0f;
}

void cAIStatisticsManager::SetTimeStamp(const char* name) {
    const char* key = name ? name : "";
    auto it = m_timeStamps.find(key);
    if (it != m_timeStamps.end())
        it->second = GetWorldTime();
    else
        m_timeStamps.emplace(key, GetWorldTime());
}

cAIStatisticsManager::sLastChoice cAIStatisticsManager::GetLastChoice(const char* key) const {
    auto it = m_lastChoices.find(key ? key : "");
    if (it != m_lastChoices.end())
        return it->second;
    // An unknown key reports -1 with the flag true and, unlike GetTimeStamp, stores nothing.
    return sLastChoice{-1, true};
}

void cAIStatisticsManager::SetLastChoice(const char* key, int choice, bool flag) {
    const char* k = key ? key : "";
    auto it = m_lastChoices.find(k);
    if (it != m_lastChoices.end())
        it->second = sLastChoice{choice, flag};
    else
        m_lastChoices.emplace(k, sLastChoice{choice, flag});
}

// Action usage log ---------------------------------------------------------------------

uint32_t cAIStatisticsManager::LogHash(const char* className) {
    uint32_t h = 0;
    for (const char* p = className; *p; ++p) {
        // The cast fixes the sign of bytes from 0x80 up on every platform. For AB, h becomes 65,
        // then 65 ^ 66 ^ 2080 = 2083, and 2083 % 101 picks bucket 63.
        const uint32_t c = uint32_t(int32_t(static_cast<signed char>(*p)));
        h = h ^ (c ^ (h << 5));
    }
    return h % LOG_BUCKETS;
}

cAIStatisticsManager::sLogElement* cAIStatisticsManager::FindLogElement(const char* className) const {
    // Names longer than the buffer are kept cut; they are looked up cut too.
    char key[CLASS_NAME_SIZE];
    // The hash must be taken from the cut key, because LogActionUse hashes the cut name too. Names
    // that share their first 127 characters therefore share one element.
    std::snprintf(key, sizeof(key), "%s", className ? className : "");
    for (sLogElement* e : m_logBuckets[LogHash(key)])
        if (!std::strcmp(e->className, key))
            return e;
    return nullptr;
}

void cAIStatisticsManager::StartActionDebug() {
    if (m_logOn)
        return;
    ClearActionsLog();
    m_logOn = true;
}

void cAIStatisticsManager::LogActionUse(const char* className, const char* actionName) {
    if (!m_logOn)
        return;
    if (!actionName)
        actionName = "";
    sLogElement* e = FindLogElement(className);
    if (e) {
        // Duplicates are found ignoring case, so the first spelling seen is the one kept.
        for (const std::string& a : e->actions)
            if (!strcasecmp(a.c_str(), actionName))
                return;
    } else {
        std::unique_ptr<sLogElement> made(new sLogElement);
        std::snprintf(made->className, sizeof(made->className), "%s", className ? className : "");
        e = made.get();
        // The bucket keeps a plain pointer and m_logOrder takes ownership. Moving the unique_ptr
        // does not move the element, so e stays valid for the insertion below.
        m_logBuckets[LogHash(e->className)].push_back(e);
        m_logOrder.push_back(std::move(made));
    }
    // Finds the first name not below the new one in byte order: Stomp goes between Run and Walk,
    // and capitals sort before small letters.
    auto at = e->actions.begin();
    while (at != e->actions.end() && std::strcmp(at->c_str(), actionName) < 0)
        ++at;
    e->actions.insert(at, actionName);
}

void cAIStatisticsManager::Report(const char* format, ...) {
    char line[REPORT_LINE_SIZE];
    va_list args;
    va_start(args, format);
    // Text beyond 199 characters is cut. The result is printed through %s so that percent signs in
    // names are not read as formats.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "%s", line);
}

void cAIStatisticsManager::DumpActionsLog() {
    if (m_logOn && !m_logOrder.empty()) {
        Report("-------------------------- ENEMY ACTIONS LOG DUMP START --------------------------\n");
        for (const std::unique_ptr<sLogElement>& e : m_logOrder) {
            Report("-- %s ----------------------------------\n", e->className);
            for (const std::string& a : e->actions)
                Report("    %s\n", a.c_str());
            LogUnusedActions(e->className);
        }
        Report("-------------------------- END OF ENEMY ACTIONS LOG DUMP --------------------------\n");
        ClearActionsLog();
    }
    m_logOn = false;
}

// Lists the class's actions missing from its log, ignoring case. Without a log element or a known
// class, only the heading appears.
void cAIStatisticsManager::LogUnusedActions(const char* className) {
    Report("-- unused actions by %s -------\n", className ? className : "");
    const sLogElement* e = FindLogElement(className);
    const cActClassList* list = GetActClassList();
    const cActClass* cls = e && list ? list->FindClass(className) : nullptr;
    if (!cls)
        return;
    for (const cActionMove* a = cls->GetFirstAction(); a; a = a->next) {
        bool used = false;
        for (const std::string& name : e->actions)
            used = used || !strcasecmp(name.c_str(), a->GetName());
        if (!used)
            Report("    %s\n", a->GetName());
    }
}

// The buckets are emptied first because they point at elements that m_logOrder frees. The log's
// on/off state is left alone.
void cAIStatisticsManager::ClearActionsLog() {
    for (std::vector<sLogElement*>& bucket : m_logBuckets)
        bucket.clear();
    m_logOrder.clear();
}
