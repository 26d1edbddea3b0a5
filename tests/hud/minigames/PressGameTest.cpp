// The moment, speed and speed-explode press games: their results through
// the script callbacks, the rings, bar and prompts they draw, the tap-now
// message and the settings table.
#include "../HudFixture.h"
#include "GvarTableCheck.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Timer.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcKeyboard.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldClock.h"
#include "hud/core/ScorerLayout.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PressGame.h"
#include "platform/input/PlatformInput.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pressgame_test {

// Keeps the text as a string of its own, so the tests need not follow the pointer inside d after
// the frame is over.
struct Drawn {
    std::string what;
    std::string text;
    sMiniGameDraw d;
};
std::vector<Drawn>& Draws() {
    static std::vector<Drawn> draws;
    return draws;
}

// One callback call: its four-byte arguments as integers and as floats.
struct Heard {
    // The same index in both lists is the same argument, read once as an integer and once as a
    // float. The test picks the list that fits what the game sent.
    std::vector<int32_t> ints;
    std::vector<float> floats;
};
std::vector<Heard>& Calls() {
    static std::vector<Heard> calls;
    return calls;
}
// Installed as the native callback of both games. It reads until fewer than four bytes come back,
// so it takes any number of arguments, and memcpy reinterprets the bits without converting the
// value.
void Record(cAbstractFile* args) {
    Heard h;
    int32_t v = 0;
    while (args->ReadInt32(&v) == 4) {
        float f;
        std::memcpy(&f, &v, 4);
        h.ints.push_back(v);
        h.floats.push_back(f);
    }
    Calls().push_back(h);
}

// Drives one press game at a time through Frame(). Button states are written straight into the
// input actions, and results are read from the recorded callbacks and draws.
struct PressTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        Draws().clear();
        Calls().clear();
        // A draw without text has a null pointer here, which a std::string must not be built from,
        // so it becomes an empty string.
        SetMiniGameDrawTrace([](const sMiniGameDraw& d) { Draws().push_back({d.what, d.text ? d.text : "", d}); });
        savedPad = GetPCPadConnected();
        SetPCPadConnected(1);
        // The whole settings struct is copied, so a test may change any field and TearDown puts
        // them all back at once.
        savedVars = GetPressGameVars();
        ClearActions();
        GetWorldTimer()->Update(0.02f);
    }
    void TearDown() override {
        // The game item goes first, while the layer, the callbacks and the prompt manager still
        // exist.
        game.reset();
        PressMomentGameCallback().Clear();
        PressSpeedGameCallback().Clear();
        GetPressGameVars() = savedVars;
        GetMiniGameVars().PressGameType = 0;
        ClearActions();
        CPadScorerManager::DestroyInstance();
        SetMiniGameDrawTrace(nullptr);
        SetPCPadConnected(savedPad);
        ResetMiniGameCenter();
        HudFixture::TearDown();
    }
    // Zeroes the first value slot of the actions in both sets, so that no button held by one test
    // looks pressed in the next. A set that is not there is passed over.
    static void ClearActions() {
        for (int s : {ACTIONSET_WALK, ACTIONSET_INACTIVE})
            if (cInputActionSet* set = GetActionSet(s))
                for (int i = 0; i < set->count; ++i)
                    set->actions[i].current[0] = 0;
    }
    static void Set(const char* set, const char* action, float v) {
        cInputAction* a = FindAction(set, action);
        ASSERT_NE(a, nullptr) << action;
        a->current[0] = v;
    }
    // Real time, the same clock PressMomentGameStartTime is given in, so differences between the
    // two are the seconds since the start.
    static float Clock() { return GetWorldTimer()->GetRealTime(); }
    // One HUD frame of dt on the world's and the layer's clocks.
    void Frame(float dt) {
        // The two clocks must move together before Render: the prompts pulse on the world's, while
        // the item also has the layer's step. Draws are cleared last, so the list belongs to this
        // frame.
        GetWorldTimer()->Update(dt);
        layer->step = dt;
        layer->time += dt;
        Draws().clear();
        game->Render(0);
    }
    static std::vector<sMiniGameDraw> Of(const char* what) {
        std::vector<sMiniGameDraw> out;
        for (const Drawn& d : Draws())
            if (d.what == what)
                out.push_back(d.d);
        return out;
    }
    static std::string TextOf(const char* what) {
        for (const Drawn& d : Draws())
            if (d.what == what)
                return d.text;
        // Tells a text that was not drawn from one drawn empty, which the tutorial test relies on.
        return "<none>";
    }
    void StartMoment() {
        // Set on every start because the moment game empties its handle after its one call.
        PressMomentGameCallback().SetNative(&Record);
        // The start time is written before the item is made, so the first frame already measures
        // from it.
        GetPressGameVars().PressMomentGameStartTime = Clock();
        GetMiniGameVars().PressGameType = 0;
        game.reset(new cPressGameScorer);
    }
    // Type 1 uses the ordinary press item, and the other types passed in, 2 and 3, the explode
    // item. The game type is written first, so the new item finds it in place.
    void StartSpeed(int type = 1) {
        PressSpeedGameCallback().SetNative(&Record);
        GetMiniGameVars().PressGameType = type;
        if (type == 1)
            game.reset(new cPressGameScorer);
        else
            game.reset(new cSpeedExplodeGame);
        // Long since any press (a new item counts every button as just pressed).
        Rest();
    }
    // Puts the last press of all buttons 10 s back, so the game begins with a player who is not
    // tapping. The cast is needed because the item is held by its general type.
    void Rest() {
        for (float& t : static_cast<cPressGameBase*>(game.get())->sinceLastPress)
            t = 10;
    }

    std::unique_ptr<cScorerItem> game;
    PressGameVars savedVars;
    int savedPad = 0;
};

