// The walking character's gait: the stick's speed and dead zones, the gait
// chosen by speed and sector, the minimum walking time, the stop actions,
// the stop in front of a wall and crouching with its room test. The
// actions ignore the floor and collisions, and the world's sphere slides
// are a flat floor at height 0 and a wall at z = 0 facing +z, so each case
// shows the step's own choices.
#include "PhysX/PhysicsLevelKit.h"

#include "Actions/ActCtrl.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const float kDt = 1.0f / 60.0f;
const float kPi = 3.14159265f;

bool SlideToFloor(const V3D& from, const V3D& to, float radius, V3D* end, unsigned, sSphereBoxCache*) {
    *end = to;
    if (to.y - radius >= 0.0f)
        return false;
    end->y = std::fmin(from.y, radius);
    return true;
}

bool SlideToWall(const V3D&, const V3D& to, float radius, V3D* end, unsigned, sSphereBoxCache*) {
    *end = to;
    if (to.z - radius >= 0.0f)
        return false;
    end->z = radius;
    return true;
}

class Locomotion : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        savedWalk = WalkCharConfig();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        WorldShapeQueryHooks hooks;
        hooks.sphereSlide = SlideToFloor;
        hooks.sphereSlide2D = SlideToWall;
        SetWorldShapeQueryHooks(hooks);
        cls = RegisterActClass("Hero");
        cls->DefAction = Add("Relax", true);
        for (const char* a : {"Walk", "Run", "StrRight", "StrLeft", "Back"})
            Add(a, true);
        for (const char* a : {"WalkEnd", "RunEnd", "WalkDuckInit", "DuckRelaxInit", "DuckRelaxEnd"})
            Add(a, false);
    }
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        SetWorldLine3DTestHook(nullptr);
        WalkCharConfig() = savedWalk;
        WorldServices() = sWorldServices{};
        UnregisterActClasses();
        PhysicsLevel::TearDown();
    }
    cActionMove* Add(const char* name, bool loop) {
        cActionMove* a = cls->CreateAction(name);
        a->isLoop = loop ? 1 : 0;
        a->IgnoreFloor = 1;
        a->IgnoreCollision = 1;
        return a;
    }
    // A non-strafing character standing at (0, 200, 1000), looking along -z.
    cWalkCharEntity* Walker(const char* name, const char* className = "Hero") {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 0, 200, 1000, EntityType::WalkChar));
        w->SetActClass(className);
        w->isStrafer = 0;
        return w;
    }
    static void Stick(cWalkCharEntity* w, float length, float degrees) {
        w->GetControl().Walk = length * std::cos(degrees * kPi / 180.0f);
        w->GetControl().Str = length * std::sin(degrees * kPi / 180.0f);
    }
    static std::string Playing(cWalkCharEntity* w) { return w->GetActCtrl()->GetChannelActionName(0); }
    static float Z(cWalkCharEntity* w) {
        V3D p;
        w->GetPosition(&p);
        return p.z;
    }

    sWalkCharConfig savedWalk;
    cWorld* world = nullptr;
    cActClass* cls = nullptr;
};

TEST_F(Locomotion, TheStickLengthGivesTheSpeedAndTheWhipHoldsBackAShortPush) {
    struct Case {
        float length;
        int whip;
        float speed;
        bool pushing;
        const char* action;
    } cases[] = {
        {0.19f, 0, 0.0f, false, "Relax"}, {0.6f, 0, 0.5f, true, "Walk"}, {1.0f, 0, 1.0f, true, "Run"},
        {1.4f, 0, 1.0f, true, "Run"},     {0.5f, 1, 0.0f, false, "Relax"}, {0.9f, 1, 0.875f, true, "Run"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.length) + (k.whip ? " whip" : ""));
        cls->FindAction("Relax")->IsWhip = k.whip;
        cWalkCharEntity* w = Walker(("W" + std::to_string(n++)).c_str());
        w->TimePushingStick = 0.5f;
        Stick(w, k.length, 90.0f);
        w->MoveStep(kDt);
        EXPECT_NEAR(w->StickSpeed, k.speed, 1e-5f);
        EXPECT_EQ(Playing(w), k.action);
        // The whip leaves the push time as it is.
        const float pushed = k.pushing ? 0.5f + kDt : k.whip ? 0.5f : 0.0f;
        EXPECT_NEAR(w->TimePushingStick, pushed, 1e-5f);
        // The whip turns the character toward the stick even when it does not move.
        if (k.whip) {
            EXPECT_NEAR(w->DisplAng, kPi / 2.0f, 1e-5f);
        }
        w->Delete();
    }
}

