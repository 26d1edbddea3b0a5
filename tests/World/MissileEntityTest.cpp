// Missiles: the timers, the ballistic step, hits on characters and on the
// level (hard and soft surfaces, bounces, flying through), the stop test,
// rest and hooking, the embedded capsule and the script members.
#include "Actions/ActCtrl.h"
#include "Entities/MissileEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/PhysicsScene.h"
#include "ProjectileTestUtil.h"
#include "World/EntityList.h"
#include "World/MissilePhysicsServices.h"
#include "WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// The constructor of the static g_natives registers the natives before any test runs. Each one
// turns its arguments into a line of text in Callbacks(), so tests can compare both the order of
// the calls and their values.
struct Natives {
    // Registration takes the address of an entry, so the entries live in the static object and
    // last as long as the program.
    NativeScriptFuncEntry entries[3];
    Natives() {
        RegisterNativeScriptFunc(&entries[0], "MHit",
                                 [](cAbstractFile* a) { Callbacks().push_back("Hit:" + ReadArgs(a, "offfosfff")); });
        RegisterNativeScriptFunc(&entries[1], "MExplode",
                                 [](cAbstractFile* a) { Callbacks().push_back("Explode:" + ReadArgs(a, "offfo")); });
        RegisterNativeScriptFunc(&entries[2], "MZero",
                                 [](cAbstractFile* a) { Callbacks().push_back("Zero:" + ReadArgs(a, "sfffs")); });
    }
} g_natives;

// Surfaces of the table; two of them given the bounce of rubber and of a dead stop.
enum { STONE = 1, RUBBER = 4, DEAD = 5, WATER = 10 };

// Replaces the level with a list of planes and gives each test missiles, walkers and setters that
// go through the same member access as scripts do.
class MissileTest : public WorldTest {
protected:
    void SetUp() override {
        // The base makes the world, which the grid setup below needs.
        WorldTest::SetUp();
        InstallWalkCharClass();
        ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000),
                                                    V3D(1000, 2000, 1000)));
        // Each pair is a surface and its restitution.
        surfaces.Start({{STONE, 0.5f}, {WATER, 0.5f}, {RUBBER, 1.0f}, {DEAD, 0.0f}});
        TestPlanes().clear();
        // Line tests against the level now look at TestPlanes(), so a test sets up its level by
        // filling that list.
        SetWorldLine3DPhysicsTestHook(&PlaneLevel);
        Callbacks().clear();
        // A fixed seed makes the random spin after a bounce the same on each run.
        SRand(1);
    }
    void TearDown() override {
        // The hook is global and would stay in place for later tests, so it goes first, before the
        // planes and the surfaces.
        SetWorldLine3DPhysicsTestHook(nullptr);
        TestPlanes().clear();
        surfaces.Stop();
        WorldTest::TearDown();
    }
    PhysicalSurfaces surfaces;
    // A missile with its callbacks set that will not explode on its own.
    cMissileEntity* Missile(float x, float y, float z, const V3D& velocity) {
        auto* m = static_cast<cMissileEntity*>(world->CreateEntity("Missile", x, y, z, EntityType::Missile));
        Set(m, "OnHit", "!MHit");
        Set(m, "OnExplode", "!MExplode");
        Set(m, "OnZeroSpeed", "!MZero");
        // With its initial timer a missile explodes in its first slot, so the countdown is set far
        // beyond the few slots a test runs.
        SetF(m, "TimeToExplode", 100);
        m->SetVelocity(velocity);
        return m;
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs
    // on.
    void Set(cEntity* e, const char* member, const char* text) { ASSERT_TRUE(e->AccessString(member, &text, true)); }
    void SetF(cEntity* e, const char* member, double v) { EXPECT_TRUE(e->AccessFloat(member, &v, true)); }
    void SetI(cEntity* e, const char* member, int v) { EXPECT_TRUE(e->AccessInt(member, &v, true)); }
    void SetB(cEntity* e, const char* member, bool v) { EXPECT_TRUE(e->AccessBool(member, &v, true)); }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    // A walking character with a capsule of radius 50, filed in the grid.
    cWalkCharEntity* Walker(const char* name, float x, float y, float z, int team) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        // The sizes fix where hits land: with radius 50 a walker at x = 300 is struck at x = 250
        // by a missile coming from the origin.
        w->GetCapsule().SetRadius(50);
        w->GetCapsule().HiCapsule = 100;
        w->GetCapsule().LoCapsule = 100;
        w->GetArrowIndicator().TgType = team;
        // Done last, so that the grid files the walker with its final size; a missile finds
        // characters through the grid.
        w->UpdateInCollisionGrid();
        return w;
    }
};

