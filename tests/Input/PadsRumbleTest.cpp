// Pads: dead zone, stick directions, connection changes and the player-1
// controller swap; rumble: motor rules, timers, the menu stop and the output.
#include "InputFixture.h"

#include "Input/IDevice/RumblePad.h"

#include <cmath>

namespace {

// The application clock as the rumble timers see it. It moves only when a test sets it, so run-out
// times do not depend on how fast the test runs.
float g_appTime = 0.0f;
float AppTime() {
    return g_appTime;
}

// A pad state with the left stick and buttons set; the fields not named here keep the struct's
// defaults.
PlatformPadState Stick(int16_t lx, int16_t ly, uint16_t buttons = 0) {
    PlatformPadState s;
    s.thumbLX = lx;
    s.thumbLY = ly;
    s.buttons = buttons;
    return s;
}

class PadTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // A null state means no controller at that index, so each test plugs in what it needs.
        for (int u = 0; u < PLATFORM_PAD_COUNT; ++u)
            PlatformSetPadState(u, nullptr);
        SetActivePadController(0);
        Frame(); // settle the connection flags
        // Drops script calls made while settling, so that tests can count from zero.
        calls.clear();
        g_appTime = 0.0f;
        InputHost host;
        host.appTotalTime = AppTime;
        SetInputHost(host);
    }
    void TearDown() override {
        for (int u = 0; u < PLATFORM_PAD_COUNT; ++u)
            PlatformSetPadState(u, nullptr);
        SetActivePadController(0);
        InputTest::TearDown();
    }
};

} // namespace

