// Hanging from edges: the impulse records, the climb probe, the ledge and
// hurdle tests on generated blocks, the hang event's choices with a fake
// hold test, and the catching natives. The level is a set of boxes that
// answer the world's segment and sphere queries directly.
#include "PhysX/PhysicsLevelKit.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModelHalo.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/Camera/CameraEntities.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kTraversalPi = 3.14159265f;

// An axis-aligned box given by its two corners. Each coordinate of lo must not exceed that of hi,
// or the queries below never find it.
struct sBox {
    V3D lo, hi;
};
// The whole level for the line and sphere queries. The physics bodies of the ragdoll tests are not
// in it.
std::vector<sBox> g_boxes;

// The segment's first entry into a box, with the face's normal.
bool SegmentBoxes(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned) {
    // Valid hits lie between 0 and 1 along the segment, so 2 stands for nothing found yet and is
    // told apart by the check after the loop.
    float best = 2.0f;
    V3D normal;
    for (const sBox& box : g_boxes) {
        // t0 and t1 bound the part of the segment that lies between the box's faces on the axes
        // handled so far. Each axis can only shrink it, and the box is missed once t0 passes t1.
        float t0 = 0.0f, t1 = 1.0f;
        // Stays -1 when the segment starts inside the box, because then no face is entered. Such a
        // box is skipped further down and does not count as a hit.
        int axis = -1;
        float sign = 0.0f;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            const float s = (&a.x)[k], d = (&b.x)[k] - s, lo = (&box.lo.x)[k], hi = (&box.hi.x)[k];
            // The segment runs parallel to these two faces, so dividing by d would fail. It either
            // lies between them, which sets no limit, or misses the box.
            if (std::fabs(d) < 1e-9f) {
                miss = s < lo || s > hi;
                continue;
            }
            // Fractions at which the two faces are crossed. From z = 55 to -45 against a box from
            // z -300 to 0 they are 3.55 and 0.55. Swapped, the entry is 0.55 through the upper
            // face, so the normal is +z.
            float e0 = (lo - s) / d, e1 = (hi - s) / d;
            float face = -1.0f;
            if (e0 > e1) {
                std::swap(e0, e1);
                face = 1.0f;
            }
            // The last face plane to be crossed is where the box is really entered, so its axis
            // supplies the normal.
            if (e0 > t0) {
                t0 = e0;
                axis = k;
                sign = face;
            }
            t1 = std::fmin(t1, e1);
            miss = t0 > t1;
        }
        if (!miss && axis >= 0 && t0 < best) {
            best = t0;
            normal = V3D();
            (&normal.x)[axis] = sign;
        }
    }
    if (best > 1.0f) {
        *point = b;
        return false;
    }
    *point = a + (b - a) * best;
    // Callers may pass no hit record. The plane gets the normal only: its fourth component stays 0
    // and is not the distance of the face.
    if (hit) {
        hit->plane = V4D(normal.x, normal.y, normal.z, 0.0f);
        hit->point = *point;
    }
    return true;
}

// Clamping the centre to the box gives the box's nearest point, and the squared distance is
// compared to avoid a root. A sphere that exactly touches a face does not count as inside.
bool SphereInBoxes(const V3D& at, float r) {
    for (const sBox& box : g_boxes) {
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float v = (&at.x)[k];
            const float c = std::fmax((&box.lo.x)[k], std::fmin(v, (&box.hi.x)[k]));
            d2 += (v - c) * (v - c);
        }
        if (d2 < r * r)
            return true;
    }
    return false;
}

// A sweep sampled along the way: enough for the tests' gaps of tens of units.
bool SphereSweep(const V3D& from, const V3D& to, float r, V3D* contact, unsigned, sSphereBoxCache*) {
    // Takes 21 samples with both ends included, so a sphere that already touches a box is reported
    // at its start. A sweep of 460 moves 23 units per step. The contact returned is the sphere's
    // centre at the first touching sample, not the point of contact.
    for (int i = 0; i <= 20; ++i) {
        const V3D at = from + (to - from) * (float(i) / 20.0f);
        if (SphereInBoxes(at, r)) {
            *contact = at;
            return true;
        }
    }
    *contact = to;
    return false;
}

// A fake hold test: its answers come from the table the test fills.
struct sFakeHold {
    int calls = 0;
    // The vectors grow by one element per call, so the same index in each describes the same call.
    std::vector<int> modes;
    std::vector<V3D> points;
    std::vector<float> yaws;
    std::vector<bool> forced;
    // Answers by call: a hold (position, yaw, kind), or none.
    bool (*answer)(const V3D& at, float yaw, V3D* hold, float* holdYaw, char* kind) = nullptr;
};
// The answer is a plain function pointer, so a lambda given to it cannot capture. Tests that need
// data in their answer keep it in a static local.
sFakeHold g_fake;

// Has the signature of ClimbTestFunc and takes its place. It notes the arguments before it
// answers, so refused candidates are counted as well. With no answer set it finds nothing and
// leaves the outputs untouched.
bool FakeHoldTest(cWalkCharEntity* w, int mode, float x, float y, float z, float yaw, V3D* position, float* yawOut,
                  char* kind, int) {
    ++g_fake.calls;
    g_fake.modes.push_back(mode);
    g_fake.points.push_back(V3D(x, y, z));
    g_fake.yaws.push_back(yaw);
    // The flag has to be copied during the call, because the hang event has reset it to 0 by the
    // time the test can look.
    g_fake.forced.push_back(w->bClimbTestArg != 0);
    return g_fake.answer && g_fake.answer(V3D(x, y, z), yaw, position, yawOut, kind);
}

// What the class's OnClimb received.
struct sClimbCall {
    int calls = 0;
    std::string name, kind;
    float yawDegrees = 0, x = 0, y = 0, z = 0;
};
sClimbCall g_climb;

// Reads the arguments in the order OnClimb is given them: name, yaw in degrees, x, y, z and kind.
// If the name cannot be read nothing is recorded, so the call count stays 0.
void RecordClimb(cAbstractFile* args) {
    char name[128], kind[128];
    float n[4];
    if (args->ReadString(name, sizeof(name)) < 0)
        return;
    for (float& v : n)
        args->ReadFloat(&v);
    args->ReadString(kind, sizeof(kind));
    ++g_climb.calls;
    g_climb.name = name;
    g_climb.kind = kind;
    g_climb.yawDegrees = n[0];
    g_climb.x = n[1];
    g_climb.y = n[2];
    g_climb.z = n[3];
}

