// The particle system's geometric questions: the triangle and segment tests,
// the view-volume answers against a camera looking down +z, and the pool
// report written again by a restart.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModelKit.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "ParticleKit.h"
#include "PhysX/MapCollisionQueryKit.h"
#include "Entities/Entity.h"
#include "World/World.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticleQueries, PointInTriangleCases) {
    const V3D t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    struct Case {
        V3D p, a, b, c;
        bool inside;
    } cases[] = {
        {t0, t0, t1, t2, true},                    // a corner: every product is zero
        {V3D(0.25f, 0.25f, 0), t0, t1, t2, true},  // interior
        {V3D(0.5f, 0, 0), t0, t1, t2, true},       // on an edge
        {V3D(2, 0, 0), t0, t1, t2, false},         // on the edge's line past its end
        {V3D(1, 1, 0), t0, t1, t2, false},         // outside
        {V3D(0.25f, 0.25f, 1), t0, t1, t2, false}, // off the plane
        {V3D(5, 5, 5), t0, t0, t0, true},          // degenerate triangle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PS::PointInTriangle(c.p, c.a, c.b, c.c), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(PS::PointInTriangleByValue(c.p, c.a, c.b, c.c), c.inside);
    }
}

TEST(ParticleQueries, SegmentAgainstTriangle) {
    const V3D t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
    V3D point, normal;
    ASSERT_TRUE(PS::IntersectSegmentTriangle(V3D(0.25f, 0.25f, -1), V3D(0.25f, 0.25f, 3), t0, t1, t2, &point,
                                             &normal));
    EXPECT_NEAR(point.z, 0.0f, 1e-6f);
    EXPECT_NEAR(point.x, 0.25f, 1e-6f);
    EXPECT_EQ(normal, V3D(0, 0, 1));
    // Misses: both ends on one side, through the plane outside, in the plane.
    EXPECT_FALSE(PS::IntersectSegmentTriangle(V3D(0.2f, 0.2f, 1), V3D(0.2f, 0.2f, 2), t0, t1, t2, nullptr, nullptr));
    EXPECT_FALSE(PS::IntersectSegmentTriangle(V3D(3, 3, -1), V3D(3, 3, 1), t0, t1, t2, nullptr, nullptr));
    EXPECT_FALSE(PS::IntersectSegmentTriangle(V3D(0.1f, 0.1f, 0), V3D(0.3f, 0.2f, 0), t0, t1, t2, nullptr, nullptr));
}

TEST(ParticleQueries, ViewVolumeAnswers) {
    M4D projection;
    MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100);
    const sFrustum saved = CurrentFrustum;
    ASSERT_TRUE(BuildFrustum(&CurrentFrustum, M4D(), projection));
    EXPECT_FALSE(CheckLineVisibility(V3D(0, 0, -5), V3D(1, 1, -10))); // behind the camera
    EXPECT_TRUE(CheckLineVisibility(V3D(0, 0, -5), V3D(0, 0, 10)));   // one end inside
    EXPECT_TRUE(CheckSphereVisibility(V3D(0, 0, 10), 1));
    EXPECT_FALSE(CheckSphereVisibility(V3D(0, 0, -10), 1));
    EXPECT_TRUE(CheckSphereVisibility(V3D(0, 0, 0.5f), 1)); // reaches across the near plane
    CurrentFrustum = saved;
    EXPECT_EQ(RadiansToDegrees(V3D(3.14159265f, 0, -1.5707964f)).x, 3.14159265f * 57.29578f);
}

TEST(ParticleQueries, BoxAroundAPointAgainstTheView) {
    M4D projection;
    MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100);
    ASSERT_TRUE(SetCameraMatrices(M4D(), projection));
    struct Case {
        V3D centre, half;
        bool visible;
    } const cases[] = {
        {V3D(0, 0, 10), V3D(1, 1, 1), true},      // ahead
        {V3D(0, 0, 10), V3D(-1, 1, -1), true},    // the same box from a half size of either sign
        {V3D(0, 0, -10), V3D(1, 1, 1), false},    // behind the camera
        {V3D(-10, -10, -10), V3D(-1, -1, -1), false},
        {V3D(30, 0, 10), V3D(1, 1, 1), false},    // beside the view
        {V3D(12, 0, 10), V3D(3, 3, 3), true},     // across the view's side
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBoxAroundPointVisible(c.centre, c.half), c.visible)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z << " half " << c.half.x;
    SetCameraMatrices(M4D(), M4D());
}

