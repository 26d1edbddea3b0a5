// The AI map validator: its exclusion table, the entries of the graph
// checks, ids, the printout and the reports through the message box and the
// editor host.
#include "AI/AIMapValidator.h"
#include "EditorInterface/Host/EditorHost.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The hook lambdas in SetUp capture nothing, so a test hands them its data through these
// file-scope variables and reads the printout back from g_log. SetUp resets them all, which keeps
// one test's graphs out of the next.
sAIGraphCheckResult g_3d, g_2d;
bool g_has3d = false, g_has2d = false;
std::vector<std::string> g_log;

class TestHost : public IEditorHost {
public:
    void ClearMapWarnings() override { calls.push_back("clear"); }
    void ShowMapWarnings() override { calls.push_back("show"); }
    void HideMapWarnings() override { calls.push_back("hide"); }
    // The error flag becomes a two-character prefix, so a single vector comparison covers the
    // text, the flag and the order of the calls: an error "bad" is stored as "E bad", any other
    // entry as "- " plus its text.
    void AddMapWarning(const char* text, bool error) override {
        calls.push_back(std::string(error ? "E " : "- ") + text);
    }
    int GetSelectedMapWarning() override { return -1; }
    std::vector<std::string> calls;
};

class MapValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_3d = g_2d = sAIGraphCheckResult();
        g_has3d = g_has2d = false;
        g_log.clear();
        // A reference to the shared hook table, so the assignments below change what the validator
        // calls. The copy in saved has to be taken before the table is reset, since TearDown puts
        // it back.
        sAIMapValidatorHooks& h = AIMapValidatorHooks();
        saved = h;
        h = sAIMapValidatorHooks();
        h.checkGraph = [](bool threeD, sAIGraphCheckResult* out) {
            // Returning false stands for a map without a graph of that dimension, and out is then
            // left untouched.
            if (threeD ? !g_has3d : !g_has2d)
                return false;
            *out = threeD ? g_3d : g_2d;
            return true;
        };
        // The colour is written in decimal ahead of the text: colour 255 with "1: x\n" is logged
        // as "255 1: x\n".
        h.graphLog = [](const char* text, uint32_t colour) { g_log.push_back(std::to_string(colour) + " " + text); };
        MessageBoxResetState();
        // Releasing before fetching gives each test a new instance, so warnings, ids and
        // exclusions cannot carry over. The pointer in v is valid only until the next release.
        cAIMapValidator::ReleaseInstance();
        v = cAIMapValidator::GetInstance();
    }
    void TearDown() override {
        AIMapValidatorHooks() = saved;
        // A test's host is a local of its body and is already destroyed here, so the registered
        // pointer must be dropped.
        SetEditorHost(nullptr);
        cAIMapValidator::ReleaseInstance();
        MessageBoxResetState();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& w : v->GetWarnings())
            out.push_back(w.text);
        return out;
    }
    sAIMapValidatorHooks saved;
    cAIMapValidator* v = nullptr;
};

TEST_F(MapValidatorTest, ExclusionLookupIgnoresCaseOfLevelAndName) {
    v->BuildExclusionList();
    struct Case {
        const char* level;
        const char* name;
        bool excluded;
    } cases[] = {
        {"LEVELS/1_4_HAUNTING_PATH", "rightwarg", true},
        {"levels/1_4_haunting_path", "GHorse", true},
        {"levels/1_5_swamp", "RightWarg", false},
        {"levels/10_3_cementery", "Enemy44", true}, // the table's capital is lowered too
        {"levels/6_3_castle_hall", "enemy3", true},
        {"levels/5_2_isolated_village", "Enemy3", true},
        {"levels/11_8_dracolich", "Zuvoz2", false},
        {nullptr, "Zuvoz", false},
    };
    // The message replaces a null level with "null", because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(v->IsInExclusionList(c.level, c.name), c.excluded) << (c.level ? c.level : "null") << " " << c.name;
    // A name is kept once per level.
    v->AddExclusion("levels/9_1_bones_forest", "ENEMY");
    v->AddExclusion("levels/9_1_bones_forest", "Other");
    EXPECT_TRUE(v->IsInExclusionList("levels/9_1_bones_forest", "other"));
}