// Fixture for a level made of g_boxes and an act class "Climber". Tests create characters with
// Walker, or with Hanger when hanging has to be in progress already, and decide through g_fake
// which holds exist.
class Traversal : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        WorldServices() = sWorldServices{};
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        g_boxes.clear();
        // The records are globals and are replaced by fresh values, so counts and answers from
        // another test cannot show up here.
        g_fake = sFakeHold();
        g_climb = sClimbCall();
        // The counter that alternates between action variants is global. Without the reset the
        // first look-up would depend on how many came before it.
        ResetActionVariantCounter();
        SetWorldLine3DTestHook(&SegmentBoxes);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &SphereSweep;
        // The line test covers segments only. Sphere sweeps go through this second hook and have
        // to see the same boxes.
        SetWorldShapeQueryHooks(hooks);
        cls = RegisterActClass("Climber");
        cls->Radius = 40.0f;
        // The distance from the hands down to the root. With a top at 230 and a border of 15 the
        // character hangs at 230 - 90 + 15 = 155, the height used by many of the tests below.
        cls->ClimbY = 90.0f;
        cls->ClimbFloorDist = 100.0f;
        cls->ClimbWallFoot = 160.0f;
        cls->DefAction = Add("Relax");
        Add("Fall");
    }
    // The world goes first, while the act classes and hooks that its characters were given are
    // still in place. The hooks and services are global and must not outlive the test.
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        WorldServices() = sWorldServices{};
        UnregisterActClasses();
        g_boxes.clear();
        PhysicsLevel::TearDown();
    }
    // The displacement is in the character's own frame and turns with its yaw. Floor and collision
    // are ignored, so the boxes influence a move only through the hold tests.
    cActionMove* Add(const char* name, V3D displacement = V3D()) {
        cActionMove* a = cls->CreateAction(name);
        a->IgnoreFloor = 1;
        a->IgnoreCollision = 1;
        a->Displacement = displacement;
        return a;
    }
    cWalkCharEntity* Walker(const char* name, const V3D& at, float yaw = 0.0f) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::WalkChar));
        w->SetActClass("Climber");
        w->SetAnglesNoInterp(V3D(0.0f, yaw, 0.0f));
        return w;
    }
    // Hanging from a fake hold: the hang loop as the default loop.
    cWalkCharEntity* Hanger(const char* name, const V3D& at, float yaw = 0.0f) {
        // Tests create several hangers in a loop with the same class, so the action is made for
        // the first one and shared by the others.
        if (!cls->FindAction("Hang"))
            Add("Hang")->isLoop = 1;
        cWalkCharEntity* w = Walker(name, at, yaw);
        // Replaces the real ledge test, so a hold exists where the test says so and not where the
        // boxes would give one.
        w->ClimbTestFunc = &FakeHoldTest;
        w->GetActCtrl()->SetDefLoop("Hang", true);
        w->GetActCtrl()->PlayAction("Hang", true, 1.0f);
        return w;
    }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    static std::string Playing(cWalkCharEntity* w) { return w->GetActCtrl()->GetChannelActionName(0); }

    cWorld* world = nullptr;
    cActClass* cls = nullptr;
};

// Impulse records ------------------------------------------------------------------------

TEST_F(Traversal, FiveShotsAreKeptFromTheFirstShotsTimeAndTheExplosionIsStamped) {
    cWalkCharEntity* w = Walker("K", V3D(0, 130, 0));
    // Strengths run from 10 to 60 and origins from x 0 to 5. The last slot keeps 50 and x 4, so
    // the sixth shot is dropped and does not overwrite an older one.
    for (int i = 0; i < 6; ++i)
        w->AddShot(V3D(float(i), 0, 0), V3D(0, 0, -1), 10.0f * float(i + 1));
    EXPECT_EQ(w->ShotCount, 5);
    EXPECT_EQ(w->ShotRecords[4].strength, 50.0f);
    EXPECT_EQ(w->ShotRecords[4].origin.x, 4.0f);
    w->AddExplosion(V3D(1, 2, 3), 300.0f, 900.0f);
    EXPECT_EQ(w->ExplosionRadius, 300.0f);
    EXPECT_EQ(w->ExplosionStrength, 900.0f);
    // Without a ragdoll neither push does anything, a zero direction included.
    w->AddShot(V3D(), V3D(), 5.0f);
    w->ApplyShotsForces();
    w->ApplyExplosionForces();
    EXPECT_EQ(w->ShotCount, 5);
}

// A ragdoll of two boxes in the character's controller: the pushes reach its part bodies.
class Ragdoll : public Traversal {
protected:
    // The services and body classes must be installed before the boxes can be created. Near and
    // far stand 100 and 300 from the character along -z, so the distance falloff can be read from
    // their speeds.
    void SetUp() override {
        Traversal::SetUp();
        InstallPhysicsWorldServices();
        RegisterRigidBodyClasses();
        w = Walker("K", V3D(0, 130, 0));
        near = Box("Near", V3D(0, 130, -100));
        far = Box("Far", V3D(0, 130, -300));
        w->GetActCtrl()->ragdoll.parts = {near, far};
    }
    // A body small enough that its distance to the character is practically that of its centre.
    cPxBodyBox* Box(const char* name, const V3D& at) {
        auto* box = static_cast<cPxBodyBox*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::PxBoxPhysics));
        box->SetBoxDimensions(V3D(10, 10, 10), 1.0f);
        box->WakeUp();
        return box;
    }
    cWalkCharEntity* w = nullptr;
    cPxBodyBox* near = nullptr;
    cPxBodyBox* far = nullptr;
};

TEST_F(Ragdoll, AnExplosionPushesByDistanceForATenthOfASecond) {
    world->GetTimer().SetTime(5.0f);
    w->AddExplosion(V3D(0, 130, 0), 400.0f, 1000.0f);
    world->GetTimer().SetTime(5.1f);
    w->ApplyExplosionForces();
    const V3D a = near->GetLinearVelocity(), b = far->GetLinearVelocity();
    // The push leads away from the origin, towards -z. The check is fatal because the ratio below
    // makes no sense without a push.
    ASSERT_LT(a.z, 0.0f);
    // Three quarters of the strength at a quarter of the radius, a quarter at three quarters.
    EXPECT_NEAR(a.z / b.z, 3.0f, 1e-3f);
    EXPECT_NEAR(a.x, 0.0f, 1e-4f);
    // Clears the first push, so a speed found afterwards could only come from the second call.
    near->SetLinearVelocity(V3D());
    world->GetTimer().SetTime(5.2f);
    w->ApplyExplosionForces();
    EXPECT_EQ(near->GetLinearVelocity(), V3D());
}