TEST_F(Locomotion, TheForwardSpeedChoosesTheGaitAndItsPlaybackSpeed) {
    struct Case {
        float speed;
        const char* action;
        float playback;
    } cases[] = {{0.6f, "Walk", 0.857143f}, {0.85f, "Run", 0.5f}, {1.0f, "Run", 1.0f}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.speed);
        cWalkCharEntity* w = Walker(("G" + std::to_string(n++)).c_str());
        Stick(w, k.speed / 1.25f + 0.2f, 0.0f);
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), k.action);
        EXPECT_NEAR(w->GetActCtrl()->AnimSpeed, k.playback, 1e-4f);
        EXPECT_TRUE(w->isWalking);
        EXPECT_EQ(w->RunTimer, k.speed > 0.7f ? 0.5f - kDt : 0.0f);
        w->Delete();
    }
    // A class without the run gait walks at the unscaled speed.
    cls = RegisterActClass("Lean");
    cls->DefAction = Add("Relax", true);
    Add("Walk", true);
    cWalkCharEntity* w = Walker("NoRun", "Lean");
    Stick(w, 0.6f, 0.0f);
    w->MoveStep(kDt);
    EXPECT_EQ(Playing(w), "Walk");
    EXPECT_NEAR(w->GetActCtrl()->AnimSpeed, 0.5f, 1e-4f);
}

TEST_F(Locomotion, AStraferStrafesRightAt100DegreesAndBacksAt150) {
    struct Case {
        float degrees;
        const char* action;
        float displ;
    } cases[] = {{100.0f, "StrRight", 0.0f}, {-100.0f, "StrLeft", 0.0f}, {150.0f, "Back", -30.0f}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.degrees);
        cWalkCharEntity* w = Walker(("S" + std::to_string(n++)).c_str());
        w->isStrafer = 1;
        Stick(w, 1.0f, k.degrees);
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), k.action);
        // The body keeps facing the view.
        EXPECT_NEAR(w->DisplAng, k.displ * kPi / 180.0f, 1e-4f);
        w->Delete();
    }
}

TEST_F(Locomotion, AOneStepTapWalksForTheMinimumTimeThenPlaysTheGaitsEnd) {
    for (bool relax : {false, true}) {
        SCOPED_TRACE(relax ? "force relax" : "end action");
        cWalkCharEntity* w = Walker(relax ? "R" : "E");
        w->bForceRelaxOnStop = relax;
        Stick(w, 0.6f, 0.0f);
        w->MoveStep(kDt);
        Stick(w, 0.0f, 0.0f);
        int steps = 0;
        while (w->isWalking && steps < 100) {
            w->MoveStep(kDt);
            ++steps;
            if (w->isWalking) {
                EXPECT_EQ(Playing(w), "Walk");
            }
        }
        // 0.3 s of steps after the tap keep the kept speed and direction.
        EXPECT_GE(steps, 18);
        EXPECT_LE(steps, 20);
        EXPECT_EQ(Playing(w), relax ? "Relax" : "WalkEnd");
        EXPECT_FALSE(w->bForceRelaxOnStop);
        EXPECT_EQ(w->GetActCtrl()->AnimSpeed, 0.0f);
        EXPECT_STREQ(w->GetActCtrl()->GetDefLoopName(), "Relax");
        w->Delete();
    }
}

TEST_F(Locomotion, APlayerStopsOnlyCloseToAWallOnceTheBalanceTimerRunsOut) {
    cls->bStopOnWall = 1;
    cls->Radius = 30.0f;
    cWalkCharEntity* w = Walker("P");
    w->UsrControl = 0;
    Stick(w, 1.0f, 0.0f);
    // Far from the wall (z = 1000) the timer climbs to its bound.
    for (int i = 0; i < 60; ++i)
        w->MoveStep(kDt);
    EXPECT_EQ(w->WallStopTimer, 0.25f);
    EXPECT_EQ(Playing(w), "Run");
    // The sphere slides 30 units before the wall: 0.02 x 30 = 0.6 stays above the stop speed; it runs on.
    w->MoveTo(V3D(0, 200, 30 + 30));
    for (int i = 0; i < 60; ++i)
        w->MoveStep(kDt);
    EXPECT_TRUE(w->isWalking);
    EXPECT_EQ(w->WallStopTimer, -0.25f);
    // 15 units: 0.02 x 15 = 0.3 < 0.4 with the timer at its low bound: it stops.
    w->MoveTo(V3D(0, 200, 30 + 15));
    w->MoveStep(kDt);
    EXPECT_FALSE(w->isWalking);
    EXPECT_EQ(Playing(w), "RunEnd");
    // Non-players do not stop.
    cWalkCharEntity* npc = Walker("N");
    npc->MoveTo(V3D(0, 200, 30 + 15));
    Stick(npc, 1.0f, 0.0f);
    npc->MoveStep(kDt);
    EXPECT_TRUE(npc->isWalking);
    EXPECT_EQ(npc->WallStopTimer, 0.0f);
}