void ExpectV3(const V3D& actual, const V3D& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(MissileTest, TheInitialTimerExplodesAtTheFirstSlotAndOnlyOnce) {
    // Created without the Missile() helper, which would replace the initial timer under test.
    auto* m = static_cast<cMissileEntity*>(world->CreateEntity("Missile", 5, 6, 7, EntityType::Missile));
    Set(m, "OnExplode", "!MExplode");
    SetB(m, "bBounceOnHit", false);
    // The missile would fall 40 units in this slot and cross the plane 6 units below it. The
    // explosion is still reported at 5,6,7, so the timer is looked at before the move.
    TestPlanes().push_back({V3D(0, 1, 0), 0, STONE, nullptr});
    m->SetVelocity(V3D(0, -1000, 0));
    m->UpdateTimers(0.04f);
    ASSERT_EQ(Callbacks().size(), 1u);
    EXPECT_EQ(Callbacks()[0], "Explode:Missile,5,6,7");
    EXPECT_TRUE(m->HasExploded());
    // Later hits with bExplodeOnHit find it exploded.
    m->UpdateTimers(0.04f);
    EXPECT_EQ(Callbacks().size(), 1u);
}

TEST_F(MissileTest, ExplosionCountdownAndMapDelay) {
    cMissileEntity* m = Missile(0, 0, 0, V3D());
    SetF(m, "TimeToExplode", 0.1);
    // The slot that takes the time below zero does not explode the missile yet. Only the next slot
    // finds it negative: 0.1 falls to -0.02 in three slots and the fourth explodes.
    const float left[3] = {0.06f, 0.02f, -0.02f};
    for (float expected : left) {
        m->UpdateTimers(0.04f);
        EXPECT_NEAR(m->GetTimeToExplode(), expected, 1e-5f);
        EXPECT_FALSE(m->HasExploded());
        EXPECT_TRUE(m->IsMapCollisionActive());
    }
    m->UpdateTimers(0.04f);
    EXPECT_TRUE(m->HasExploded());

    // A negative delay set before the first slot never lets the level stop it.
    cMissileEntity* never = static_cast<cMissileEntity*>(world->CreateEntity("Never", 0, 10, 0, EntityType::Missile));
    // Set before the first slot, as the delay is used up from there on.
    SetF(never, "TimeToActivateMapCol", -1);
    SetF(never, "TimeToExplode", 100);
    never->SetVelocity(V3D(0, -1000, 0));
    TestPlanes().push_back({V3D(0, 1, 0), 0, STONE, nullptr});
    for (int i = 0; i < 5; ++i)
        never->UpdateTimers(0.04f);
    EXPECT_FALSE(never->IsMapCollisionActive());
    // Five slots of 40 units each carry it from 10 down to -190, straight through the plane at 0.
    EXPECT_NEAR(Pos(never).y, 10 - 200, 1e-3f);
}

TEST_F(MissileTest, BallisticStepUpdatesVelocityAfterTheSegment) {
    cMissileEntity* m = Missile(1, 2, 3, V3D(0, 0, 1000));
    SetF(m, "Gravity", -980);
    m->UpdateTimers(0.04f);
    // The drop is half of 980 times 0.04 squared, 0.784. Adding gravity to the velocity before the
    // move would give 1.568 instead.
    ExpectV3(Pos(m), V3D(1, 2 - 0.784f, 43));
    // The new velocity holds the whole slot's gravity: -980 * 0.04 = -39.2.
    ExpectV3(m->GetVelocity(), V3D(0, -39.2f, 1000));
}

TEST_F(MissileTest, BounceUsesTheStruckSurfacesRestitution) {
    struct Case {
        int surface;
        V3D velocity;
        // The mirrored velocity would be 0,100,100. About 0.29 of it is left on stone, 0.09 on the
        // dead surface and 0.5 on rubber, so even restitution 1 loses speed, and a head-on hit
        // loses all of it.
        V3D expected;
    } cases[] = {{STONE, V3D(0, -100, 100), V3D(0, 29.29f, 29.29f)},
                 {DEAD, V3D(0, -100, 100), V3D(0, 8.58f, 8.58f)},
                 {RUBBER, V3D(0, -100, 100), V3D(0, 50, 50)},
                 {RUBBER, V3D(0, -100, 0), V3D(0, 0, 0)}};
    for (const Case& c : cases) {
        TestPlanes() = {{V3D(0, 1, 0), 0, c.surface, nullptr}};
        // Three units up with a fall of four per slot, so the first slot is certain to reach the
        // plane.
        cMissileEntity* m = Missile(0, 3, 0, c.velocity);
        SetB(m, "bExplodeOnHit", false);
        SetB(m, "bBounceOnHit", true);
        m->UpdateTimers(0.04f);
        ExpectV3(m->GetVelocity(), c.expected, 0.01f);
        EXPECT_EQ(m->GetReboundCounter(), 1);
        // Placed on the hit, the next segment starting one unit off the surface.
        EXPECT_NEAR(Pos(m).y, 0.0f, 1e-4f);
        ExpectV3(m->GetRayStartOffset(), V3D(0, 1, 0));
        // The bounce gives a random spin, so only the range of each component is checked.
        const V3D spin = m->GetSpin();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(spin[k], 0.0f);
            EXPECT_LE(spin[k], 0.5f);
        }
        ASSERT_FALSE(Callbacks().empty());
        EXPECT_EQ(Callbacks()[0].substr(0, 12), "Hit:Missile,");
        Callbacks().clear();
        // Also frees the name: a second missile alive at the same time would be called "Missile0"
        // and the check of the callback's text would fail.
        world->ClearAll();
    }
}