// A direction of zero length cannot be normalised, so such a shot must be passed over without
// moving a body.
TEST_F(Ragdoll, AShotPushesOnlyTheFirstPartItHitsAndAZeroDirectionNothing) {
    w->AddShot(V3D(0, 130, 0), V3D(0, 0, 0), 500.0f);
    w->ApplyShotsForces();
    EXPECT_EQ(near->GetLinearVelocity(), V3D());
    EXPECT_EQ(far->GetLinearVelocity(), V3D());
    // Along -z through both boxes: the far one comes first in the ragdoll's order.
    w->GetActCtrl()->ragdoll.parts = {far, near};
    w->AddShot(V3D(0, 130, 0), V3D(0, 0, -400), 500.0f);
    w->ApplyShotsForces();
    EXPECT_LT(far->GetLinearVelocity().z, 0.0f);
    // The near box is closer to the shot's origin and also on its path. That it stays still shows
    // that the order of the list decides, not the distance.
    EXPECT_EQ(near->GetLinearVelocity(), V3D());
}

int g_primitives = 0;
void CountPrimitive(const V3D*, int, uint32_t) {
    ++g_primitives;
}

// Outside a block the view is drawn even at time 0, which is an even frame. This makes sure that
// the blinking in the cases comes from the box around the character.
TEST_F(Traversal, TheDebugViewBlinksWhileTheCharacterIsInsideTheLevel) {
    SetDebugPrimitiveSink(&CountPrimitive);
    cWalkCharEntity* w = Walker("K", V3D(0, 150, 500));
    world->GetTimer().SetTime(0.0f);
    g_primitives = 0;
    w->DebugRender();
    EXPECT_GT(g_primitives, 0);
    // Inside a block: nothing in the frames whose time x 15 is even, the view in the others.
    g_boxes.push_back({V3D(-100, 0, 400), V3D(100, 400, 600)});
    // The product with 15 is cut to a whole number: 0 gives 0, 0.1 gives 1.5 and so 1, and 0.14
    // gives 2.1 and so 2. Only the odd one draws.
    struct Case {
        float time;
        bool drawn;
    } cases[] = {{0.0f, false}, {0.1f, true}, {0.14f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.time);
        world->GetTimer().SetTime(k.time);
        w->SetPosition(V3D(0, 150, 501.0f + k.time));
        g_primitives = 0;
        w->DebugRender();
        EXPECT_EQ(g_primitives > 0, k.drawn);
    }
    // The sink is global, and leaving it set would send the drawing of later tests to the counter.
    SetDebugPrimitiveSink(nullptr);
}

// The probe --------------------------------------------------------------------------------

class Probe : public Traversal {
protected:
    void SetUp() override {
        Traversal::SetUp();
        // The entry is static because the registration outlasts the test. The look-up before it
        // keeps a second test from registering the same name again.
        static NativeScriptFuncEntry entry;
        if (!FindNativeScriptFunc("TestRecordClimb"))
            RegisterNativeScriptFunc(&entry, "TestRecordClimb", &RecordClimb);
        cls->OnClimb.SetFunc("!TestRecordClimb");
    }
};

// Three steps of 0.1 use up the 0.3 without a test being made, and the probe runs on the fourth.
// The step that exhausts the timer does not probe itself.
TEST_F(Probe, RunsOnTheStepAfterItsTimerRunsOutAndReportsTheHold) {
    cWalkCharEntity* w = Walker("K", V3D(10, 150, 20));
    w->ClimbTestFunc = &FakeHoldTest;
    g_fake.answer = [](const V3D&, float, V3D* hold, float* yaw, char* kind) {
        *hold = V3D(1, 2, 3);
        *yaw = kTraversalPi / 2.0f;
        std::strcpy(kind, "Wall");
        return true;
    };
    w->TimeToCheckClimb = 0.3f;
    for (int step = 1; step <= 3; ++step) {
        w->UpdateTraversalProbe(0.1f);
        EXPECT_EQ(g_fake.calls, 0) << step;
    }
    w->UpdateTraversalProbe(0.1f);
    EXPECT_EQ(g_fake.calls, 1);
    EXPECT_EQ(g_fake.modes[0], 0);
    ASSERT_EQ(g_climb.calls, 1);
    EXPECT_EQ(g_climb.name, "K");
    // The hold's yaw is in radians, but the script receives degrees: pi/2 arrives as 90.
    EXPECT_NEAR(g_climb.yawDegrees, 90.0f, 1e-3f);
    EXPECT_EQ(g_climb.x, 1.0f);
    EXPECT_EQ(g_climb.z, 3.0f);
    EXPECT_EQ(g_climb.kind, "Wall");
}

// The first try uses the character's own yaw, 0. A second follows when the stick is pushed far
// enough, which 0.3 is not and 0.4 is, in the direction of view yaw plus stick angle, 1.0 + 0.5 =
// 1.5.
TEST_F(Probe, TriesTheStickDirectionOnlyWhenTheStickIsPushed) {
    struct Case {
        float walk, str;
        int calls;
        bool found;
    } cases[] = {{0.0f, 0.3f, 1, false}, {0.0f, 0.5f, 2, true}, {0.4f, 0.0f, 2, true}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        g_fake = sFakeHold();
        g_climb = sClimbCall();
        // A new character with a new name per case, so a timer left by the previous probe cannot
        // delay this one.
        cWalkCharEntity* w = Walker(("K" + std::to_string(n++)).c_str(), V3D(0, 150, 0), 0.0f);
        w->ClimbTestFunc = &FakeHoldTest;
        w->SetJustViewAng(V3D(0, 1.0f, 0));
        w->DisplAng = 0.5f;
        w->GetControl().Walk = k.walk;
        w->GetControl().Str = k.str;
        // Only the stick direction (view yaw + stick angle) has a hold.
        g_fake.answer = [](const V3D&, float yaw, V3D* hold, float* out, char*) {
            *hold = V3D();
            *out = yaw;
            return std::fabs(yaw - 1.5f) < 1e-5f;
        };
        w->UpdateTraversalProbe(0.016f);
        EXPECT_EQ(g_fake.calls, k.calls);
        EXPECT_NEAR(g_fake.yaws[0], 0.0f, 1e-6f);
        EXPECT_EQ(g_climb.calls, k.found ? 1 : 0);
        if (k.found) {
            EXPECT_NEAR(g_climb.yawDegrees, 1.5f * 57.29578f, 1e-3f);
        }
        w->Delete();
    }
}

