// Controller system on the headless backend: listing, opening, acquiring,
// lost input, the system mouse device and the rumble kept for inspection.
#include "platform/input/PlatformInput.h"
#include "platform/input/PlatformJoystick.h"

#include <gtest/gtest.h>

#include <cstring>

// Drives the controller layer with made-up headless devices, then makes a short pass through SDL
// where that backend is built in. The first test follows a stick through the order the layer asks
// for: open the system, open the device, acquire it, read it. The second covers the system mouse
// and the rumble record of a pad place. Backend choice, device list and pad places sit behind free
// functions and can outlast a test, so the tests put back what they changed before they end.
TEST(PlatformJoystick, ListOpenAcquireAndLoseInput) {
    PlatformHeadlessClearJoysticks();
    PlatformJoystickInfo list[4];
    EXPECT_EQ(PlatformEnumerateJoysticks(list, 4), 0) << "nothing while the system is closed";
    ASSERT_TRUE(PlatformJoystickSystemOpen());
    int pad = PlatformHeadlessAttachJoystick("Pad With Mapping", true);
    int stick = PlatformHeadlessAttachJoystick("Flight Stick", false);
    // The list keeps the order of attachment, pad first and stick second, which the index checks
    // below rely on.
    ASSERT_EQ(PlatformEnumerateJoysticks(list, 4), 2);
    EXPECT_EQ(list[0].id, pad);
    EXPECT_TRUE(list[0].servedAsPad);
    EXPECT_STREQ(list[1].name, "Flight Stick");
    EXPECT_FALSE(list[1].servedAsPad);
    EXPECT_EQ(PlatformEnumerateJoysticks(list, 1), 1) << "bounded by the caller's room";

    PlatformJoystickState s;
    // The result tells the stages apart: FAILED before the device is open, NOT_ACQUIRED once it is
    // open, OK after acquiring.
    EXPECT_EQ(PlatformJoystickGetState(stick, &s), PLATFORM_JOY_FAILED) << "not open";
    ASSERT_TRUE(PlatformJoystickOpen(stick));
    EXPECT_EQ(PlatformJoystickGetState(stick, &s), PLATFORM_JOY_NOT_ACQUIRED);
    ASSERT_EQ(PlatformJoystickAcquire(stick, true), PLATFORM_JOY_OK);
    PlatformJoystickState fed;
    fed.axis[1] = -400;
    fed.pov[0] = 9000;
    fed.buttons[3] = 0x80;
    PlatformHeadlessSetJoystickState(stick, fed);
    ASSERT_EQ(PlatformJoystickGetState(stick, &s), PLATFORM_JOY_OK);
    EXPECT_EQ(s.axis[1], -400);
    EXPECT_EQ(s.pov[0], 9000u);
    EXPECT_EQ(s.buttons[3], 0x80);

    // Loss only takes the acquisition away: the device stays open, so a second acquire brings it
    // back without another open.
    PlatformHeadlessLoseJoystick(stick);
    EXPECT_EQ(PlatformJoystickPoll(stick), PLATFORM_JOY_LOST);
    EXPECT_EQ(PlatformJoystickAcquire(stick, true), PLATFORM_JOY_OK);
    EXPECT_EQ(PlatformJoystickPoll(stick), PLATFORM_JOY_OK);

    PlatformHeadlessDetachJoystick(stick);
    EXPECT_EQ(PlatformJoystickAcquire(stick, true), PLATFORM_JOY_FAILED) << "unplugged";
    int broken = PlatformHeadlessAttachJoystick("Broken", false);
    PlatformHeadlessFailJoystickOpen(broken, true);
    EXPECT_FALSE(PlatformJoystickOpen(broken));
    PlatformJoystickSystemClose();
    // The pad is still attached and no open failure was set for it, so the refusal comes from the
    // closed system.
    EXPECT_FALSE(PlatformJoystickOpen(pad));
    PlatformHeadlessClearJoysticks();
}

TEST(PlatformJoystick, MouseDeviceAndPadRumbleRecord) {
    PlatformHeadlessRefuseMouse(true);
    EXPECT_FALSE(PlatformMouseCreate());
    EXPECT_FALSE(PlatformMouseAcquire(true));
    PlatformHeadlessRefuseMouse(false);
    ASSERT_TRUE(PlatformMouseCreate());
    EXPECT_TRUE(PlatformMouseAcquire(true));
    EXPECT_TRUE(PlatformMouseIsAcquired());
    PlatformMouseRelease();
    EXPECT_FALSE(PlatformMouseExists());
    EXPECT_FALSE(PlatformMouseIsAcquired());

    PlatformSetPadState(2, nullptr);
    // Compared with a starting value because earlier calls may have counted already. A refused
    // rumble is counted too.
    int before = PlatformGetPadRumbleCount(2);
    EXPECT_FALSE(PlatformSetPadRumble(2, 100, 200)) << "no controller in that place";
    EXPECT_EQ(PlatformGetPadRumbleCount(2), before + 1);
    PlatformPadState st;
    // A default state is enough to put a controller in the place; a null pointer empties it again.
    PlatformSetPadState(2, &st);
    EXPECT_TRUE(PlatformSetPadRumble(2, 100, 200));
    uint16_t l = 0, r = 0;
    EXPECT_TRUE(PlatformGetPadRumble(2, &l, &r));
    EXPECT_EQ(l, 100);
    EXPECT_EQ(r, 200);
    PlatformSetPadState(2, nullptr);
}

TEST(PlatformJoystick, SdlControllerSystemOpensAndReadsNothingWithoutControllers) {
    if (!PlatformInputHasSdl())
        GTEST_SKIP() << "SDL not built in";
    ASSERT_TRUE(PlatformInputSelectBackend(PlatformInputBackend::Sdl));
    if (!PlatformJoystickSystemOpen()) {
        // The skip path has to restore the headless backend as well, since other input tests start
        // from it.
        PlatformInputSelectBackend(PlatformInputBackend::Headless);
        GTEST_SKIP() << "SDL controller system unavailable here";
    }
    PlatformPadsRefresh();
    PlatformJoystickInfo list[8];
    int n = PlatformEnumerateJoysticks(list, 8);
    EXPECT_GE(n, 0);
    PlatformPadState s;
    // Set to a non-zero value first, so the zero checked below must have been written by the
    // failed read.
    s.buttons = 0xFFFF;
    if (n == 0) {
        EXPECT_FALSE(PlatformGetPadState(0, &s));
        EXPECT_EQ(s.buttons, 0) << "a missing controller reads zero";
        EXPECT_FALSE(PlatformSetPadRumble(0, 1, 1));
    }
    PlatformJoystickSystemClose();
    EXPECT_FALSE(PlatformJoystickSystemIsOpen());
    PlatformInputSelectBackend(PlatformInputBackend::Headless);
}