// ---- moment game ------------------------------------------------------------------

TEST_F(PressTest, MomentResultsByPressTime) {
    // With a length of 1 s, an ignored stretch of 0.35 and a success window of 0.1, a press at 0.3
    // does nothing, one at 0.5 is standard (1) and one at 0.95 falls after 0.9 and succeeds (2).
    // The upper limits allow a few frames of delay.
    const struct Case {
        const char* name;
        float dt;
        float pressAt; // < 0: no press
        int tutorial, noHud;
        bool moving;
        int result, still; // result -1: no call by 1.2 s
        float from, to;    // when the call comes (seconds after the start)
    } cases[] = {
        {"early press is ignored", 0.01f, 0.3f, 0, 0, false, -1, 0, 0, 0},
        {"standard press", 0.01f, 0.5f, 0, 0, false, 1, 1, 0.49f, 0.52f},
        {"success press", 0.01f, 0.95f, 0, 0, false, 2, 1, 0.94f, 0.97f},
        {"success while moving", 0.01f, 0.95f, 0, 0, true, 2, 0, 0.94f, 0.97f},
        {"tutorial ignores an early press", 0.01f, 0.5f, 1, 0, false, -1, 0, 0, 0},
        {"tutorial takes a press in the window", 0.01f, 0.95f, 1, 0, false, 2, 1, 0.94f, 0.97f},
        {"no press fails after the window", 0.01f, -1, 0, 0, false, 0, 0, 1.0f, 1.04f},
        {"no HUD presses by itself", 0.01f, -1, 0, 1, false, 2, 1, 0.9f, 0.93f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calls().clear();
        GetPressGameVars().PressGameTutorial = c.tutorial;
        GetScorerVars().NoHUD = c.noHud;
        StartMoment();
        const float start = Clock();
        float heardAt = -1;
        bool pressed = false;
        Set("Walk", "Forward", c.moving ? 1.0f : 0.0f);
        for (int i = 0; i < 200 && Clock() - start < 1.3f; ++i) {
            // Frame() moves the clock by dt after this line, so dt is added here to press on the
            // frame that reaches pressAt. The button is down for that single frame.
            const bool press = c.pressAt >= 0 && !pressed && Clock() + c.dt - start >= c.pressAt;
            Set("Walk", "Jump", press ? 1.0f : 0.0f);
            pressed = pressed || press;
            const size_t before = Calls().size();
            Frame(c.dt);
            // Notes the time of the first call alone; the frame count before and after shows which
            // frame made it.
            if (Calls().size() > before && heardAt < 0)
                heardAt = Clock() - start;
        }
        if (c.result < 0) {
            // An ignored press does not stop the game, so the time-out may still report, but not
            // before the full second is over.
            EXPECT_TRUE(Calls().empty() || heardAt > 1.0f) << heardAt;
            if (c.tutorial) {
                ASSERT_EQ(Calls().size(), 1u);
                EXPECT_EQ(Calls()[0].ints[0], 0) << "the game went on to its time-out";
            }
        } else {
            ASSERT_EQ(Calls().size(), 1u) << "one call, then the handle is empty";
            EXPECT_EQ(Calls()[0].ints[0], c.result);
            // The second argument is 1 when the player stood still and 0 when Forward was held.
            EXPECT_EQ(Calls()[0].ints[1], c.still);
            EXPECT_GE(heardAt, c.from);
            EXPECT_LE(heardAt, c.to);
            EXPECT_FALSE(PressMomentGameCallback().IsSet());
        }
        GetScorerVars().NoHUD = 0;
        Set("Walk", "Forward", 0);
    }
}

TEST_F(PressTest, MomentHoldsItsEndUntilTheOwedFramesAreSpent) {
    StartMoment();
    int failedAt = -1, firstLate = -1;
    for (int frame = 1; frame <= 12 && failedAt < 0; ++frame) {
        // The share of the game that had passed at the item's previous frame, taken before this
        // frame runs. The steps of 0.35 give 0.35, 0.70 and 1.05, so frame 4 is the first to begin
        // past the end.
        const float e = (static_cast<cPressGameScorer*>(game.get())->lastClock -
                         GetPressGameVars().PressMomentGameStartTime) /
                        1.0f;
        Frame(0.35f);
        // The first frame is left out because the item has not yet stored a clock from a frame of
        // its own.
        if (firstLate < 0 && frame > 1 && e > 1)
            firstLate = frame;
        if (!Calls().empty())
            failedAt = frame;
    }
    ASSERT_EQ(firstLate, 4);
    // Four window frames owed: held at its end for four frames, failed on the fifth.
    EXPECT_EQ(failedAt, 8);
    EXPECT_EQ(Calls()[0].ints, (std::vector<int32_t>{0, 0}));
    // The miss effect rises where the rings were.
    EXPECT_NE(static_cast<cPressGameScorer*>(game.get())->effects, nullptr);
}

TEST_F(PressTest, MomentWithoutALengthFailsAtOnce) {
    // Zero, negative, not-a-number and infinite lengths give no usable share of time. The game
    // must report a failure on its first frame instead of running on or drawing rings of infinite
    // size.
    for (float total : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        Calls().clear();
        GetPressGameVars().PressMomentGameTotalTime = total;
        StartMoment();
        Frame(0.02f);
        ASSERT_EQ(Calls().size(), 1u) << total;
        EXPECT_EQ(Calls()[0].ints, (std::vector<int32_t>{0, 0})) << total;
        EXPECT_TRUE(Of("ring").empty() || std::isfinite(Of("ring")[0].outerRadius));
    }
}

TEST_F(PressTest, MomentKeyboardKeyCounts) {
    // At 0.6 s the game is past the ignored 0.35 and before the window at 0.9, so an accepted key
    // has to give result 1.
    StartMoment();
    while (Clock() - GetPressGameVars().PressMomentGameStartTime < 0.6f)
        Frame(0.02f);
    // Any key that went down this frame, through the keyboard's own update.
    const bool listed = InputDeviceList::FindByShortName("Kb") != nullptr;
    // The keyboard is listed just for this test if it was not already. RemoveFront later relies on
    // it still being at the front.
    if (!listed)
        InputDeviceList::PushFront(&GetKeyboardDevice());
    const bool active = PlatformIsWindowActive();
    PlatformSetWindowActive(true);
    PlatformSetKeyState(0x7B, true);
    InputUpdate(0.02f);
    const bool wentDown = KeyboardAnyNewKey();
    // Clears whatever action the key may have triggered, so the press can reach the game only as a
    // new key on the keyboard.
    ClearActions();
    Frame(0.02f);
    PlatformSetKeyState(0x7B, false);
    InputUpdate(0.02f);
    InputUpdate(0.02f);
    EXPECT_FALSE(KeyboardAnyNewKey());
    PlatformSetWindowActive(active);
    if (!listed)
        InputDeviceList::RemoveFront();
    ClearActions();
    // The assertions wait until the key, the window state and the device list are restored,
    // because a failed ASSERT leaves the function at once.
    ASSERT_TRUE(wentDown);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].ints[0], 1);
}