// A null ClimbTestFunc is a valid state. The probe, the check and the embedded actor ray all
// report nothing, and OnClimb is not called.
TEST_F(Probe, WithoutAnInstalledTestNothingIsFound) {
    cWalkCharEntity* w = Walker("K", V3D(0, 150, 0));
    w->ClimbTestFunc = nullptr;
    w->UpdateTraversalProbe(0.016f);
    V3D hold;
    float yaw = 0.0f;
    EXPECT_FALSE(w->ClimbCheck(true, &hold, &yaw));
    EXPECT_EQ(g_climb.calls, 0);
    EXPECT_FALSE(w->RayCastEmbeddedActor(V3D(), V3D(0, 0, -1), 100.0f, &hold, nullptr));
}

// The ledge and hurdle tests ---------------------------------------------------------------

// A block 230 high whose face stands at z = 0, facing +z; the floor below at 0.
class Ledge : public Traversal {
protected:
    void SetUp() override {
        Traversal::SetUp();
        // The face looks towards +z, where the characters stand, and a yaw of 0 faces it squarely.
        // The top at 230 is the edge to hang from.
        g_boxes.push_back({V3D(-500, 0, -300), V3D(500, 230, 0)});
        g_boxes.push_back({V3D(-2000, -20, -2000), V3D(2000, 0, 2000)});
    }
};

TEST_F(Ledge, TheYawToleranceNarrowsWithTheMode) {
    struct Case {
        float yaw;
        bool found[3];
    } cases[] = {{0.0f, {true, true, true}}, {0.3f, {true, true, false}}, {0.5f, {true, false, false}},
                 {-0.9f, {false, false, false}}};
    cWalkCharEntity* w = Walker("K", V3D(0, 150, 55));
    // The character is standing, and for that state the test does nothing unless this flag forces
    // it.
    w->bClimbTestArg = 1;
    for (const Case& k : cases)
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(std::to_string(k.yaw) + " mode " + std::to_string(mode));
            V3D hold;
            // Starts at a wrong value, so the expected 0 has to be written by the test. It is the
            // facing square to the wall, not the yaw that was asked for.
            float yaw = 1.0f;
            char kind[HOLD_KIND_SIZE] = {};
            const bool found = LedgeClimbTest(w, mode, 0, 150, 55, k.yaw, &hold, &yaw, kind, 0);
            EXPECT_EQ(found, k.found[mode]);
            if (found) {
                // Hands on the top: the root 90 below it, raised by the border.
                EXPECT_NEAR(hold.y, 230.0f - 90.0f + 15.0f, 1e-3f);
                EXPECT_NEAR(yaw, 0.0f, 1e-5f);
                EXPECT_STREQ(kind, "");
            }
        }
}

// Starts from the hold known to work at a height of 150 and changes one condition at a time. Each
// part relies on the settings left by the one before, so their order matters.
TEST_F(Ledge, NeedsTheTopWithinReachAFreeDropAndNamesAWallAtTheFeet) {
    cWalkCharEntity* w = Walker("K", V3D(0, 150, 55));
    V3D hold;
    float yaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    // Standing, not falling and not forced: no test.
    EXPECT_FALSE(LedgeClimbTest(w, 0, 0, 150, 55, 0.0f, &hold, &yaw, kind, 0));
    w->bClimbTestArg = 1;
    // Too low to reach the top, and high enough that the top is below the probes.
    EXPECT_FALSE(LedgeClimbTest(w, 0, 0, 100, 55, 0.0f, &hold, &yaw, kind, 0));
    // 100 is too low and 180 too high, with 150 between them accepted. The height of the probes is
    // tied to the root, so the edge has to lie in a band above it.
    EXPECT_FALSE(LedgeClimbTest(w, 0, 0, 180, 55, 0.0f, &hold, &yaw, kind, 0));
    // A foot wall within reach names the hold "Wall".
    cls->ClimbWallFoot = 90.0f;
    // With the fixture's ClimbWallFoot of 160 the same hold was reported without a kind.
    EXPECT_TRUE(LedgeClimbTest(w, 0, 0, 150, 55, 0.0f, &hold, &yaw, kind, 0));
    EXPECT_STREQ(kind, "Wall");
    // A floor within ClimbFloorDist below the hanging point refuses the hold.
    cls->ClimbFloorDist = 200.0f;
    // The hanging point is 155 above the floor. That is more than the fixture's 100, so the hold
    // was allowed, but less than 200.
    EXPECT_FALSE(LedgeClimbTest(w, 0, 0, 150, 55, 0.0f, &hold, &yaw, kind, 0));
}

// The hurdle is 100 high and 50 thick and is the second box, so g_boxes[1] below changes it and
// not the floor. The ledge's block is removed first because it fills the same place.
TEST_F(Ledge, AHurdleMustBeLowAndThin) {
    g_boxes.clear();
    g_boxes.push_back({V3D(-2000, -20, -2000), V3D(2000, 0, 2000)});
    g_boxes.push_back({V3D(-500, 0, -50), V3D(500, 100, 0)});
    cWalkCharEntity* w = Walker("K", V3D(0, 128, 40));
    // Control 0 makes the character a player, which the hurdle test requires. Unlike the ledge
    // test it runs here without the forcing flag.
    w->UsrControl = 0;
    V3D landing;
    float yaw = 1.0f;
    EXPECT_TRUE(HurdleClimbTest(w, 0, 0, 128, 40, 0, &landing, &yaw, nullptr, 0));
    EXPECT_NEAR(yaw, 0.0f, 1e-5f);
    // The landing point has to lie beyond the hurdle's far face at z = -50.
    EXPECT_LT(landing.z, -50.0f);
    // A wall above the highest hurdle is no hurdle.
    g_boxes[1].hi.y = 200.0f;
    EXPECT_FALSE(HurdleClimbTest(w, 0, 0, 128, 40, 0, &landing, &yaw, nullptr, 0));
    // Nor for a character that is not a player.
    g_boxes[1].hi.y = 100.0f;
    w->UsrControl = -1;
    EXPECT_FALSE(HurdleClimbTest(w, 0, 0, 128, 40, 0, &landing, &yaw, nullptr, 0));
}

