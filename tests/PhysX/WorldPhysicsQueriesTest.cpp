// The world's collision queries while their physics switches are on, as the
// game installs them: answered by the current world's physics scene over a
// square floor of the level collision, for the masked groups only; without
// a world nothing is hit.
#include "PhysicsLevelKit.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"

namespace {

class WorldPhysicsQueries : public PhysicsLevel {
protected:
    void SetUp() override {
        PhysicsLevel::SetUp();
        saved = GetWorldQueryVars();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        InstallWorldCollisionQueries();
        world = new cWorld;
        SetWorld(world);
        // The floor is collide kind 1: collision group 1.
        CookSquare("Lv/Map/Map3D_1.pxm", 500, 0);
        ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"));
    }
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        GetWorldQueryVars() = saved;
        WorldServices() = sWorldServices{};
        PhysicsLevel::TearDown();
    }
    WorldQueryVars saved;
    cWorld* world = nullptr;
};

const unsigned kFloorGroup = 1u << 1;

TEST_F(WorldPhysicsQueries, SegmentTestsHitTheFloorWithItsPlane) {
    const V3D a(250, 100, 250), b(250, -100, 250);
    V3D point;
    sPhysicsLineHit hit{};
    ASSERT_TRUE(WorldLine3DPhysicsTest(a, b, &point, &hit, false, 6));
    EXPECT_NEAR(point.y, 0.0f, 0.01f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    EXPECT_NEAR(std::fabs(hit.plane.y), 1.0f, 1e-3f);
    EXPECT_NEAR(hit.plane.x * point.x + hit.plane.y * point.y + hit.plane.z * point.z + hit.plane.w, 0.0f, 0.01f);
    EXPECT_EQ(hit.entity, nullptr); // the level has no entity
    // Groups outside the mask are not seen; the point is then the end.
    EXPECT_FALSE(WorldLine3DPhysicsTest(a, b, &point, &hit, false, ~kFloorGroup));
    EXPECT_EQ(point, b);

    // The world's segment test takes the same way while its switch is on.
    sWorldLineHit level{};
    ASSERT_TRUE(WorldLine3DTest(a, b, &point, &level, kFloorGroup));
    EXPECT_NEAR(level.point.y, 0.0f, 0.01f);
    EXPECT_NEAR(std::fabs(level.plane.y), 1.0f, 1e-3f);
}

TEST_F(WorldPhysicsQueries, SphereSlideAndBoxFormsAskThePhysicsScene) {
    V3D out;
    // Swept down: resting a radius and the back-off above the floor.
    ASSERT_TRUE(WorldSphereTest(V3D(250, 100, 250), V3D(250, -100, 250), 10, &out, kFloorGroup));
    EXPECT_NEAR(out.y, 11.2f, 0.05f);
    EXPECT_FALSE(WorldSphereTest(V3D(250, 100, 250), V3D(250, -100, 250), 10, &out, ~kFloorGroup));
    EXPECT_EQ(out, V3D(250, -100, 250));
    // The slide is pushed up out of the floor; the flat slide cannot be.
    ASSERT_TRUE(WorldSphereSlide(V3D(100, 30, 100), V3D(200, 5, 100), 10, &out, kFloorGroup));
    EXPECT_NEAR(out.y, 11.2f, 0.1f);
    ASSERT_TRUE(WorldSphereSlide2D(V3D(100, 30, 100), V3D(100, 5, 100), 10, &out, kFloorGroup));
    EXPECT_GT(out.y, 10.0f);
    EXPECT_FALSE(WorldSphereSlide(V3D(100, 100, 100), V3D(200, 100, 100), 10, &out, kFloorGroup));
    EXPECT_EQ(out, V3D(200, 100, 100));
    EXPECT_TRUE(WorldBoxTest(V3D(250, 0, 250), V3D(-5, -5, -5), V3D(5, 5, 5), kFloorGroup));
    EXPECT_FALSE(WorldBoxTest(V3D(250, 50, 250), V3D(-5, -5, -5), V3D(5, 5, 5), kFloorGroup));
    EXPECT_FALSE(WorldBoxTest(V3D(250, 0, 250), V3D(-5, -5, -5), V3D(5, 5, 5), ~kFloorGroup));
    // A point sweeps as a segment; a negative radius is no sphere.
    ASSERT_TRUE(WorldSphereTest(V3D(250, 100, 250), V3D(250, -100, 250), 0, &out, kFloorGroup));
    EXPECT_NEAR(out.y, 0.0f, 0.01f);
    EXPECT_FALSE(WorldSphereTest(V3D(250, 100, 250), V3D(250, -100, 250), -1, &out, kFloorGroup));
    EXPECT_FALSE(WorldSphereSlide(V3D(100, 30, 100), V3D(200, 5, 100), -1, &out, kFloorGroup));
    EXPECT_EQ(out, V3D(200, 5, 100));
    // Not a number: nothing is asked.
    const float nan = std::nanf("");
    EXPECT_FALSE(WorldSphereTest(V3D(nan, 100, 250), V3D(250, -100, 250), 10, &out, kFloorGroup));
    EXPECT_FALSE(WorldBoxTest(V3D(250, nan, 250), V3D(-5, -5, -5), V3D(5, 5, 5), kFloorGroup));
}

TEST_F(WorldPhysicsQueries, WithoutAWorldNothingIsHitAndTheEndIsTheAnswer) {
    SetWorld(nullptr);
    const V3D a(250, 100, 250), b(250, -100, 250);
    V3D out;
    sPhysicsLineHit hit{};
    EXPECT_FALSE(WorldLine3DPhysicsTest(a, b, &out, &hit, false, 6));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(WorldSphereTest(a, b, 10, &out, kFloorGroup));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(WorldSphereSlide(a, b, 10, &out, kFloorGroup));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(WorldBoxTest(V3D(250, 0, 250), V3D(-5, -5, -5), V3D(5, 5, 5), kFloorGroup));
    SetWorld(world);
}

} // namespace