TEST_F(MissileTest, SoftSurfacesSlowTheMissileWhichFliesOn) {
    for (int surface : {WATER}) {
        TestPlanes() = {{V3D(0, 1, 0), 0, surface, nullptr}};
        cMissileEntity* m = Missile(0, 10, 0, V3D(0, -500, 0));
        SetB(m, "bBounceOnHit", true);
        m->UpdateTimers(0.04f);
        // Water leaves a tenth of the speed. The slot itself is still flown at the old speed, 500
        // * 0.04 = 20 units, which takes the missile from 10 to -10.
        ExpectV3(m->GetVelocity(), V3D(0, -50, 0));
        EXPECT_NEAR(Pos(m).y, -10.0f, 1e-4f);
        // The helper leaves bExplodeOnHit on and bounces are enabled here, yet a soft surface
        // triggers neither.
        EXPECT_FALSE(m->HasExploded());
        EXPECT_EQ(m->GetReboundCounter(), 0);
        ASSERT_EQ(Callbacks().size(), 1u);
        // The arguments are the missile, the hit point, the struck entity ("none" for the level),
        // the surface's name and the normal.
        EXPECT_EQ(Callbacks()[0], "Hit:Missile,0,0,0,none,WATER,0,1,0");
        Callbacks().clear();
        world->ClearAll();
    }
}

TEST_F(MissileTest, WithoutExplodeOrBounceItReportsAndFliesThrough) {
    TestPlanes() = {{V3D(0, 1, 0), 0, STONE, nullptr}};
    cMissileEntity* m = Missile(0, 10, 0, V3D(0, -500, 0));
    SetB(m, "bExplodeOnHit", false);
    m->UpdateTimers(0.04f);
    EXPECT_NEAR(Pos(m).y, -10.0f, 1e-4f);
    ExpectV3(m->GetVelocity(), V3D(0, -500, 0));
    ASSERT_EQ(Callbacks().size(), 1u);
    EXPECT_EQ(Callbacks()[0], "Hit:Missile,0,0,0,none,STONE,0,1,0");
    // A hard hit with bExplodeOnHit explodes at the hit point.
    cMissileEntity* b = Missile(100, 10, 0, V3D(0, -500, 0));
    Callbacks().clear();
    b->UpdateTimers(0.04f);
    // "OnHit" comes before "OnExplode", and the explosion is placed on the plane at y = 0 rather
    // than at the end of the step at -10.
    ASSERT_EQ(Callbacks().size(), 2u);
    EXPECT_EQ(Callbacks()[1], "Explode:Missile0,100,0,0");
}

