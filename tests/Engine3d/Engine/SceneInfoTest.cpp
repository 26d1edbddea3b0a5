// Scene information: "ModelInfo" windows over the loaded sample scenes, the
// "Nodos" tree and statistics texts, the name lists, the model listing, and
// the map-build options dialog with its enabling rule.
#include "Engine3d/Engine/SceneInfo.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "ModelKit.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Loads sample scenes and checks what the information code reports on them: window titles, tree
// and statistics texts, name lists and the log listing. Modeless windows and message boxes live in
// shared state that the tests read back through query calls, so the fixture clears it before and
// after each test. The options dialog is driven the other way round: input is queued first, then
// the dialog is shown, works through the queue and returns.
const char* kChest = "Models/Props/Chest/Chest.M3D";
const char* kWalker = "Models/Chars/Walker/Walker.M3D";

// The return copies the text into a std::string, so it outlives the local buffer.
std::string TreeOf(HDLG d) {
    char text[65536];
    DialogTreeText(d, IDC_NODOS_TREE, text, sizeof(text));
    return text;
}

// Members are built in this order and destroyed in reverse, so the folder outlasts the reset and
// the log. SetUp runs after all three exist, which is why the sample data can be written to the
// current directory there.
struct SceneInfoTest : ::testing::Test {
    LooseDataFolder folder;
    ManagerReset reset;
    LogCapture log;
    void SetUp() override {
        m3dw::WriteSampleData(".");
        DialogResetState();
        MessageBoxResetState();
    }
    void TearDown() override {
        DialogResetState();
        MessageBoxResetState();
    }
};

TEST_F(SceneInfoTest, SixMatchesShowFourWindowsAfterTheCountMessage) {
    const char* presets[] = {"A", "B", "C", "D", "E", "F"};
    // All six loads name the same file and differ only in the preset, yet six matches are counted
    // below: under MODEL_LOAD_SHARE the preset helps tell scenes apart.
    for (const char* p : presets)
        ASSERT_NE(LoadScene(kChest, MODEL_LOAD_SHARE, p, nullptr), nullptr);
    // The result is the number of matches, not of windows: 6 here, with 4 windows opened.
    EXPECT_EQ(ModelInfo("ch*", 0), 6);
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_STREQ(MessageBoxLastText(), "Encontrados 6 modelos, se muestran los 4 primeros\n");
    EXPECT_STREQ(MessageBoxLastCaption(), "Message");
    ASSERT_EQ(DialogModelessCount(), 4);
    std::map<std::string, int> presetsShown;
    for (int i = 0; i < 4; ++i) {
        std::string title = DialogGetTitle(DialogModelessAt(i));
        std::string counter = " [" + std::to_string(i + 1) + "/6]";
        EXPECT_EQ(title.substr(0, 9), "Escena: \"") << title;
        // Stops the test before the subtraction below, which is unsigned and would wrap for a
        // title shorter than the counter.
        ASSERT_GT(title.size(), counter.size());
        EXPECT_EQ(title.substr(title.size() - counter.size()), counter) << title;
        EXPECT_NE(title.find(" [Preset:"), std::string::npos) << title;
        // The key is "[Preset:" and the two characters after it. Four different keys mean that no
        // preset is shown twice, whatever order the windows come in.
        presetsShown[title.substr(title.find("[Preset:"), 10)]++;
    }
    EXPECT_EQ(presetsShown.size(), 4u);

    // OK closes a window once; its record goes with it.
    HDLG first = DialogModelessAt(0);
    DialogQueueClick(IDOK); // unused by modeless windows: cleared below
    // The reset drops the queued click and closes all four windows, so the handle taken before it
    // no longer exists.
    DialogResetState();
    EXPECT_EQ(DialogModelessCount(), 0);
    EXPECT_FALSE(DialogExists(first));

    // n = 2: only the second match, without a counter and without the message.
    MessageBoxResetState();
    // Matching ignores case, and the result is still the total of 6 although n limits the windows
    // to one.
    EXPECT_EQ(ModelInfo("CHEST", 2), 6);
    EXPECT_EQ(MessageBoxShownCount(), 0);
    ASSERT_EQ(DialogModelessCount(), 1);
    std::string title = DialogGetTitle(DialogModelessAt(0));
    EXPECT_EQ(title.find("/6]"), std::string::npos);

    EXPECT_EQ(ModelInfo("nothing*", 0), 0);
    EXPECT_EQ(log.Count("Modelo no encontrado: nothing*"), 1);
    // This is the window left from the n = 2 call; a search without matches opens none.
    EXPECT_EQ(DialogModelessCount(), 1);
}

