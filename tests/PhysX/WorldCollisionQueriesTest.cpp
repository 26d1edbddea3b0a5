// The world's collision queries of the running game answered by the level's
// map collision while their physics switches are 0, through the level
// world's hooks: segment tests (also as the world's map line), sphere
// sweeps, slides and box tests.
#include "MapCollisionQueryKit.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Mundo.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "Engine3d/Render/DebugPoints.h"
#include "Main/Debug/DebugOutput.h"

#include <string>
#include <vector>

#include <cmath>

namespace {

// A physics answer that the switches' "on" side must reach: everything is
// hit at the start point.
bool PhysicsEverywhere(const V3D& start, const V3D&, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    if (point)
        *point = start;
    if (hit)
        *hit = sPhysicsLineHit{V4D(0, 0, 1, 0), start, 7, nullptr};
    return true;
}

struct WorldQueries : MapQueryFixture {
    WorldQueryVars saved;
    sCollisionMesh* wall = nullptr;
    std::vector<std::string> log;
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<WorldQueries*>(user)->log.push_back(text);
    }
    int Logged(const std::string& part) const {
        int n = 0;
        for (const std::string& l : log)
            n += l.find(part) != std::string::npos;
        return n;
    }
    void SetUp() override {
        MapQueryFixture::SetUp();
        Add(Floor(0, 0, 100, 100, 0));
        // A wall across x = 50, 40 high, facing -x.
        wall = Add({Tri{V3D(50, 0, 0), V3D(50, 40, 0), V3D(50, 0, 100)},
                    Tri{V3D(50, 40, 0), V3D(50, 40, 100), V3D(50, 0, 100)}},
                   uint32_t(5) << 24);
        saved = GetWorldQueryVars();
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        GetWorld3D()->mapCollision = &s;
        InstallWorldCollisionQueries();
        SetDebugSink(&Sink, this);
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        GetWorldQueryVars() = saved;
    }
    static void MapForAll(int on) {
        WorldQueryVars& v = GetWorldQueryVars();
        v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = on;
    }
};

TEST_F(WorldQueries, SegmentTestsAnswerFromTheMapCollisionOnlyWithTheSwitchOff) {
    ASSERT_EQ(CurrentMapCollision(), &s);
    SetWorldLine3DPhysicsTestHook(&PhysicsEverywhere);
    const V3D a(30, 10, 30), b(70, 10, 30);
    V3D point;
    sWorldLineHit hit{};
    // On (the default): the physics scene's answer.
    ASSERT_TRUE(WorldLine3DTest(a, b, &point, &hit, 0x40A));
    EXPECT_EQ(point.x, a.x);
    EXPECT_EQ(hit.surface, 7);

    GetWorldQueryVars().PhysxTestLine3D = 0;
    hit = sWorldLineHit{};
    ASSERT_TRUE(WorldLine3DTest(a, b, &point, &hit, 0x40A));
    EXPECT_NEAR(point.x, 50, 1e-3);
    EXPECT_NEAR(hit.plane.x * hit.plane.x, 1, 1e-5); // the wall's normal
    EXPECT_NEAR(hit.plane.x * 50 + hit.plane.w, 0, 1e-3);
    EXPECT_EQ(hit.surface, 5);
    // Down onto the floor, and a miss that leaves the end point.
    ASSERT_TRUE(WorldLine3DTest(V3D(20, 10, 20), V3D(20, -10, 20), &point, &hit, 0x40A));
    EXPECT_NEAR(point.y, 0, 1e-4);
    EXPECT_NEAR(hit.plane.y, 1, 1e-5);
    EXPECT_FALSE(WorldLine3DTest(V3D(20, 10, 20), V3D(40, 10, 60), &point, &hit, 0x40A));
    EXPECT_EQ(point.x, 40);

    // The world's map line (the gameplay code's level test) takes the same way.
    sMapLineHit mapHit;
    ASSERT_TRUE(CheckMapLine(false, a, b, &point, &mapHit, false, true, false));
    EXPECT_NEAR(point.x, 50, 1e-3);
    EXPECT_EQ(mapHit.material, 5);

    // Between levels nothing is hit and the point is the end.
    GetWorld3D()->mapCollision = nullptr;
    EXPECT_FALSE(WorldLine3DTest(a, b, &point, &hit, 0x40A));
    EXPECT_EQ(point.x, b.x);
}