TEST_F(MissileTest, ComesToRestOnlyPastTheLimitOnAStableSurface) {
    struct Case {
        int counterBefore;
        V3D normal;
        bool checkStable;
        bool rests;
    } cases[] = {{14, V3D(0, 1, 0), true, false},
                 {15, V3D(0, 1, 0), true, true},
                 {20, V3D(0, 1, 0), true, true},
                 {15, V3D(1, 0, 0), true, false},
                 {15, V3D(0.98f, 0.19f, 0).Normalized(), true, false},
                 {15, V3D(1, 0, 0), false, true}};
    for (const Case& c : cases) {
        TestPlanes() = {{c.normal, 0, STONE, nullptr}};
        // Starting 10 units out along the normal and flying 20 units against it crosses every
        // plane. The 100 along z runs parallel to all of them, so the hit is never quite head-on.
        const V3D start = c.normal * 10.0f;
        cMissileEntity* m = Missile(start.x, start.y, start.z, c.normal * -500.0f + V3D(0, 0, 100));
        SetB(m, "bExplodeOnHit", false);
        SetB(m, "bBounceOnHit", true);
        SetB(m, "bCheckIfStablePos", c.checkStable);
        SetI(m, "ReboundCounter", c.counterBefore);
        m->UpdateTimers(0.04f);
        EXPECT_EQ(m->IsRest(), c.rests) << c.counterBefore << " " << c.normal.x;
        if (c.rests) {
            // Resting without a struck entity: no hook, the step ends with "OnZeroSpeed".
            EXPECT_FALSE(m->IsHooked());
            EXPECT_EQ(Callbacks().back().substr(0, 13), "Zero:Missile,");
            // A further slot must leave the position alone: a resting missile is no longer moved
            // by its velocity.
            const V3D p = Pos(m);
            m->UpdateTimers(0.04f);
            ExpectV3(Pos(m), p);
        }
        Callbacks().clear();
        world->ClearAll();
    }
}

TEST_F(MissileTest, StopTestScalesTheDistanceByTheStep) {
    struct Case {
        float height;
        // Both missiles reach the plane within their 20 unit step, but only the nearer one stops.
        // Times the step of 0.04 the distances are 0.096 and 0.104, so the limit lies between
        // these.
        bool stops;
    } cases[] = {{2.4f, true}, {2.6f, false}};
    for (const Case& c : cases) {
        TestPlanes() = {{V3D(0, 1, 0), 0, STONE, nullptr}};
        cMissileEntity* m = Missile(0, c.height, 0, V3D(0, -500, 0));
        SetB(m, "bExplodeOnHit", false);
        SetB(m, "bOrientOnCol", true);
        m->UpdateTimers(0.04f);
        EXPECT_EQ(m->IsStopped(), c.stops) << c.height;
        if (c.stops) {
            // Unhooked: the last argument is "".
            EXPECT_EQ(Callbacks().back(), "Zero:Missile,0,0,0,");
            // Stopped missiles no longer call "OnHit" and keep their angles from the flight.
            Callbacks().clear();
            m->SetVelocity(V3D(0, 500, 0));
            m->UpdateTimers(0.04f);
            EXPECT_TRUE(Callbacks().empty());
        }
        Callbacks().clear();
        world->ClearAll();
    }
}