TEST_F(PressTest, MomentRingsBeforeAndInsideTheWindow) {
    StartMoment();
    Frame(0.02f);
    // The small margin keeps a sum of float steps that lands just short of 0.5 from adding one
    // more frame.
    while (Clock() - GetPressGameVars().PressMomentGameStartTime < 0.5f - 1e-4f)
        Frame(0.01f);
    const float h1 = 1 - (Clock() - GetPressGameVars().PressMomentGameStartTime);
    std::vector<sMiniGameDraw> rings = Of("ring");
    ASSERT_EQ(rings.size(), 5u);
    // The closing ring shrinks with the time left and meets radius 120 when 0.1 is left. With 0.5
    // left it is 0.5 * 120 / 0.1 = 600.
    const float A = h1 * 120 / 0.1f;
    // The alpha grows as time runs out: (0.1 + 1 - 0.5) * 100 = 60, moved into the top byte.
    const uint32_t T = uint32_t((0.1f + 1 - h1) * 100) << 24;
    EXPECT_NEAR(rings[0].innerRadius, 120, 1e-3);
    EXPECT_NEAR(rings[0].outerRadius, A, 0.5);
    EXPECT_EQ(rings[0].innerColour, T);
    EXPECT_NEAR(rings[1].innerRadius, A, 0.5);
    EXPECT_NEAR(rings[1].outerRadius, A + 20, 0.5);
    EXPECT_EQ(rings[1].innerColour, T | 0xFFFFFFu);
    EXPECT_EQ(rings[1].outerColour, 0x007FBFFFu);
    EXPECT_NEAR(rings[3].innerRadius, 120, 1e-3);
    EXPECT_NEAR(rings[3].outerRadius, 130, 1e-3);
    EXPECT_NEAR(rings[4].innerRadius, 100, 1e-3);
    EXPECT_EQ(rings[4].outerColour, T | 0xFFFFFFu);
    EXPECT_EQ(rings[0].x, 320);
    EXPECT_EQ(rings[0].y, 240);
    while (Clock() - GetPressGameVars().PressMomentGameStartTime < 0.95f - 1e-4f)
        Frame(0.01f);
    const float h2 = 1 - (Clock() - GetPressGameVars().PressMomentGameStartTime);
    rings = Of("ring");
    ASSERT_EQ(rings.size(), 5u);
    // Inside the window the same rule gives a radius below 120: with 0.05 left it is 60. The first
    // ring therefore swaps its edges, with the moving radius now on the inside.
    const float A2 = 120 * h2 / 0.1f;
    EXPECT_NEAR(rings[0].innerRadius, A2, 0.5);
    EXPECT_NEAR(rings[0].outerRadius, 120, 1e-3);
    EXPECT_EQ(rings[0].innerColour, 0x40000000u);
    EXPECT_EQ(rings[1].innerColour, 0xFFFFFFFFu);
    EXPECT_EQ(rings[1].outerColour, 0x00FFFFFFu);
    // The inner edge is 10 less than the moving radius and stops at 0, so it cannot turn negative
    // in the last moments.
    EXPECT_NEAR(rings[2].innerRadius, std::max(A2 - 10, 0.0f), 0.5);
    EXPECT_EQ(rings[2].outerColour, 0x80FFFFFFu);
    // Nothing drawn under NoHUD.
    GetScorerVars().NoHUD = 1;
    Frame(0.001f);
    EXPECT_TRUE(Of("ring").empty());
    GetScorerVars().NoHUD = 0;
}

