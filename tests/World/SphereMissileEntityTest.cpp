// Sphere missiles: the force list, the physics step and its clamp, bounces
// through forces, the character test and its gap, settling, the reposition
// and the script members and methods.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "Actions/ActCtrl.h"
#include "Entities/SphereMissileEntity.h"
#include "Global/Array/NodePool.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "PhysX/EmbeddedActor.h"
#include "ProjectileTestUtil.h"
#include "World/EntityList.h"
#include "WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>

namespace {

// Throws sphere missiles at a level of planes and at walking characters and checks the motion, the
// stored forces and the script callbacks. Two native functions, registered when the program
// starts, write each hit and stop into the shared Callbacks list. The fixture routes the physics
// segment test and the AI's level ray to the same TestPlanes, so a test shapes its level by
// editing that list between steps. A test sets velocity and members, calls UpdateTimers by hand,
// then reads the sphere and the list. The node pool behind the forces is tested alone first.
struct MissileNatives {
    NativeScriptFuncEntry entries[2];
    MissileNatives() {
        RegisterNativeScriptFunc(&entries[0], "SHit",
                                 [](cAbstractFile* a) { Callbacks().push_back("Hit:" + ReadArgs(a, "offfos")); });
        RegisterNativeScriptFunc(&entries[1], "SZero",
                                 [](cAbstractFile* a) { Callbacks().push_back("Zero:" + ReadArgs(a, "sfff")); });
    }
} g_missileNatives;

// The AI's level ray: the test planes too; counts the probes.
int g_rays = 0;
// Fills in the plane and the point only. On a miss PlaneLevel has already set the point to the
// end, so the caller gets a valid point either way. The last two arguments are ignored by
// PlaneLevel.
bool PlaneRay(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned) {
    ++g_rays;
    sPhysicsLineHit physics{};
    if (!PlaneLevel(start, end, point, &physics, false, 6))
        return false;
    hit->plane = physics.plane;
    return true;
}

// Compares axis by axis, so a failure names the axis that is off.
void ExpectMissileV3(const V3D& actual, const V3D& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Copies the forces in list order, starting at the head. The list is a ring without a null end, so
// the walk stops on coming back to the head, and an empty list has to be caught before it by the
// null head.
std::vector<V3D> Forces(const CSphereMissileEntity* s) {
    std::vector<V3D> out;
    const CNodePool& pool = s->GetForces();
    if (CNodePool::Node* n = pool.GetHead()) {
        do {
            out.push_back(n->Get());
            n = n->next;
        } while (n != pool.GetHead());
    }
    return out;
}

// Sets up everything a missile step touches: a collision grid for the character test, surface 1
// with a restitution of 0.5 for bounces, and both line hooks. Planes, callbacks and the ray count
// are global, so they start out cleared.
class SphereTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000),
                                                    V3D(1000, 2000, 1000)));
        surfaces.Start({{1, 0.5f}});
        TestPlanes().clear();
        SetWorldLine3DPhysicsTestHook(&PlaneLevel);
        SetWorldLine3DTestHook(&PlaneRay);
        g_rays = 0;
        Callbacks().clear();
    }
    void TearDown() override {
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldLine3DTestHook(nullptr);
        TestPlanes().clear();
        // Entities go before the act classes and scene materials they may still refer to.
        world->ClearAll();
        UnregisterActClasses();
        surfaces.Stop();
        WorldTest::TearDown();
    }
    PhysicalSurfaces surfaces;
    // Both callbacks are attached to every sphere, so a test that expects silence can check that
    // the list is empty.
    CSphereMissileEntity* Sphere(float x, float y, float z) {
        auto* s = static_cast<CSphereMissileEntity*>(world->CreateEntity("Ball", x, y, z, EntityType::SphereMissile));
        const char* hit = "!SHit";
        const char* zero = "!SZero";
        EXPECT_TRUE(s->AccessString("OnHit", &hit, true));
        EXPECT_TRUE(s->AccessString("OnZeroSpeed", &zero, true));
        return s;
    }
    static V3D Pos(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    // Passes each value as a float argument in text form. std::to_string writes six decimals, so
    // finer differences are lost on the way.
    int CallF(cEntity* e, const char* method, std::vector<float> values) {
        std::string letters(values.size(), 'f');
        std::vector<std::string> texts;
        for (float v : values)
            texts.push_back(std::to_string(v));
        return Call(e, method, letters.c_str(), texts);
    }
    cWalkCharEntity* Walker(const char* name, float x, int team) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, 0, 0, EntityType::WalkChar));
        // The hit-box mode strikes the selection box.
        if (!FindActClass("Box"))
            RegisterActClass("Box")->SelectionBox = V3D(50, 100, 50);
        w->SetActClass("Box");
        w->GetArrowIndicator().TgType = team;
        // The grid is updated after the class has given the walker its box.
        w->UpdateInCollisionGrid();
        return w;
    }
};