TEST_F(MissileTest, CharactersOfTheIgnoredTeamLetTheLevelStopTheMissile) {
    struct Case {
        int team;
        const char* firstCall;
    } cases[] = {// The level struck in the same step names the surface.
                 {1, "Hit:Missile,600,0,0,none,STONE,-1,0,0"},
                 {0, "Hit:Missile,250,0,0,Walker,STONE,1,0,0"}};
    for (const Case& c : cases) {
        Walker("Walker", 300, 0, 0, c.team);
        TestPlanes() = {{V3D(1, 0, 0), 600, STONE, nullptr}};
        cMissileEntity* m = Missile(0, 0, 0, V3D(20000, 0, 0));
        SetI(m, "CharColMode", 3);
        SetI(m, "ColorToIgnore", 1);
        SetB(m, "bExplodeOnHit", false);
        m->UpdateTimers(0.04f);
        ASSERT_FALSE(Callbacks().empty());
        EXPECT_EQ(Callbacks()[0], c.firstCall);
        Callbacks().clear();
        world->ClearAll();
    }
}

TEST_F(MissileTest, ThePlayerThatFiredItIsNeverStruck) {
    cWalkCharEntity* guard = Walker("Guard", 0, 0, 0, 1);
    cMissileEntity* m = Missile(0, 0, 0, V3D(20000, 0, 0));
    // AccessObject takes the address of a base pointer, so the walker needs a variable of that
    // type. The missile starts inside its capsule and would strike it at once if it were not the
    // parent.
    cBaseScriptType* parent = guard;
    ASSERT_TRUE(m->AccessObject("oParent", &parent, true));
    SetI(m, "CharColMode", 3);
    m->UpdateTimers(0.04f);
    EXPECT_TRUE(Callbacks().empty());
}

TEST_F(MissileTest, RestAfterACharacterHitExplodesWithoutALastHitBody) {
    Walker("Walker", 300, 0, 0, 0);
    cMissileEntity* m = Missile(0, 0, 0, V3D(20000, 0, 0));
    SetI(m, "CharColMode", 3);
    SetB(m, "bExplodeOnHit", false);
    SetB(m, "bBounceOnHit", true);
    SetB(m, "bCheckIfStablePos", false);
    // With a limit of 0 the very first hit brings the missile to rest.
    SetI(m, "ReboundLimit", 0);
    m->UpdateTimers(0.04f);
    EXPECT_TRUE(m->IsRest());
    EXPECT_FALSE(m->IsHooked());
    ASSERT_FALSE(Callbacks().empty());
    // bExplodeOnHit is off, so this explosion comes from the rest itself: a character leaves no
    // body to hook, and the missile explodes where it struck instead of calling "OnZeroSpeed".
    EXPECT_EQ(Callbacks().back(), "Explode:Missile,250,0,0");
}

TEST_F(MissileTest, ARestingMissileFollowsTheBodyItHooked) {
    // Owned by the test, which deletes it below while the missile is still hooked to it.
    auto* body = new StruckBody("Crate", 0, 0, 0);
    body->UpdateInCollisionGrid();
    cMissileEntity* m = Missile(0, 100, 0, V3D(0, -5000, 0));
    SetI(m, "CharColMode", 3);
    SetB(m, "bExplodeOnHit", false);
    SetB(m, "bBounceOnHit", true);
    SetB(m, "bCheckIfStablePos", false);
    SetI(m, "ReboundLimit", 0);
    m->UpdateTimers(0.04f);
    ASSERT_TRUE(m->IsRest());
    ASSERT_TRUE(m->IsHooked());
    // Unlike a walker, a struck body can be hooked, so the missile rests on it without exploding.
    EXPECT_EQ(m->GetHookedEntity(), body);
    EXPECT_FALSE(m->HasExploded());
    const V3D rest = Pos(m);
    cBaseScriptType* hooked = nullptr;
    EXPECT_TRUE(m->AccessObject("oEntHooked", &hooked, false));
    EXPECT_EQ(hooked, body);
    // The member can be read but not written: scripts cannot choose what a missile hooks to.
    EXPECT_FALSE(m->AccessObject("oEntHooked", &hooked, true));

    body->SetPosition(V3D(500, 0, 0));
    // Update() carries a hooked missile along without a timer slot, keeping its offset from the
    // body.
    m->Update();
    ExpectV3(Pos(m), rest + V3D(500, 0, 0));

    // The body goes: the missile flies on from the next slot.
    delete body;
    // The next slot finds the body gone and clears rest, hook and bounce count. Without the
    // cleared count, the missile would be past its limit of 0 again at once.
    m->UpdateTimers(0.04f);
    EXPECT_FALSE(m->IsRest());
    EXPECT_FALSE(m->IsHooked());
    EXPECT_EQ(m->GetReboundCounter(), 0);
}