TEST_F(Locomotion, CrouchingTestsTheRoomAndPicksTheDuckInit) {
    cls->DispCrouch = 40.0f;
    cWalkCharEntity* w = Walker("C");
    const float r = w->GetRadius();
    // Room for the root to go 40 down: granted, the model blends from above.
    w->MoveTo(V3D(0, r + 40.0f, 1000));
    w->GetControl().Crouch = 1;
    EXPECT_TRUE(w->UpdateCrouch());
    EXPECT_TRUE(w->IsCrouched());
    EXPECT_EQ(w->CrouchBlend, -1.0f);
    EXPECT_EQ(Playing(w), "DuckRelaxInit");
    // No change asked: nothing happens.
    EXPECT_FALSE(w->UpdateCrouch());
    // Standing up again with the room below unchanged (no ceiling): granted.
    w->GetControl().Crouch = 0;
    EXPECT_TRUE(w->UpdateCrouch());
    EXPECT_FALSE(w->IsCrouched());
    EXPECT_EQ(w->CrouchBlend, 0.0f);

    // Only 31 of the 40 units are free below: refused (9 >= 8.5); 32 are: granted (8 < 8.5).
    for (float room : {31.0f, 32.0f}) {
        w->SetCrouched(false);
        w->MoveTo(V3D(0, r + room, 1000));
        w->GetControl().Crouch = 1;
        EXPECT_TRUE(w->UpdateCrouch());
        EXPECT_EQ(w->IsCrouched(), room == 32.0f) << room;
    }

    // Asking to crouch while standing starts the gait with its duck init.
    cWalkCharEntity* d = Walker("D");
    d->GetControl().Crouch = 1;
    EXPECT_TRUE(d->PlayWalkAction("Walk", false, nullptr));
    EXPECT_EQ(Playing(d), "WalkDuckInit");
    // A second call restarts nothing.
    EXPECT_FALSE(d->PlayWalkAction("Walk", false, nullptr));
}

TEST_F(Locomotion, AGaitStartedDuringALandingTakesTheLandingsInit) {
    Add("FallEnd", false)->InterpTime = 0.5f;
    Add("WalkInitFall", false);
    cWalkCharEntity* w = Walker("F");
    w->GetActCtrl()->PlayAction("FallEnd", true, 1.0f);
    EXPECT_EQ(w->GetTurnOrLandingName(), "Fall");
    Stick(w, 0.6f, 0.0f);
    w->MoveStep(kDt);
    EXPECT_EQ(Playing(w), "WalkInitFall");
    // once the landing's blend time is over, no landing name is left
    w->GetActCtrl()->PlayAction("FallEnd", true, 1.0f);
    cls->FindAction("FallEnd")->InterpTime = 0.0f;
    EXPECT_EQ(w->GetTurnOrLandingName(), "");
}

