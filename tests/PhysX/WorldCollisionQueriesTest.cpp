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
    void SetUp() override {
        MapQueryFixture::SetUp();
        Add(Floor(0, 0, 100, 100, 0));
        // A wall across x = 50, 40 high, facing -x.
        Add({Tri{V3D(50, 0, 0), V3D(50, 40, 0), V3D(50, 0, 100)},
             Tri{V3D(50, 40, 0), V3D(50, 40, 100), V3D(50, 0, 100)}},
            uint32_t(5) << 24);
        saved = GetWorldQueryVars();
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        GetWorld3D()->mapCollision = &s;
        InstallWorldCollisionQueries();
    }
    void TearDown() override {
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
    // Switched on, none of them asks the map collision (no physics answer is installed).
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

} // namespace
