// The split of two-layer Multitexture triangles into one-layer materials.
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/MultitextureSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds Multitexture materials with one texture per layer, runs the splitter over them and checks
// which triangles come back with a one-layer copy. The first test feeds SplitMultitextureMaterials
// bare arrays: three floats a corner, three corners a triangle, and a material array that is
// rewritten in place. The second goes through a CMallaTri and SplitMultitextureEntry, so the
// weights come from a mesh channel. Layered returns a heap object that the calling test deletes.
// The materials made by the split are freed apart from it, by hand in the first test and through
// DeleteAll in the second.
CMaterial* Layered(const char* name, uint32_t flags) {
    CMaterial* m = new CMaterial;
    m->SetName(name);
    m->shaderType = SHADER_TYPE_MULTITEXTURE;
    m->shaderTypeName = "Multitexture";
    m->presetName = "Cobbles";
    m->flags = flags;
    m->shaderTextures[0].name = "moss.tga";
    m->shaderTextures[1].name = "stone.tga";
    return m;
}

} // namespace

TEST(MultitextureSplit, TrianglesOfOneLayerGetOneLayerMaterials) {
    // The flags carry two groups of bits so the checks can tell the halves apart: A keeps them
    // all, B drops 0x4000400 and keeps 0x20.
    CMaterial* glowing = Layered("Floor (+glowflick) (+glow)", 0x4000400u | 0x20u);
    CMaterial plain;
    plain.SetName("Plain");
    // The results are read by position in this list: glowing sits at 1, so its two halves are a[1]
    // and b[1].
    std::vector<CMaterial*> source = {&plain, glowing};
    // Corner weights: A (1, 0, 0), B (0, 1, 0), mixed (0.5, 0.5, 0).
    const float A[3] = {1, 0, 0}, B[3] = {0, 1, 0}, M[3] = {0.5f, 0.5f, 0};
    // Triangle 3 is all A but wears the plain material, so it must stay. Triangle 4 repeats
    // triangle 1 to show that a second B triangle reuses the same new material.
    const float* corners[5][3] = {{A, A, A}, {B, B, B}, {A, M, A}, {A, A, A}, {B, B, B}};
    std::vector<float> weights;
    for (auto& t : corners)
        for (const float* c : t)
            weights.insert(weights.end(), c, c + 3);
    CMaterial* materials[5] = {glowing, glowing, glowing, &plain, glowing};
    MultitextureSplitMesh mesh;
    mesh.triangleCount = 5;
    mesh.triangleMaterials = materials;
    mesh.blendWeights = weights.data();
    std::vector<CMaterial*> a, b;
    int layered = -1, countA = -1, countB = -1;
    // Triangles 0, 1, 2 and 4 wear the layered material, hence 4. Triangle 0 goes to A, 1 and 4 go
    // to B, and the mixed triangle 2 is in neither count. The result 2 matches the materials made,
    // not the three triangles moved.
    EXPECT_EQ(SplitMultitextureMaterials(&mesh, source, a, b, &layered, &countA, &countB), 2);
    EXPECT_EQ(layered, 4);
    EXPECT_EQ(countA, 1);
    EXPECT_EQ(countB, 2);
    ASSERT_NE(a[1], nullptr);
    ASSERT_NE(b[1], nullptr);
    EXPECT_EQ(materials[0], a[1]);
    EXPECT_EQ(materials[1], b[1]);
    EXPECT_EQ(materials[2], glowing); // mixed corners keep the two layers
    EXPECT_EQ(materials[3], &plain);
    EXPECT_EQ(materials[4], b[1]);    // the replacement is made once
    EXPECT_EQ(std::string(a[1]->GetName()), "Floor (+glowflick) (+glow) [A]");
    // The two suffixes are blanked, not cut out: 12 and 7 characters plus the three spaces around
    // them leave 22 blanks before [B].
    EXPECT_EQ(std::string(b[1]->GetName()), "Floor                      [B]");
    EXPECT_EQ(a[1]->flags, glowing->flags);
    EXPECT_EQ(b[1]->flags, 0x20u);
    for (CMaterial* m : {a[1], b[1]}) {
        EXPECT_EQ(m->shaderType, SHADER_TYPE_STANDARD);
        EXPECT_EQ(std::string(m->shaderTypeName.c_str()), "Standard");
        EXPECT_TRUE(!m->presetName.c_str() || !*m->presetName.c_str());
        EXPECT_TRUE(!m->shaderTextures[1].name.c_str() || !*m->shaderTextures[1].name.c_str());
    }
    EXPECT_EQ(std::string(a[1]->shaderTextures[0].name.c_str()), "moss.tga");
    EXPECT_EQ(std::string(b[1]->shaderTextures[0].name.c_str()), "stone.tga");

    // A mesh without weights, or with the per-triangle data set, is left alone.
    mesh.hasTriangleData = true;
    EXPECT_EQ(SplitMultitextureMaterials(&mesh, source, a, b, &layered, &countA, &countB), 0);
    // The test owns the two materials the split made as well as the one it built.
    delete a[1];
    delete b[1];
    delete glowing;
}

// The map build's split of a scene mesh: the first layer's share is the
// first value of corner channel 1 (what the G-buffer blends with); the new
// materials join the global list; a mesh with its own second coordinates
// (corner channel 3) keeps its materials.
TEST(MultitextureSplit, MapBuildEntriesSplitByTheirBlendChannel) {
    for (bool ownCoordinates : {false, true}) {
        CMaterial* layered = Layered("Mosaic", 0);
        CMallaTri mesh;
        mesh.SetVertexCount(3);
        mesh.SetTriangleCount(3);
        // The three triangles share the same three vertices, so their different weights can come
        // only from the per-corner channel entries.
        for (int t = 0; t < 3; ++t) {
            mesh.SetTriangleVertices(t, 0, 1, 2);
            mesh.SetTriangleMaterial(t, layered);
        }
        mesh.CreateChannel(1);
        const float share[3][3] = {{1, 1, 1}, {0, 0, 0}, {1, 0.5f, 1}};
        for (int t = 0; t < 3; ++t)
            for (int k = 0; k < 3; ++k)
                mesh.channels[1]->entries[t][k] = V3D(share[t][k], 0, 0);
        // The channel's presence is enough to stop the split; its entries are not filled in.
        if (ownCoordinates)
            mesh.CreateChannel(3);
        sMapPart entry;
        entry.mesh = &mesh;
        // The list is global, so the check is on its growth: two more after a split, none
        // otherwise.
        const int before = GetGlobalMaterialList().Count(false);
        EXPECT_EQ(SplitMultitextureEntry(&entry), !ownCoordinates);
        if (ownCoordinates) {
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(mesh.GetTriangle(t).material, layered);
            EXPECT_EQ(GetGlobalMaterialList().Count(false), before);
        } else {
            EXPECT_STREQ(mesh.GetTriangle(0).material->GetName(), "Mosaic [A]");
            EXPECT_STREQ(mesh.GetTriangle(1).material->GetName(), "Mosaic [B]");
            EXPECT_EQ(mesh.GetTriangle(2).material, layered);
            EXPECT_EQ(GetGlobalMaterialList().Count(false), before + 2);
        }
        // The mesh is a local, so the entry lets go of it before its own destructor runs.
        entry.mesh = nullptr;
        GetGlobalMaterialList().DeleteAll();
        delete layered;
    }
}