TEST_F(WorldQueries, SphereTestStopsBeforeTheWallEvenOnALongMove) {
    MapForAll(0);
    struct Case {
        V3D from, to;
        bool stopped;
    };
    const float r = 2.0f;
    const Case cases[] = {
        {V3D(30, 10, 30), V3D(70, 10, 30), true},
        {V3D(5, 10, 30), V3D(95, 10, 30), true}, // many radii per move: stepped, never tunnels
        {V3D(30, 10, 30), V3D(40, 10, 60), false},
        {V3D(20, 10, 20), V3D(20, -5, 20), true}, // vertical: one sweep onto the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << " -> " << c.to.x);
        V3D contact;
        ASSERT_EQ(WorldSphereTest(c.from, c.to, r, &contact, 0x40A), c.stopped);
        if (!c.stopped) {
            EXPECT_EQ(contact.x, c.to.x);
            continue;
        }
        EXPECT_LE(contact.x, 50 - r + 1e-3f);
        EXPECT_GE(contact.y, r - 1e-3f);
    }
    // A zero move without an output is the static test.
    EXPECT_TRUE(WorldSphereTest(V3D(49, 10, 30), V3D(49, 10, 30), r, nullptr, 0));
    EXPECT_FALSE(WorldSphereTest(V3D(40, 10, 30), V3D(40, 10, 30), r, nullptr, 0));
}

TEST_F(WorldQueries, SlidesRunAlongTheWallAndTheFlatSlideKeepsItsHeight) {
    MapForAll(0);
    const float r = 2.0f;
    V3D end;
    // Into the wall at an angle: pushed out of it, still moving along it.
    ASSERT_TRUE(WorldSphereSlide(V3D(44, 10, 30), V3D(56, 10, 42), r, &end, 0x40A));
    EXPECT_LE(end.x, 50 - r + 0.01f);
    EXPECT_GT(end.x, 46);
    EXPECT_NEAR(end.z, 42, 0.5f);
    ASSERT_TRUE(WorldSphereSlide2D(V3D(44, 10, 30), V3D(56, 10.5f, 42), r, &end, 0x40A));
    EXPECT_LE(end.x, 50 - r + 0.01f);
    EXPECT_NEAR(end.z, 42, 0.5f);
    EXPECT_NEAR(end.y, 10.5f, 1e-4); // moved, but pushed only sideways
    // Free air: the end, untouched.
    EXPECT_FALSE(WorldSphereSlide(V3D(10, 10, 10), V3D(20, 12, 20), r, &end, 0x40A));
    EXPECT_EQ(end.x, 20);
    // A radius of 0 is a point and a tiny one over a long move still ends;
    // a negative one is no sphere.
    const struct {
        float radius;
        bool stops;
    } radii[] = {{0.0f, true}, {1e-6f, true}, {-1.0f, false}};
    for (const auto& k : radii) {
        SCOPED_TRACE(k.radius);
        WorldSphereSlide(V3D(10, 10, 10), V3D(90, 12, 90), k.radius, &end, 0x40A);
        EXPECT_TRUE(std::isfinite(end.x));
        V3D contact;
        EXPECT_EQ(WorldSphereTest(V3D(30, 10, 30), V3D(70, 10, 30), k.radius, &contact, 0x40A), k.stops);
    }
    // No push allowed: unresolved at once, at the start.
    GetWorldQueryVars().c_sldi = 0;
    EXPECT_TRUE(WorldSphereSlide(V3D(10, 10, 10), V3D(20, 12, 20), r, &end, 0x40A));
    EXPECT_EQ(end.x, 10);
}