// The run is carried along the view: whatever way the view looks, and after
// it turns mid-run, the body comes round at the run's rotation speed and its
// displacement takes him that way. A run without a rotation speed keeps the
// body, and so the run, where they were.
TEST_F(Locomotion, TheRunFollowsTheViewAtTheRunsRotationSpeed) {
    cActionMove* run = cls->FindAction("Run");
    run->UseDisp = 1;
    run->DispType = 1;
    run->InitVel = run->EndVel = V3D(0.0f, 0.0f, -300.0f);
    struct Case {
        float before, after; // view yaws in degrees: the run starts, then the view turns
        float rotSpeed;      // the run's, degrees per second
        float heading;       // where the last half second takes him
    } cases[] = {
        {0.0f, 0.0f, 720.0f, 0.0f},       {90.0f, 90.0f, 720.0f, 90.0f},   {-90.0f, -90.0f, 720.0f, -90.0f},
        {0.0f, 135.0f, 720.0f, 135.0f},   {0.0f, -160.0f, 720.0f, -160.0f}, {180.0f, 30.0f, 720.0f, 30.0f},
        {0.0f, 90.0f, 0.0f, 0.0f},
    };
    // A step of the run: the stick ahead, the step's animation time its own
    // (the entity's update would give it).
    struct Pending : cWalkCharEntity {
        static void Give(cWalkCharEntity* w, float t) { (w->*(&Pending::SetPendingAnimTime))(t); }
    };
    auto step = [](cWalkCharEntity* w, int count) {
        for (int i = 0; i < count; ++i) {
            Stick(w, 1.0f, 0.0f);
            Pending::Give(w, kDt);
            w->MoveStep(kDt);
        }
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.before) + " then " + std::to_string(k.after) + " at " +
                     std::to_string(k.rotSpeed));
        run->RotSpeed = k.rotSpeed * kPi / 180.0f;
        cWalkCharEntity* w = Walker(("V" + std::to_string(n++)).c_str());
        w->SetJustViewAng(V3D(0.0f, k.before * kPi / 180.0f, 0.0f));
        step(w, 30);
        w->SetJustViewAng(V3D(0.0f, k.after * kPi / 180.0f, 0.0f));
        step(w, 30);
        V3D from, to;
        w->GetPosition(&from);
        step(w, 30);
        w->GetPosition(&to);
        ASSERT_EQ(Playing(w), "Run");
        const float dx = to.x - from.x, dz = to.z - from.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 150.0f, 15.0f);
        // Yaw y runs toward (-sin y, -cos y).
        const float along = std::atan2(-dx, -dz) * 180.0f / kPi;
        EXPECT_NEAR(std::remainder(along - k.heading, 360.0f), 0.0f, 2.0f) << along;
        w->Delete();
    }
}

TEST_F(Locomotion, AMissingNameNeverPlaysAnotherAction) {
    cWalkCharEntity* w = Walker("M");
    EXPECT_TRUE(w->PlayWalkAction("Sidestep", false, "Turn"));
    EXPECT_EQ(Playing(w), "Relax");
    EXPECT_TRUE(w->PlayWalkAction("", false, nullptr));
    EXPECT_EQ(Playing(w), "Relax");
    EXPECT_EQ(w->ForceEndWalkAction, nullptr);
    // nor a dodge the class lacks
    EXPECT_FALSE(w->PlayWithPriority("WhipDodgeRight", false));
    EXPECT_EQ(Playing(w), "Relax");
}

} // namespace

namespace {

bool LineHitsWall(const V3D&, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    *point = end;
    return true;
}

using Orientation = Locomotion;

float Deg(float degrees) {
    return degrees * kPi / 180.0f;
}

TEST_F(Orientation, AFixedRotationDirectionTurnsTheLongWayUnlessTheTurnFitsInOneStep) {
    cls->FindAction("Relax")->RotDirection = -1;
    struct Case {
        float speed, yaw;
    } cases[] = {{1.0f, -1.0f / 60.0f}, {60.0f, Deg(30.0f)}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.speed);
        cWalkCharEntity* w = Walker(("T" + std::to_string(n++)).c_str());
        w->GetActCtrl()->rotSpeedOverride = k.speed;
        w->SetJustViewAng(V3D(0.0f, Deg(30.0f), 0.0f));
        w->MoveStep(kDt);
        EXPECT_NEAR(w->GetAngles().y, k.yaw, 1e-5f);
        w->Delete();
    }
}

TEST_F(Orientation, AStraferIsSnappedToItsActionsLimitAtOnce) {
    cls->FindAction("Relax")->AngRotLimit = Deg(90.0f);
    cWalkCharEntity* w = Walker("S");
    w->isStrafer = 1;
    w->GetActCtrl()->rotSpeedOverride = 0.0f;
    w->SetJustViewAng(V3D(0.0f, Deg(120.0f), 0.0f));
    w->MoveStep(kDt);
    EXPECT_NEAR(w->GetAngles().y, Deg(30.0f), 1e-5f);
}