// A hittable body part whose segment test stops at its own x.
class Post : public cEntity {
public:
    Post(const char* name, float x) : cEntity(name, x, 0, 0) {}
    bool IsTypeHash(uint32_t h) const override { return h == EntityType::PxBodyPhysics || cEntity::IsTypeHash(h); }
    bool IsHittable() const override { return true; }
    bool CollideSegment(const V3D& start, V3D* end) override {
        V3D at;
        GetPosition(&at);
        const float x = at.x;
        if ((start.x - x) * (end->x - x) > 0)
            return false;
        *end = start + (*end - start) * ((x - start.x) / (end->x - start.x));
        return true;
    }
};

TEST(ParticleQueries, LineHitsOnlyEntitiesOfItsMask) {
    V3D hit(7, 7, 7);
    EXPECT_FALSE(LineHitsEntity(V3D(0, 0, 0), V3D(2000, 0, 0), &hit)) << "no world";
    cWorld* world = new cWorld;
    SetWorld(world);
    ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000),
                                                V3D(1000, 2000, 1000)));
    // The nearer post's mask lies outside the line test's; the farther one's inside.
    auto* outside = new Post("Outside", 500);
    outside->SetCollisionMask(8);
    outside->UpdateInCollisionGrid();
    auto* inside = new Post("Inside", 1500);
    inside->SetCollisionMask(0x10);
    inside->UpdateInCollisionGrid();
    EXPECT_FALSE(LineHitsEntity(V3D(0, 0, 0), V3D(1000, 0, 0), &hit)) << "short of the post it may hit";
    EXPECT_EQ(hit, V3D(7, 7, 7)) << "a miss leaves the point";
    ASSERT_TRUE(LineHitsEntity(V3D(0, 0, 0), V3D(2000, 0, 0), &hit));
    EXPECT_NEAR(hit.x, 1500, 0.5f);
    EXPECT_TRUE(LineHitsEntity(V3D(0, 0, 0), V3D(2000, 0, 0), nullptr)) << "the point is optional";
    delete world;
    SetWorld(nullptr);
}

// The running level's map collision: the level's own floor at 0 (surface
// 5), a model's crate top at 10 over 20..40 and a plain ledge at 20 over
// 60..80.
struct LevelFloor : MapQueryFixture {
    void SetUp() override {
        MapQueryFixture::SetUp();
        Add(Floor(0, 0, 100, 100, 0), COLTRI_SCENE | uint32_t(5) << 24, COLMESH_KIND3);
        Add(Floor(20, 20, 40, 40, 10), uint32_t(6) << 24, 0, true);
        Add(Floor(60, 60, 80, 80, 20), uint32_t(7) << 24);
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        GetWorld3D()->mapCollision = &s;
    }
    void TearDown() override {
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
    }
};