TEST_F(WorldQueries, BoxTestAndTheSwitchesOn) {
    MapForAll(0);
    EXPECT_TRUE(WorldBoxTest(V3D(50, 10, 50), V3D(-1, -1, -1), V3D(1, 1, 1), 0x40A));
    EXPECT_FALSE(WorldBoxTest(V3D(30, 10, 50), V3D(-1, -1, -1), V3D(1, 1, 1), 0x40A));
    // Switched on, none of them asks the map collision (no world, so no physics scene).
    MapForAll(1);
    V3D out;
    EXPECT_FALSE(WorldBoxTest(V3D(50, 10, 50), V3D(-1, -1, -1), V3D(1, 1, 1), 0x40A));
    EXPECT_FALSE(WorldSphereTest(V3D(30, 10, 30), V3D(70, 10, 30), 2, &out, 0x40A));
    EXPECT_EQ(out.x, 70);
    EXPECT_FALSE(WorldSphereSlide(V3D(44, 10, 30), V3D(56, 10, 42), 2, &out, 0x40A));
    EXPECT_FALSE(WorldSphereSlide2D(V3D(44, 10, 30), V3D(56, 10, 42), 2, &out, 0x40A));
    // Non-finite input finds nothing.
    MapForAll(0);
    const float nan = std::nanf("");
    EXPECT_FALSE(WorldSphereTest(V3D(nan, 0, 0), V3D(70, 10, 30), 2, &out, 0));
    EXPECT_FALSE(WorldBoxTest(V3D(50, nan, 50), V3D(-1, -1, -1), V3D(1, 1, 1), 0));
}

TEST_F(WorldQueries, HitRecordOfTheMapFormAndItsVisibilityForm) {
    wall->userValue = 77;
    wall->triangles[0].flags |= COLTRI_TWO_SIDED;
    wall->triangles[1].flags |= COLTRI_TWO_SIDED;
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        V3D point;
        sWorldHit hit;
        hit.owner = -1;
        ASSERT_TRUE(WorldLine3DCollisionTest(V3D(30, 10, 30), V3D(70, 10, 30), &point, &hit, 0, visible));
        EXPECT_NEAR(point.x, 50, 1e-3);
        EXPECT_EQ(hit.point.x, point.x);
        EXPECT_NEAR(std::fabs(hit.normal.x), 1, 1e-5);
        EXPECT_NEAR(hit.normal.x * 50 + hit.plane, 0, 1e-3);
        EXPECT_EQ(hit.flags, 1);
        EXPECT_EQ(hit.owner, 77);
        EXPECT_EQ(hit.material, 5);
        // A miss leaves the record alone and gives the end.
        hit.owner = -1;
        EXPECT_FALSE(WorldLine3DCollisionTest(V3D(10, 10, 10), V3D(20, 10, 20), &point, &hit, 0, visible));
        EXPECT_EQ(hit.owner, -1);
        EXPECT_EQ(point.z, 20);
    }
}

TEST_F(WorldQueries, ZeroAndOneStepMovesAndTheHoldSwitch) {
    MapForAll(0);
    const float r = 2.0f;
    V3D out;
    // A zero move with an output runs the stepping once, at the end point.
    EXPECT_FALSE(WorldSphereCollisionTest(V3D(40, 10, 30), V3D(40, 10, 30), r, &out));
    EXPECT_EQ(out.x, 40);
    ASSERT_TRUE(WorldSphereCollisionTest(V3D(49, 10, 30), V3D(49, 10, 30), r, &out));
    // Started inside the wall on a move shorter than the radius: one sweep, t = 1.
    log.clear();
    ASSERT_TRUE(WorldSphereCollisionTest(V3D(49, 10, 30), V3D(49.5f, 10, 30), r, &out));
    EXPECT_EQ(Logged("initially colliding: 1 1.000000"), 1);
    EXPECT_EQ(out.x, 49);
    // c_hold: a free move still reports a hit, at the start.
    GetWorldQueryVars().c_hold = 1;
    EXPECT_TRUE(WorldSphereCollisionTest(V3D(10, 10, 10), V3D(20, 10, 20), r, &out));
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.z, 10);
    GetWorldQueryVars().c_hold = 0;
    // Radii that are no step: one sweep each, and the loops end.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        WorldSphereCollisionTest(V3D(10, 10, 10), V3D(90, 10, 90), bad, &out);
        WorldSphereCollisionSlide(V3D(10, 10, 10), V3D(90, 10, 90), bad, &out);
        WorldSphereCollisionSlide2D(V3D(10, 10, 10), V3D(90, 10, 90), bad, &out);
    }
}

