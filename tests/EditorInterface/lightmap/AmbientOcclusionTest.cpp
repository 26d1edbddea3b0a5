// Baked ambient occlusion: the sampler against small hand-made map
// collisions (an open floor, a narrow pit) and the map build's pass over map
// parts: which triangles and parts it touches, one sampling per distinct
// corner, its offsets and ray counts, and the same answers on any number of
// line-check workers.
#include "EditorInterface/lightmap/AmbientOcclusion.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/Suelo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace ambient_occlusion_test {

using Tri = std::array<V3D, 3>;

// Up-facing quad at height y over [x0, x1] x [z0, z1].
std::vector<Tri> Floor(float x0, float z0, float x1, float z1, float y) {
    // Both triangles wind so that (b - a) x (c - a) points up. They share the diagonal from (x0,
    // z1) to (x1, z0), so the quad has six corners but four distinct ones.
    return {Tri{V3D(x0, y, z0), V3D(x0, y, z1), V3D(x1, y, z0)}, Tri{V3D(x1, y, z0), V3D(x0, y, z1), V3D(x1, y, z1)}};
}

// A vertical quad from a to b (on the floor) up to height h.
std::vector<Tri> Wall(const V3D& a, const V3D& b, float h) {
    // The quad faces along (b - a) x up, so the order of a and b picks the side: from (20, 0, 20)
    // to (80, 0, 20) it faces +z.
    const V3D up(0, h, 0);
    return {Tri{a, b, a + up}, Tri{b, b + up, a + up}};
}

CMallaTri* Mesh(const std::vector<Tri>& tris, CMaterial* material, const V3D& normal = V3D(0, 1, 0)) {
    CMallaTri* m = new CMallaTri();
    for (const Tri& t : tris) {
        CornerRecord c[3];
        // Position and normal are set below; clearing first keeps stack leftovers out of the other
        // fields.
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = t[size_t(k)].x;
            c[k].position[1] = t[size_t(k)].y;
            c[k].position[2] = t[size_t(k)].z;
            c[k].normal[0] = normal.x;
            c[k].normal[1] = normal.y;
            c[k].normal[2] = normal.z;
        }
        m->AddTriangle(c[0], c[1], c[2], material, 0);
    }
    return m;
}

// Holds a hand-made collision in s and the map parts of the pass side by side. They are
// independent: Collide adds what rays can hit, Add what gets occlusion written.
struct AmbientOcclusionTest : ::testing::Test {
    // Declared ahead of s because members are destroyed in reverse order, so the grid goes first.
    std::vector<std::unique_ptr<sCollisionMesh>> meshes; // outlive the grid's nodes
    CSuelo s;
    CMaterial standard, selfIlum;
    CMapPartList parts;
    LogCapture log;
    int savedThreads = 0;

    void SetUp() override {
        savedThreads = ChecklineThreadsVar().GetValue();
        // The grid reaches from -50 to 1100 in height, so it holds the 1000 deep pit and the
        // points sampled above its rim at 1050.
        s.grid.Setup(V3D(0, -50, 0), V3D(100, 1100, 100), 1, 10.0f, V3D(0, 0, 0), V3D(100, 0, 100));
        standard.shaderType = SHADER_TYPE_STANDARD;
        selfIlum.shaderType = SHADER_TYPE_SELFILUM;
        parts.Reserve(8);
        // A fixed seed makes the random draws repeat from test to test.
        SRand(30757);
    }
    void TearDown() override {
        // Runs after a failed test too, so no worker is left over when the old thread count goes
        // back into the global variable.
        StopCheckLineThreads();
        ChecklineThreadsVar().SetValue(savedThreads);
    }
    void Collide(const std::vector<Tri>& tris) {
        // The triangle mesh lives for this call only; the collision mesh built from it is what
        // stays, in meshes.
        std::unique_ptr<CMallaTri> m(Mesh(tris, nullptr));
        meshes.push_back(std::make_unique<sCollisionMesh>());
        s.AddMesh(meshes.back().get(), m.get(), nullptr);
    }
    // A floor pit 60 wide and 1000 deep over x, z in 20..80.
    void Pit() {
        std::vector<Tri> all = Floor(20, 20, 80, 80, 0);
        // The walls go round the floor in such an order that each one faces into the pit.
        for (const auto& w : {Wall(V3D(20, 0, 20), V3D(80, 0, 20), 1000), Wall(V3D(80, 0, 20), V3D(80, 0, 80), 1000),
                              Wall(V3D(80, 0, 80), V3D(20, 0, 80), 1000), Wall(V3D(20, 0, 80), V3D(20, 0, 20), 1000)})
            all.insert(all.end(), w.begin(), w.end());
        Collide(all);
    }
    sMapPart* Add(CMallaTri* mesh, uint32_t passBits = 2) {
        sMapPart* p = new sMapPart();
        p->mesh = mesh;
        p->passBits = passBits;
        parts.Append(p);
        return p;
    }
    uint32_t Rays(bool moreRays = false, float resolution = 1.0f) {
        // The ray counter runs on from call to call, so a pass is measured by the difference.
        const uint32_t before = AmbientOcclusionRayCount();
        LoadSceneAmbientOcclusion(&parts, moreRays, 800.0f, resolution, &s);
        return AmbientOcclusionRayCount() - before;
    }
};

