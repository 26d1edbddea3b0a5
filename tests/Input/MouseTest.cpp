// The mouse read on the headless backend: its motion turns the view through
// the default bindings at a rate, what a frame cannot spend waits for the next
// ones, a click between two reads is seen once, and only an acquired mouse reads.
#include "InputFixture.h"

#include "Input/IDevice/PcMouse.h"
#include "platform/input/PlatformJoystick.h"

namespace {

const float kDt = 0.05f; // a frame spends 30 pixels at the full value

class MouseTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        PlatformHeadlessRefuseMouse(false);
        ASSERT_TRUE(InitMouseDevice());
        // Its defaults again: earlier tests bind it while it is out of the list.
        ResetAllBindings();
        AcquireDIMouse(true);
        ASSERT_TRUE(PlatformMouseIsAcquired());
        SetCurrentActionSet(ACTIONSET_WALK);
    }
    void TearDown() override {
        ReleaseDIMouse();
        InputDeviceList::Remove(&GetMouseDevice());
        InputTest::TearDown();
    }
    static float Value(const char* action) {
        float v = -1.0f;
        EXPECT_TRUE(GetActionValue("Walk", action, 0, &v)) << action;
        return v;
    }
};

} // namespace

TEST_F(MouseTest, MotionTurnsTheViewAndButtonsAndWheelAttack) {
    PlatformMouseFeedMotion(30, -15);
    PlatformMouseFeedButton(1, true);
    PlatformMouseFeedWheel(1);
    Frame(kDt);
    EXPECT_FLOAT_EQ(Value("TurnRight"), 1.0f);
    EXPECT_FLOAT_EQ(Value("TurnLeft"), 0.0f);
    EXPECT_FLOAT_EQ(Value("TurnUp"), 0.5f) << "y grows downwards";
    EXPECT_FLOAT_EQ(Value("TurnDown"), 0.0f);
    EXPECT_TRUE(ActionJustPressed(Walk(WALK_DirectionalAttack), 0)) << "the right button";
    EXPECT_FLOAT_EQ(Value("Special"), 1.0f) << "the wheel up";
    // Next frame: the mouse stands, the button is held, the notch is spent.
    Frame(kDt);
    EXPECT_FLOAT_EQ(Value("TurnRight"), 0.0f);
    EXPECT_FLOAT_EQ(Value("TurnUp"), 0.0f);
    EXPECT_FLOAT_EQ(Value("DirectionalAttack"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Special"), 0.0f);
    PlatformMouseFeedButton(1, false);
    PlatformMouseFeedMotion(-6, 0);
    PlatformMouseFeedWheel(-2);
    Frame(kDt);
    EXPECT_TRUE(ActionJustReleased(Walk(WALK_DirectionalAttack), 0));
    EXPECT_FLOAT_EQ(Value("TurnLeft"), 0.2f);
    EXPECT_FLOAT_EQ(Value("SpecialPlus"), 1.0f) << "the wheel down";
}

// However fast the mouse moves, the view turns by the distance it moved: a
// fling a frame cannot spend reads full over the next frames, up to a
// second's worth.
TEST_F(MouseTest, MotionBeyondAFramesFullValueWaitsForTheNextFrames) {
    struct Case {
        int dx;
        std::vector<float> frames;
    } cases[] = {
        {75, {1.0f, 1.0f, 0.5f, 0.0f}},
        {-45, {1.0f, 0.5f, 0.0f}},
        {100000, std::vector<float>(20, 1.0f)}, // 600 pixels, then nothing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dx);
        PlatformMouseFeedMotion(k.dx, 0);
        for (float expected : k.frames) {
            Frame(kDt);
            EXPECT_FLOAT_EQ(Value(k.dx > 0 ? "TurnRight" : "TurnLeft"), expected);
        }
        Frame(kDt);
        EXPECT_FLOAT_EQ(Value("TurnRight") + Value("TurnLeft"), 0.0f);
    }
}

TEST_F(MouseTest, AClickBetweenTwoReadsIsSeenOnce) {
    PlatformMouseFeedButton(0, true);
    PlatformMouseFeedButton(0, false);
    Frame(kDt);
    EXPECT_TRUE(ActionJustPressed(Walk(WALK_AreaAttack), 0)) << "the left button";
    Frame(kDt);
    EXPECT_TRUE(ActionJustReleased(Walk(WALK_AreaAttack), 0));
    // Buttons past the fourth are not the mouse's controls.
    PlatformMouseFeedButton(7, true);
    Frame(kDt);
    for (int c = 0; c < MOUSE_CONTROL_COUNT; ++c)
        EXPECT_FLOAT_EQ(GetMouseDevice().GetControl(c)->current, 0.0f) << c;
}

TEST_F(MouseTest, OnlyAnAcquiredMouseReads) {
    AcquireDIMouse(false);
    PlatformMouseFeedMotion(30, 0);
    PlatformMouseFeedButton(0, true);
    Frame(kDt);
    EXPECT_FLOAT_EQ(Value("TurnRight"), 0.0f);
    EXPECT_FLOAT_EQ(Value("AreaAttack"), 0.0f);
    // Taken again, it starts from what happens from then on.
    AcquireDIMouse(true);
    Frame(kDt);
    EXPECT_FLOAT_EQ(Value("TurnRight"), 0.0f);
    EXPECT_FLOAT_EQ(Value("AreaAttack"), 0.0f);
    PlatformMouseFeedMotion(15, 0);
    Frame(kDt);
    EXPECT_FLOAT_EQ(Value("TurnRight"), 0.5f);
}