TEST_F(WorldQueries, BoxCacheServesFreeMovesAndSwitchesItselfOff) {
    MapForAll(0);
    WorldQueryVars& v = GetWorldQueryVars();
    v.c_sboxshow = 1;
    ClearDebugPoints();
    const float r = 1.0f;
    sSphereBoxCache cache;
    V3D out;
    // Free air: the box reaches 20 moves ahead and is tested once.
    EXPECT_TRUE(SphereBoxCacheTest(V3D(10, 10, 10), V3D(10.5f, 10, 10), r, &cache));
    EXPECT_EQ(cache.flags, SPHEREBOX_FREE);
    EXPECT_FLOAT_EQ(cache.box[3], 10 + 0.5f * 20 + r);
    ASSERT_EQ(GetDebugPointCount(), 4); // decision, box corners, ahead
    EXPECT_EQ(GetDebugPoints()[0].colour, 0x008000u);
    EXPECT_EQ(GetDebugPoints()[3].colour, 0x0000FFu);
    EXPECT_FALSE(WorldSphereCollisionTest(V3D(10.5f, 10, 10), V3D(11, 10, 10), r, &out, &cache));
    EXPECT_EQ(out.x, 11);
    EXPECT_EQ(cache.flags, SPHEREBOX_FREE | SPHEREBOX_USED);
    // A used box that is left is simply rebuilt.
    EXPECT_TRUE(SphereBoxCacheTest(V3D(10, 10, 20), V3D(10, 10.2f, 20), r, &cache));
    // A fresh box whose first query leaves it: off for 20 queries.
    ClearDebugPoints();
    EXPECT_FALSE(SphereBoxCacheTest(V3D(30, 10, 30), V3D(30, 10, 32), r, &cache));
    EXPECT_EQ(cache.countdown, 20);
    EXPECT_EQ(cache.flags, 0);
    EXPECT_EQ(GetDebugPoints()[GetDebugPointCount() - 1].colour, 0xFFFF00u);
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(SphereBoxCacheTest(V3D(10, 10, 20), V3D(10, 10.2f, 20), r, &cache));
    EXPECT_EQ(GetDebugPoints()[GetDebugPointCount() - 1].colour, 0x800000u);
    EXPECT_TRUE(SphereBoxCacheTest(V3D(10, 10, 20), V3D(10, 10.2f, 20), r, &cache));
    // Heading for the wall: blocked, and suspended for 20 queries.
    sSphereBoxCache blocked;
    EXPECT_FALSE(SphereBoxCacheTest(V3D(40, 10, 30), V3D(41, 10, 30), r, &blocked));
    EXPECT_EQ(blocked.countdown, 20);
    EXPECT_EQ(blocked.flags, 0);
    // The wall still stops a sphere whose cache says nothing.
    EXPECT_TRUE(WorldSphereCollisionTest(V3D(40, 10, 30), V3D(60, 10, 30), r, &out, &blocked));
    EXPECT_LT(out.x, 50);
    // A changed map collision makes a free box stale.
    sSphereBoxCache stale;
    EXPECT_TRUE(SphereBoxCacheTest(V3D(10, 10, 10), V3D(10.5f, 10, 10), r, &stale));
    Add(Floor(0, 0, 30, 30, 10.5f)); // across the box: the rebuilt box is blocked
    EXPECT_FALSE(SphereBoxCacheTest(V3D(10.5f, 10, 10), V3D(11, 10, 10), r, &stale));
    // The world's slide hands the cache on to the map form.
    sSphereBoxCache walker;
    EXPECT_FALSE(WorldSphereSlide(V3D(10, 10, 70), V3D(10.5f, 10, 70), r, &out, 0x40A, &walker));
    EXPECT_EQ(walker.flags, SPHEREBOX_FREE);
    EXPECT_FALSE(WorldSphereSlide2D(V3D(10.5f, 10, 70), V3D(11, 10, 70), r, &out, 0x40A, &walker));
    EXPECT_EQ(walker.flags, SPHEREBOX_FREE | SPHEREBOX_USED);
    // Switched off: never a decision.
    v.c_sbox = 0;
    sSphereBoxCache off;
    EXPECT_FALSE(SphereBoxCacheTest(V3D(10, 10, 60), V3D(10.5f, 10, 60), r, &off));
    EXPECT_EQ(off.flags, 0);
    ClearDebugPoints();
}