TEST_F(Orientation, AnIdlePlayerTurnsOnTheSpotBeyondItsLimits) {
    struct Case {
        float view;      // degrees, negative to the left
        float center;    // WalkCameraCenter: 0 is the free camera
        bool turnLeft;   // the class has "TurnLeft" beside "Turn"
        float idleTimer; // the extra idle's timer: at 0 a turn beyond 63 degrees or (free) 0.1 rad is due
        const char* action;
    } cases[] = {
        {-100.0f, 120.0f, true, 5.0f, "TurnLeft"}, {-100.0f, 120.0f, false, 5.0f, "Turn"},
        {-90.0f, 120.0f, true, 5.0f, "Relax"},     {-90.0f, 120.0f, true, 0.0f, "TurnLeft"},
        {100.0f, 120.0f, false, 5.0f, "Turn"},     {-11.5f, 0.0f, true, 0.0f, "TurnLeft"},
        {-11.5f, 0.0f, true, 5.0f, "Relax"},       {-5.0f, 0.0f, true, 0.0f, "Relax"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.view) + " / " + std::to_string(k.center));
        cls = RegisterActClass(("Idle" + std::to_string(n)).c_str());
        cls->DefAction = Add("Relax", true);
        Add("Turn", false);
        if (k.turnLeft)
            Add("TurnLeft", false);
        WalkCharConfig().WalkCameraCenter = k.center;
        cWalkCharEntity* w = Walker(("P" + std::to_string(n)).c_str(), ("Idle" + std::to_string(n)).c_str());
        ++n;
        w->UsrControl = 0;
        w->TimeToExtraRelax = k.idleTimer;
        w->GetActCtrl()->rotSpeedOverride = 0.0f;
        w->SetJustViewAng(V3D(0.0f, Deg(k.view), 0.0f));
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), k.action);
        w->Delete();
    }
}

TEST_F(Orientation, TheBodyLeansIntoItsTurnAndAPausedStepKeepsTheRate) {
    cActionMove* relax = cls->FindAction("Relax");
    relax->ZTurnAng = 0.2f;
    cWalkCharEntity* w = Walker("L");
    w->GetActCtrl()->rotSpeedOverride = 6.0f;
    w->SetJustViewAng(V3D(0.0f, Deg(30.0f), 0.0f));
    w->MoveStep(kDt);
    // 0.1 rad to the right in the step: the rate is the old yaw minus the new over the step
    EXPECT_NEAR(w->GetAngles().y, 0.1f, 1e-5f);
    EXPECT_NEAR(w->TurnRate, -6.0f, 1e-3f);
    // full rotation speed: the whole ZTurnAng, within the roll speed of one step
    EXPECT_NEAR(w->GetAngles().z, 0.2f, 1e-4f);
    w->MoveStep(0.0f);
    EXPECT_NEAR(w->TurnRate, -6.0f, 1e-3f);
}

TEST_F(Orientation, ThePitchIsLimitedBy60DegreesOr90WhenTheClassFlies) {
    for (bool fly : {false, true}) {
        for (float vrot : {10.0f, -10.0f}) {
            cls->CanFly = fly;
            cWalkCharEntity* w = Walker(fly ? (vrot > 0 ? "F+" : "F-") : (vrot > 0 ? "G+" : "G-"));
            w->GetControl().VRot = vrot;
            for (int i = 0; i < 30; ++i)
                w->MoveStep(kDt);
            EXPECT_NEAR(w->GetViewAng().x, (vrot > 0 ? 1.0f : -1.0f) * (fly ? kPi / 2.0f : kPi / 3.0f), 1e-5f);
            w->Delete();
        }
    }
}

TEST_F(Orientation, ExtraIdlesCycleTheNumberedVariantsAndAvoidViewsIntoAWall) {
    for (const char* a : {"Relax1", "Relax2", "RelaxViewLeft1", "RelaxViewRight1", "RelaxViewRear"})
        Add(a, false);
    cWalkCharEntity* w = Walker("X");
    SetWorldLine3DTestHook(LineHitsWall);
    w->ExtraRelaxIndex = 1;
    const char* expected[] = {"Relax1", "Relax2", nullptr, "Relax1", "Relax2", nullptr};
    for (const char* e : expected) {
        EXPECT_EQ(w->PlayExtraRelax("Relax"), e != nullptr);
        if (e) {
            EXPECT_EQ(Playing(w), e);
            EXPECT_EQ(w->GetExtraWalkAction(), cls->FindAction(e));
        }
    }
    // With nothing in the way the view idles come up too.
    SetWorldLine3DTestHook(nullptr);
    bool view = false;
    for (int i = 0; i < 40 && !view; ++i)
        view = w->PlayExtraRelax("Relax") && Playing(w).find("View") != std::string::npos;
    EXPECT_TRUE(view);
}