TEST_F(MissileTest, ARagdollNodeTheModelLacksFallsBackToTheOwnersPlacement) {
    cWithLifeEntity* owner = static_cast<cWithLifeEntity*>(world->CreateEntity("Owner", 0, 0, 0, EntityType::WithLife));
    auto* body = new StruckBody("Arm", 0, 0, 0);
    body->UpdateInCollisionGrid();
    cActCtrl ctrl;
    ctrl.ragdoll.owner = owner;
    // Listing the body as a ragdoll part of the owner makes the missile hook to the owner, with
    // the node's name, instead of to the body.
    ctrl.ragdoll.parts.push_back(body);
    SetEntityActCtrl(owner, &ctrl);
    SetBodyModelNode(body, "NoSuchNode", M4D());
    cMissileEntity* m = Missile(0, 100, 0, V3D(0, -5000, 0));
    SetI(m, "CharColMode", 3);
    SetB(m, "bExplodeOnHit", false);
    SetB(m, "bBounceOnHit", true);
    SetB(m, "bCheckIfStablePos", false);
    SetI(m, "ReboundLimit", 0);
    m->UpdateTimers(0.04f);
    ASSERT_TRUE(m->IsHooked());
    EXPECT_EQ(m->GetHookedEntity(), owner);
    EXPECT_STREQ(m->GetHookNodeName(), "NoSuchNode");
    EXPECT_EQ(CountLines("enganchado al radgollpart del nodo: NoSuchNode"), 1);
    const V3D rest = Pos(m);
    owner->SetPosition(V3D(0, 0, 300));
    m->Update();
    // The node cannot be found in the model, so the missile takes the owner's own movement: 300
    // along z.
    ExpectV3(Pos(m), rest + V3D(0, 0, 300));
    SetBodyModelNode(body, nullptr, M4D());
    // The controller is a local variable, so the owner must let go of it before the test returns.
    // The body goes after that, since the controller lists it.
    SetEntityActCtrl(owner, nullptr);
    delete body;
}

TEST_F(MissileTest, ARestForcedByAScriptUsesThePositionAndTheLastNormal) {
    cMissileEntity* m = Missile(0, 0, 0, V3D(0, 0, 100));
    // No plane is set up, so nothing is struck; the count alone, past the limit, brings the
    // missile to rest at the end of its step, 100 * 0.04 = 4.
    SetI(m, "ReboundCounter", 20);
    SetB(m, "bCheckIfStablePos", false);
    SetB(m, "bOrientOnCol", true);
    m->UpdateTimers(0.04f);
    EXPECT_TRUE(m->IsRest());
    EXPECT_EQ(Callbacks().back(), "Zero:Missile,0,0,4,");
    const V3D a = m->GetLogicAngles();
    // No hit has supplied a normal to turn onto, so the point is that the angles stay finite
    // numbers.
    EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
}

TEST_F(MissileTest, OrientationTurnsTheForwardAxisOntoTheNormal) {
    struct Case {
        V3D angles, normal;
    } cases[] = {{V3D(0, 0, 0), V3D(1, 0, 0)}, {V3D(0.3f, 1.0f, 0.2f), V3D(0, 0.6f, 0.8f)}};
    for (const Case& c : cases) {
        const V3D a = cMissileEntity::OrientToNormal(c.angles, c.normal);
        V3D forward;
        // The angles are checked by their effect, since different Euler angles can describe the
        // same turn: z rotated by them must land on the normal.
        V3DRotateEuler(&forward, V3D(0, 0, 1), a);
        ExpectV3(forward, c.normal.Normalized(), 1e-4f);
    }
    // An up axis along the normal keeps the angles.
    ExpectV3(cMissileEntity::OrientToNormal(V3D(), V3D(0, 1, 0)), V3D());
    ExpectV3(cMissileEntity::OrientToNormal(V3D(), V3D(0, -1, 0)), V3D());
}