TEST(NodePoolTest, PushFrontWalkAndFreeKeepsSpareNodesUpToTheMaximum) {
    // The argument is how many freed nodes may be kept for reuse.
    CNodePool pool(1);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(pool.PushPoint(V3D(float(i), 0, 0)));
    EXPECT_EQ(pool.GetCount(), 3);
    // Each push goes to the front, giving 3, 2, 1; as the list is a ring, the node before the head
    // is the last one.
    EXPECT_EQ(pool.GetHead()->Get().x, 3.0f);
    EXPECT_EQ(pool.GetHead()->next->Get().x, 2.0f);
    EXPECT_EQ(pool.GetHead()->prev->Get().x, 1.0f);
    ExpectMissileV3(pool.Sum(), V3D(6, 0, 0));
    // The two calls free 3 and 2. One node is kept as a spare, the other exceeds the maximum of 1.
    pool.FreeFirst();
    pool.FreeFirst();
    EXPECT_EQ(pool.GetSpareCount(), 1);
    EXPECT_EQ(pool.GetHead()->Get().x, 1.0f);
    // A single node is linked to itself, so a walk round the ring still ends.
    EXPECT_EQ(pool.GetHead()->next, pool.GetHead());
    // Gives up the spare nodes as well as those in use.
    pool.ReleaseAll();
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_EQ(pool.GetSpareCount(), 0);
    EXPECT_EQ(pool.GetHead(), nullptr);
}

TEST(NodePoolTest, AppendLinksBehindTheLastAndKeepsTheHead) {
    CNodePool pool(0);
    ASSERT_TRUE(pool.AppendPoint(V3D(1, 0, 0)));
    EXPECT_EQ(pool.GetHead()->Get().x, 1.0f) << "an empty list takes it as head";
    ASSERT_TRUE(pool.PushPoint(V3D(2, 0, 0)));
    ASSERT_TRUE(pool.AppendPoint(V3D(3, 0, 0)));
    std::vector<float> order;
    CNodePool::Node* n = pool.GetHead();
    do {
        order.push_back(n->Get().x);
        n = n->next;
    } while (n != pool.GetHead());
    // The push put 2 in front of 1, and the append put 3 behind 1 without moving the head.
    EXPECT_EQ(order, (std::vector<float>{2, 1, 3}));
    EXPECT_EQ(pool.GetHead()->prev->Get().x, 3.0f);
    EXPECT_EQ(pool.GetCount(), 3);
}

TEST_F(SphereTest, FirstStepFallsAndLongStepsAreClamped) {
    CSphereMissileEntity* s = Sphere(0, 1000, 0);
    // The velocity is updated first and the move uses the new value: 980 * 0.04 = 39.2, then 39.2
    // * 0.04 = 1.568 down.
    s->UpdateTimers(0.04f);
    ExpectMissileV3(s->GetSphereVelocity(), V3D(0, -39.2f, 0));
    EXPECT_NEAR(Pos(s).y, 1000 - 1.568f, 1e-3f);
    // The forces are used up by the step, otherwise gravity would pile up from step to step.
    EXPECT_TRUE(Forces(s).empty());

    CSphereMissileEntity* t = Sphere(0, 1000, 500);
    t->UpdateTimers(0.1f);
    // The step of 0.1 is cut to 1/15 of a second, so the speed is about 65.3 and not 98.
    ExpectMissileV3(t->GetSphereVelocity(), V3D(0, -980 * 0.06666667f, 0));
}