TEST_F(Orientation, TheDrawnModelEasesFromTheCrouchHeight) {
    cls->DispCrouch = 30.0f;
    cWalkCharEntity* w = Walker("M");
    const float y = w->GetModelPosition().y;
    struct Case {
        float blend, rise;
    } cases[] = {{-1.0f, 30.0f}, {-0.5f, 15.0f}, {1.0f, -30.0f}, {0.0f, 0.0f}};
    for (const Case& k : cases) {
        w->CrouchBlend = k.blend;
        EXPECT_NEAR(w->GetModelPosition().y - y, k.rise, 1e-4f) << k.blend;
    }
}

TEST_F(Orientation, TheCornerViewRollsTheDrawnAnglesOnlyWithAFreeCamera) {
    cWalkCharEntity* w = Walker("Corner");
    sWalkCharConfig& cfg = WalkCharConfig();
    const sWalkCharConfig saved = cfg;
    w->ViewAngDraw = V3D(0.2f, 1.0f, 0.05f);
    w->CornerBlend = 0.5f;
    w->AimBlend = 1.0f;
    cfg.WalkCameraCenter = 120.0f;
    EXPECT_FLOAT_EQ(w->GetModelAngles().z, 0.05f);
    cfg.WalkCameraCenter = 0.0f;
    const V3D a = w->GetModelAngles();
    EXPECT_FLOAT_EQ(a.z, -0.5f * cfg.CornerZAng);
    EXPECT_FLOAT_EQ(a.x, 0.2f);
    EXPECT_FLOAT_EQ(a.y, 1.0f);
    cfg = saved;
}

} // namespace

namespace {

int g_calls[3];
void CountPress(cAbstractFile*) {
    ++g_calls[0];
}
void CountRelease(cAbstractFile*) {
    ++g_calls[1];
}
void CountGrip(cAbstractFile*) {
    ++g_calls[2];
}

using Buttons = Locomotion;

TEST_F(Buttons, AButtonCallsItsPressAndReleaseOnlyOnEdges) {
    cls->JumpPress.SetNative(CountPress);
    cls->JumpRelease.SetNative(CountRelease);
    cWalkCharEntity* w = Walker("B");
    sCtrlButton& jump = w->GetControl().Button(sWalkCharControl::B_JUMP);
    struct Case {
        uint8_t now, prev;
        int press, release;
    } cases[] = {{1, 0, 1, 0}, {1, 1, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}};
    for (const Case& k : cases) {
        g_calls[0] = g_calls[1] = 0;
        jump.now = k.now;
        jump.prev = k.prev;
        w->MoveStep(kDt);
        EXPECT_EQ(g_calls[0], k.press) << int(k.now) << int(k.prev);
        EXPECT_EQ(g_calls[1], k.release) << int(k.now) << int(k.prev);
    }
}

TEST_F(Buttons, GripActionRunsEachStepOfTheRetestWindowWithOnlyACandidate) {
    cls->GripAction.SetNative(CountGrip);
    cWalkCharEntity* w = Walker("G");
    cWalkCharEntity* other = Walker("Other");
    LinkEntityRefByName(&w->AutoSelectedEntity, "Other");
    ASSERT_EQ(w->AutoSelectedEntity.Get(), other);
    sCtrlButton& grip = w->GetControl().Button(sWalkCharControl::B_GRIP);
    g_calls[2] = 0;
    grip.now = 1;
    for (int i = 0; i < 3; ++i) {
        w->MoveStep(kDt);
        grip.prev = 1;
    }
    EXPECT_EQ(g_calls[2], 3);
    // the window has passed
    w->GripRetestStamp -= 2.0f * WalkCharConfig().GripRetestTime;
    w->MoveStep(kDt);
    EXPECT_EQ(g_calls[2], 3);
    // a selected entity ends the retest
    w->GripRetestStamp += 2.0f * WalkCharConfig().GripRetestTime;
    LinkEntityRefByName(&w->SelectedEntity, "Other");
    w->MoveStep(kDt);
    EXPECT_EQ(g_calls[2], 3);
}

class Block : public Locomotion {
protected:
    void SetUp() override {
        Locomotion::SetUp();
        cls->UseParrying = 1;
        for (const char* a : {"WhipBlockInit", "WhipDodgeFront", "WhipDodgeBack", "WhipDodgeLeft", "WhipDodgeRight",
                              "WhipBlockEnd", "BlockEnd"})
            Add(a, false);
    }
    static void Hold(cWalkCharEntity* w, bool held) {
        sCtrlButton& parry = w->GetControl().Button(sWalkCharControl::B_PARRY);
        parry.prev = parry.now;
        parry.now = held;
    }
};

TEST_F(Block, TheFirstBlockStepTakesTheWhipStanceExceptForMirela) {
    for (const char* name : {"Hero", "Mirela"}) {
        if (!std::strcmp(name, "Mirela")) {
            cls = RegisterActClass("Mirela");
            cls->DefAction = Add("Relax", true);
            cls->UseParrying = 1;
            Add("WhipBlockInit", false);
            Add("WhipBlockEnd", false);
        }
        cWalkCharEntity* w = Walker(name, name);
        w->ExtraSufix = "Tired";
        Hold(w, true);
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), "WhipBlockInit") << name;
        EXPECT_EQ(w->ExtraSufix, std::strcmp(name, "Mirela") ? "Whip" : "Tired") << name;
        // Released: the end plays once.
        Hold(w, false);
        w->MoveStep(kDt);
        const std::string end = std::strcmp(name, "Mirela") ? std::string(w->GetActionPrefix()) + "BlockEnd"
                                                             : std::string("WhipBlockEnd");
        EXPECT_EQ(Playing(w), end) << name;
        w->GetActCtrl()->PlayAction("Relax", true, 1.0f);
        Hold(w, false);
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), "Relax") << name;
    }
}