TEST_F(MissileTest, CharColModesAreSavedAndRestored) {
    struct Case {
        int mode;
        bool hitBox, weapon, skip;
    } cases[] = {{1, true, false, false}, {2, false, true, false}, {4, false, false, true}, {3, false, false, false}};
    for (const Case& c : cases) {
        // A mix of off and on, so that restoring has to bring back both kinds and cannot pass by
        // just clearing the flags.
        world->SetHitBoxMode(false);
        world->SetWeaponLineMode(true);
        world->SetSkipRagdolls(false);
        cMissileEntity::SetCharColMode(c.mode, true);
        EXPECT_EQ(world->GetHitBoxMode(), c.hitBox) << c.mode;
        EXPECT_EQ(world->GetWeaponLineMode(), c.weapon) << c.mode;
        EXPECT_EQ(world->GetSkipRagdolls(), c.skip) << c.mode;
        // With false the mode is not applied: the call puts back what the earlier call with true
        // saved, so the two belong in pairs.
        cMissileEntity::SetCharColMode(c.mode, false);
        EXPECT_FALSE(world->GetHitBoxMode());
        EXPECT_TRUE(world->GetWeaponLineMode());
        EXPECT_FALSE(world->GetSkipRagdolls());
    }
}

// The embedded capsule is an actor of the world's physics scene: the world
// is made again once the surfaces have started the physics SDK.
class MissilePhysicsTest : public MissileTest {
protected:
    void SetUp() override {
        MissileTest::SetUp();
        // The base SetUp made its world before the surfaces started the SDK, and that world has no
        // scene. The new one has a grid of its own, which must be set up again.
        delete world;
        world = new cWorld;
        SetWorld(world);
        ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000),
                                                    V3D(1000, 2000, 1000)));
        ASSERT_NE(world->GetPhysicsScene()->GetScene(), nullptr);
    }
    // Actors of the scene, the ground box and the level's included.
    NxU32 SceneActors() const { return world->GetPhysicsScene()->GetScene()->getNbActors(); }
};

TEST_F(MissilePhysicsTest, AnObjectParentGetsAnEmbeddedCapsuleThatFollowsAndIsReleased) {
    const int before = EmbeddedActorCount();
    const NxU32 actorsBefore = SceneActors();
    cMissileEntity* m = Missile(0, 0, 0, V3D(0, 0, 1000));
    // A value the read cannot give, so that 0 proves the member was written to.
    double r = -1;
    EXPECT_TRUE(m->AccessFloat("EmbeddedCapsuleRadius", &r, false));
    EXPECT_EQ(r, 0.0);
    r = 5;
    // The write reports success but changes nothing while there is no capsule.
    EXPECT_TRUE(m->AccessFloat("EmbeddedCapsuleRadius", &r, true));
    EXPECT_EQ(m->GetEmbeddedCapsuleRadius(), 0.0f);

    // Placed 1000 units behind the missile, out of its path.
    cBaseScriptType* parent = Walker("Guard", 0, 0, -1000, 1);
    ASSERT_TRUE(m->AccessObject("oParent", &parent, true));
    ASSERT_EQ(EmbeddedActorCount(), before + 1);
    // The newest capsule is the last in the list. The pointer is good only until the parent
    // changes or the world is cleared, as both release the capsule.
    const cEmbeddedActor* a = GetEmbeddedActor(EmbeddedActorCount() - 1);
    ASSERT_NE(a->actor, nullptr);
    EXPECT_EQ(SceneActors(), actorsBefore + 1);
    EXPECT_STREQ(a->actor->getName(), "EmbeddedActor (MissileEntity)");
    EXPECT_STREQ(static_cast<const char*>(a->actor->userData), "Missile");
    // Kinematic, so the missile places it and the simulation's forces do not.
    EXPECT_TRUE(a->actor->readBodyFlag(NX_BF_KINEMATIC));
    EXPECT_TRUE(a->actor->readActorFlag(NX_AF_CONTACT_MODIFICATION));
    EXPECT_FLOAT_EQ(m->GetEmbeddedCapsuleRadius(), 10.0f);
    EXPECT_FLOAT_EQ(m->GetEmbeddedCapsuleHeight(), 10.0f);
    SetF(m, "EmbeddedCapsuleHeight", 30);
    EXPECT_FLOAT_EQ(m->GetEmbeddedCapsuleHeight(), 30.0f);
    // The capsule's axis lies along z: a quarter turn about x.
    M4D shape;
    M4DFromEuler(&shape, MissilePhysicsServices().capsuleWorldAngles(a));
    // A PhysX capsule stands along its own y axis. A quarter turn about x lays it along z and
    // makes these two matrix entries 1 or -1, which add up to 2 in size.
    EXPECT_NEAR(std::fabs(shape(1, 2)) + std::fabs(shape(2, 1)), 2.0f, 1e-3f);
    m->UpdateTimers(0.04f);
    // The recorded position moves with the missile at once, 1000 * 0.04 = 40; the actor follows
    // only with the simulation step below.
    ExpectV3(a->position, V3D(0, 0, 40));
    // A kinematic body reaches the pose it was moved to at the next step.
    world->GetPhysicsScene()->Simulate(1.0f / 60.0f);
    world->GetPhysicsScene()->FetchSimulation();
    const NxVec3 at = a->actor->getGlobalPosition();
    EXPECT_NEAR(at.z, 40.0f, 0.01f);

    // A plain entity parent: the capsule goes and none is made.
    cBaseScriptType* plain = Make("Plain");
    ASSERT_TRUE(m->AccessObject("oParent", &plain, true));
    EXPECT_EQ(EmbeddedActorCount(), before);
    ASSERT_TRUE(m->AccessObject("oParent", &parent, true));
    EXPECT_EQ(EmbeddedActorCount(), before + 1);
    // Clearing the world destroys the missile, which must take its actor out of the scene; the
    // scene itself stays, so its actor count can be compared.
    world->ClearAll();
    EXPECT_EQ(EmbeddedActorCount(), before);
    EXPECT_EQ(SceneActors(), actorsBefore);
}

