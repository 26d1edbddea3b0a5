// The shoulder-button speed game: the alternation, the motion it drives,
// its script members and its bar and key caps.
#include "../HudFixture.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/SpecialSpeed.h"

#include <cmath>
#include <string>
#include <vector>

namespace specialspeed_test {

// The records sit in function statics because the trace lambda captures nothing. They outlast a
// test, so SetUp and each Frame empty them.
std::vector<sMiniGameDraw>& Draws() {
    static std::vector<sMiniGameDraw> draws;
    return draws;
}
std::vector<std::string>& Labels() {
    static std::vector<std::string> labels;
    return labels;
}
int& Heard() {
    static int n = 0;
    return n;
}
// Stands in for the script callback. It reads the arguments in order, a float and then an integer,
// and counts a call only when the float equals LogicPos exactly, so the position must already be
// updated when the callback runs.
void Count(cAbstractFile* args) {
    float p = 0;
    int32_t one = 0;
    args->ReadFloat(&p);
    args->ReadInt32(&one);
    if (one == 1 && p == CSpecialSpeedMiniGame::LogicPos)
        ++Heard();
}

// The game's settings, position and callback are static members that persist from one test to the
// next, so SetUp assigns them all anew.
struct SpecialTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Draws().clear();
        Labels().clear();
        Heard() = 0;
        SetMiniGameDrawTrace([](const sMiniGameDraw& d) {
            Draws().push_back(d);
            // Wrapping the name in std::string compares the characters, not the pointers.
            if (std::string(d.what) == "label")
                Labels().push_back(d.text);
        });
        item = static_cast<CSpecialSpeedMiniGame*>(layer->NewItem("SpeedSpecial", "SpeedSpecial", true, true));
        ASSERT_NE(item, nullptr);
        CSpecialSpeedMiniGame::LogicPos = 0.5f;
        CSpecialSpeedMiniGame::Acceleration = 0;
        CSpecialSpeedMiniGame::Frecuency = 0.1f;
        CSpecialSpeedMiniGame::TimeUp = 4;
        CSpecialSpeedMiniGame::TimeDown = 4;
        // A callback has to be set here, since the logic stands still with an empty handle.
        CSpecialSpeedMiniGame::UpdateCallBack().SetNative(&Count);
        Press(false, false);
        item->Start();
    }
    void TearDown() override {
        item->Stop();
        CSpecialSpeedMiniGame::UpdateCallBack().Clear();
        Press(false, false);
        SetMiniGameDrawTrace(nullptr);
        // Back to its default, or to the PC's name where this program made it.
        if (cGvar* v = FindGvar("Platform")) {
            // The cast is unchecked and relies on "Platform" being a string variable.
            cSGvar* text = static_cast<cSGvar*>(v);
            const std::string fallback = text->GetDefault()[0] ? text->GetDefault() : "PC";
            text->SetValue(fallback.c_str());
        }
        HudFixture::TearDown();
    }
    // Writes the action values directly. They stay as set until the next Press, so a held button
    // needs no renewal.
    static void Press(bool left, bool right) {
        FindAction("Walk", "Special")->current[0] = left ? 1.0f : 0.0f;
        FindAction("Walk", "SpecialPlus")->current[0] = right ? 1.0f : 0.0f;
    }
    // Moves step and time together, then draws. Draws and Labels afterwards hold this frame alone,
    // and a dt of 0 redraws without advancing the clock.
    void Frame(float dt) {
        layer->step = dt;
        layer->time += dt;
        Draws().clear();
        Labels().clear();
        item->Render(0);
    }
    // 50 frames of 0.02 s, the buttons each frame as given.
    float Run(bool (*left)(int), bool (*right)(int)) {
        // The result is signed: negative means the position fell. Buttons are set before each
        // frame so that the same frame sees them.
        const float start = CSpecialSpeedMiniGame::LogicPos;
        for (int i = 0; i < 50; ++i) {
            Press(left(i), right(i));
            Frame(0.02f);
        }
        return CSpecialSpeedMiniGame::LogicPos - start;
    }

    CSpecialSpeedMiniGame* item = nullptr;
};