TEST_F(SphereTest, AFloorHitPlacesTheSphereAndBouncesThroughNextStepsForces) {
    TestPlanes().push_back({V3D(0, 1, 0), 0, 1, nullptr});
    CSphereMissileEntity* s = Sphere(0, 25, 0);
    // The step adds 39.2 of gravity, so the sphere meets the floor at exactly 300.
    CallF(s, "SetVelocity", {0, -300 + 39.2f, 0});
    s->UpdateTimers(0.04f);
    EXPECT_EQ(s->GetReboundCounter(), 1);
    // The sphere rests its radius of 20 plus a gap of 0.01 above the floor; its speed is zero
    // because the bounce waits in the force list.
    EXPECT_NEAR(Pos(s).y, 20.01f, 1e-3f);
    ExpectMissileV3(s->GetSphereVelocity(), V3D());
    ASSERT_EQ(Callbacks().size(), 1u);
    EXPECT_EQ(Callbacks()[0], "Hit:Ball,0,0,0,none,STONE");

    // Weight on the surface and the rebound now, gravity again in the step.
    std::vector<V3D> forces = Forces(s);
    ASSERT_EQ(forces.size(), 2u);
    // The second force, 4900000, is the weight of 5000 * 980 turned upwards. The next step's
    // gravity cancels it, leaving 15000000 / 5000 = 3000 of acceleration and 3000 * 0.04 = 120 of
    // speed.
    ExpectMissileV3(forces[0], V3D(0, 15000000, 0), 1);
    ExpectMissileV3(forces[1], V3D(0, 4900000, 0), 1);
    // Without the floor the next step shows the stored forces alone.
    TestPlanes().clear();
    s->UpdateTimers(0.04f);
    ExpectMissileV3(s->GetSphereVelocity(), V3D(0, 120, 0), 1e-2f);
    ExpectMissileV3(s->GetAcceleration(), V3D(0, 3000, 0), 1e-1f);
}

TEST_F(SphereTest, CharacterTestHonoursTheTeamAndTheGap) {
    struct Case {
        int colorToIgnore;
        int team;
        bool struck;
    } cases[] = {{-1, 1, false}, {0, 0, false}, {0, 1, true}, {0, 2, true}};
    for (const Case& c : cases) {
        Walker("Walker", 300, c.team);
        CSphereMissileEntity* s = Sphere(0, 0, 0);
        // One step covers 10000 * 0.04 = 400, enough to reach the box at x = 250. The drop there
        // is 1.568 * 250 / 400 = 0.98.
        CallF(s, "SetVelocity", {10000, 0, 0});
        int v = c.colorToIgnore;
        EXPECT_TRUE(s->AccessInt("ColorToIgnore", &v, true));
        s->UpdateTimers(0.04f);
        EXPECT_EQ(!Callbacks().empty(), c.struck) << c.colorToIgnore << " " << c.team;
        if (c.struck) {
            // Five arguments: no surface name for a character.
            EXPECT_EQ(Callbacks()[0], "Hit:Ball,250,-0.98,0,Walker"); // gravity bends the sweep a little
        }
        Callbacks().clear();
        // Removes walker and sphere so that the next case meets one of each.
        world->ClearAll();
    }
}

