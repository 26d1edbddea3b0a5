// Other game controllers: the scan (pads skipped, four at most, failures
// skipped), axis dead zone, the hat and lost input; the system mouse device.
#include "InputFixture.h"

#include "Input/IDevice/DIPcPad.h"
#include "Input/IDevice/PcMouse.h"
#include "platform/input/PlatformJoystick.h"

namespace {

// Wraps the common input fixture so that each test starts and ends with no attached joysticks and
// no extra pads in the device list.
class DIPadTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        PlatformHeadlessClearJoysticks();
    }
    void TearDown() override {
        ReleaseDirectInputPads();
        // Goes over every pad object, whether or not the test had it listed, so that the device
        // count is back to normal for later tests.
        for (int i = 0; i < DI_PAD_COUNT; ++i)
            InputDeviceList::Remove(&GetDIPadDevice(i));
        PlatformHeadlessClearJoysticks();
        InputTest::TearDown();
    }
};

} // namespace

TEST_F(DIPadTest, ScanSkipsPadsAndFailuresAndTakesFourAtMost) {
    ASSERT_TRUE(PlatformJoystickSystemIsOpen()) << "created with the input devices";
    // The second argument separates the two kinds: joysticks attached with true are skipped by
    // this scan, those with false are candidates.
    PlatformHeadlessAttachJoystick("Mapped Pad", true);
    int broken = PlatformHeadlessAttachJoystick("Broken Wheel", false);
    PlatformHeadlessFailJoystickOpen(broken, true);
    // Five candidates for four places, so Stick E must be left out.
    const char* names[5] = {"Stick A", "Stick B", "Stick C", "Stick D", "Stick E"};
    for (const char* n : names)
        PlatformHeadlessAttachJoystick(n, false);

    EXPECT_EQ(EnumerateDirectInputPads(), DI_RESULT_OK);
    EXPECT_EQ(GetDIPadFoundCount(), 4);
    // Found pads keep the attach order, and neither the mapped pad nor the failing wheel uses up a
    // place.
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(GetDIDevName(i), names[i]);
    // The five standard devices plus four pads.
    EXPECT_EQ(InputDeviceList::Count(), 9);
    // New pads go to the front of the list, so the last one found, DiJoy4, is at 0 and DiJoy1 has
    // moved to 3.
    EXPECT_STREQ(InputDeviceList::At(0)->GetShortName(), "DiJoy4");
    EXPECT_STREQ(InputDeviceList::At(3)->GetShortName(), "DiJoy1");
    EXPECT_TRUE(Logged("Input device: DiJoy1 initialized."));
    // A second scan does not list the pads twice.
    EXPECT_EQ(EnumerateDirectInputPads(), DI_RESULT_OK);
    EXPECT_EQ(InputDeviceList::Count(), 9);
    // Read-only for users.
    cGvar* dev = FindGvar("DIDev1");
    ASSERT_NE(dev, nullptr);
    EXPECT_TRUE(dev->IsReadOnly());

    PlatformHeadlessClearJoysticks();
    // A scan that finds nothing reports failure and also removes the pads listed earlier, which
    // brings the count from 9 back to 5.
    EXPECT_EQ(EnumerateDirectInputPads(), DI_RESULT_FAIL);
    EXPECT_EQ(InputDeviceList::Count(), 5);
}

TEST_F(DIPadTest, AxesHatAndLostInput) {
    int id = PlatformHeadlessAttachJoystick("Stick", false);
    ASSERT_EQ(EnumerateDirectInputPads(), DI_RESULT_OK);
    cDIPcPad& pad = GetDIPadDevice(0);
    EXPECT_FALSE(pad.Bind(0, ACTIONSET_WALK, 1, WALK_Jump, false)) << "slot of its own number only";
    ASSERT_TRUE(pad.Bind(0, ACTIONSET_MENU, 0, MENU_Accept, false));

    PlatformJoystickState s;
    // Axis values are in thousandths: 5 reads as 0.005 and -1000 as a full 1.0 on the opposite
    // control. The hat is in hundredths of a degree, so 4500 is 45 degrees, split into 0.7071 for
    // each of two directions.
    s.axis[0] = 5;
    s.axis[1] = -1000;
    s.buttons[0] = 0x80;
    s.pov[0] = 4500;
    PlatformHeadlessSetJoystickState(id, s);
    cVirtualKeyboard& vk = GetVirtualKeyboard(0);
    vk.SetCursor(2.5f, 2.5f);
    Frame(0.0f);
    EXPECT_TRUE(PlatformHeadlessIsJoystickAcquired(id)) << "acquired on first read";
    EXPECT_NEAR(pad.GetControl(32)->current, 0.005f, 1e-6f);
    EXPECT_FLOAT_EQ(pad.GetControl(35)->current, 1.0f) << "YUp from a negative Y";
    EXPECT_FLOAT_EQ(pad.GetControl(0)->current, 1.0f);
    EXPECT_FLOAT_EQ(Menu(MENU_Accept)->current[0], 1.0f);
    EXPECT_NEAR(pad.GetControl(48)->current, 0.7071f, 1e-3f);
    EXPECT_NEAR(pad.GetControl(50)->current, 0.7071f, 1e-3f);
    // North-east: one row up and one column right in the same update.
    EXPECT_NEAR(vk.GetColumn(), 3.99f, 1e-4f);
    EXPECT_NEAR(vk.GetRow(), 1.99f, 1e-4f);
    Frame(0.0f);
    EXPECT_NEAR(vk.GetColumn(), 3.99f, 1e-4f) << "held hat does not move again";

    // What lies beyond the dead zone is stretched to the full range: (0.6 - 0.2) / (1 - 0.2) =
    // 0.5.
    InputGvars().DIPcPadDeadZone = 0.2f;
    s.axis[0] = 600;
    s.pov[0] = PLATFORM_POV_CENTRED;
    PlatformHeadlessSetJoystickState(id, s);
    // Lost after the new state is set, so the frame can see that state just by acquiring the
    // joystick again.
    PlatformHeadlessLoseJoystick(id);
    Frame();
    EXPECT_NEAR(pad.GetControl(32)->current, 0.5f, 1e-5f) << "re-acquired and read";
    EXPECT_FLOAT_EQ(pad.GetControl(48)->current, 0.0f);

    PlatformHeadlessDetachJoystick(id);
    Frame();
    // The last reading, 0.5, must not stick once the joystick is gone.
    EXPECT_FLOAT_EQ(pad.GetControl(32)->current, 0.0f) << "preset state while it cannot be acquired";
}

TEST_F(DIPadTest, MouseDeviceRegistersOnlyWhenCreated) {
    PlatformHeadlessRefuseMouse(true);
    // Creation returns non-zero on failure, and the device then stays out of the list.
    EXPECT_NE(CreateDIMouse(), 0);
    EXPECT_FALSE(InitMouseDevice());
    EXPECT_EQ(InputDeviceList::FindByShortName("Mouse"), nullptr);
    PlatformHeadlessRefuseMouse(false);
    EXPECT_TRUE(InitMouseDevice());
    EXPECT_NE(InputDeviceList::FindByShortName("Mouse"), nullptr);
    AcquireDIMouse(true);
    EXPECT_TRUE(PlatformMouseIsAcquired());
    ReleaseDIMouse();
    EXPECT_FALSE(PlatformMouseExists());
    // The mouse entry is taken out by hand, since other tests expect five devices.
    InputDeviceList::Remove(&GetMouseDevice());
}
