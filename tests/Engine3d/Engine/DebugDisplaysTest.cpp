// Scene and model debug displays: which settings add shapes and texts to the
// recorded debug drawing of a model with lights, and the portal display.
#include "Engine3d/Engine/DebugDisplays.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the debug drawing sinks collected: the number of two-point lines with their colours in
// drawing order, and the printed texts. HasText matches a substring, so a case can name just the
// part of a label it cares about.
struct Recorded {
    int lines = 0;
    std::vector<std::string> texts;
    std::vector<uint32_t> lineColours;
    bool HasText(const std::string& part) const {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
};
// The sinks below are lambdas without captures, so they reach the record through this global.
Recorded g_rec;

class DebugDisplaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetModelDebugVars() = ModelDebugVars();
        SetShowLBoxName("");
        SetShowModelName("");
        g_rec = Recorded();
        // A primitive with another point count is ignored, so the line counts cover two-point
        // segments alone.
        SetDebugPrimitiveSink([](const V3D*, int count, uint32_t colour) {
            if (count == 2) {
                g_rec.lines++;
                g_rec.lineColours.push_back(colour);
            }
        });
        TextOutputHooks hooks;
        hooks.debugPrint3D = [](const V3D&, unsigned, const char* text) { g_rec.texts.push_back(text); };
        SetTextOutputHooks(hooks);

        scene = MakeModelScene("hero.M3D", 2);
        CNodo3D* lamp = AddNamedNode(*scene, "Lamp01", scene->first);
        CLuz* light = new CLuz();
        light->kind = CLuz::KIND_OMNI;
        light->range = 300;
        light->SetNode(lamp);
        lamp->SetObject(light);
        // The lamp is attached before the nodes are numbered and the model is built, so the
        // model's node table has an entry for it. With the root and two parts that makes four
        // nodes, the count the filter test relies on.
        NumberNodes(scene);
        model = MakeModel(scene, "hero.M3D");
        model->position = V3D(1, 2, 3);
        model->managerEntry.visibleIndex = 0; // shown this frame
        for (int i = 0; i < model->nodeCount; ++i)
            if (CLuz* copy = dynamic_cast<CLuz*>(model->nodeTable[i].objectCopy)) {
                // Both bits are needed for the light to show: the light test lowers this to 0x1
                // and expects the lamp to disappear.
                copy->enableBits = 0x3;
                copy->label = "warm";
                copy->visible = 1;
            }
    }
    void TearDown() override {
        delete model;
        SetDebugPrimitiveSink(nullptr);
        SetTextOutputHooks(TextOutputHooks());
        GetModelDebugVars() = ModelDebugVars();
        SetShowLBoxName("");
        SetShowModelName("");
    }
    // Clears the record before drawing and returns a copy, so two results can be held and compared
    // side by side.
    Recorded Draw() {
        g_rec = Recorded();
        model->DrawDebug();
        return g_rec;
    }
    CEscena* scene = nullptr;
    CModelo* model = nullptr;
};

