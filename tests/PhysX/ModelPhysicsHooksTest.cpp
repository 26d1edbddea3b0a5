// The model handle's records in the running level's map collision: added
// with their faces' surfaces, switched off and on without losing their id,
// taken out again; and no record at all between levels.
#include "MapCollisionQueryKit.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/Material.h"
#include "PhysX/ModelPhysicsHooks.h"

#include <cstring>

namespace {

struct ModelRecords : MapQueryFixture {
    CMaterial stone;
    void SetUp() override {
        MapQueryFixture::SetUp();
        Add(Floor(0, 0, 100, 100, 0));
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        GetWorld3D()->mapCollision = &s;
        InstallModelPhysicsHooks();
        stone.reserved16 = 6;
    }
    void TearDown() override {
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        GetModelCollisionHooks() = ModelCollisionHooks();
        GetModelClothHooks() = ModelClothHooks();
    }
    // A flat square at height y over x, z in 20..40, as the handle hands it over.
    void Platform(CMallaTri* m, float y) {
        const V3D p[4] = {V3D(20, y, 20), V3D(40, y, 20), V3D(40, y, 40), V3D(20, y, 40)};
        static const int kTriangles[2][3] = {{0, 2, 1}, {0, 3, 2}};
        for (const auto& t : kTriangles) {
            CornerRecord c[3];
            std::memset(c, 0, sizeof(c));
            for (int k = 0; k < 3; ++k) {
                c[k].position[0] = p[t[k]].x;
                c[k].position[1] = p[t[k]].y;
                c[k].position[2] = p[t[k]].z;
            }
            m->AddTriangle(c[0], c[1], c[2], &stone, 0);
        }
    }
    // The nearest hit of a vertical segment down through (x, z).
    float HitAt(float x, float z) {
        V3D hit;
        return s.LineTest(V3D(x, 50, z), V3D(x, -5, z), &hit, nullptr, 0) ? hit.y : -1000.0f;
    }
};

} // namespace

TEST_F(ModelRecords, AddSwitchAndRemove) {
    ModelCollisionHooks& h = GetModelCollisionHooks();
    ASSERT_NE(h.addRecord, nullptr);
    CMallaTri m;
    Platform(&m, 10);
    void* record = nullptr;
    const int id = h.addRecord(&m, 0x2, 1, 77, &record);
    ASSERT_NE(record, nullptr);
    EXPECT_GT(id, 0);
    auto* mesh = static_cast<sCollisionMesh*>(record);
    EXPECT_EQ(mesh->userValue, 77);
    EXPECT_EQ(mesh->hybrid, 1);
    ASSERT_EQ(mesh->triangles.size(), 2u);
    EXPECT_EQ(mesh->triangles[0].surface, 6);
    EXPECT_NEAR(HitAt(30, 30), 10.0f, 1e-3f);

    h.enableRecord(record, false, 0x2);
    EXPECT_TRUE(mesh->flags & COLMESH_KIND2);
    EXPECT_NEAR(HitAt(30, 30), 0.0f, 1e-3f) << "switched off";
    h.enableRecord(record, true, 0x2);
    EXPECT_NEAR(HitAt(30, 30), 10.0f, 1e-3f);
    EXPECT_EQ(mesh->flags, uint16_t(0x2 | COLMESH_WITH_ID)) << "switched back on, still the model's";

    h.removeRecord(record);
    EXPECT_NEAR(HitAt(30, 30), 0.0f, 1e-3f);
}

TEST_F(ModelRecords, NoLevelNoRecord) {
    GetWorld3D()->mapCollision = nullptr;
    CMallaTri m;
    Platform(&m, 10);
    void* record = &m;
    EXPECT_EQ(GetModelCollisionHooks().addRecord(&m, 0, 0, 0, &record), -1);
    EXPECT_EQ(record, nullptr);
}