// The hang event ---------------------------------------------------------------------------

TEST_F(Traversal, EverySecondLookUpTriesTheAlternate) {
    Add("HangRight");
    Add("HangRight0");
    Add("HangLeft");
    cWalkCharEntity* w = Walker("K", V3D());
    EXPECT_EQ(TryActionVariant("HangRight", w), "HangRight0");
    EXPECT_EQ(TryActionVariant("HangRight", w), "HangRight");
    // One counter serves every name and advances even when there is no alternate. This look-up
    // takes the turn that would have given a "0" name, so the next one returns the plain
    // "HangRight" a second time in a row.
    EXPECT_EQ(TryActionVariant("HangLeft", w), "HangLeft");
    EXPECT_EQ(TryActionVariant("HangRight", w), "HangRight");
    EXPECT_EQ(TryActionVariant("HangRight", w), "HangRight0");
}

// Holds everywhere, of kind "" except right of x = 50, where they are "Wall".
bool HoldsOfTwoKinds(const V3D& at, float yaw, V3D* hold, float* holdYaw, char* kind) {
    *hold = at;
    *holdYaw = yaw;
    // With the character at x 0, a sideways move of 60 in one direction ends in the "Wall" zone
    // and in the other stays outside it.
    std::strcpy(kind, at.x > 50.0f ? "Wall" : "");
    return true;
}

// The kind at the target is compared with the current kind, here empty. A different kind selects
// the "Switch" version of the move, the same kind the plain one.
TEST_F(Traversal, HangMovesTakeTheKindRuleTheJumpAndTheSideBlock) {
    Add("HangRight", V3D(-60, 0, 0));
    Add("HangRightSwitch", V3D(-60, 0, 0));
    Add("HangLeft", V3D(60, 0, 0));
    Add("HangLeftSwitch", V3D(60, 0, 0));
    Add("HangUp", V3D(0, 100, 0));
    Add("HangFarUp", V3D(0, 300, 0));
    cIGvar* block = static_cast<cIGvar*>(FindGvar("BlockSideHang"));
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* dir;
        bool jump;
        // A value of 1 stops the side moves but leaves moves up alone.
        int blockSide;
        float yaw;
        const char* chosen;
    } cases[] = {
        // At yaw pi a "Left" displacement of +x turns to -x (same kind), "Right" to +x (the other kind).
        {"Left", false, 0, kTraversalPi, "HangLeft"},
        {"Right", false, 0, kTraversalPi, "HangRightSwitch"},
        {"Left", false, 1, kTraversalPi, ""},
        {"Up", false, 1, kTraversalPi, "HangUp"},
        // Up with Jump tries only the far moves.
        {"Up", true, 0, kTraversalPi, "HangFarUp"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        ResetActionVariantCounter();
        g_fake = sFakeHold();
        // BlockSideHang is a global variable, so it is set for each case and put back to 0 after
        // the loop.
        block->SetValue(k.blockSide);
        cWalkCharEntity* w = Hanger(("K" + std::to_string(n++)).c_str(), V3D(0, 155, 0), k.yaw);
        w->GetControl().buttons[sWalkCharControl::B_JUMP].now = k.jump ? 1 : 0;
        g_fake.answer = &HoldsOfTwoKinds;
        sHangChoice choice;
        FindHangMove(w, k.dir, "", &choice);
        EXPECT_STREQ(choice.action ? choice.action->GetName() : "", k.chosen);
        if (std::strcmp(k.dir, "Up") == 0 && k.jump) {
            // Far jumps ask for mode 2, the one with the narrowest yaw tolerance in the ledge
            // test.
            for (int mode : g_fake.modes)
                EXPECT_EQ(mode, 2);
        }
        w->Delete();
    }
    block->SetValue(0);
}

// The offset goes in as the quarter turn to try first and comes back as the one that found a hold:
// unchanged, with its sign reversed, or 0 when neither side has one.
TEST_F(Traversal, CornersTurnByAQuarterEitherWayOrNotAtAll) {
    Add("HangCorner90Right");
    Add("HangCorner270Right");
    struct Case {
        float holdAt; // the yaw (relative to the character) at which a hold faces
        float offset;
        bool found;
    } cases[] = {{kTraversalPi / 2, kTraversalPi / 2, true}, {-kTraversalPi / 2, -kTraversalPi / 2, true}, {kTraversalPi, 0.0f, false}};
    // Static because the answer below is a plain function pointer and cannot capture a local.
    static float s_holdAt = 0.0f;
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        s_holdAt = k.holdAt;
        cWalkCharEntity* w = Hanger(("K" + std::to_string(n++)).c_str(), V3D(0, 155, 0), 0.0f);
        g_fake.answer = [](const V3D& at, float yaw, V3D* hold, float* holdYaw, char* kind) {
            *hold = at;
            *holdYaw = yaw;
            kind[0] = 0;
            // Wrapping the difference keeps angles that lie a full turn apart equal, so the answer
            // does not depend on which form the caller uses.
            return std::fabs(WrapAngle(yaw - s_holdAt)) < 1e-4f;
        };
        float o = kTraversalPi / 2;
        sHangChoice choice;
        EXPECT_EQ(FindCornerMove(w, "Right", "", &o, &choice), k.found);
        EXPECT_NEAR(o, k.offset, 1e-5f);
        w->Delete();
    }
}

TEST_F(Traversal, AtRestTheHangSnapsOnlyBeyondItsThresholds) {
    struct Case {
        float dyaw, dist;
        bool turned, moved;
    } cases[] = {{0.04f, 2.9f, false, false}, {0.06f, 2.9f, true, false}, {0.04f, 3.1f, false, true}};
    static V3D s_hold(0, 155, 0);
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        const std::string name = "K" + std::to_string(n++);
        cWalkCharEntity* w = Hanger(name.c_str(), V3D(k.dist, 155, 0), k.dyaw);
        g_fake.answer = [](const V3D& at, float, V3D* hold, float* holdYaw, char* kind) {
            kind[0] = 0;
            *holdYaw = 0.0f;
            *hold = s_hold;
            // Only the hold itself: no back jump.
            return (at - s_hold).Length() < 10.0f;
        };
        // The stick is not pushed, so the event has no move to look for and only checks the
        // current hold.
        HangEvent(name.c_str(), "");
        EXPECT_NEAR(w->GetAngles().y, k.turned ? 0.0f : k.dyaw, 1e-6f);
        EXPECT_NEAR(Pos(w).x, k.moved ? 0.0f : k.dist, 1e-4f);
        w->Delete();
    }
}