TEST_F(SpecialTest, AlternationDrivesThePosition) {
    const struct Case {
        const char* name;
        bool (*left)(int);
        bool (*right)(int);
        float change; // after 1 s
    } cases[] = {
        // A press keeps the position falling for Frecuency, and Start counts
        // as one: each 0.02 s frame moves it by 0.005.
        {"both held from the start", [](int) { return true; }, [](int) { return true; }, 0.205f},
        {"one button repeated", [](int i) { return i % 4 == 0; }, [](int) { return false; }, 0.195f},
        {"alternating every 0.08 s", [](int i) { return i % 8 == 0; }, [](int i) { return i % 8 == 4; }, -0.25f},
        {"right first, then alternating", [](int i) { return i % 8 == 4; }, [](int i) { return i % 8 == 0; },
         -0.25f},
    };
    // The alternating cases switch every 4 frames, 0.08 s, which is shorter than the Frecuency of
    // 0.1 s, so the fall never lapses: 50 x 0.005 = 0.25 down. Repeating one button at that pace
    // does not keep it falling.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpecialSpeedMiniGame::LogicPos = 0.5f;
        // The first case ends with both buttons down, so they are released before the restart.
        Press(false, false);
        item->Start();
        Heard() = 0;
        // One frame falling instead of rising shifts the total by 0.01, and the tolerance allows
        // for that. With both held, 5 falling and 45 rising frames give 0.20, 4 and 46 give 0.21,
        // and both pass against 0.205.
        EXPECT_NEAR(Run(c.left, c.right), c.change, 0.011f);
        // One call per frame, each carrying the current position.
        EXPECT_EQ(Heard(), 50);
    }
}

TEST_F(SpecialTest, ScriptMembersStartAndStop) {
    double n = 0.75;
    // The last argument selects the direction: true writes the member from n, false reads it.
    ASSERT_TRUE(item->AccessFloat("LogicPos", &n, true));
    EXPECT_FLOAT_EQ(CSpecialSpeedMiniGame::LogicPos, 0.75f);
    EXPECT_FALSE(item->AccessFloat("LogicPos", &n, false)) << "write-only";
    const char* f = "";
    ASSERT_TRUE(item->AccessString("UpdateCallBack", &f, true));
    EXPECT_FALSE(CSpecialSpeedMiniGame::UpdateCallBack().IsSet());
    bool on = false;
    ASSERT_TRUE(item->AccessBool("Enable", &on, true));
    EXPECT_FALSE(CSpecialSpeedMiniGame::running);
    Frame(0.02f);
    EXPECT_TRUE(Draws().empty());
    on = true;
    ASSERT_TRUE(item->AccessBool("Enable", &on, true));
    EXPECT_TRUE(CSpecialSpeedMiniGame::running);
    // With an empty handle the logic stands still, the drawing goes on.
    Frame(0.5f);
    // At the rate used above, 0.5 s would move the position by 0.125. The 0.75 also shows that
    // stopping and starting again keep the position.
    EXPECT_FLOAT_EQ(CSpecialSpeedMiniGame::LogicPos, 0.75f);
    EXPECT_FALSE(Draws().empty());
    // The HUD's stop-all stops it.
    layer->StopMiniGames();
    EXPECT_FALSE(CSpecialSpeedMiniGame::running);
    // The variable still holds true here, so false can only come from the read.
    EXPECT_TRUE(item->AccessBool("Enable", &on, false));
    EXPECT_FALSE(on);
}

TEST_F(SpecialTest, BarAndKeyCapsByPlatform) {
    CSpecialSpeedMiniGame::LogicPos = 0.4f;
    CSpecialSpeedMiniGame::UpdateCallBack().Clear();
    // The caps bob with the layer's time, so it is pinned to 0 for the exact heights below.
    layer->time = 0;
    Frame(0);
    EXPECT_EQ(item->x, 245);
    EXPECT_EQ(item->y, 350);
    std::vector<sMiniGameDraw> rects, caps;
    for (const sMiniGameDraw& d : Draws()) {
        if (std::string(d.what) == "rect")
            rects.push_back(d);
        if (std::string(d.what) == "keyCap")
            caps.push_back(d);
    }
    // The checks below index by drawing order. A wrong count ends the test here, before an index
    // can run past the end.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].w, 154);
    EXPECT_EQ(rects[1].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(rects[2].w, 90);
    EXPECT_EQ(rects[2].colour, 0xFF00FF00u);
    ASSERT_EQ(caps.size(), 2u);
    // At time 0 the left cap is at the bottom of its bob, the right one at the top.
    EXPECT_FLOAT_EQ(caps[0].x, 215);
    EXPECT_FLOAT_EQ(caps[0].y, 400);
    EXPECT_FLOAT_EQ(caps[1].x, 365);
    EXPECT_FLOAT_EQ(caps[1].y, 395);
    // This runs before the test touches "Platform", and so depends on TearDown having restored it
    // after any earlier run.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"LB", "RB"}));
    // The shell declares "Platform"; this program makes it when it is missing.
    cGvar* platform = FindGvar("Platform");
    if (!platform)
        platform = CreateGvar("Platform", "STRING", "Current running platform.", 0);
    ASSERT_NE(platform, nullptr);
    static_cast<cSGvar*>(platform)->SetValue("PS3");
    // No restart is needed: the next frame drawn picks up the new platform.
    Frame(0);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"L1", "R1"}));
    static_cast<cSGvar*>(platform)->SetValue("PC");
    Frame(0);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"LB", "RB"}));
}

} // namespace specialspeed_test