TEST_F(SceneInfoTest, NodosWindowOfTheSampleCharacter) {
    CEscena* walker = LoadScene(kWalker, MODEL_LOAD_SHARE, nullptr, nullptr);
    ASSERT_NE(walker, nullptr);
    ASSERT_EQ(ModelInfo("walker", 0), 1);
    HDLG d = DialogModelessAt(0);
    EXPECT_STREQ(DialogGetTitle(d), (std::string("Escena: \"") + walker->GetName() + "\"").c_str());
    const std::string tree = TreeOf(d);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(tree.rfind("-- Scene Info --\n", 0), 0u) << tree;
    for (const char* line : {"  Root: ", "  CollideMesh: false\n", "  Materials: ", "    Flags:", "    obj3D: "})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    // Every node is an item, the first one expanded.
    for (CNodo3D* n = walker->first; n; n = n->next)
        EXPECT_NE(tree.find(n->GetName()), std::string::npos) << n->GetName();
    // The line breaks on both sides demand a whole line without indentation, so the first node
    // must be a top-level item.
    EXPECT_NE(tree.find("\n+" + std::string(walker->first->GetName()) + "\n"), std::string::npos) << tree;

    char text[2048];
    DialogGetItemText(d, IDC_NODOS_TEXT, text, sizeof(text));
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%d Nodes:\n", walker->CountNodes());
    EXPECT_EQ(std::string(text).rfind(expected, 0), 0u) << text;
    EXPECT_NE(std::string(text).find("\n--------------------\n "), std::string::npos);

    // Resizing keeps the buttons at their distance from the right edge.
    DlgRect before{}, after{};
    DialogGetItemRect(d, IDOK, &before);
    DialogResize(d, 500, 300);
    DialogGetItemRect(d, IDOK, &after);
    // The shift equals the growth in width: a window 400 wide made 500 wide moves the button by
    // 100.
    EXPECT_EQ(after.left - before.left, 100);
    DialogClose(d);
    EXPECT_EQ(DialogModelessCount(), 0);

    // The name list: every node once, each after its parent.
    std::vector<std::string> names;
    ASSERT_TRUE(ModelNodeNames("Walker", &names));
    ASSERT_EQ(int(names.size()), walker->CountNodes());
    // Maps each name to its position in the list. A child missing from the list would read as
    // position 0 and fail the comparison below, since no index is less than 0.
    std::map<std::string, size_t> at;
    for (size_t i = 0; i < names.size(); ++i)
        at[names[i]] = i;
    for (CNodo3D* n = walker->first; n; n = n->next)
        if (n->parent) {
            EXPECT_LT(at[n->parent->GetName()], at[n->GetName()]) << n->GetName();
        }
    std::vector<std::string> materials;
    ASSERT_TRUE(ModelMaterialNames("walk*", &materials));
    EXPECT_EQ(int(materials.size()), walker->materialCount);
    EXPECT_FALSE(ModelNodeNames("nothing", &names));
}

TEST_F(SceneInfoTest, StatisticsTextAndListing) {
    sSceneInfoRecord r;
    // The counts text is copied into the output as its first line, and each statistic gets a
    // different number so that two swapped fields would show.
    std::snprintf(r.counts, sizeof(r.counts), "3 Nodes:");
    r.stats.bones = 1;
    r.stats.triangles = 2;
    r.stats.envTriangles = 3;
    r.stats.glowTriangles = 4;
    r.stats.collideTriangles = 5;
    r.stats.shadowOptTriangles = 6;
    r.stats.doubleFaceTriangles = 7;
    r.stats.translucentTriangles = 8;
    r.stats.subsurfaceTriangles = 9;
    r.stats.vertices = 10;
    r.stats.skinnedVertices = 11;
    r.stats.collideVertices = 12;
    char text[512];
    FormatSceneStatistics(r, text, sizeof(text));
    EXPECT_STREQ(text,
                 "3 Nodes:\n--------------------\n 1 bones\n 2 triangles\n   3 env\n   4 glow\n   5 collide\n   6 "
                 "shadow_opt\n   7 double face\n   8 translucency\n   9 subsurface\n 10 vertices\n   11 "
                 "skinning\n   12 collide");
    char small[12];
    // Twelve bytes hold eleven characters and the terminator: "3 Nodes:" is 8, the line break 1,
    // and 2 dashes still fit.
    FormatSceneStatistics(r, small, sizeof(small));
    EXPECT_STREQ(small, "3 Nodes:\n--");

    CModelo* chest = CreateModel(kChest, MODEL_LOAD_SHARE, nullptr);
    ASSERT_NE(chest, nullptr);
    // The model is listed and counted in the totals, but as neither rendered nor visible.
    AddToModelList(chest, 0);
    ListModels();
    EXPECT_EQ(log.Count("Escenas:"), 1);
    EXPECT_EQ(log.Count("\n  Models/Props/Chest/Chest.M3D ("), 1); // the scene
    EXPECT_EQ(log.Count("\n  Chest.M3D"), 1);                      // its model, not shown
    EXPECT_EQ(log.Count("1 modelos (0 render, 0 vis), 1 escenas (0 anim), 0 animaciones"), 1);
    ReleaseModel(&chest, false);

    CLuz light;
    // The four inner values print as integers and the fifth with six decimals, in the order the
    // suffix names.
    light.colour = {{10, 20, 30, 40}, 1.5f};
    EXPECT_STREQ(FormatLightColour(&light), "10 20 30 40 1.500000 (rgbai)");
}