TEST_F(LevelFloor, FloorHeightIsTheHighestFloorTriangleInTheBand) {
    // The sector look-up's shortcut stays on, as in the game: the height is still a floor's.
    ASSERT_EQ(GetRenderPipelineVars().FastGetYSector, 1);
    struct Case {
        float x, z, lowest, highest;
        bool alternative, found;
        float height;
        int surface;
    } const cases[] = {
        {10, 10, -100, 100, false, true, 0, 5},   // one quad under the point: its floor, not the band's top
        {30, 30, -100, 100, false, true, 10, 6},  // the crate above the level's floor
        {30, 30, -100, 5, false, true, 0, 5},     // below the crate's top
        {70, 70, -100, 100, false, true, 20, 7},
        {10, 10, 0, 100, false, false, 0, 0},     // a floor on the lowest height is outside the band
        {10, 10, -100, 100, true, false, 0, 0},   // the alternative leaves the level's faces out
        {30, 30, -100, 100, true, false, 0, 0},   // and the model's
        {70, 70, -100, 100, true, true, 20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " band " << c.lowest << ".." << c.highest
                                        << " alternative " << c.alternative);
        float height = -1;
        int surface = -1;
        ASSERT_EQ(FloorHeightAt(c.x, c.z, c.lowest, c.highest, &height, &surface, c.alternative), c.found);
        if (c.found) {
            EXPECT_EQ(height, c.height);
            EXPECT_EQ(surface, c.surface);
        } else {
            EXPECT_EQ(height, -1) << "a miss leaves the outputs";
        }
    }
    EXPECT_TRUE(FloorHeightAt(70, 70, -100, 100, nullptr, nullptr, false)) << "the outputs are optional";
}

TEST(ParticleQueries, ModelNodeLightOnALightNodeAndOnAMeshNode) {
    LooseDataFolder folder;
    ManagerReset reset;
    m3dw::WriteSampleData(".");
    CModeloHandle chest("Models/Props/Chest/Chest.M3D");
    ASSERT_NE(chest.GetModel(), nullptr);
    ASSERT_EQ(chest.GetLightCount(), 1);
    chest.SetPosition(V3D(100, 20, -300));
    char name[64] = "";
    ASSERT_TRUE(chest.GetLightName(0, name, int(sizeof(name))));
    const int lightNode = chest.FindNode(name);
    ASSERT_GE(lightNode, 0) << name;
    int meshNode = -1;
    for (int i = 0; i < chest.GetNodeCount() && meshNode < 0; ++i) {
        const CNodoR* e = chest.GetModel()->GetEntry(i);
        const uint32_t type = e && e->node ? e->node->GetObjectType() : 0;
        if (type == OBJ3D_MALLATRI || type == OBJ3D_MALLAD3D)
            meshNode = i;
    }
    ASSERT_GE(meshNode, 0);

    M4D matrix, expected;
    float colour[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(GetModelNodeLight(&chest, lightNode, &matrix, colour));
    // Where the placed model puts its light node.
    ASSERT_TRUE(chest.GetNodeMatrix(&expected, lightNode, nullptr));
    EXPECT_NEAR((matrix.GetTranslation() - expected.GetTranslation()).Length(), 0, 1e-3f);
    const CLuz* light = chest.GetLightCopy(0);
    ASSERT_NE(light, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(colour[i], float(light->colour.rgba[i]) * light->colour.intensity / 255.0f) << i;
    EXPECT_TRUE(GetModelNodeLight(&chest, lightNode, nullptr, nullptr)) << "the outputs are optional";

    float untouched[4] = {-1, -1, -1, -1};
    for (int node : {meshNode, -1, chest.GetNodeCount()})
        EXPECT_FALSE(GetModelNodeLight(&chest, node, &matrix, untouched)) << node;
    EXPECT_EQ(untouched[0], -1);
    EXPECT_FALSE(GetModelNodeLight(nullptr, lightNode, &matrix, untouched));
}

struct ParticleRestart : ptest::ParticleRuntimeTest {};

TEST_F(ParticleRestart, RestartWritesThePoolReportAgain) {
    log.clear();
    PS_PoolInfo();
    const size_t first = log.find("PS: LOG_PoolInfo");
    ASSERT_NE(first, std::string::npos);
    // A live system keeps its pools through the restart.
    ptest::Built b = ptest::MakeSystem("restart", 1, false);
    systems.push_back(b.system);
    const int live = b.emitter->GetLiveCount();
    RestartParticleSystem();
    EXPECT_TRUE(ParticleSystem_IsStarted());
    EXPECT_EQ(b.emitter->GetLiveCount(), live);
    PS_PoolInfo();
    EXPECT_NE(log.find("PS: LOG_PoolInfo", first + 1), std::string::npos);
}

} // namespace