// Each event on "K" makes one test, which finds nothing and ends there. The unknown name adds
// none, so two records are expected. The flag must be back at 0 afterwards, or later tests would
// be forced as well.
TEST_F(Traversal, OnlyTheExactParameterIForcesTheFirstTest) {
    cWalkCharEntity* w = Hanger("K", V3D(0, 155, 0));
    HangEvent("K", "I");
    HangEvent("K", "i");
    HangEvent("Nobody", "I");
    ASSERT_EQ(g_fake.forced.size(), 2u);
    EXPECT_TRUE(g_fake.forced[0]);
    EXPECT_FALSE(g_fake.forced[1]);
    EXPECT_EQ(w->bClimbTestArg, 0);
}

// The text of 201 characters begins with "I". Neither a cut nor a complete text may get through:
// the fake hold test is not called at all. The second call, with the same function object, shows
// that the refusal leaves no arguments behind.
TEST_F(Traversal, TheHangEventRefusesAParameterLongerThanItsBuffer) {
    cWalkCharEntity* w = Hanger("K", V3D(0, 155, 0));
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!VazuruHangEvent"));
    const std::string longParameter = "I" + std::string(200, 'x');
    f.PushString("K");
    f.PushString(longParameter.c_str());
    f.PushFloat(0.5f);
    f.Call(false);
    EXPECT_EQ(g_fake.calls, 0);
    f.PushString("K");
    f.PushString("I");
    f.PushFloat(0.5f);
    f.Call(false);
    ASSERT_EQ(g_fake.calls, 1);
    EXPECT_TRUE(g_fake.forced[0]);
    EXPECT_EQ(w->bClimbTestArg, 0);
}

// At yaw pi the displacement of -60 points to +60, and the hold lies at 62. The missing 2 are
// added to the position when the move starts, so the animation's own 60 then end exactly on the
// hold.
TEST_F(Traversal, AMoveToAHoldPlaysAndTheRootMotionEndsOnTheHold) {
    Add("HangRight", V3D(-60, 0, 0))->UseDisp = 0;
    cWalkCharEntity* w = Hanger("K", V3D(0, 155, 0), kTraversalPi);
    w->GetControl().Str = 1.0f;
    // The hold lies 2 units further than the displacement reaches.
    g_fake.answer = [](const V3D& at, float yaw, V3D* hold, float* holdYaw, char* kind) {
        kind[0] = 0;
        *holdYaw = yaw;
        *hold = at + V3D(2, 0, 0);
        return true;
    };
    HangEvent("K", "");
    EXPECT_EQ(Playing(w), "HangRight");
    // Without UseDisp the character moves at once by the difference.
    EXPECT_NEAR(Pos(w).x, 2.0f, 1e-3f);
}

// A look runs as the default loop. UpdateHangLook handles one direction and returns false when
// that look is not the running one, and DispatchHangLook goes on to the one that is.
TEST_F(Traversal, ALookEndsWhenItsDirectionIsReleasedAndGoesOnWhileHeld) {
    Add("HangLookLeft")->isLoop = 1;
    Add("HangLookLeftEnd");
    cWalkCharEntity* w = Hanger("K", V3D(0, 155, 0));
    w->GetActCtrl()->SetDefLoop("HangLookLeft", true);
    sHangChoice choice;
    // Pushed right: the right look is not running, the left one is and was let go.
    w->GetControl().Str = 1.0f;
    EXPECT_FALSE(UpdateHangLook(w, "", "Right", true, &choice));
    EXPECT_TRUE(DispatchHangLook(w, "", &choice));
    EXPECT_EQ(choice.endName, "HangLookLeftEnd");
    // Held without Jump: the look goes on, nothing chosen.
    w->GetControl().Str = -1.0f;
    // The same choice object is used again and still holds the end action of the first call, so
    // the dispatch has to clear it.
    EXPECT_TRUE(DispatchHangLook(w, "", &choice));
    EXPECT_TRUE(choice.endName.empty());
    EXPECT_EQ(choice.action, nullptr);
}

// The offset leads 460 backwards and the limit for an ordinary drop is 455. Each refused case
// spoils a single condition of the first one.
TEST_F(Traversal, ABackDropNeedsADeepDropAFreeWayAndAFloorToLandOn) {
    cls->HangAutoFallDist = 455.0f;
    const V3D offset(0, 0, 460);
    struct Case {
        std::vector<sBox> boxes;
        bool lands;
    } cases[] = {
        // A floor 600 below the hands and nothing behind: the drop lands.
        {{{V3D(-2000, -620, -2000), V3D(2000, -600, 2000)}}, true},
        // A floor within HangAutoFallDist below: the ordinary drop applies.
        {{{V3D(-2000, -220, -2000), V3D(2000, -200, 2000)}}, false},
        // A wall on the way back.
        {{{V3D(-2000, -620, -2000), V3D(2000, -600, 2000)}, {V3D(-500, -100, 200), V3D(500, 100, 220)}}, false},
        // No floor at all under the landing point.
        {{}, false},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        g_boxes = k.boxes;
        cWalkCharEntity* w = Hanger(("K" + std::to_string(n++)).c_str(), V3D(0, 0, 0), 0.0f);
        // The character's own floor distance is above the limit and the same in each case, so the
        // result depends on the boxes alone.
        w->FloorDist = 590.0f;
        EXPECT_EQ(TestBackDropLanding(w, offset), k.lands);
        w->Delete();
    }
}

// Catching ---------------------------------------------------------------------------------

