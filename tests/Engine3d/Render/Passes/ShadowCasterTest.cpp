// The shadow-caster triangle test with a stand-in light reach and map.
#include "Engine3d/Render/Passes/ShadowCaster.h"

#include <gtest/gtest.h>

namespace {

// A wall at x = 50 blocks every segment that crosses it, except through a
// hole around (50, 0, 0) of radius `hole`.
struct Wall {
    float hole = -1;
    int tests = 0;
};
bool CrossesWall(const V3D& a, const V3D& b, void* user) {
    auto* w = static_cast<Wall*>(user);
    ++w->tests;
    if ((a.x - 50) * (b.x - 50) > 0)
        return false;
    float t = (50 - a.x) / (b.x - a.x);
    V3D p = a + (b - a) * t;
    return !(w->hole >= 0 && p.y * p.y + p.z * p.z <= w->hole * w->hole);
}
bool NearOnly(const V3D& c, float, void*) {
    return c.x < 1000;
}

} // namespace

TEST(ShadowCaster, GridRefinesUntilOccludedOrSeen) {
    ShadowCasterQuery q;
    q.lightPosition = V3D(100, 0, 0);
    q.blocked = CrossesWall;
    q.reaches = NearOnly;
    Wall wall;
    q.user = &wall;
    // A large triangle behind the wall, its corners hidden.
    const V3D tri[3] = {V3D(0, -600, -600), V3D(0, 600, -600), V3D(0, 0, 900)};
    std::vector<float> steps;
    ShadowCasterRecord r = TestShadowCasterCorners(tri, q, 0.25f, &steps);
    EXPECT_TRUE(r.occluded);
    EXPECT_FALSE(r.keep);
    EXPECT_EQ(steps, (std::vector<float>{2000, 500, 125, 31.25f, 7.8125f}));
    EXPECT_NEAR(r.nearest, 854.4f, 0.01f); // the nearest corner

    // A hole in the wall lets a grid point see the light.
    wall.hole = 20;
    steps.clear();
    r = TestShadowCasterCorners(tri, q, 0.25f, &steps);
    EXPECT_TRUE(r.keep);
    EXPECT_FALSE(r.occluded);

    // The test is off at 1 and 0: reached triangles are kept untested.
    wall.hole = -1;
    for (float ray : {1.0f, 0.0f}) {
        wall.tests = 0;
        r = TestShadowCasterCorners(tri, q, ray);
        EXPECT_TRUE(r.keep);
        EXPECT_EQ(wall.tests, 0);
        EXPECT_GT(r.nearest, 1e38f); // distances keep their starting values
    }

    // Beyond the light's reach.
    const V3D far[3] = {V3D(5000, 0, 0), V3D(5001, 0, 0), V3D(5000, 1, 0)};
    r = TestShadowCasterCorners(far, q, 0.25f);
    EXPECT_TRUE(r.outOfReach);
    EXPECT_FALSE(r.keep);

    // A zero-area triangle behind the wall is kept without sampling a grid.
    const V3D line[3] = {V3D(0, 0, 0), V3D(0, 10, 0), V3D(0, 20, 0)};
    steps.clear();
    r = TestShadowCasterCorners(line, q, 0.25f, &steps);
    EXPECT_TRUE(r.keep);
    EXPECT_TRUE(steps.empty());
}

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"

TEST(ShadowCaster, MeshKeepsShadowCastingTrianglesOnly) {
    CMaterial stone, grass, none;
    stone.shaderType = SHADER_TYPE_STANDARD;
    grass.shaderType = SHADER_TYPE_GRASS;
    CMallaTri mesh;
    CornerRecord c[3] = {};
    for (int k = 0; k < 3; ++k) {
        c[k].position[0] = float(k == 1);
        c[k].position[2] = float(k == 2);
    }
    mesh.AddTriangle(c[0], c[1], c[2], &stone, 0);
    mesh.AddTriangle(c[0], c[1], c[2], &grass, 0);
    mesh.AddTriangle(c[0], c[1], c[2], &none, 0);
    CLuz light;
    int first = 5, occluded = 5, outOfReach = 5;
    float nearest = 1e30f, farthest = -1e30f;
    CMallaTri* out = BuildShadowCasterMesh(&mesh, &light, &first, &occluded, &outOfReach, &nearest, &farthest);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetTriangleCount(), 1);
    EXPECT_EQ(out->GetTriangle(0).material, &stone);
    EXPECT_EQ(out->GetTriangle(0).flags & 1u, 1u);
    EXPECT_EQ(first + occluded + outOfReach, 0);
    delete out;

    CMallaTri onlyGrass;
    onlyGrass.AddTriangle(c[0], c[1], c[2], &grass, 0);
    EXPECT_EQ(BuildShadowCasterMesh(&onlyGrass, &light, &first, &occluded, &outOfReach, &nearest, &farthest), nullptr);
}