TEST_F(PressTest, MomentTutorialTextsBlinkAndTurn) {
    GetPressGameVars().PressGameTutorial = 1;
    StartMoment();
    Frame(0.02f);
    EXPECT_EQ(TextOf("tutorial"), "") << "an unknown key gives an empty text";
    EXPECT_EQ(Of("tutorial").size(), 1u);
    EXPECT_EQ(Of("tutorial")[0].x, 320);
    EXPECT_EQ(Of("tutorial")[0].y, 350);
    auto* g = static_cast<cPressGameScorer*>(game.get());
    // The blink is 0.3 while the player should wait and changes to 0.4 once the success window
    // opens at 0.9.
    EXPECT_FLOAT_EQ(g->blinkPeriod, 0.3f);
    while (Clock() - GetPressGameVars().PressMomentGameStartTime < 0.95f)
        Frame(0.02f);
    EXPECT_FLOAT_EQ(g->blinkPeriod, 0.4f);
    EXPECT_EQ(g->blinkOn, 1);
    EXPECT_EQ(Of("tutorial")[0].colour, 0xFFFFFFFFu);
}

// ---- speed game -------------------------------------------------------------------------

TEST_F(PressTest, SpeedPositionByTapping) {
    PressGameVars& v = GetPressGameVars();
    // With no acceleration and times of 4 s, a 0.02 s frame moves the position by 0.02 / 4 =
    // 0.005. Fifty frames make 0.25, enough to carry 0.95 past 1 and 0.05 below 0, which shows
    // both limits. Type 4 rises although the button is tapped.
    const struct Case {
        const char* name;
        int type;
        float accel;
        bool tap;
        float start;
        float perFrame; // expected change in a 0.02 s frame
        float end;      // position after 50 frames (-1: not checked)
    } cases[] = {
        {"idle rises by dt / 4", 0, 0, false, 0.5f, 0.005f, -1},
        {"tapping falls by dt / 4", 0, 0, true, 0.5f, -0.005f, -1},
        {"rises to 1 and stays", 0, 0, false, 0.95f, -1, 1},
        {"falls to 0 and stays", 0, 0, true, 0.05f, -1, 0},
        {"type 4 rises with no prompt", 4, 0, true, 0.5f, 0.005f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.PressSpeedAcceleration = c.accel;
        v.PressSpeedGameType = c.type;
        v.PressSpeedGamePos = c.start;
        // A fresh prompt each case (its end sets PressGameType to -1).
        CPadScorerManager::DestroyInstance();
        StartSpeed();
        for (int i = 0; i < 50; ++i) {
            // A tap every 0.08 s: down one frame, up the next three.
            Set("Walk", "DirectionalAttack", c.tap && i % 4 == 0 ? 1.0f : 0.0f);
            const float before = v.PressSpeedGamePos;
            Calls().clear();
            Frame(0.02f);
            // Unlike the moment game, the speed game reports its position on each frame and keeps
            // its handle.
            ASSERT_EQ(Calls().size(), 1u);
            EXPECT_FLOAT_EQ(Calls()[0].floats[0], v.PressSpeedGamePos);
            // A perFrame of -1 means the step is not checked. The first frame and the last ten are
            // left out as well.
            if (c.perFrame != -1 && i > 0 && i < 40) {
                EXPECT_NEAR(v.PressSpeedGamePos - before, c.perFrame, 1e-5) << i;
            }
            if (c.type == 4) {
                EXPECT_TRUE(Of("glyph").empty() && Of("flash").empty());
            }
        }
        if (c.end >= 0) {
            EXPECT_FLOAT_EQ(v.PressSpeedGamePos, c.end);
        }
        if (c.type == 4) {
            EXPECT_EQ(static_cast<cPressGameScorer*>(game.get())->effects, nullptr);
        }
        Set("Walk", "DirectionalAttack", 0);
    }
}

TEST_F(PressTest, SpeedNoiseStaysFiniteWithUnboundedTimes) {
    PressGameVars& v = GetPressGameVars();
    // In each combination one of the two times is zero or negative, so dividing by it unguarded
    // could give infinity or not-a-number.
    for (float up : {0.0f, -2.0f, 4.0f})
        for (float accel : {0.0f, 0.5f}) {
            v.PressSpeedGameTimeUp = up;
            v.PressSpeedGameTimeDown = up == 4 ? 0 : 4;
            v.PressSpeedAcceleration = accel;
            v.PressSpeedGamePos = 0.5f;
            StartSpeed();
            // A frame with no elapsed time comes first, to cover a zero step as well.
            Frame(0);
            for (int i = 0; i < 20; ++i) {
                Frame(0.02f);
                ASSERT_TRUE(std::isfinite(v.PressSpeedGamePos)) << up << " " << accel;
                ASSERT_TRUE(std::isfinite(Calls().back().floats[0]));
            }
        }
}

TEST_F(PressTest, SpeedGripCancelsAndTheBarSplits) {
    PressGameVars& v = GetPressGameVars();
    v.PressSpeedCancelable = true;
    v.PressSpeedGameShowBar = 1;
    v.PressSpeedAcceleration = 0;
    v.PressSpeedGamePos = 0.25f;
    StartSpeed();
    // A zero step draws the bar without moving the position, so the widths can be checked against
    // exactly 0.25.
    Frame(0.0f);
    std::vector<sMiniGameDraw> rects = Of("rect");
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].x, 158);
    EXPECT_EQ(rects[0].y, 398);
    EXPECT_EQ(rects[0].w, 320);
    EXPECT_EQ(rects[0].h, 16);
    EXPECT_EQ(rects[1].colour, 0xFF00FF00u);
    // The inner bar starts at x 160 and is 316 wide. A quarter of that is 79 in green, and the red
    // part takes the other 237 from x 239.
    EXPECT_FLOAT_EQ(rects[1].w, 79);
    EXPECT_EQ(rects[2].colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(rects[2].x, 160 + 79);
    EXPECT_FLOAT_EQ(rects[2].w, 316 - 79);
    // The prompt at the jump place without a pad... here with one, the directional place.
    ASSERT_FALSE(Of("glyph").empty());
    Calls().clear();
    Set("Walk", "Grip", 1);
    Frame(0.02f);
    // The frame makes two calls, the cancel first with 1 and then the usual position. Cancelling
    // does not empty the handle.
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].ints[0], 1);
    EXPECT_TRUE(PressSpeedGameCallback().IsSet());
    // Held: no second cancel.
    Calls().clear();
    Frame(0.02f);
    // The one call left is the position. A cancel needs Grip to go down anew, so holding it must
    // not repeat the report.
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(PressTest, SpeedPromptFadesAndEndsTheGame) {
    StartSpeed();
    Frame(0.02f);
    EXPECT_NE(static_cast<cPressGameScorer*>(game.get())->effects, nullptr) << "the opening ring";
    // An empty handle is what ends the speed game. From here the prompt fades out instead of
    // vanishing at once.
    PressSpeedGameCallback().Clear();
    float lastAlpha = 1;
    int frames = 0;
    // The limit of 50 frames stops the loop if the game never ends.
    while (GetMiniGameVars().PressGameType == 1 && frames < 50) {
        Frame(0.02f);
        ++frames;
        // The last frame sets the type to -1 and puts fade back to 1, so the falling check must
        // skip it.
        if (GetMiniGameVars().PressGameType == 1) {
            const float fade = static_cast<cPressGameScorer*>(game.get())->fade;
            EXPECT_LT(fade, lastAlpha);
            lastAlpha = fade;
        }
    }
    // 0.2 s of fade at 5 a second.
    EXPECT_NEAR(frames, 10, 1);
    EXPECT_EQ(GetMiniGameVars().PressGameType, -1);
    EXPECT_FLOAT_EQ(static_cast<cPressGameScorer*>(game.get())->fade, 1);
}