TEST_F(Traversal, ClimbWallChoosesItsEntryByTheVerticalSpeed) {
    for (const char* a : {"Hang", "HangInit", "HangInitMid", "HangInitInit"})
        Add(a);
    struct Case {
        // Rising at 600 selects "HangInitInit", falling at 600 "HangInit" and standing still in
        // height "HangInitMid".
        float vy;
        const char* entry;
    } cases[] = {{0.0f, "HangInitMid"}, {600.0f, "HangInitInit"}, {-600.0f, "HangInit"}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vy);
        const std::string name = "K" + std::to_string(n++);
        cWalkCharEntity* w = Walker(name.c_str(), V3D(0, 150, 50));
        w->GetActCtrl()->SetDefLoop("Fall", true);
        w->SetFalling(true, false);
        w->GetActCtrl()->SetDefLoop("Fall", true);
        w->SetVelocity(V3D(0, k.vy, 0));
        // The yaw is given in degrees, and the target angle checked below is in radians. The
        // character is not put on the hold at once: an active object move carries it there while
        // the entry action plays.
        ClimbWall(name.c_str(), 90.0f, V3D(1, 155, 40), "");
        EXPECT_EQ(Playing(w), k.entry);
        EXPECT_STREQ(w->GetActCtrl()->GetDefLoopName(), "Hang");
        const sCharObjMove& move = w->GetCharObjMove();
        EXPECT_TRUE(move.Active);
        EXPECT_EQ(move.TargetPos.z, 40.0f);
        EXPECT_NEAR(move.TargetAng.y, kTraversalPi / 2, 1e-5f);
        w->Delete();
    }
}

// The character is not falling, so with "Fix" the call frees it from its platform and does nothing
// more. No move starts and the default loop does not change to the hang.
TEST_F(Traversal, ClimbWallWithFixWhileStandingOnlyLetsThePlatformGo) {
    Add("Hang");
    cWalkCharEntity* w = Walker("K", V3D(0, 150, 50));
    w->PlatformLink.bFixPlatform = true;
    ClimbWall("K", 90.0f, V3D(1, 155, 40), "Fix");
    EXPECT_FALSE(w->PlatformLink.bFixPlatform);
    EXPECT_FALSE(w->GetCharObjMove().Active);
    EXPECT_STRNE(w->GetActCtrl()->GetDefLoopName(), "Hang");
}

// The character is above the block's top of 230 and just past its edge at z = 0. The fake has no
// answer set, so each candidate is refused and the balance has to end in a fall.
TEST_F(Traversal, ABalanceWithNoEdgeToCatchFallsOff) {
    g_boxes.push_back({V3D(-500, 0, -300), V3D(500, 230, 0)});
    cWalkCharEntity* w = Walker("K", V3D(0, 300, 30));
    w->ClimbTestFunc = &FakeHoldTest;
    w->PhyRadius = 40.0f;
    w->bEquilibriumMode = 1;
    // Moving away from the wall: the probe looks back at it.
    w->SetVelocity(V3D(0, -10, 300));
    FallEvent(w);
    // All three candidates met the wall and found no hold.
    EXPECT_EQ(g_fake.calls, 3);
    // A failed catch has to leave the balancing mode, and the long timer keeps the probe from
    // catching something right after the fall begins.
    EXPECT_EQ(w->bEquilibriumMode, 0);
    EXPECT_EQ(w->TimeToCheckClimb, 3.0f);
    EXPECT_EQ(Playing(w), "Fall");
}

// The name has 201 characters. The rest of the arguments are valid and pushed in the native's
// order, yaw and then the position, so the name is the sole reason for the refusal.
TEST_F(Traversal, ClimbWallRefusesANameLongerThanItsBuffer) {
    cWalkCharEntity* w = Walker("K", V3D(0, 150, 50));
    Add("Hang");
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!VazuruClimbWall"));
    const std::string longName = "K" + std::string(200, 'x');
    f.PushString(longName.c_str());
    for (float v : {90.0f, 1.0f, 155.0f, 40.0f})
        f.PushFloat(v);
    f.PushString("");
    f.Call(false);
    EXPECT_FALSE(w->GetCharObjMove().Active);
}

// The face stands at z = 0, so z is the distance from the wall. It goes from 90 at the start to 70
// at the end of the duration. A time past the end, or a duration of 0 by which nothing can be
// divided, leaves the character at 120.
TEST_F(Traversal, StickyHangAimsNinetyToSeventyFromTheWall) {
    g_boxes.push_back({V3D(-500, 0, -300), V3D(500, 400, 0)});
    struct Case {
        float t, duration, z;
    } cases[] = {{0.0f, 1.0f, 90.0f}, {1.0f, 1.0f, 70.0f}, {1.5f, 1.0f, 120.0f}, {0.0f, 0.0f, 120.0f}};
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        cWalkCharEntity* w = Walker(("K" + std::to_string(n++)).c_str(), V3D(0, 150, 120), 0.0f);
        StickyHang(w, 100.0f, k.t, k.duration);
        EXPECT_NEAR(Pos(w).z, k.z, 1e-3f);
        w->Delete();
    }
}

// The direction back to the edge comes from the horizontal velocity. Falling straight down gives
// none, so not a single hold test may be made.
TEST_F(Traversal, AFallWithoutHorizontalSpeedCatchesNothing) {
    g_boxes.push_back({V3D(-500, 0, -300), V3D(500, 230, 0)});
    // The catching action exists, so its absence at the end is due to the missing speed and not to
    // a missing action.
    Add("HangFromEdge");
    cWalkCharEntity* w = Walker("K", V3D(0, 300, 30));
    w->ClimbTestFunc = &FakeHoldTest;
    w->PhyRadius = 40.0f;
    w->SetFalling(true, false);
    w->SetVelocity(V3D(0, -300, 0));
    FallEvent(w);
    EXPECT_EQ(g_fake.calls, 0);
    EXPECT_NE(Playing(w), "HangFromEdge");
}

// The corner shot and the turn toward the camera ---------------------------------------