TEST_F(MapValidatorTest, LongLevelPathIsCutToTheKeyBuffer) {
    const std::string longPath(300, 'A');
    // The key is both cut and lowered: 300 capitals come back as 127 small letters.
    EXPECT_EQ(cAIMapValidator::ExclusionKey(longPath.c_str()), std::string(127, 'a'));
    v->AddExclusion(longPath.c_str(), "Thing");
    // Any path sharing the first 127 bytes reads the same list.
    EXPECT_TRUE(v->IsInExclusionList((longPath + "tail").c_str(), "thing"));
    // Where char is signed, '\xF0' is negative, so a bucket computed from such bytes could fall
    // below zero and would be no valid index.
    EXPECT_GE(cAIMapValidator::BucketOf(std::string(127, '\xF0')), 0);
}

TEST_F(MapValidatorTest, GraphChecksGiveOneEntryPerFindingOrAnOkLine) {
    g_has3d = g_has2d = true;
    // The results are filled before ValidateMap, because the hook copies them out at the moment of
    // the call.
    g_3d.checkOn = true;
    g_3d.numGraphs = 2;
    g_3d.versionOk = {true, false};
    // two one-way links: both ends of each are listed
    g_3d.oneWay = {V3D(1, 0, 0), V3D(2, 0, 0), V3D(3, 0, 0), V3D(4, 0, 0)};
    g_2d.checkOn = true;
    g_2d.numGraphs = 1;
    g_2d.versionOk = {true};
    // one link that fails from each end: node and linked node per entry
    g_2d.colliding = {V3D(0, 0, 0), V3D(5, 0, 0), V3D(5, 0, 0), V3D(0, 0, 0)};
    v->ValidateMap();
    const std::vector<std::string> expected = {
        "OK: 3D GRAPH VERSION. NUM GRAPH: 0.",
        "ERROR: 3D GRAPH VERSION. NUM GRAPH: 1.",
        "OK: GRAPHS 3D WITH CORRECT VERSIONS NOT COLLIDES WITH GEOMETRY",
        "OK: GRAPHS 3D WITH ALL NODES WITH LINKS",
        "3D node link not commmutative",
        "3D node link not commmutative",
        "3D node link not commmutative",
        "3D node link not commmutative",
        "OK: 2D GRAPH VERSION. NUM GRAPH: 0.",
        "Link between 2D graph nodes collides with geometry",
        "Link between 2D graph nodes collides with geometry",
        "OK: GRAPHS 2D WITH ALL NODES WITH LINKS",
        "OK: GRAPHS 2D WITH COMMUTATIVE LINKS",
    };
    // One-way points give one entry each, colliding points one per pair. That makes 2 + 1 + 1 + 4
    // entries for 3D and 1 + 2 + 1 + 1 for 2D, 13 in all, with the 3D ones first.
    EXPECT_EQ(Texts(), expected);
    const auto& w = v->GetWarnings();
    EXPECT_FALSE(w[0].error);
    EXPECT_TRUE(w[1].error);
    EXPECT_EQ(w[5].kind, 2);
    // Entries 4 to 7 are the one-way points, so entry 5 is the second of them, x = 2. It has no
    // partner point, and both positions hold the same one.
    EXPECT_FLOAT_EQ(w[5].position.x, 2.0f);
    EXPECT_FLOAT_EQ(w[5].position2.x, 2.0f);
    // Entry 10 is the second colliding pair, the link seen from its other end: from x = 5 to x =
    // 0.
    EXPECT_FLOAT_EQ(w[10].position.x, 5.0f);
    EXPECT_FLOAT_EQ(w[10].position2.x, 0.0f);
    // Ids start at 1, so an entry's id is its index plus one.
    EXPECT_EQ(w[0].id, 1);
    EXPECT_EQ(w[12].id, 13);
}

TEST_F(MapValidatorTest, GraphWithoutPointsAndNoGraphGiveNothing) {
    g_has3d = true; // exists but holds no points
    v->ValidateMap();
    EXPECT_TRUE(v->GetWarnings().empty());
    // tool mode's report of an empty list
    v->Report();
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_STREQ(MessageBoxLastText(), "No errors :)");
    EXPECT_STREQ(MessageBoxLastCaption(), "Message");
    // and nothing at load
    v->ReportAtLoad();
    // The count is cumulative since SetUp, so a value still at 1 means that ReportAtLoad opened no
    // box.
    EXPECT_EQ(MessageBoxShownCount(), 1);
}