TEST_F(SphereTest, ASecondCharacterHitWithinATenthOfASecondPassesThrough) {
    Walker("Walker", 300, 1);
    CSphereMissileEntity* s = Sphere(0, 0, 0);
    // Without rebound and gravity the velocity stays at 10000 along x, so each step is a straight
    // move of 400.
    bool rebound = false;
    EXPECT_TRUE(s->AccessBool("bCanRebound", &rebound, true));
    double zero = 0;
    EXPECT_TRUE(s->AccessVector3("v3GravityAcc", &zero, &zero, &zero, true));
    CallF(s, "SetVelocity", {10000, 0, 0});
    world->GetTimer().SetTime(5.0f);
    s->UpdateTimers(0.04f);
    EXPECT_EQ(Callbacks().size(), 1u);
    // Still at the character, 0.05 s later: not reported, the sphere moves on.
    const V3D at = Pos(s);
    // 0.05 s after the hit lies within the gap of 0.1 s, so the sphere goes its full 400 through
    // the walker.
    world->GetTimer().SetTime(5.05f);
    s->UpdateTimers(0.04f);
    EXPECT_EQ(Callbacks().size(), 1u);
    EXPECT_NEAR(Pos(s).x, at.x + 400, 1e-2f);
    // A tenth of a second on it is struck again.
    world->GetTimer().SetTime(5.2f);
    // Back at the start, it has to cross the walker again for the second report.
    s->SetPosition(V3D(0, 0, 0));
    s->UpdateTimers(0.04f);
    EXPECT_EQ(Callbacks().size(), 2u);
}

TEST_F(SphereTest, SettlingIsTriedPastTheLimitAndNeedsTheFloorWithinReach) {
    struct Case {
        float floorDepth; // below the sphere's hit point; 0: no floor at all
        bool neverDisable;
        bool settles;
    } cases[] = {{0.0f, false, true}, {15.0f, false, true}, {300.0f, false, false}, {15.0f, true, false}};
    for (const Case& c : cases) {
        // A wall at x = 100 to hit, a floor below.
        TestPlanes() = {{V3D(1, 0, 0), 100, 1, nullptr}};
        if (c.floorDepth > 0)
            TestPlanes().push_back({V3D(0, 1, 0), -c.floorDepth, 1, nullptr});
        CSphereMissileEntity* s = Sphere(70, 0, 0);
        bool never = c.neverDisable;
        EXPECT_TRUE(s->AccessBool("bNeverDisable", &never, true));
        double zero = 0;
        EXPECT_TRUE(s->AccessVector3("v3GravityAcc", &zero, &zero, &zero, true));
        // Speed and place are renewed for each hit, because the wall stops the sphere. From x = 70
        // a step of 40 would end at 110, behind the wall at 100. Ten hits are allowed, the
        // eleventh tries to settle.
        for (int hit = 1; hit <= 11; ++hit) {
            CallF(s, "SetVelocity", {1000, 0, 0});
            s->SetPosition(V3D(70, 0, 0));
            s->UpdateTimers(0.04f);
            if (hit <= 10) {
                EXPECT_TRUE(s->IsEnabled());
            }
        }
        // With no floor at all the sphere settles where it is; a floor 15 below is within reach,
        // one 300 below is not.
        EXPECT_EQ(!s->IsEnabled(), c.settles) << c.floorDepth;
        const bool zeroCalled = std::any_of(Callbacks().begin(), Callbacks().end(),
                                            [](const std::string& t) { return t.rfind("Zero:Ball,", 0) == 0; });
        EXPECT_EQ(zeroCalled, c.settles);
        // A failed attempt sets the counter back, so the sphere may bounce up to the limit again
        // before the next attempt.
        if (!c.settles && !c.neverDisable) {
            EXPECT_EQ(s->GetReboundCounter(), 0);
        }
        Callbacks().clear();
        world->ClearAll();
    }
}