TEST_F(AmbientOcclusionTest, OpenCornerIsZeroAndThePitBottomNearlyClosed) {
    Pit();
    // The point is 50 above the rim and looks up, so no ray hits and the result is exactly zero.
    EXPECT_EQ(SampleAmbientOcclusion(V3D(50, 1050, 50), V3D(0, 1, 0), 20, 1000, 800, &s), 0.0f);
    const float pit = SampleAmbientOcclusion(V3D(50, 0, 50), V3D(0, 1, 0), 20, 1000, 800, &s);
    // The rays are 800 long and the pit is 1000 deep, so a ray that climbs almost straight up hits
    // nothing. That is why the bound is 0.9 and not 1.
    EXPECT_GT(pit, 0.9f);
    EXPECT_LE(pit, 1.0f);
    // no rays, no answer; more than the sampler holds is cut to it
    EXPECT_EQ(SampleAmbientOcclusion(V3D(50, 0, 50), V3D(0, 1, 0), 20, 0, 800, &s), 0.0f);
    const uint32_t before = AmbientOcclusionRayCount();
    EXPECT_GT(SampleAmbientOcclusion(V3D(50, 0, 50), V3D(0, 1, 0), 20, 5000, 800, &s), 0.9f);
    EXPECT_EQ(AmbientOcclusionRayCount() - before, uint32_t(kOcclusionSamples));
}

TEST_F(AmbientOcclusionTest, PassWritesChannelOneOfCapableTrianglesOnly) {
    Pit();
    // small enough that every offset sphere stays inside the pit
    CMallaTri* bottom = Mesh(Floor(45, 45, 55, 55, 0), &standard);
    Add(bottom);
    CMallaTri* top = Mesh(Floor(45, 45, 55, 55, 1050), &standard);
    Add(top);
    // This mesh and the shadow mesh below lie on the same corners as bottom, so sampling them
    // would not change the ray count. Their missing channel 1 is what shows they were left out.
    CMallaTri* glow = Mesh(Floor(45, 45, 55, 55, 0), &selfIlum);
    Add(glow);
    CMallaTri* shadow = Mesh(Floor(45, 45, 55, 55, 0), &standard);
    Add(shadow, RENDERPASS_SHADOWS_OPT);
    CMallaTri* shadowAndDrawn = Mesh(Floor(45, 45, 55, 55, 0), &standard);
    // The shadow bit alone keeps a part out of the pass; together with another pass bit the part
    // is sampled.
    Add(shadowAndDrawn, RENDERPASS_SHADOWS_OPT | 2);
    // the pit's floor shares its corners with the drawn shadow part: 4 distinct keys, plus 4 on top
    EXPECT_EQ(Rays(), 8u * 100u);
    EXPECT_EQ(log.Count("time (ao): "), 1);
    // The loop below reads through these channels, so a missing one has to end the test here.
    ASSERT_NE(bottom->GetChannel(1), nullptr);
    ASSERT_NE(top->GetChannel(1), nullptr);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(bottom->GetChannel(1)->entries[t][k].x, 0.8f);
            EXPECT_EQ(top->GetChannel(1)->entries[t][k].x, 0.0f);
            // Exact equality holds because both parts take the value of one shared sampling.
            EXPECT_EQ(shadowAndDrawn->GetChannel(1)->entries[t][k].x, bottom->GetChannel(1)->entries[t][k].x);
        }
    EXPECT_EQ(glow->GetChannel(1), nullptr);
    EXPECT_EQ(shadow->GetChannel(1), nullptr);
}