TEST_F(SceneInfoTest, MapBuildOptionsDialog) {
    // A reference to the shared settings, which the dialog reads and writes. They are set to
    // defaults here and again at the end, so no other test sees these changes.
    sMapBuildSettings& s = GetMapBuildSettings();
    s = sMapBuildSettings();
    // The distance and resolution fields are enabled only while this is set.
    s.occlusion = 1;

    // Headless: OK with the values shown.
    EXPECT_EQ(ShowMapBuildOptions(), IDOK);
    HDLG d = DialogLastModal();
    char text[32];
    DialogGetItemText(d, IDC_MB_DISTANCE, text, sizeof(text));
    EXPECT_STREQ(text, "800.0");
    DialogGetItemText(d, IDC_MB_RESOLUTION, text, sizeof(text));
    EXPECT_STREQ(text, "0.25");
    EXPECT_TRUE(DialogIsItemEnabled(d, IDC_MB_DISTANCE));

    // Clearing "Occlusion" disables the fields that depend on it.
    DialogQueueClick(IDC_MB_OCCLUSION);
    DialogQueueClick(IDC_MB_VEGETATION);
    EXPECT_EQ(ShowMapBuildOptions(), IDOK);
    // Each showing is a new dialog, so the handle has to be fetched again.
    d = DialogLastModal();
    for (int id :
         {IDC_MB_RESOLUTION_LABEL, IDC_MB_RESOLUTION, IDC_MB_DISTANCE_LABEL, IDC_MB_DISTANCE, IDC_MB_MORE_RAYS})
        EXPECT_FALSE(DialogIsItemEnabled(d, id)) << id;
    EXPECT_EQ(s.occlusion, 0);
    EXPECT_EQ(s.vegetation, 0);

    // A distance that is not a number keeps the dialog open: nothing is taken.
    s.occlusion = 1;
    DialogQueueText(IDC_MB_DISTANCE, "far");
    // This click is made in the dialog that is then refused. That shadowMesh stays 0 shows that
    // changes reach the settings only with an accepted OK, not one by one.
    DialogQueueClick(IDC_MB_SHADOWS);
    DialogQueueClick(IDOK);
    EXPECT_EQ(ShowMapBuildOptions(), 0);
    EXPECT_GE(DialogLastModalRefusals(), 1);
    EXPECT_EQ(s.shadowMesh, 0);
    EXPECT_FLOAT_EQ(s.distRays, 800.0f);

    DialogQueueText(IDC_MB_DISTANCE, "1234.5");
    DialogQueueText(IDC_MB_RESOLUTION, "0.5");
    DialogQueueClick(IDC_MB_MORE_RAYS);
    EXPECT_EQ(ShowMapBuildOptions(), IDOK);
    EXPECT_FLOAT_EQ(s.distRays, 1234.5f);
    EXPECT_FLOAT_EQ(s.resolution, 0.5f);
    EXPECT_EQ(s.numRays, 0);

    DialogQueueCancel();
    s.vegetation = 1;
    // Cancelling returns 0, just as the refused run did, so IDOK alone tells the caller that the
    // settings were taken.
    EXPECT_EQ(ShowMapBuildOptions(), 0);
    EXPECT_EQ(s.vegetation, 1);
    s = sMapBuildSettings();
}

} // namespace