// Zero up to and including the dead zone, then the rest of the range stretched back to 0..1 with
// the sign kept. With a zone of 0.2, a raw 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, and 0.2 itself
// gives 0. A zone of 0 leaves 0.5 as it is.
TEST(PadDeadZone, Table) {
    struct Case {
        float raw, dz, expected;
    } cases[] = {
        {0.1f * 32767, 0.2f, 0.0f}, {0.6f * 32767, 0.2f, 0.5f},   {-0.6f * 32767, 0.2f, -0.5f}, {32767, 0.2f, 1.0f},
        {0.2f * 32767, 0.2f, 0.0f}, {-0.19f * 32767, 0.2f, 0.0f}, {0.5f * 32767, 0.0f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PadDeadZone(c.raw, c.dz), c.expected, 1e-4f) << c.raw << " dz " << c.dz;
}

TEST_F(PadTest, StickUpDrivesYUpAndButtonsSetControls) {
    // The stick value is cut to a whole number, 19660, so the result is a hair under 0.5 and is
    // compared with a tolerance. The zone is PCPadDeadZone's default of 0.2.
    PlatformPadState s = Stick(0, 0.6f * 32767, PLATFORM_PAD_A | PLATFORM_PAD_DPAD_LEFT);
    s.rightTrigger = 255;
    PlatformSetPadState(0, &s);
    Frame();
    const cPcPad& pad = GetPadDevice(0);
    EXPECT_NEAR(pad.GetControl(35)->current, 0.5f, 1e-4f) << "YUp";
    EXPECT_FLOAT_EQ(pad.GetControl(34)->current, 0.0f);
    // A, the D-pad and a trigger at its full 255 each read as a whole 1.
    EXPECT_FLOAT_EQ(pad.GetControl(0)->current, 1.0f);
    EXPECT_FLOAT_EQ(pad.GetControl(49)->current, 1.0f);
    EXPECT_FLOAT_EQ(pad.GetControl(11)->current, 1.0f);
    EXPECT_EQ(InputGvars().PCUsingPad, 1);
    // The stick's amount reaches the menu action as it is; it is not rounded up to a press.
    EXPECT_NEAR(Menu(MENU_ItemUp)->current[0], 0.5f, 1e-4f);
    // A stick inside the dead zone is not pad use.
    InputGvars().PCUsingPad = 0;
    PlatformPadState quiet = Stick(0.1f * 32767, 0);
    PlatformSetPadState(0, &quiet);
    Frame();
    // A tenth of the range lies under the 0.2 zone, so the flag cleared above stays cleared.
    EXPECT_EQ(InputGvars().PCUsingPad, 0);
}

TEST_F(PadTest, ConnectDisconnectAndPlayerOneTakesTheNextController) {
    ASSERT_TRUE(InputGvars().InputChanged.SetFunc("Test.Changed"));
    PlatformPadState idle;
    PlatformSetPadState(0, &idle);
    Frame();
    EXPECT_TRUE(GetPadDevice(0).IsConnected());
    EXPECT_EQ(GetPCPadConnected(), 1);
    // Plugging in makes one call, and the idle frame after it must add none.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "Test.Changed");
    Frame();
    EXPECT_EQ(calls.size(), 1u) << "reported once per change";

    // Controller 2 is in; player 1's is pulled out.
    PlatformPadState two = Stick(0, 0, PLATFORM_PAD_B);
    PlatformSetPadState(1, &two);
    PlatformSetPadState(0, nullptr);
    Frame();
    // In the frame of the loss pad 0 still reads its old, now empty index; the swap made in that
    // frame is felt only in the next one.
    EXPECT_FALSE(GetPadDevice(0).IsConnected());
    EXPECT_EQ(GetPCPadConnected(), 0);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(GetActivePadController(), 1);
    // The two pads trade indices: pad 0 now reads controller index 1 and pad 1 reads index 0, so
    // no controller drives both.
    EXPECT_EQ(PadUserIndex(1), 0);
    Frame();
    EXPECT_TRUE(GetPadDevice(0).IsConnected()) << "controller 2 drives pad 0 from the next frame on";
    EXPECT_FLOAT_EQ(GetPadDevice(0).GetControl(1)->current, 1.0f);
    EXPECT_FALSE(GetPadDevice(1).IsConnected());
    EXPECT_FLOAT_EQ(GetPadDevice(1).GetControl(1)->current, 0.0f) << "disconnected reads zero";
    // Three changes, three calls: plugged in, pulled out, and connected again through the other
    // controller.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(PadTest, SkipTestSeesAnyControllerWithStartOrA) {
    EXPECT_FALSE(IsAnyPadSkipPressed());
    PlatformPadState start = Stick(0, 0, PLATFORM_PAD_START);
    PlatformSetPadState(3, &start);
    // No frame runs after the state is set, so this check reads the controllers directly and does
    // not depend on updated device controls.
    EXPECT_TRUE(IsAnyPadSkipPressed());
}

// A weak but real request is raised to what the motor needs: at least 0.2 for 0.3 s on the left,
// 0.3 for 0.2 s on the right. A strength of 0.04 or a time of 0.05 is too small and clears both
// values. The upper limits are strength 1 and 30 s, so 2.0 for 60 s becomes 1.0 for 30 s.
TEST(RumbleRules, MotorTable) {
    struct Case {
        bool left;
        float s, t, strength, time;
    } cases[] = {
        {true, 0.1f, 0.1f, 0.2f, 0.3f},   {false, 0.1f, 0.1f, 0.3f, 0.2f},  {true, 0.04f, 5.0f, 0.0f, 0.0f},
        {false, 0.5f, 0.05f, 0.0f, 0.0f}, {true, 2.0f, 60.0f, 1.0f, 30.0f}, {false, 0.7f, 3.0f, 0.7f, 3.0f},
    };
    for (const Case& c : cases) {
        cRumblePad pad;
        if (c.left) {
            pad.SetLeft(c.s, c.t);
            EXPECT_FLOAT_EQ(pad.GetLeft(), c.strength);
            EXPECT_FLOAT_EQ(pad.GetRemainTimeLeft(), c.time);
        } else {
            pad.SetRight(c.s, c.t);
            EXPECT_FLOAT_EQ(pad.GetRight(), c.strength);
            EXPECT_FLOAT_EQ(pad.GetRemainTimeRight(), c.time);
        }
    }
}

TEST(RumbleRules, ScriptMethodsAndMembers) {
    cRumblePad pad;
    EXPECT_STREQ(pad.GetTypeName(), "Rumble");
    // A non-zero result is failure; missing arguments are refused.
    EXPECT_NE(pad.CallFunction("SetRumble", nullptr, nullptr), 0);
    sArgCollection args = {};
    cScriptArgsWriter w(&args);
    // The order is left strength, right strength, then one time for both motors.
    w.WriteFloat(0.5f);
    w.WriteFloat(0.6f);
    w.WriteFloat(2.0f);
    EXPECT_EQ(pad.CallFunction("SetRumble", &args, nullptr), 0);
    EXPECT_FLOAT_EQ(pad.GetLeft(), 0.5f);
    EXPECT_FLOAT_EQ(pad.GetRight(), 0.6f);
    double v = 0;
    EXPECT_TRUE(ScriptAccessFloat(&pad, "RemainTimeRight", &v, false));
    // Script floats travel as double, so the value is brought back to float before the comparison.
    EXPECT_FLOAT_EQ(static_cast<float>(v), 2.0f);
    int id = 7;
    EXPECT_FALSE(ScriptAccessInt(&pad, "id", &id, true)) << "read only";
}

TEST_F(PadTest, RumbleRunsOutAndStopsInTheMenu) {
    PlatformPadState idle;
    PlatformSetPadState(0, &idle);
    Frame();
    ASSERT_EQ(GetPCPadConnected(), 1);
    SetCurrentActionSet(ACTIONSET_WALK);
    cRumblePad& rumble = GetRumblePad(0);
    rumble.SetRumble(0.5f, 0.5f, 0.3f);
    // 0.1 s of the 0.3 s has passed, so both motors must still run.
    g_appTime = 0.1f;
    Frame();
    uint16_t l = 0, r = 0;
    ASSERT_TRUE(PlatformGetPadRumble(0, &l, &r));
    // The motor range is 16 bits and the fraction is cut: 0.5 * 65535 = 32767.5 is sent as 32767.
    EXPECT_EQ(l, static_cast<uint16_t>(0.5f * 65535.0f));
    EXPECT_EQ(r, static_cast<uint16_t>(0.5f * 65535.0f));
    EXPECT_FLOAT_EQ(rumble.GetAppliedLeft(), 0.5f);
    g_appTime = 0.45f; // past its time
    Frame();
    EXPECT_FLOAT_EQ(rumble.GetLeft(), 0.0f);
    ASSERT_TRUE(PlatformGetPadRumble(0, &l, &r));
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    // Taken after the frame that sent the zeros, so a repeated zero would show up as a higher
    // count.
    int sent = PlatformGetPadRumbleCount(0);
    Frame();
    EXPECT_EQ(PlatformGetPadRumbleCount(0), sent) << "nothing sent once both motors rest";

    // Ten seconds are far more than the 0.06 s that pass before the check, so only the menu can be
    // what ends this rumble.
    rumble.SetRumble(1.0f, 1.0f, 10.0f);
    SetCurrentActionSet(ACTIONSET_MENU);
    g_appTime = 0.51f;
    Frame();
    EXPECT_FLOAT_EQ(rumble.GetLeft(), 0.0f) << "the menu stops rumble within one tick";
    EXPECT_FLOAT_EQ(rumble.GetRight(), 0.0f);
}

// Each strength is multiplied by RumblePow, then fitted to the motor. 0.5 * 0.3 = 0.15 is raised
// to the left motor's 0.2, while a 0 stays 0. With power 0.05 a full strength gives 0.05 and is
// not raised. With power 3.0 a strength of 0.5 is cut to the full 65535.
TEST_F(PadTest, OutputScalesByPowerAndRespectsConnection) {
    PlatformPadState idle;
    PlatformSetPadState(0, &idle);
    Frame();
    struct Case {
        float power, left, right;
        uint16_t l, r;
    } cases[] = {
        {0.5f, 0.3f, 1.0f, static_cast<uint16_t>(0.2f * 65535.0f), static_cast<uint16_t>(0.5f * 65535.0f)},
        {1.0f, 0.0f, 0.25f, 0, static_cast<uint16_t>(0.25f * 65535.0f)},
        {0.05f, 1.0f, 1.0f, static_cast<uint16_t>(0.05f * 65535.0f), static_cast<uint16_t>(0.05f * 65535.0f)},
        {3.0f, 1.0f, 0.5f, 65535, 65535},
    };
    for (const Case& c : cases) {
        InputGvars().RumblePow = c.power;
        EXPECT_TRUE(XInputApplyRumble(0, c.left, c.right));
        // Both start at 1, so a zero read back must have been written by the call.
        uint16_t l = 1, r = 1;
        ASSERT_TRUE(PlatformGetPadRumble(0, &l, &r));
        EXPECT_EQ(l, c.l) << c.power << " " << c.left;
        EXPECT_EQ(r, c.r) << c.power << " " << c.right;
    }
    InputGvars().RumblePow = 1.0f;
    // No controller: nothing sent. Pad flag off outside tool mode: motors off.
    int sent = PlatformGetPadRumbleCount(1);
    // The call still reports success with no controller there; only the send count shows that
    // nothing went out.
    EXPECT_TRUE(XInputApplyRumble(1, 1.0f, 1.0f));
    EXPECT_EQ(PlatformGetPadRumbleCount(1), sent);
    SetPCPadConnected(0);
    EXPECT_TRUE(XInputApplyRumble(0, 1.0f, 1.0f));
    uint16_t l = 1, r = 1;
    ASSERT_TRUE(PlatformGetPadRumble(0, &l, &r));
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);

    SetPCPadConnected(1);
    GetRumblePad(0).SetRumble(1.0f, 1.0f, 5.0f);
    // Drops the five seconds left on the timer at once, without waiting for a frame.
    StopAllRumble();
    ASSERT_TRUE(PlatformGetPadRumble(0, &l, &r));
    EXPECT_EQ(l, 0);
    EXPECT_FLOAT_EQ(GetRumblePad(0).GetRemainTimeLeft(), 0.0f);
    // Reaches the motors without a frame or a timer: full left strength is there on the next line.
    RumbleDirect(1.0f, 0.0f);
    ASSERT_TRUE(PlatformGetPadRumble(0, &l, &r));
    EXPECT_EQ(l, 65535);
}