TEST(WorldQueryHelpers, SegmentAgainstCircleAndSphere) {
    V3D out;
    const struct {
        V3D a, b;
        bool hit;
        float x;
    } circle[] = {
        {V3D(0, 0, 0), V3D(10, 0, 0), true, 4},    // enters at the near side
        {V3D(5, 0, 0), V3D(10, 0, 0), true, 5},    // starts inside: hit at the start
        {V3D(0, 0, 3), V3D(10, 0, 3), false, 10},  // passes by
        {V3D(0, 0, 0), V3D(3, 0, 0), false, 3},    // ends before it
        {V3D(10, 0, 0), V3D(20, 0, 0), false, 20}, // behind it
        {V3D(0, 5, 0), V3D(0, 9, 0), false, 0},    // no move in x and z
    };
    for (const auto& c : circle) {
        SCOPED_TRACE(c.a.x);
        EXPECT_EQ(SegmentCircleHit2D(c.a, c.b, 5, 0, 1, &out), c.hit);
        EXPECT_NEAR(out.x, c.x, 1e-5);
    }
    EXPECT_TRUE(SegmentSphereHit(V3D(5, -10, 0), V3D(5, 10, 0), 5, 0, 0, 2, &out));
    EXPECT_NEAR(out.y, -2, 1e-5);
    EXPECT_FALSE(SegmentSphereHit(V3D(5, -10, 3), V3D(5, 10, 3), 5, 0, 0, 2, &out));
    EXPECT_EQ(out.y, 10);
    EXPECT_TRUE(SegmentSphereHit(V3D(5, 0.5f, 0), V3D(5, 10, 0), 5, 0, 0, 2, &out));
    EXPECT_EQ(out.y, 0.5f);
    int dummy = 0;
    EXPECT_FALSE(WorldLineNoTest(&dummy, &dummy, &dummy, &dummy));
}

TEST_F(WorldQueries, FineEpsilonAndTheMapCollisionBoxes) {
    float& eps = GetEngineSwitches().collisionTolerance;
    const float before = eps;
    SetFineCollisionEpsilon(false);
    EXPECT_FLOAT_EQ(eps, before / 8);
    SetFineCollisionEpsilon(true);
    EXPECT_EQ(eps, before);
    SetFineCollisionEpsilon(true); // nothing saved: unchanged
    EXPECT_EQ(eps, before);

    s.collisionBox[0] = V3D(1, 2, 3);
    s.collisionBox[1] = V3D(4, 5, 6);
    s.sceneBox[1] = V3D(9, 9, 9);
    float box[6] = {};
    ASSERT_TRUE(GetMapCollisionBoxC(box));
    const float expected[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]);
    ASSERT_TRUE(GetMapCollisionBoxA(box));
    EXPECT_EQ(box[5], 9);
    GetWorld3D()->mapCollision = nullptr;
    box[0] = -1;
    EXPECT_FALSE(GetMapCollisionBoxD(box));
    EXPECT_EQ(box[0], -1);
}

} // namespace