class CornerShot : public Traversal {
protected:
    // The effect system has to be ready before a trace can be drawn. The target stands 400 ahead
    // of the shooter, has life left and is of another TgType.
    void SetUp() override {
        Traversal::SetUp();
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        // The hex escape ends after B7 because U is no hex digit. A following letter from A to F
        // or a digit would be taken into the escape and change the text.
        fx->InitEffect("EFFECT_SHAPEDGUIDE\xB7UlveyCS", 1, nullptr);
        shooter = Walker("Shooter", V3D(0, 130, 0));
        shooter->UsrControl = 0;
        shooter->GetArrowIndicator().TgType = 1;
        shooter->CamCenter = V3D(0, 130, 0);
        // Ahead: a view of no angles looks along -z.
        target = Walker("Target", V3D(0, 130, -400));
        target->GetArrowIndicator().TgType = 4;
        target->SetLife(100);
    }
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        Traversal::TearDown();
    }
    // Returns a copy of the trace's commands, so a list taken earlier does not change with the
    // next draw. Without a live trace the cast gives null and the list is empty.
    std::vector<std::string> Parameters() {
        auto* trace = dynamic_cast<Effects::CEffectCommandLog*>(fx->FindByName("SG_Ulvey_CS"));
        return trace ? trace->commands : std::vector<std::string>();
    }
    CEffectSystem* fx = nullptr;
    cWalkCharEntity* shooter = nullptr;
    cWalkCharEntity* target = nullptr;
};

// A draw creates the trace if there is none and otherwise updates it. The colour is the last
// command written, green for a free way and red for a blocked one.
TEST_F(CornerShot, TwoCallsKeepOneTraceWhoseColourTellsWhetherTheWayIsClear) {
    cSGvar* name = static_cast<cSGvar*>(FindGvar("CornerShotTargetName"));
    ASSERT_NE(name, nullptr);
    // The variable is global and may hold a target from before, so it is emptied to make the later
    // comparison meaningful.
    name->SetValue("");
    sCornerShot shot;
    ASSERT_TRUE(CornerShotTest(shooter, &shot));
    EXPECT_EQ(shot.target, target);
    CornerShotDrawTrace(shooter);
    CornerShotDrawTrace(shooter);
    EXPECT_EQ(fx->LiveCount(), 1u);
    EXPECT_STREQ(name->GetValue(), "Target");
    EXPECT_TRUE(GetModelHalo(&target->GetModel()));
    std::vector<std::string> p = Parameters();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), "StepSize 0.01");
    int steps = 0;
    for (const std::string& line : p)
        steps += line == "StepSize 0.01";
    // The step size is sent when the trace is made. A second one would mean that the second draw
    // had set the trace up again.
    EXPECT_EQ(steps, 1);
    const std::string colour = p.back();
    EXPECT_EQ(colour, shot.clear ? "Color (0,128,0)" : "Color (128,0,0)");
    // A friend of the shooter on the way makes the trace red; without a target the trace ends.
    cWalkCharEntity* blocker = Walker("Blocker", V3D(0, 130, -200));
    // The blocker shares the shooter's type and stands halfway to the target. It does not replace
    // the target but becomes the entity that is hit.
    blocker->GetArrowIndicator().TgType = 1;
    blocker->SetLife(100);
    ASSERT_TRUE(CornerShotTest(shooter, &shot));
    EXPECT_EQ(shot.target, target);
    EXPECT_EQ(shot.hitEntity, blocker);
    EXPECT_FALSE(shot.clear);
    CornerShotDrawTrace(shooter);
    ASSERT_FALSE(Parameters().empty());
    EXPECT_EQ(Parameters().back(), "Color (128,0,0)");
    // An inactive target is no longer found. The next draw has to undo all that the earlier ones
    // left: the trace, the target's name and its halo.
    target->SetActive(false);
    CornerShotDrawTrace(shooter);
    EXPECT_EQ(fx->LiveCount(), 0u);
    EXPECT_STREQ(name->GetValue(), "");
    EXPECT_FALSE(GetModelHalo(&target->GetModel()));
}

// A life of 0 earns a halo. The antagonist's depends on GhostHealHack instead, so it changes
// between the two calls with nothing else altered.
TEST_F(Traversal, GhostHealHalosMarkTheFallenOrTheAntagonist) {
    cWalkCharEntity* fallen = Walker("Tavish", V3D());
    fallen->SetLife(0);
    cWalkCharEntity* standing = Walker("Dree", V3D(100, 0, 0));
    standing->SetLife(5);
    // The halo is switched on beforehand, so finding it off shows that the function removes halos
    // as well as setting them.
    SetModelHalo(&standing->GetModel(), true);
    cWalkCharEntity* antagonist = Walker(kFinalAntagonist, V3D(200, 0, 0));
    GhostHealDrawHalos();
    EXPECT_TRUE(GetModelHalo(&fallen->GetModel()));
    EXPECT_FALSE(GetModelHalo(&standing->GetModel()));
    EXPECT_FALSE(GetModelHalo(&antagonist->GetModel()));
    cIGvar* hack = static_cast<cIGvar*>(FindGvar("GhostHealHack"));
    ASSERT_NE(hack, nullptr);
    hack->SetValue(1);
    GhostHealDrawHalos();
    EXPECT_TRUE(GetModelHalo(&antagonist->GetModel()));
    hack->SetValue(0);
    for (cWalkCharEntity* w : {fallen, standing, antagonist})
        SetModelHalo(&w->GetModel(), false);
}

// The turn covers step x 2 of the way to a goal limited to a quarter turn. A step of 0.5 reaches
// the whole of pi/2, and 0.25 gets half of it, pi/4.
TEST_F(Traversal, OstrunSlotTurnsTowardTheCameraWithinItsLimits) {
    RegisterCameraEntities();
    cEntity* cam = world->CreateEntity("Cam", 0, 130, 0, EntityType::FCam);
    ASSERT_EQ(world->SetCamera(0, "Cam"), 0);
    struct Case {
        V3D camAt;
        // The yaw is the limited goal, not the result. The camera straight behind would ask for
        // half a turn and is held at the same pi/2 as the one at the side.
        float step, yaw;
    } cases[] = {
        // The camera straight behind lies beyond the quarter turn: the goal stops at it;
        // one at the side is a quarter turn away.
        {V3D(0, 130, 1000), 0.5f, 1.5707964f},
        {V3D(-1000, 130, 0), 0.25f, 1.5707964f},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        cWalkCharEntity* w = Walker(("K" + std::to_string(n++)).c_str(), V3D(0, 130, 0), 0.0f);
        w->SetJustViewAng(V3D());
        cam->SetPosition(k.camAt);
        OstrunSlot(w, k.step);
        // Turned by step x OstrunTurnSpeed (2) of the way to the limited goal.
        EXPECT_NEAR(std::fabs(w->GetViewAng().y), std::fabs(k.yaw) * k.step * 2.0f, 1e-4f);
        w->Delete();
    }
}

} // namespace
