// The player's control step, driven through the "Walk" input actions of
// slot 0: turning, buttons and triggers, locks and centring, hold menus,
// double taps and the movement direction.
#include "Actions/ActCtrl.h"
#include "Entities/Camera/CameraEntities.h"
#include "Input/IDevice/InputActions.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

const float kControlPi = 3.14159265f;
const float kDt = 1.0f / 60.0f;

class ControlUpdate : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        ActionsClearAll();
        savedControl = WalkCharControlConfig();
        savedWalk = WalkCharConfig();
        cActClass* cls = RegisterActClass("Hero");
        cls->DefAction = cls->CreateAction("Relax");
        w = static_cast<cWalkCharEntity*>(world->CreateEntity("K", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Hero");
        w->SetPlayerIndex(0);
        w->isStrafer = 0;
        w->SetLife(100);
    }
    void TearDown() override {
        ActionsClearAll();
        WalkCharControlConfig() = savedControl;
        WalkCharConfig() = savedWalk;
        WorldTest::TearDown();
        UnregisterActClasses();
    }
    // The action's value in slot 0 now and in the previous input update.
    void Set(const char* action, float now, float prev = 0.0f) {
        cInputAction* a = GetAction(ACTIONSET_WALK, FindActionIndex(ACTIONSET_WALK, action));
        ASSERT_NE(a, nullptr) << action;
        a->current[0] = now;
        a->previous[0] = prev;
    }
    // A control step; the character then closes the slot, as its movement step does.
    void Step(float dt = kDt) {
        c().Update(w, dt);
        c().ResetSlot();
    }
    // Keeps every action at its value for the next step (no edges).
    void Hold() {
        cInputActionSet* set = GetActionSet(ACTIONSET_WALK);
        for (int i = 0; i < set->count; ++i)
            set->actions[i].previous[0] = set->actions[i].current[0];
    }
    sWalkCharControl& c() { return w->GetControl(); }

    cWalkCharEntity* w = nullptr;
    sWalkCharControlConfig savedControl;
    sWalkCharConfig savedWalk;
};

TEST_F(ControlUpdate, IgnoredControlChangesNothing) {
    c().SetIgnoreUserControl(true);
    c().Walk = 0.25f;
    Set("Forward", 1);
    Set("Jump", 1);
    Step();
    EXPECT_EQ(c().Walk, 0.25f);
    EXPECT_EQ(c().Button(sWalkCharControl::B_JUMP).now, 0);
}

TEST_F(ControlUpdate, TurnAccelerationRisesAndDropsAtOnce) {
    Set("TurnRight", 1, 1);
    for (int i = 1; i <= 3; ++i) {
        Step();
        EXPECT_NEAR(c().TurnAccel, i * kDt / 1.5f, 1e-5f);
    }
    // Rate factor 1 + 2 x TurnAccel.
    EXPECT_NEAR(c().HRot, 1.0f + 2.0f * c().TurnAccel, 1e-4f);
    // Releasing another turn action while turning drops it to 0.
    Set("TurnLeft", 0, 1);
    Step();
    EXPECT_EQ(c().TurnAccel, 0.0f);
    EXPECT_NEAR(c().HRot, 1.0f, 1e-5f);
    // So do aiming and a lock target.
    Set("TurnLeft", 0);
    Step();
    ASSERT_GT(c().TurnAccel, 0.0f);
    c().IsAiming = 1;
    Step();
    EXPECT_EQ(c().TurnAccel, 0.0f);
}

TEST_F(ControlUpdate, ALockTargetAcceleratesOnlyTheVerticalTurn) {
    cWalkCharEntity* target = static_cast<cWalkCharEntity*>(world->CreateEntity("T", 0, 0, 500, EntityType::WalkChar));
    c().SetLockTarget(target, "test");
    c().TurnAccel = 0.5f; // as if it had built up before the lock
    Set("TurnRight", 1, 1);
    Set("TurnUp", 1, 1);
    Step();
    EXPECT_EQ(c().TurnAccel, 0.0f);
    EXPECT_NEAR(c().HRot, 1.0f, 1e-5f);  // plain rate
    EXPECT_NEAR(c().VRot, 0.5f, 1e-5f);  // VRotSpeed 0.5 times the (minimum) factor
    WalkCharControlConfig().VRotAccel = 1;
    WalkCharControlConfig().MinTurnAccelSpeed = 2.0f;
    Step();
    EXPECT_NEAR(c().VRot, 0.5f, 1e-5f); // now left alone as well
}