TEST_F(PressTest, TapNowMessageShowsFadesAndEmpties) {
    PressGameVars& v = GetPressGameVars();
    // With no press game running, the item has just the message to draw.
    GetMiniGameVars().PressGameType = -1;
    game.reset(new cPressGameScorer);
    EXPECT_EQ(game->x, 160);
    EXPECT_EQ(game->y, 400);
    // Two seconds are 100 frames of 0.02 s, and the last one empties the message, which leaves 99
    // shown. A time of -1 shows it without end, while -0.5 shows nothing and leaves the text in
    // place.
    const struct Case {
        float remain;
        int shownFrames; // of 150 frames of 0.02 s
        bool emptied;
    } cases[] = {{2, 99, true}, {-1, 150, false}, {-0.5f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remain);
        // The brackets mark where the button icon goes. With a pad the text is drawn with a gap of
        // 30 there.
        v.PressTapNowMessage = "Tap[]now";
        v.PressTapNowRemainTime = c.remain;
        int shown = 0;
        uint32_t lastAlpha = 255;
        for (int i = 0; i < 150; ++i) {
            Frame(0.02f);
            const std::vector<sMiniGameDraw> t = Of("tapNow");
            if (t.empty())
                continue;
            ++shown;
            EXPECT_EQ(t[0].gap, 30) << "the pad's gap";
            EXPECT_EQ(t[0].x, 320);
            EXPECT_EQ(t[0].y, 400);
            const uint32_t a = t[0].colour >> 24;
            // Over the last half second the alpha may not rise from one frame to the next.
            if (c.remain > 0 && v.PressTapNowRemainTime < 0.5f) {
                EXPECT_LE(a, lastAlpha);
            }
            lastAlpha = a;
            ASSERT_EQ(Of("tapNowIcon").size(), 1u);
        }
        EXPECT_NEAR(shown, c.shownFrames, 1);
        EXPECT_EQ(v.PressTapNowMessage.empty(), c.emptied);
        if (c.remain > 0) {
            EXPECT_LT(lastAlpha, 40u);
        }
    }
    // Under NoHUD the press game keeps counting but draws nothing; the
    // explode game draws it still.
    v.PressTapNowMessage = "Tap";
    v.PressTapNowRemainTime = -1;
    GetScorerVars().NoHUD = 1;
    Frame(0.02f);
    EXPECT_TRUE(Of("tapNow").empty());
    game.reset(new cSpeedExplodeGame);
    v.PressTapNowMessage = "Tap";
    Frame(0.02f);
    EXPECT_EQ(Of("tapNow").size(), 1u);
    GetScorerVars().NoHUD = 0;
    // Without a pad the whole text, no icon.
    SetPCPadConnected(0);
    Frame(0.02f);
    ASSERT_EQ(Of("tapNow").size(), 1u);
    EXPECT_EQ(Of("tapNow")[0].gap, 0);
    EXPECT_TRUE(Of("tapNowIcon").empty());
}