TEST_F(Block, AStickPushWhileBlockingDodgesByItsDirectionFromTheBody) {
    struct Case {
        float length, degrees;
        const char* action;
        float displ; // degrees
    } cases[] = {
        {0.19f, 90.0f, "WhipBlockInit", 0.0f}, {0.21f, 90.0f, "WhipDodgeRight", 0.0f},
        {1.0f, -90.0f, "WhipDodgeLeft", 0.0f}, {1.0f, 10.0f, "WhipDodgeFront", 10.0f},
        {1.0f, 170.0f, "WhipDodgeBack", -10.0f},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.length) + " at " + std::to_string(k.degrees));
        cWalkCharEntity* w = Walker(("D" + std::to_string(n++)).c_str());
        Hold(w, true);
        w->MoveStep(kDt);
        Hold(w, true);
        w->GetControl().UsrWalk = k.length * std::cos(k.degrees * kPi / 180.0f);
        w->GetControl().UsrStr = k.length * std::sin(k.degrees * kPi / 180.0f);
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), k.action);
        if (k.length > 0.2f) {
            EXPECT_NEAR(w->DisplAng, k.displ * kPi / 180.0f, 1e-4f);
        }
        w->Delete();
    }
}

TEST_F(Block, ThePushDashesOnceTheBlockHasChargedOnTheIndicator) {
    Add("WhipDarkDodgeFront", false);
    world->GetTimer().SetTime(10.0f);
    const float now = world->GetTimer().GetTime();
    const float charge = WalkCharConfig().DodgeDashTime;
    struct Case {
        bool only90;
        float stamp; // relative to now; no stamp when below -100
        const char* action;
    } cases[] = {
        {false, -charge - 0.1f, "WhipDarkDodgeFront"},
        {false, -charge + 0.2f, "WhipDodgeRight"}, // not charged long enough
        {false, -1000.0f, "WhipDodgeRight"},       // no block stamp
        {true, -charge - 0.1f, "WhipDodgeRight"},  // the quarter-turn dodges only
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        cWalkCharEntity* w = Walker(("Dash" + std::to_string(n++)).c_str());
        w->b90GradesDodge = k.only90;
        w->GetArrowIndicator().BlockTimeStamp = k.stamp < -100.0f ? -1.0f : now + k.stamp;
        Hold(w, true);
        w->MoveStep(kDt);
        Hold(w, true);
        w->GetControl().UsrWalk = 0.0f;
        w->GetControl().UsrStr = 1.0f;
        w->MoveStep(kDt);
        EXPECT_EQ(Playing(w), k.action);
        w->Delete();
    }
}

} // namespace