TEST_F(ControlUpdate, TriggerOrderDecidesTheShot) {
    // Both triggers in one step: no order, and the shot follows the actions.
    Set("MainShot", 1);
    Set("Secondaryshot", 1);
    Step();
    EXPECT_EQ(c().MainTriggerFirst, 0);
    EXPECT_EQ(c().SecondTriggerFirst, 0);
    EXPECT_EQ(c().Button(sWalkCharControl::B_SHOT).now, 1);
    // The main trigger alone: it goes first and the shot reads 0 while "Shot" is held.
    ActionsClearAll();
    Step();
    Set("MainShot", 1);
    Step();
    EXPECT_EQ(c().MainTriggerFirst, 1);
    Set("Shot", 1);
    Hold();
    Step();
    EXPECT_EQ(c().Button(sWalkCharControl::B_SHOT).now, 0);
    // Until the second is pressed alone.
    Set("MainShot", 0, 1);
    Set("Secondaryshot", 1);
    Step();
    EXPECT_EQ(c().SecondTriggerFirst, 1);
    EXPECT_EQ(c().MainTriggerFirst, 0);
    // A blocked shot reads nothing at all.
    c().BlockShot = 1;
    EXPECT_FALSE(c().IsShotDown(0, false));
}

TEST_F(ControlUpdate, ButtonThresholdsAndSets) {
    struct Case {
        const char* action;
        float value;
        bool plain; // into the plain button
        int button;
        bool set;
    } cases[] = {
        {"Parry", 0.1f, true, sWalkCharControl::B_PARRY, true},
        {"Grip", 0.1f, true, sWalkCharControl::B_GRIP, true},
        {"Grip", 0.04f, true, sWalkCharControl::B_GRIP, false},
        {"Hit", 0.4f, true, sWalkCharControl::B_HIT, false},
        {"Hit", 0.6f, true, sWalkCharControl::B_HIT, true},
        {"ShiftHit", 0.6f, false, sWalkCharControl::S_HIT, true},
        {"ShiftGrip", 0.1f, false, sWalkCharControl::S_GRIP, false}, // the other set asks for 0.5
        {"Special", 0.6f, true, sWalkCharControl::B_SPECIAL, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.action) + " " + std::to_string(k.value));
        ActionsClearAll();
        Set(k.action, k.value);
        Step();
        const sCtrlButton& b = k.plain ? c().Button(k.button) : c().Other(k.button);
        EXPECT_EQ(b.now, k.set ? 1 : 0);
    }
    // With "Shift" held the shifted actions are the active set.
    ActionsClearAll();
    Set("Shift", 1);
    Set("ShiftJump", 1);
    Set("Jump", 1);
    Step();
    EXPECT_EQ(c().Button(sWalkCharControl::B_JUMP).now, 1);
    EXPECT_EQ(c().Other(sWalkCharControl::S_JUMP).now, 1);
    // Without the class's SpecialReady, no special.
    const_cast<cActClass*>(w->GetActClass())->SpecialReady = 0;
    ActionsClearAll();
    Set("Special", 1);
    Step();
    EXPECT_EQ(c().Button(sWalkCharControl::B_SPECIAL).now, 0);
}

TEST_F(ControlUpdate, LockEnemyHalfPressedCentresWithoutHolding) {
    Set("LockEnemy", 0.3f);
    Step();
    EXPECT_EQ(c().ForceCenterCameraVal, 1);
    EXPECT_EQ(c().LockHeld, 0);
    EXPECT_EQ(c().CenterCameraPress, 0);
    Set("LockEnemy", 0.9f, 0.3f);
    Step();
    EXPECT_EQ(c().CenterCameraPress, 1);
    EXPECT_EQ(c().LockHeld, 1);
    c().CenterCameraPress = 0;
    Set("LockEnemy", 0.9f, 0.9f);
    Step();
    EXPECT_EQ(c().CenterCameraPress, 0);
}

TEST_F(ControlUpdate, NoLifeLeftKeepsButtonsButNotTheAxes) {
    w->SetLife(0);
    Set("Forward", 1);
    Set("StrafeRight", 1);
    Set("TurnUp", 1);
    Set("Jump", 1);
    Step();
    EXPECT_EQ(c().Walk, 0.0f);
    EXPECT_EQ(c().Str, 0.0f);
    EXPECT_EQ(c().VRot, 0.0f);
    EXPECT_EQ(c().Button(sWalkCharControl::B_JUMP).now, 1);
}