// ---- speed-explode game --------------------------------------------------------------------

TEST_F(PressTest, ExplodeFallsCollapsesAndAlarms) {
    PressGameVars& v = GetPressGameVars();
    v.PressSpeedAcceleration = 0;
    // Type 3, far along, a slow player: the normal fall and a white prompt.
    v.ExplodeGameProgress = 0.9f;
    v.ExplodeGameStress = 0.5f;
    v.PressSpeedGamePos = 0.5f;
    // Type 3 falls at the plain rate even at this progress: two frames of 0.005 take 0.5 to 0.49.
    StartSpeed(3);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_NEAR(v.PressSpeedGamePos, 0.5f - 0.01f, 1e-5);
    EXPECT_EQ(CPadScorerManager::GetInstance()->fastPrompt->alarm, 0);
    // Tapping pushes it up.
    for (int i = 0; i < 4; ++i) {
        // The button is down on frames 0 and 2, and the frames in between still count as tapping.
        // All four push up by 0.005, from 0.49 to 0.51.
        Set("Walk", "DirectionalAttack", i % 2 ? 0.0f : 1.0f);
        Frame(0.02f);
    }
    EXPECT_NEAR(v.PressSpeedGamePos, 0.49f + 0.02f, 1e-5);
    Set("Walk", "DirectionalAttack", 0);
    // Type 2 at progress 0.3: 30 times the fall, 7.5 a second.
    GetMiniGameVars().PressGameType = 2;
    v.ExplodeGameProgress = 0.3f;
    v.ExplodeGameStress = 0.2f;
    v.PressSpeedGamePos = 0.5f;
    Rest();
    Frame(0.02f);
    // Thirty times the plain 1 / 4 a second is 7.5, or 0.15 a frame. The position goes 0.35, 0.20,
    // 0.05 and then stops at exactly 0.
    EXPECT_NEAR(v.PressSpeedGamePos, 0.5f - 0.15f, 1e-4);
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_NEAR(v.PressSpeedGamePos, 0.05f, 1e-4);
    Frame(0.02f);
    EXPECT_EQ(v.PressSpeedGamePos, 0);
    // Past the stress limit the prompt turns red, and stays so...
    EXPECT_EQ(CPadScorerManager::GetInstance()->fastPrompt->alarm, 1);
    v.ExplodeGameProgress = 0.1f;
    Frame(0.02f);
    EXPECT_EQ(CPadScorerManager::GetInstance()->fastPrompt->alarm, 1);
    // ...until the prompt is set up again after a second unshown.
    GetWorldTimer()->Update(1.5f);
    Frame(0.02f);
    EXPECT_EQ(CPadScorerManager::GetInstance()->fastPrompt->alarm, 0);
    // No bar, whatever the setting.
    v.PressSpeedGameShowBar = 1;
    Frame(0.02f);
    EXPECT_TRUE(Of("rect").empty());
}