TEST_F(MissileTest, WithoutAPhysicsSceneNoCapsuleIsMade) {
    cMissileEntity* m = Missile(0, 0, 0, V3D(0, 0, 1000));
    const int before = EmbeddedActorCount();
    cBaseScriptType* parent = Walker("Guard", 0, 0, -1000, 1);
    // The same kind of parent as in the test with a scene: the assignment still succeeds, just
    // without a capsule.
    ASSERT_TRUE(m->AccessObject("oParent", &parent, true));
    EXPECT_EQ(EmbeddedActorCount(), before);
    EXPECT_EQ(m->GetEmbeddedCapsuleRadius(), 0.0f);
    m->UpdateTimers(0.04f); // flies on without one
    ExpectV3(Pos(m), V3D(0, 0, 40));
}

TEST_F(MissileTest, ScriptMembersRefuseBadValues) {
    cMissileEntity* m = Missile(0, 0, 0, V3D());
    // An entity list is a script object but not an entity, so it is refused as a parent and the
    // parent stays null.
    cBaseScriptType* notEntity = world->CreateEntityList("List");
    cBaseScriptType* object = notEntity;
    EXPECT_FALSE(m->AccessObject("oParent", &object, true));
    EXPECT_EQ(m->GetParent(), nullptr);
    double nan = std::nan("");
    EXPECT_FALSE(m->AccessFloat("Gravity", &nan, true));
    double g = -1;
    // The refused NaN must not have reached the member, so gravity still reads 0.
    EXPECT_TRUE(m->AccessFloat("Gravity", &g, false));
    EXPECT_EQ(g, 0.0);
    bool advice = true;
    // This member takes a write without complaint but goes on reading false.
    EXPECT_TRUE(m->AccessBool("bAIAdvice", &advice, true));
    EXPECT_TRUE(m->AccessBool("bAIAdvice", &advice, false));
    EXPECT_FALSE(advice);
    int mode = 0;
    EXPECT_TRUE(m->AccessInt("CharColMode", &mode, false));
    // The mode a new missile starts with; tests that need characters to be struck set 3
    // themselves.
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(m->IsTypeName("Missile") && m->IsTypeName("WithLife"));
    EXPECT_TRUE(m->IsTypeHash(0x2B903D23) && m->IsTypeHash(EntityType::Obj));
    EXPECT_EQ(m->GetCollisionMask(), 8u);
}

} // namespace