TEST_F(ControlUpdate, MovementDirectionFollowsTheStickAboveATenth) {
    w->SetAngles(V3D(0, 0.5f, 0)); // body and view yaw 0.5
    struct Case {
        float forward, right;
        float angle;
    } cases[] = {
        {0.3f, 0.3f, 0.5f - (std::atan2(0.3f, 0.3f) + kControlPi / 2)},
        {0.05f, 0.05f, 0.5f + kControlPi - 2 * kControlPi},
        {1.0f, 0.0f, 0.5f - kControlPi},
    };
    for (const Case& k : cases) {
        ActionsClearAll();
        Set("Forward", k.forward);
        Set("StrafeRight", k.right);
        Step();
        EXPECT_NEAR(c().WorldControlAng, WrapAngle(k.angle), 1e-4f) << k.forward << "," << k.right;
    }
    // The stick (0.3, 0.3) is no push for the double tap.
    EXPECT_EQ(c().DoubleTap.now, 0);
}

TEST_F(ControlUpdate, DoubleTapNeedsTwoNearPushesInNearDirections) {
    struct Case {
        float gap;      // seconds between the two pushes' starts
        float degrees;  // between their directions
        bool tap;
    } cases[] = {{0.2f, 50, true}, {0.2f, 70, false}, {0.35f, 50, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.gap) + " s, " + std::to_string(k.degrees) + " degrees");
        c().Reset(true);
        const int gap = int(std::lround(k.gap / kDt));
        ActionsClearAll();
        Set("Forward", 1);
        Step();
        Step();
        ActionsClearAll();
        for (int i = 2; i < gap; ++i)
            Step();
        const float a = k.degrees * kControlPi / 180.0f;
        Set("Forward", std::cos(a));
        Set("StrafeRight", std::sin(a));
        Step();
        EXPECT_EQ(c().DoubleTap.now, k.tap ? 1 : 0);
    }
}

TEST_F(ControlUpdate, AHeldReloadOpensTheHoldMenuAndSilencesShotsAndPad) {
    WalkCharControlConfig().AdvancedTeamOrders = 0;
    c().TimeLinkPressed = 0.1f;
    Set("Reload", 1);
    Set("Shot", 1);
    Set("MainShot", 1);
    Set("Secondaryshot", 1);
    Set("DigitalUp", 1);
    for (int i = 0; i < 17; ++i) { // just under 0.3 s
        Step();
        ASSERT_EQ(c().HoldMenuOpen, 0) << i;
        Hold();
    }
    EXPECT_EQ(c().MainWeaponTrigger, 1.0f);
    EXPECT_EQ(c().DigitalUp.now, 1);
    EXPECT_EQ(c().Button(sWalkCharControl::B_SHOT).now, 1);
    for (int i = 0; i < 3 && !c().HoldMenuOpen; ++i)
        Step();
    EXPECT_EQ(c().HoldMenuOpen, 1);
    EXPECT_EQ(c().Button(sWalkCharControl::B_SHOT).now, 0);
    EXPECT_EQ(c().Other(sWalkCharControl::S_SHOT).now, 0);
    EXPECT_EQ(c().MainWeaponTrigger, 0.0f);
    EXPECT_EQ(c().DigitalUp.now, 0);
    EXPECT_EQ(c().TimeLinkPressed, 0.0f);
    EXPECT_GT(c().TimeReloadPressed, 0.3f);
}

TEST_F(ControlUpdate, ViewPitchReturnsOnceAStep) {
    w->SetViewAng(V3D(0.4f, 0, 0));
    // Falling at 1500 without a fixed camera: lowered by pitch + 1.
    w->isFalling = 1;
    w->cWithLifeEntity::SetVelocity(V3D(0, -1500, 0));
    Step();
    EXPECT_NEAR(c().VRot, -(0.4f + 1.0f), 1e-5f);
    // Without camera centring there is no falling pitch.
    WalkCharConfig().WalkCameraCenter = 0.0f;
    Step();
    EXPECT_EQ(c().VRot, 0.0f);
    WalkCharConfig().WalkCameraCenter = 120.0f;
    w->isFalling = 0;
    // On a fixed camera with movement the pitch returns once, not twice.
    cFollowCamEntity* cam =
        static_cast<cFollowCamEntity*>(world->CreateEntity("FC", 0, 0, 0, EntityType::FCam));
    cEntity* fixed = world->CreateEntity("Fixed", 0, 0, 0, EntityType::FixCam);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(fixed, nullptr);
    cam->SetFixedCamera(fixed);
    cam->SetTarget(w);
    w->SetFollowCamera(cam);
    ASSERT_TRUE(sWalkCharControl::IsOnFixedCamera(w));
    Set("Forward", 1);
    Step();
    EXPECT_NEAR(c().VRot, -0.4f, 1e-5f);
    // and the turn keys steer the fixed camera instead
    Set("TurnRight", 1);
    Step();
    EXPECT_EQ(c().FixedCamHRot, 1.0f);
    w->SetFollowCamera(nullptr); // the world may delete the camera first
}