TEST_F(PressTest, ExplodeCancelReportsMinusOneFirst) {
    GetPressGameVars().PressSpeedCancelable = true;
    StartSpeed(2);
    Frame(0.02f);
    Calls().clear();
    Set("Walk", "Grip", 1);
    Frame(0.02f);
    ASSERT_EQ(Calls().size(), 2u);
    // The explode game reports its cancel as -1, where the ordinary speed game sends 1. The
    // position follows as a second call in the same frame, read as a float.
    EXPECT_EQ(Calls()[0].ints[0], -1);
    EXPECT_GE(Calls()[1].floats[0], 0);
    EXPECT_LE(Calls()[1].floats[0], 1);
}

TEST_F(PressTest, TwoGamesCountTheMessageDownEachFrame) {
    PressGameVars& v = GetPressGameVars();
    GetMiniGameVars().PressGameType = -1;
    cPressGameScorer press;
    cSpeedExplodeGame explode;
    v.PressTapNowMessage = "Tap";
    v.PressTapNowRemainTime = 2;
    // The clocks are set by hand because Frame() renders just the fixture's own item, and two
    // items must share this one step.
    GetWorldTimer()->Update(0.1f);
    layer->step = 0.1f;
    press.Render(0);
    explode.Render(0);
    // Both items take the step off the same shared time: 2 - 0.1 - 0.1 = 1.8.
    EXPECT_NEAR(v.PressTapNowRemainTime, 1.8f, 1e-5);
}

