// The world's collision queries while their physics switches are on, as the
// game installs them: answered by the current world's physics scene over a
// square floor of the level collision, for the masked groups only; without
// a world nothing is hit. The sample crypt's collision answers them too.
#include "PhysicsLevelKit.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"

#include <cstring>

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

// The sample crypt's own collision, cooked from its map as the level load
// does: its floors, the nave's north wall and the chapel's tomb answer the
// physics forms, and the map collision built from the same scene agrees.
TEST_F(WorldPhysicsQueries, ThePhysicsFormsHitTheCryptsCollision) {
    SetLevelBoundingBox(V3D(-1000, -10, -1000), V3D(5000, 400, 1000));
    ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
    CEscena* scene = LoadM3DScene("Levels/Crypt/Map/Map3D.m3d");
    ASSERT_NE(scene, nullptr);
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
            n->flags |= 0x1000;
    CreateWorld3D();
    CSuelo map;
    map.BuildFromScene(scene);
    delete scene;
    GetWorld3D()->mapCollision = &map;
    ASSERT_TRUE(GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Levels/Crypt"));

    WorldQueryVars& v = GetWorldQueryVars();
    auto forms = [&v](int on) {
        v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox =
            on;
    };
    // Straight down: the nave's and the aisle's flagstones at 0, where the
    // map form agrees, and the tomb's lid at 90.
    struct Drop {
        const char* what;
        V3D at;
        float y;
    } drops[] = {{"nave", V3D(0, 300, 0), 0}, {"aisle", V3D(1500, 300, 200), 0}, {"tomb", V3D(2500, 300, 0), 90}};
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        const V3D below(d.at.x, -100, d.at.z);
        V3D point;
        sPhysicsLineHit hit{};
        ASSERT_TRUE(WorldLine3DPhysicsTest(d.at, below, &point, &hit, false, 6));
        EXPECT_NEAR(point.y, d.y, 0.5f);
        float heights[2];
        for (int on = 0; on < 2; ++on) {
            forms(on);
            sWorldLineHit level{};
            ASSERT_TRUE(WorldLine3DTest(d.at, below, &point, &level, kFloorGroup)) << on;
            heights[on] = point.y;
        }
        EXPECT_NEAR(heights[1], d.y, 0.5f) << "the segment test's physics form";
        if (d.y == 0.0f) {
            EXPECT_NEAR(heights[0], heights[1], 0.5f) << "the map form and the physics form";
        }
    }
    forms(1);
    // Toward the north wall (z 1000): the sphere stops a radius before it.
    V3D out;
    ASSERT_TRUE(WorldSphereTest(V3D(0, 100, 600), V3D(0, 100, 1400), 20, &out, kFloorGroup));
    EXPECT_NEAR(out.z, 980.0f, 2.0f);
    // Slanting into it, the slides keep the sphere off the wall and carry it on along x.
    ASSERT_TRUE(WorldSphereSlide(V3D(0, 100, 900), V3D(300, 100, 1100), 20, &out, kFloorGroup));
    EXPECT_LE(out.z, 981.0f);
    EXPECT_GT(out.x, 120.0f);
    ASSERT_TRUE(WorldSphereSlide2D(V3D(0, 100, 900), V3D(300, 100, 1100), 20, &out, kFloorGroup));
    EXPECT_LE(out.z, 981.0f);
    EXPECT_GT(out.x, 120.0f);
    EXPECT_NEAR(out.y, 100.0f, 0.01f);
    // A box across the tomb's lid; one above it; one in the open chapel.
    EXPECT_TRUE(WorldBoxTest(V3D(2500, 90, 0), V3D(-10, -10, -10), V3D(10, 10, 10), kFloorGroup));
    EXPECT_FALSE(WorldBoxTest(V3D(2500, 150, 0), V3D(-10, -10, -10), V3D(10, 10, 10), kFloorGroup));
    EXPECT_FALSE(WorldBoxTest(V3D(2500, 150, 500), V3D(-10, -10, -10), V3D(10, 10, 10), kFloorGroup));

    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    // The sample data beside the test lets the world load its sky, whose
    // scenes stay in the model manager's table.
    ReleaseAllModels(true);
}

} // namespace