TEST_F(MapValidatorTest, IdsRestartAfterClearAndFindWarningLooksThemUp) {
    v->AddWarning(2, "a");
    v->AddWarning(3, "b");
    EXPECT_EQ(v->FindWarning(2)->text, "b");
    v->ClearWarnings();
    EXPECT_EQ(v->FindWarning(1), nullptr);
    // "a" and "b" took ids 1 and 2; after the clear, counting begins at 1 again, so an id is only
    // meaningful until the list is next cleared.
    EXPECT_EQ(v->AddWarning(2, "c")->id, 1);
}

TEST_F(MapValidatorTest, ReportAtLoadCountsOkLinesAndFillsTheHostList) {
    TestHost host;
    SetEditorHost(&host);
    v->AddWarning(2, "OK: GRAPHS 3D WITH COMMUTATIVE LINKS");
    // The entry is flagged through the returned pointer after it was added, so the reports must
    // read the flag when they run.
    v->AddWarning(2, "bad")->error = true;
    v->ReportAtLoad();
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_STREQ(MessageBoxLastText(), "There are errors on AI graph! Please check them...");
    EXPECT_STREQ(MessageBoxLastCaption(), "Message");
    // The host list is cleared and shown before the entries go in, and these keep the order in
    // which they were added.
    const std::vector<std::string> calls = {"clear", "show", "- OK: GRAPHS 3D WITH COMMUTATIVE LINKS", "E bad"};
    EXPECT_EQ(host.calls, calls);
    EXPECT_TRUE(g_log.empty());
    // Report with a host shows only the list.
    host.calls.clear();
    v->Report();
    EXPECT_EQ(MessageBoxShownCount(), 1);
    // The same four calls as at load: clear, show and the two entries.
    EXPECT_EQ(host.calls.size(), 4u);
}

TEST_F(MapValidatorTest, WithoutHostTheReportsBoxThenPrintToTheGraphLog) {
    v->AddWarning(2, "x")->error = true;
    v->AddWarning(2, std::string(2000, 'y').c_str());
    v->Report();
    EXPECT_EQ(MessageBoxShownCount(), 1);
    ASSERT_EQ(g_log.size(), 2u);
    // Errors print in colour 255 and other entries in 0, each line led by its id.
    EXPECT_EQ(g_log[0], "255 1: x\n");
    // a long text is cut to the line buffer, never written past it
    EXPECT_EQ(g_log[1].size(), std::string("0 ").size() + 1023);
    EXPECT_EQ(g_log[1].substr(0, 5), "0 2: ");
}

TEST_F(MapValidatorTest, CollidesWithGeomSkipsExcludedNamesAndMissingClasses) {
    // Only a walking Warg beyond x = 100 collides, so each call below differs from the first in
    // the one condition it tests.
    AIMapValidatorHooks().bodyCollides = [](const char* cls, bool flying, const V3D& p) {
        return std::string(cls) == "Warg" && !flying && p.x > 100.0f;
    };
    v->BuildExclusionList();
    EXPECT_TRUE(v->CollidesWithGeom("levels/x", "W", "Warg", false, V3D(200, 0, 0)));
    EXPECT_FALSE(v->CollidesWithGeom("levels/x", "W", "Warg", false, V3D(0, 0, 0)));
    // Class and position are those of the colliding call above; only the exclusion of RightWarg on
    // this level turns the answer to false.
    EXPECT_FALSE(v->CollidesWithGeom("levels/1_4_haunting_path", "RightWarg", "Warg", false, V3D(200, 0, 0)));
    // A null class has to be answered before the hook is reached, as the hook builds a std::string
    // from it.
    EXPECT_FALSE(v->CollidesWithGeom("levels/x", "W", nullptr, false, V3D(200, 0, 0)));
    AIMapValidatorHooks().bodyCollides = nullptr;
    // With no hook installed, the same colliding call reports no collision.
    EXPECT_FALSE(v->CollidesWithGeom("levels/x", "W", "Warg", false, V3D(200, 0, 0)));
}

} // namespace