TEST_F(PressTest, SettingsTable) {
    // Name, type, a number that is 0 throughout, and the default as text. The two callbacks have
    // null there instead of a text. These defaults are also what the timings in the tests above
    // are worked out from.
    const GvarRow rows[] = {
        {"PressGameTutorial", GVAR_TYPE_INT, 0, "0"},
        {"PressMomentGameIgnore", GVAR_TYPE_FLOAT, 0, "0.35"},
        {"PressMomentGameSuccess", GVAR_TYPE_FLOAT, 0, "0.1"},
        {"PressMomentGameStartTime", GVAR_TYPE_FLOAT, 0, "0"},
        {"PressMomentGameTotalTime", GVAR_TYPE_FLOAT, 0, "1"},
        {"PressMomentGameCallback", GVAR_TYPE_FUNCTION, 0, nullptr},
        {"PressMomentGameMinFrames", GVAR_TYPE_INT, 0, "4"},
        {"PressMomentMaxRadius", GVAR_TYPE_FLOAT, 0, "320"},
        {"PressMomentMinRadius", GVAR_TYPE_FLOAT, 0, "120"},
        {"PressMomentThickRadius", GVAR_TYPE_FLOAT, 0, "20"},
        {"PressSpeedGamePos", GVAR_TYPE_FLOAT, 0, "0.5"},
        {"PressSpeedGameShowBar", GVAR_TYPE_INT, 0, "0"},
        {"PressSpeedGameType", GVAR_TYPE_INT, 0, "0"},
        {"PressSpeedGameTimeUp", GVAR_TYPE_FLOAT, 0, "4"},
        {"PressSpeedGameTimeDown", GVAR_TYPE_FLOAT, 0, "4"},
        {"PressSpeedAcceleration", GVAR_TYPE_FLOAT, 0, "0.5"},
        {"PressSpeedFrecuency", GVAR_TYPE_FLOAT, 0, "0.1"},
        {"PressSpeedGameCallback", GVAR_TYPE_FUNCTION, 0, nullptr},
        {"PressTapNowMessage", GVAR_TYPE_STRING, 0, ""},
        {"PressTapNowRemainTime", GVAR_TYPE_FLOAT, 0, "-1"},
        {"PressSpeedGameNoise", GVAR_TYPE_FLOAT, 0, "0.666"},
        {"PressSpeedGameBaseNoise", GVAR_TYPE_FLOAT, 0, "0"},
        {"PressSpeedCancelable", GVAR_TYPE_BOOL, 0, "false"},
        {"LastMiniGameButtonId", GVAR_TYPE_INT, 0, "0"},
        {"PressMomentGameUseAreaAttack", GVAR_TYPE_INT, 0, "0"},
        {"ExplodeGameProgress", GVAR_TYPE_FLOAT, 0, "0"},
        {"ExplodeGameStress", GVAR_TYPE_FLOAT, 0, "0"},
        {"PressGameType", GVAR_TYPE_INT, 0, "0"},
        {"HUDmgPath", GVAR_TYPE_STRING, 0, "2D/HUD/HUDpcmg.alpha.tga"},
    };
    CheckGvarTable(rows);
    EXPECT_STREQ(FindGvar("PressSpeedCancelable")->GetDescriptor(), "¿Es cancelable el minijuego?");
    // Gives the meaning of the callback's first argument, the same 0, 1 and 2 the moment tests
    // expect.
    EXPECT_STREQ(FindGvar("PressMomentGameCallback")->GetDescriptor(),
                 "Parameter 1 can be 0: Fail  1:Standard  2:Success");
    EXPECT_STREQ(FindGvar("PressGameType")->GetDescriptor(), "0 = Moment Game,  1=Speed Game");
    float noise = 0.666f;
    uint32_t bits;
    std::memcpy(&bits, &noise, 4);
    // Fixes the exact single-precision value that 0.666, the text in the PressSpeedGameNoise row,
    // stands for.
    EXPECT_EQ(bits, 0x3F2A7EFAu);
}

} // namespace pressgame_test