TEST_F(SphereTest, ApplyForceWakesASettledSphereWithTheKeptForces) {
    TestPlanes() = {{V3D(0, 1, 0), 0, 1, nullptr}};
    CSphereMissileEntity* s = Sphere(0, 25, 0);
    // A limit of 0 makes the very first hit settle the sphere.
    int limit = 0;
    EXPECT_TRUE(s->AccessInt("ReboundLimit", &limit, true));
    CallF(s, "SetVelocity", {0, -300, 0});
    s->UpdateTimers(0.04f);
    ASSERT_FALSE(s->IsEnabled());
    const std::vector<V3D> kept = Forces(s);
    ASSERT_EQ(kept.size(), 1u); // the gravity of the step it settled in
    // Settled: nothing moves.
    const V3D at = Pos(s);
    s->UpdateTimers(0.04f);
    ExpectMissileV3(Pos(s), at);

    // Applying a force enables the sphere again, clears the rebound counter and adds to the kept
    // force instead of replacing it.
    EXPECT_EQ(CallF(s, "ApplyForce", {0, 1000000, 0}), 0);
    EXPECT_TRUE(s->IsEnabled());
    EXPECT_EQ(s->GetReboundCounter(), 0);
    EXPECT_EQ(Forces(s).size(), 2u);
    // The floor is removed so that no contact force mixes into the sum: 1000000 / 5000 = 200 up
    // against twice 980 down.
    TestPlanes().clear();
    CallF(s, "SetVelocity", {0, 0, 0});
    s->UpdateTimers(0.04f);
    // Kept gravity, the new force and this step's gravity.
    ExpectMissileV3(s->GetAcceleration(), V3D(0, 200 - 2 * 980, 0), 1e-2f);
    // Wrong letters do nothing.
    EXPECT_EQ(Call(s, "ApplyForce", "ff", {"1", "2"}), 0);
    // The step used up the earlier forces and the refused call added none.
    EXPECT_TRUE(Forces(s).empty());
}

TEST_F(SphereTest, MembersAndTypes) {
    CSphereMissileEntity* s = Sphere(0, 0, 0);
    CallF(s, "SetVelocity", {3, 4, 0});
    double v = 0;
    EXPECT_TRUE(s->AccessFloat("VelocityModule", &v, false));
    EXPECT_DOUBLE_EQ(v, 5.0);
    // The speed is derived from the velocity, 5 for (3, 4, 0), and cannot be written.
    EXPECT_FALSE(s->AccessFloat("VelocityModule", &v, true));
    double bad = 0;
    // A mass of 0 is refused, and the read below shows that the old value is kept.
    EXPECT_FALSE(s->AccessFloat("Mass", &bad, true));
    double mass = 0;
    EXPECT_TRUE(s->AccessFloat("Mass", &mass, false));
    EXPECT_EQ(mass, 5000.0);
    cBaseScriptType* list = world->CreateEntityList("L");
    // The parent must be an entity, so a list object is refused.
    EXPECT_FALSE(s->AccessObject("oParent", &list, true));
    cBaseScriptType* parent = Make("Thrower");
    EXPECT_TRUE(s->AccessObject("oParent", &parent, true));
    EXPECT_EQ(s->GetParent(), parent);
    // A call without arguments has to report an error and not read from the null pointers.
    EXPECT_NE(s->CallFunction("SetAngRepositionOnStop", nullptr, nullptr), 0);
    EXPECT_TRUE(s->IsTypeHash(0x6CEA75E0) && s->IsTypeName("SphereMissile") && s->IsTypeName("WithLife"));
    // The part along the normal is turned over, giving (0, 3, 4), and the result is scaled to
    // length 1 by dividing by 5.
    ExpectMissileV3(CSphereMissileEntity::ReflectDirection(V3D(0, -3, 4), V3D(0, 1, 0)), V3D(0, 0.6f, 0.8f));
}

TEST_F(SphereTest, RepositionStartsAtTheFirstHitAndEndsOnTheTarget) {
    TestPlanes() = {{V3D(0, 1, 0), 0, 1, nullptr}};
    CSphereMissileEntity* s = Sphere(0, 25, 0);
    // This call just stores the request; the turn begins with the first hit. The fifth value, 1.0,
    // is the y angle checked at the end.
    EXPECT_EQ(CallF(s, "SetAngRepositionOnStop", {0, 1, 0, 0, 1.0f, 0, 0.08f}), 0);
    CallF(s, "SetVelocity", {0, -300, 0});
    EXPECT_FALSE(s->IsRepositionActive());
    s->UpdateTimers(0.04f);
    EXPECT_TRUE(s->IsRepositionActive());
    TestPlanes().clear();
    // The last of these steps must leave the angle on the target, without turning past it.
    for (int i = 0; i < 3; ++i)
        s->UpdateTimers(0.04f);
    ExpectMissileV3(s->GetLogicAngles(), V3D(0, 1.0f, 0));
}

} // namespace