TEST_F(AmbientOcclusionTest, EachDistinctCornerIsSampledOnceWithItsRayCount) {
    // The quad's two triangles go into separate parts, so the cases also show that corners are
    // shared across parts. With equal normals six corners make four keys; with different normals
    // the two on the diagonal split and make six.
    struct Case {
        V3D secondNormal;
        bool moreRays;
        uint32_t rays;
    } cases[] = {
        {V3D(0, 1, 0), false, 4u * 100u},  // two triangles of a quad share two corners
        {V3D(0, 0, 1), false, 6u * 100u},  // the same positions facing elsewhere are other corners
        {V3D(0, 1, 0), true, 4u * 1000u}, // "numrays" on
    };
    for (const Case& c : cases) {
        parts.Clear();
        parts.Reserve(2);
        std::vector<Tri> quad = Floor(30, 30, 70, 70, 0);
        Add(Mesh({quad[0]}, &standard));
        Add(Mesh({quad[1]}, &standard, c.secondNormal));
        EXPECT_EQ(Rays(c.moreRays), c.rays);
    }
}

TEST_F(AmbientOcclusionTest, OffsetIsTheLongestEdgeTimesResolutionWithinItsBounds) {
    const V3D o(0, 0, 0);
    // The longest edge is the slanted one: 0.58 x 10 = 5.8 is raised to 20, 40.1 x 10 = 401 is cut
    // to 100, and 5 x 10 = 50 passes unchanged.
    EXPECT_EQ(AmbientOcclusionOffset(o, V3D(0.5f, 0, 0), V3D(0, 0, 0.3f), 10.0f), 20.0f);
    EXPECT_EQ(AmbientOcclusionOffset(o, V3D(40, 0, 0), V3D(0, 0, 3), 10.0f), 100.0f);
    EXPECT_FLOAT_EQ(AmbientOcclusionOffset(o, V3D(3, 0, 0), V3D(0, 0, 4), 10.0f), 50.0f);
    char key[160];
    // The key is position and normal printed to six decimals, so corners that print alike count as
    // one.
    AmbientOcclusionCornerKey(V3D(1, 2, 3), V3D(0, 1, 0), key, int(sizeof(key)));
    EXPECT_STREQ(key, "1.000000 2.000000 3.000000 0.000000 1.000000 0.000000");
}

TEST_F(AmbientOcclusionTest, NoRayLengthSkipsThePassWithOneLine) {
    Add(Mesh(Floor(30, 30, 70, 70, 0), &standard));
    const uint32_t before = AmbientOcclusionRayCount();
    // A ray length of zero ends the pass before it casts a ray or creates channel 1.
    LoadSceneAmbientOcclusion(&parts, false, 0.0f, 1.0f, &s);
    EXPECT_EQ(AmbientOcclusionRayCount(), before);
    EXPECT_EQ(parts[0]->mesh->GetChannel(1), nullptr);
    EXPECT_EQ(log.Count("occlusion skipped"), 1);
}

TEST_F(AmbientOcclusionTest, WorkersGiveTheSameValuesAsTheCaller) {
    Pit();
    std::vector<float> first;
    // With 0 workers the caller does the line checks itself; that run gives the reference for the
    // run with 2.
    for (int workers : {0, 2}) {
        parts.Clear();
        parts.Reserve(1);
        CMallaTri* m = Mesh(Floor(30, 30, 70, 70, 0), &standard);
        Add(m);
        // The count has to be set before the start, which reads it.
        ChecklineThreadsVar().SetValue(workers);
        StartCheckLineThreads();
        // Makes sure the second run really has its workers, or the comparison would prove nothing.
        EXPECT_EQ(CheckLineWorkersRunning(), workers);
        // Both runs must draw the same random numbers, so the seed is set again right before the
        // pass.
        SRand(30757);
        Rays(true);
        StopCheckLineThreads();
        std::vector<float> values;
        for (int t = 0; t < m->triangleCount; ++t)
            for (int k = 0; k < 3; ++k)
                values.push_back(m->GetChannel(1)->entries[t][k].x);
        // Each run yields six values, so first is empty in the first round only. Later rounds are
        // compared bit for bit, without a tolerance.
        if (first.empty())
            first = values;
        else
            EXPECT_EQ(values, first);
    }
}

} // namespace ambient_occlusion_test