TEST_F(DebugDisplaysTest, EachSettingAddsItsShapesAndTexts) {
    struct Case {
        const char* what;
        void (*set)(ModelDebugVars&);
        bool lines;
        const char* text; // a text that must be drawn, or null for no text at all
    } cases[] = {
        {"nothing", [](ModelDebugVars&) {}, false, nullptr},
        {"box", [](ModelDebugVars& v) { v.R_ShowModelBox = 1; }, true, nullptr},
        {"box and name", [](ModelDebugVars& v) { v.R_ShowModelBox = 2; }, true, "hero.M3D"},
        {"position", [](ModelDebugVars& v) { v.R_ShowModelPos = 2; }, true, "1.000000 2.000000 3.000000"},
        {"position x z y", [](ModelDebugVars& v) { v.R_ShowModelPos = 4; }, true, "[1.00, 3.00, 2.00]"},
        {"lod colour and counts", [](ModelDebugVars& v) { v.R_ShowModelPos = 3; }, true, "[0 0 1 4]"},
        {"hierarchy", [](ModelDebugVars& v) { v.R_ShowLocalBox = 1; }, true, nullptr},
        {"hierarchy names", [](ModelDebugVars& v) { v.R_ShowLocalBox = 3; }, true, "part1 [0000]"},
        {"light label", [](ModelDebugVars& v) { v.R_ShowLights = 2; }, true, "Lamp01 (warm) [omni,-1]"},
        {"light range", [](ModelDebugVars& v) { v.R_ShowLights = 4; }, true, "(D 0.00) - (L 0.00) (S 0.00)"},
    };
    // The model stands at (1, 2, 3). R_ShowModelPos 2 prints the coordinates in that order, while
    // 4 swaps the last two and gives [1.00, 3.00, 2.00].
    for (const Case& c : cases) {
        GetModelDebugVars() = ModelDebugVars();
        c.set(GetModelDebugVars());
        // The row without a setting is recognised by its label, so renaming "nothing" would turn
        // this expectation round.
        EXPECT_EQ(IsModelDebugDisplayOn(), std::string(c.what) != "nothing") << c.what;
        Recorded r = Draw();
        EXPECT_EQ(r.lines > 0, c.lines) << c.what;
        if (c.text)
            EXPECT_TRUE(r.HasText(c.text)) << c.what << ": " << (r.texts.empty() ? "" : r.texts[0]);
        else
            EXPECT_TRUE(r.texts.empty()) << c.what << ": " << r.texts[0];
    }
}

TEST_F(DebugDisplaysTest, FiltersAndVisibilityLimitWhatIsShown) {
    // Value 3 prints one name per node drawn, so the number of texts counts the nodes that pass
    // the filters.
    GetModelDebugVars().R_ShowLocalBox = 3;
    int all = int(Draw().texts.size());
    EXPECT_EQ(all, 4); // root, two parts and the lamp
    // The filter takes a wildcard and ignores case: PART* keeps the two parts and drops the root
    // and the lamp.
    SetShowLBoxName("PART*");
    EXPECT_EQ(Draw().texts.size(), 2u);
    SetShowLBoxName("");
    GetModelDebugVars().R_ShowLBoxDepth = 1;
    EXPECT_EQ(Draw().texts.size(), 1u); // the root only
    GetModelDebugVars().R_ShowLBoxDepth = 0;

    SetShowModelName("villain*");
    EXPECT_EQ(Draw().lines, 0);
    SetShowModelName("HERO*");
    EXPECT_GT(Draw().lines, 0);

    // The HERO* filter still matches here, so visibility alone decides: an index of -1 hides the
    // model until R_ShowModelNotVis is set.
    model->managerEntry.visibleIndex = -1;
    EXPECT_EQ(Draw().lines, 0);
    GetModelDebugVars().R_ShowModelNotVis = 1;
    EXPECT_GT(Draw().lines, 0);
}

TEST_F(DebugDisplaysTest, LightsShowOnlyWhenSwitchedOnAndPlaced) {
    GetModelDebugVars().R_ShowLights = 3;
    Recorded on = Draw();
    EXPECT_TRUE(on.HasText("Lamp01"));
    for (int i = 0; i < model->nodeCount; ++i)
        if (CLuz* copy = dynamic_cast<CLuz*>(model->nodeTable[i].objectCopy))
            copy->enableBits = 0x1;
    Recorded off = Draw();
    EXPECT_FALSE(off.HasText("Lamp01"));
    // The light's lines go with its label, while the rest of the display stays.
    EXPECT_LT(off.lines, on.lines);
}

TEST_F(DebugDisplaysTest, PortalsWithoutSectorsAreMarkedAndDrawn) {
    CEscena level;
    CNodo3D* node = AddNamedNode(level, "Portal01");
    CPortal* portal = new CPortal();
    portal->width = 100;
    portal->height = 200;
    node->SetObject(portal);
    portal->SetNode(node);
    // This setting lives outside ModelDebugVars, so TearDown does not restore it and the test must
    // do so itself.
    const int saved = R_ShowPortals.GetValue();
    R_ShowPortals.SetValue(0);
    g_rec = Recorded();
    DrawScenePortalsDebug(&level);
    EXPECT_EQ(g_rec.lines, 0);
    R_ShowPortals.SetValue(2);
    DrawScenePortalsDebug(&level);
    EXPECT_EQ(portal->debugState, 1);
    EXPECT_EQ(g_rec.lines, 12 + 3); // its box and the arrow
    EXPECT_EQ(g_rec.lineColours.back(), 0xFF00FFu);
    R_ShowPortals.SetValue(saved);
}

} // namespace