TEST_F(ControlUpdate, RunningIsTheDefaultAndTheSwitchWalks) {
    Set("Forward", 1);
    Step();
    EXPECT_EQ(c().Walk, 1.0f);
    Set("SwitchRunWalk", 1);
    Step();
    EXPECT_EQ(c().Walk, 0.5f);
    WalkCharConfig().AlwaysRun = 0;
    Step();
    EXPECT_EQ(c().Walk, 1.0f);
    Set("SwitchRunWalk", 0);
    Set("StrafeLeft", 1);
    Step();
    EXPECT_EQ(c().Walk, 0.5f);
    EXPECT_EQ(c().Str, -0.5f);
}

TEST_F(ControlUpdate, ViewLimitsHoldTheYawInsideTheRange) {
    cActionMove* relax = w->GetActCtrl()->GetActClass()->FindAction("Relax");
    relax->HAngFixSpeed = 2.0f;
    WalkCharControlConfig().MaxTurnAccelSpeed = 1.0f; // plain turn rates
    struct Case {
        float lo, hi, yaw, turn, expect;
    } cases[] = {
        {-0.5f, 0.5f, 0.8f, 0.0f, -2.0f},  // beyond the right end: back at the fix speed
        {-0.5f, 0.5f, -0.8f, 0.0f, 2.0f},  // beyond the left end
        {-0.5f, 0.5f, 0.49f, 1.0f, 0.0f},  // would leave the range this step: stopped
        {-0.5f, 0.5f, 0.0f, 1.0f, 1.0f},   // inside: kept
        // A range through +-pi (2.5 .. -2.5): inside it the turn is left alone,
        // outside it the yaw is brought back the short way.
        {2.5f, -2.5f, 3.0f, 1.0f, 1.0f},
        {2.5f, -2.5f, 2.0f, 0.0f, 2.0f},
        {2.5f, -2.5f, -2.0f, 0.0f, -2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.lo) + ".." + std::to_string(k.hi) + " at " + std::to_string(k.yaw));
        relax->MinCamHAng = k.lo;
        relax->MaxCamHAng = k.hi;
        w->SetViewAng(V3D(0, k.yaw, 0));
        ActionsClearAll();
        Set("TurnRight", k.turn);
        Hold();
        c().TurnAccel = 0.0f;
        Step();
        EXPECT_NEAR(c().HRot, k.expect, 1e-5f);
    }
}

TEST_F(ControlUpdate, AimBrakeWithoutAStepPullsNothing) {
    cWalkCharEntity* target = static_cast<cWalkCharEntity*>(world->CreateEntity("T", 0, 0, 500, EntityType::WalkChar));
    target->cWithLifeEntity::SetVelocity(V3D(300, 0, 0));
    c().HRot = 0.5f;
    c().VRot = 0.25f;
    c().ApplyAimBrake(w, target, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(c().HRot, 0.25f); // the slow-down still applies
    EXPECT_EQ(c().VRot, 0.125f);
    // With a step the target's drift pulls the view.
    c().ApplyAimBrake(w, target, 0.0f, 1.0f, kDt);
    EXPECT_TRUE(std::isfinite(c().HRot));
    EXPECT_NE(c().HRot, 0.25f);
}

} // namespace

namespace {

// "NextAction" and "PrevAction" step the aim target's arrow options, wrapping,
// on the press only, and only while the selection follows the automatic choice.
TEST_F(ControlUpdate, NextAndPreviousActionStepTheAimTargetsOptions) {
    auto* chest = static_cast<cWalkCharEntity*>(world->CreateEntity("Chest", 0, 0, 300, EntityType::WalkChar));
    cArrowIndicator& arrow = chest->GetArrowIndicator();
    for (const char* o : {"Open:1", "Kick:2", "Leave:3"})
        ASSERT_TRUE(arrow.AddOption(o));
    w->SetAimEntity("Chest");
    struct {
        const char* action;
        float now, prev;
        uint8_t autoSelect;
        int option;
    } const cases[] = {
        {"NextAction", 1, 0, 1, 1}, {"NextAction", 1, 1, 1, 1}, // held: no second step
        {"PrevAction", 1, 0, 1, 0}, {"PrevAction", 1, 0, 1, 2}, // wraps
        {"NextAction", 1, 0, 0, 2},                             // no automatic selection
    };
    for (const auto& k : cases) {
        ActionsClearAll();
        w->AutoSelect = k.autoSelect;
        Set(k.action, k.now, k.prev);
        Step();
        EXPECT_EQ(arrow.GetCurrentOption(), k.option) << k.action << " " << k.prev;
    }
}

} // namespace