namespace {

// The sample character walking: node matrices at fractional frames and the
// root trajectory of "R_ShowModelBox" 4.
struct WalkingCharacterTest : ::testing::Test {
    // Declared before reset, so it is destroyed after it.
    LooseDataFolder folder;
    ManagerReset reset;
    void SetUp() override {
        m3dw::WriteSampleData(".");
        GetModelDebugVars() = ModelDebugVars();
    }
    void TearDown() override {
        SetDebugPrimitiveSink(nullptr);
        GetModelDebugVars() = ModelDebugVars();
    }
};

TEST_F(WalkingCharacterTest, MatricesAtFractionalFramesAndTheRootTrajectory) {
    CModelo* walker = CreateModel("Models/Chars/Walker/Walker.M3D", MODEL_LOAD_SHARE, nullptr);
    ASSERT_NE(walker, nullptr);
    CEscena* walk = LoadAnimationScene("Models/Chars/Walker/Walk.M3D", walker, MODEL_LOAD_SHARE);
    ASSERT_NE(walk, nullptr);
    walker->PlayAnimation(walker->AddAnimation(walk), 0);
    sAnimInstance* a = walker->channels[0].current;
    ASSERT_NE(a, nullptr);
    // The check below reads frames firstFrame + 1 and firstFrame + 2, so at least three frames are
    // needed. With a first frame of 0 it compares frames 1, 2 and 1.5.
    ASSERT_GT(a->player.frameCount, 2);

    // Some node moves between two frames; half way lies between them.
    const float f = float(a->player.firstFrame + 1);
    bool moved = false;
    for (int i = 0; i < walker->nodeCount && !moved; ++i) {
        M4D m0, m1, half;
        GetNodeMatrixAtTime(&m0, walker, f, i);
        GetNodeMatrixAtTime(&m1, walker, f + 1, i);
        GetNodeMatrixAtTime(&half, walker, f + 0.5f, i);
        const V3D d = m1.GetTranslation() - m0.GetTranslation();
        // A node that moved less than 0.01 is skipped, which also keeps the division below away
        // from zero.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-4f)
            continue;
        moved = true;
        const V3D h = half.GetTranslation() - m0.GetTranslation();
        // Projects the half-frame offset onto the whole step: 0 is the earlier frame and 1 the
        // later. With d = (2, 0, 0) and h = (1, 0, 0) this is 2 / 4 = 0.5. The wide bounds leave
        // room for interpolation that is not linear.
        const float along = (h.x * d.x + h.y * d.y + h.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_GT(along, 0.05f) << i;
        EXPECT_LT(along, 0.95f) << i;
    }
    // Without this, an animation in which no node moves would pass with nothing compared.
    EXPECT_TRUE(moved);
    M4D none;
    GetNodeMatrixAtTime(&none, walker, f, 9999);
    EXPECT_M4D_NEAR(none, M4D(), 1e-6f);

    // Static, so that the lambda can count without a capture. The next line zeroes them because
    // they keep their values if the test runs again in the same process.
    static int green = 0, blue = 0;
    green = blue = 0;
    SetDebugPrimitiveSink([](const V3D*, int count, uint32_t colour) {
        if (count == 2 && colour == 0x00FF00)
            ++green;
        if (count == 2 && colour == 0x0000FF)
            ++blue;
    });
    walker->managerEntry.visibleIndex = 0;
    GetModelDebugVars().R_ShowModelBox = 4;
    walker->DrawDebug();
    walker->managerEntry.visibleIndex = -1;
    // One line per frame step, alternating, beside the base matrix's y and z axes.
    EXPECT_EQ(green + blue, a->player.frameCount - 1 + 2);
    // The axes add one line of each colour, so only an odd number of steps leaves a difference.
    // Five frames give four steps and 3 + 3 lines; four frames give three steps and 3 + 2.
    EXPECT_LE(std::abs(green - blue), 1);
    ReleaseModel(&walker, false);
}

} // namespace
