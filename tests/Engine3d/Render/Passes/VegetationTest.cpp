// The vegetation presets, wind and constants, the grass and leaf builders on
// a hand-made map collision, and the light summed at a point.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/LightAtPoint.h"
#include "Engine3d/Render/Passes/Vegetation.h"
#include "Engine3d/Render/Passes/VegetationBuilders.h"
#include "Global/Math/Random.h"
#include "PhysX/MapCollisionQueryKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One file a test process, gone when it ends: test programs run side by side.
struct PresetsFile {
    std::string path = ::testing::TempDir() + "WindPresets_test." + std::to_string(::getpid()) + ".ini";
    ~PresetsFile() { std::remove(path.c_str()); }
} g_presetsFile;

// Each call truncates and rewrites the one shared file, so a caller has to load it before the next
// call. The stream is closed when the function returns, so the text is on disk by the time the
// returned path is opened.
std::string WritePresets(int sections) {
    const std::string& path = g_presetsFile.path;
    std::ofstream f(path);
    // This section has a Name too, but it must not take a slot: the tests expect slot 0 to hold
    // the first [Preset] section.
    f << "[Global]\nName=NotAPreset\n";
    for (int i = 0; i < sections; ++i) {
        f << "[Preset" << i << "]\n";
        if (i == 0)
            f << "Name=Meadow\nWindDirection=1.5\nWindWave=2\nWindOscilation=3\nWindQuickMove=4\nCharMov=yes\n";
        else if (i == 1)
            f << "Name=AVeryLongPresetNameThatRunsFarPastThirtyTwoBytes\n";
        else
            f << "Name=P" << i << "\nWindWave=" << i << "\n";
    }
    return path;
}

TEST(VegetationPresets, ReadInFileOrderWithDefaultsAndEightSlots) {
    RT::CVegetation v;
    ASSERT_TRUE(v.LoadWindPresets(WritePresets(10).c_str(), false));
    ASSERT_NE(v.presets[0], nullptr);
    EXPECT_STREQ(v.presets[0]->Name, "Meadow");
    EXPECT_EQ(v.presets[0]->WindDirection, 1.5f);
    EXPECT_EQ(v.presets[0]->WindQuickMove, 4.0f);
    EXPECT_EQ(v.presets[0]->CharMov, 1);
    // Missing keys read as 0 and no; a long name is cut to the field.
    ASSERT_NE(v.presets[1], nullptr);
    // The 48 characters written come back as 31, which with the terminator makes 32 bytes.
    EXPECT_EQ(std::string(v.presets[1]->Name).size(), 31u);
    EXPECT_EQ(v.presets[1]->WindWave, 0.0f);
    EXPECT_EQ(v.presets[1]->CharMov, 0);
    // Only eight sections are kept: the ninth and tenth are left out.
    EXPECT_STREQ(v.presets[7]->Name, "P7");
    // A failed lookup gives 0, which is also the index of "Meadow", so the result alone cannot
    // tell a miss from a hit on the first preset. "P8" was in the file but was not kept, so it
    // counts as a miss.
    EXPECT_EQ(v.GetWindPresetIndex("P8"), 0);
    EXPECT_EQ(v.GetWindPresetIndex("P3"), 3);
    EXPECT_EQ(v.GetWindPresetIndex("Nothing"), 0);
    // An index outside the eight slots is clamped to the nearest end: 12 reads slot 7 and -3 reads
    // slot 0.
    EXPECT_EQ(v.GetWindPreset(12), v.presets[7]);
    EXPECT_EQ(v.GetWindPreset(-3), v.presets[0]);

    // A short file leaves the later slots empty; a missing one all of them.
    ASSERT_TRUE(v.LoadWindPresets(WritePresets(2).c_str(), false));
    // Slot 5 held "P5" after the first load. Null here shows that a reload drops the old presets
    // and does not merely overwrite the ones it finds.
    EXPECT_EQ(v.GetWindPreset(5), nullptr);
    // A file that cannot be opened still counts as a successful load, so callers have to check the
    // preset pointer and not the return value.
    ASSERT_TRUE(v.LoadWindPresets("no/such/WindPresets.ini"));
    EXPECT_EQ(v.GetWindPreset(0), nullptr);
}

TEST(VegetationWind, BlowsOnlyWhileNoWindIsSet) {
    SceneSettingVars& s = GetSceneSettingVars();
    // The settings are shared by the whole process, so the copy is written back at the end to keep
    // the changes out of later tests.
    const SceneSettingVars saved = s;
    GetWind().vector = V3D(3, 0, 4);
    RT::CVegetation v;
    // The flag works the opposite way to its name: at 0 the update leaves time and wind vector at
    // zero, at 1 the wind blows.
    s.VegetationNoWind = 0;
    v.UpdateWind(0.5f);
    EXPECT_EQ(v.windTime, 0.0f);
    EXPECT_EQ(v.wind.LengthSq(), 0.0f);
    s.VegetationNoWind = 1;
    v.UpdateWind(0.5f);
    v.UpdateWind(0.5f);
    // 5 is the length of the wind (3, 0, 4) and 1.0 is the sum of the two 0.5 steps. Wind time
    // therefore runs faster in stronger wind: each step adds 5.5 * 0.5 = 2.75.
    EXPECT_FLOAT_EQ(v.windTime, (5.0f + 0.5f) * 1.0f);
    EXPECT_EQ(v.wind.x, 3.0f);
    s.VegetationNoWind = 0;
    v.UpdateWind(0.5f);
    // Switching the flag back clears the accumulated time; it does not pause it at 5.5.
    EXPECT_EQ(v.windTime, 0.0f);
    s = saved;
}

TEST(VegetationCharMovement, ReachesObjectsWithinTheirRadiusAndTwoHundred) {
    SceneSettingVars& s = GetSceneSettingVars();
    const SceneSettingVars saved = s;
    RT::CVegetation v;
    ASSERT_TRUE(v.LoadWindPresets(WritePresets(2).c_str(), false)); // slot 0 "Meadow" pushes
    RT::SetVegetationEffect(&v);
    CMaterial tree;
    tree.shaderType = SHADER_TYPE_TREE;
    s.VegetationCharPos[0] = 250; // the tree's centre is the origin
    sMeshPieceDraw part;
    // UsesCharMovement is given only the material, so the object's bounds reach it through this
    // global. It points at a local and has to be cleared before the function ends.
    g_pCurrentMeshNode = &part;
    struct Case {
        float radius;
        int charMov;
        bool expected;
    } cases[] = {{40, 1, false}, {60, 1, true}, {60, 0, false}};
    // Scaling by the root of 3 makes the half diagonal of the box equal to the wanted radius. With
    // the character 250 away, radius 40 reaches 240 and misses, while 60 reaches 260 and hits; the
    // last case repeats the hit with the setting off.
    for (const Case& c : cases) {
        const float h = c.radius / std::sqrt(3.0f);
        part.boxMin = V3D(-h, -h, -h);
        part.boxMax = V3D(h, h, h);
        s.RT_VegetationCharMov = c.charMov;
        EXPECT_EQ(UsesCharMovement(&tree), c.expected) << c.radius << " " << c.charMov;
    }
    g_pCurrentMeshNode = nullptr;
    RT::SetVegetationEffect(nullptr);
    s = saved;
}

// The pass's programs and material data --------------------------------------

TEST(VegetationPrograms, NinetySixVertexAndTwentyFivePixelKeysWithTheirDefines) {
    // The loops try every value of an 8-bit vertex key and a 6-bit pixel key, so a combination
    // wrongly allowed or refused changes a total even when no line below names it.
    int vertex = 0, pixel = 0;
    for (uint32_t k = 0; k < 256; ++k)
        vertex += RT::VegetationVertexKeyBuilt(k);
    for (uint32_t k = 0; k < 64; ++k)
        pixel += RT::VegetationPixelKeyBuilt(k);
    EXPECT_EQ(vertex, 96);
    EXPECT_EQ(pixel, 25);
    // Two kinds at once, a leaf pushed aside and a lone reflection are not built.
    EXPECT_FALSE(RT::VegetationVertexKeyBuilt(RT::VGVK_GRASS | RT::VGVK_TREE));
    EXPECT_FALSE(RT::VegetationVertexKeyBuilt(RT::VGVK_LEAF | RT::VGVK_CHARMOV));
    EXPECT_FALSE(RT::VegetationPixelKeyBuilt(RT::VGPK_WET_REFLECTION));
    EXPECT_FALSE(RT::VegetationPixelKeyBuilt(RT::VGPK_DEBUGCOLOR | RT::VGPK_ALPHATEST));
    // After the optional "DXTNORMAL;", in bit order.
    const std::string lead = RT::VegetationVertexDefines(0);
    // 0xA5 has bits 0, 2, 5 and 7 set, which give the four defines in that order.
    EXPECT_EQ(RT::VegetationVertexDefines(0xA5), lead + "DISOLVE;GRASS;CHARMOV;WET;");
    // 0x33 has four bits set (0, 1, 4 and 5) but five defines are expected, so the define list is
    // not a plain one-to-one copy of the key's bits.
    EXPECT_EQ(RT::VegetationPixelDefines(0x33), lead + "ALPHATEST;DOUBLEFACE;WET;WET_REFLECTION;DOUBLEFACE_SIGN;");
}

TEST(VegetationMaterialData, EachKindGetsItsTableAndGrassItsDefaults) {
    SceneSettingVars& s = GetSceneSettingVars();
    const SceneSettingVars saved = s;
    RT::CVegetation v;
    // Three sections put "P2" in slot 2. "Grass" and "Leaf" match no preset name and so fall back
    // to index 0.
    ASSERT_TRUE(v.LoadWindPresets(WritePresets(3).c_str(), false));
    RT::SetVegetationEffect(&v);
    struct Case {
        int kind;
        const char* typeName;
        int params;
        int preset;
    } cases[] = {{SHADER_TYPE_GRASS, "Grass", 13, 0}, {SHADER_TYPE_TREE, "P2", 5, 2}, {SHADER_TYPE_LEAF, "Leaf", 9, 0}};
    for (const Case& c : cases) {
        CMaterial m;
        m.shaderType = c.kind;
        m.shaderTypeName = c.typeName;
        ASSERT_TRUE(CreateVegetationMaterialShader(&m));
        ASSERT_NE(m.shaderData, nullptr);
        EXPECT_EQ(m.shaderData->count, c.params) << c.typeName;
        // The shader-kind name picks the wind preset by name.
        EXPECT_EQ(*static_cast<int32_t*>(m.shaderData->FindParam("WindPreset")->GetData()), c.preset) << c.typeName;
        if (c.kind == SHADER_TYPE_GRASS) {
            // GetData returns an untyped pointer, so each cast has to match the stored type: a
            // byte for the switch, a float for the distance and a 32-bit integer for the preset
            // index.
            EXPECT_EQ(*static_cast<uint8_t*>(m.shaderData->FindParam("GrassBend")->GetData()), 1);
            EXPECT_EQ(*static_cast<float*>(m.shaderData->FindParam("GrassDistance")->GetData()), 8000.0f);
        }
        DestroyVegetationMaterialShader(&m);
        EXPECT_EQ(m.shaderData, nullptr);
    }
    // With the effect off no vegetation data is made.
    s.RT_Vegetation = 0;
    CMaterial grass;
    grass.shaderType = SHADER_TYPE_GRASS;
    grass.shaderTypeName = "Grass";
    // Success is reported although nothing was made. Code that uses shaderData must therefore test
    // the pointer, not this result.
    EXPECT_TRUE(CreateVegetationMaterialShader(&grass));
    EXPECT_EQ(grass.shaderData, nullptr);
    RT::SetVegetationEffect(nullptr);
    s = saved;
}

// SetMaterial's keys on the recording device: grass within the character's
// reach takes the char-move variant, a leaf there never does.
struct VegetationPass : RenderCoreTest {
    SceneSettingVars saved;
    void SetUp() override {
        RenderCoreTest::SetUp();
        // The settings are copied before a test body can change them, and the engine and pipeline
        // variables go back to their defaults, so each test starts from the same state whatever
        // ran before it.
        saved = GetSceneSettingVars();
        InstallRenderPasses();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
    }
    void TearDown() override {
        // The node pointer refers to a local of the test body, which is gone by now, so it is
        // cleared before the base class tears down the renderer.
        g_pCurrentMeshNode = nullptr;
        GetSceneSettingVars() = saved;
        RenderCoreTest::TearDown();
    }
};

TEST_F(VegetationPass, GrassNearTheCharacterBendsAwayAndLeavesNever) {
    UseRecording(320, 240);
    Restore();
    auto* pass = g_pRenderFrame ? dynamic_cast<RT::CVegetation*>(g_pRenderFrame->GetEffect(27)) : nullptr;
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->ValidVertexKeys(), 96);
    EXPECT_EQ(pass->ValidPixelKeys(), 25);
    ASSERT_TRUE(pass->LoadWindPresets(WritePresets(2).c_str(), false)); // "Meadow" pushes
    sMeshPieceDraw part;
    part.boxMin = V3D(-50, 0, -50);
    part.boxMax = V3D(50, 10, 50);
    g_pCurrentMeshNode = &part;
    // x = 20 lies inside the part's box, so distance rules out none of the three kinds. The
    // missing char-move bit of the leaf can then come only from its kind.
    GetSceneSettingVars().VegetationCharPos[0] = 20;
    struct Case {
        int kind;
        uint32_t vertexKey;
        uint32_t pixelKey;
    } cases[] = {{SHADER_TYPE_GRASS, RT::VGVK_GRASS | RT::VGVK_CHARMOV, RT::VGPK_DOUBLEFACE},
                 {SHADER_TYPE_TREE, RT::VGVK_TREE | RT::VGVK_CHARMOV, 0},
                 {SHADER_TYPE_LEAF, RT::VGVK_LEAF, 0}};
    for (const Case& c : cases) {
        CMaterial m;
        m.shaderType = c.kind;
        m.shaderTypeName = "Meadow";
        ASSERT_TRUE(CreateVegetationMaterialShader(&m));
        // IsActive does more than answer: after it the pass is the current render pipeline, as the
        // next line checks. Render ends that, so the two calls belong together around SetMaterial.
        ASSERT_TRUE(pass->IsActive());
        EXPECT_EQ(GetRenderPipeline(), pass);
        // The material of the previous turn is already destroyed. Marking the cache as not valid
        // keeps anything remembered from it from standing in for this one when the keys are worked
        // out.
        RenderPipelineMatCache().valid = false;
        pass->SetMaterial(&m);
        EXPECT_EQ(pass->vertexKey, c.vertexKey) << c.kind;
        EXPECT_EQ(pass->pixelKey, c.pixelKey) << c.kind;
        pass->Render();
        EXPECT_NE(GetRenderPipeline(), pass);
        DestroyVegetationMaterialShader(&m);
    }
    EXPECT_FALSE(Logged("ERROR")) << "a vegetation program failed";
}

// Grass blades -------------------------------------------------------------

struct CornerExpect {
    // x and y are compared with the corner's uv, and value with the first component of channel 0.
    float x, y, value;
};

void ExpectCorner(const CornerRecord& r, const CornerExpect& e) {
    EXPECT_EQ(r.uv[0], e.x);
    EXPECT_EQ(r.uv[1], e.y);
    EXPECT_FLOAT_EQ(r.channel[0][0], e.value);
}

TEST(GrassBlade, CornerTableAndTriangleOrder) {
    CMaterial grass;
    grass.shaderType = SHADER_TYPE_GRASS;
    const V3D n(0, 1, 0);
    // The order rows below index these tables. The quad's triangles (3, 0, 1) and (1, 2, 3) share
    // the edge from corner 1 to corner 3; the single blade replaces the two corners at -1 by one
    // at x = 0.
    const CornerExpect quad[4] = {{1, 0, 0.7f}, {-1, 0, 0.5f}, {-1, -1, 0}, {1, -1, 0.2f}};
    const CornerExpect tri[3] = {{1, 0, 0.7f}, {-1, 0, 0.5f}, {0, -1, 0.1f}};
    struct Case {
        bool single;
        int triangles;
        // A single blade uses just the first row; its second row is filler that the loop over
        // triangles does not reach.
        int order[2][3];
    } cases[] = {{false, 2, {{3, 0, 1}, {1, 2, 3}}}, {true, 1, {{2, 0, 1}, {0, 0, 0}}}};
    for (const Case& c : cases) {
        CMallaTri mesh;
        mesh.CreateChannel(0);
        mesh.CreateChannel(1);
        BuildGrassBlade(10, 2, 30, &grass, n, 1.5f, 0.25f, &mesh, c.single);
        ASSERT_EQ(mesh.GetTriangleCount(), c.triangles);
        for (int t = 0; t < c.triangles; ++t)
            for (int k = 0; k < 3; ++k) {
                const CornerRecord r = mesh.GetCorner(t, k);
                ExpectCorner(r, c.single ? tri[c.order[t][k]] : quad[c.order[t][k]]);
                // With all corners at one position, the uv pair is what tells them apart and
                // carries the shape of the blade.
                EXPECT_EQ(r.position[0], 10.0f); // every corner keeps the root
                EXPECT_EQ(r.position[1], 2.0f);
                EXPECT_EQ(r.normal[1], 1.0f);
                EXPECT_EQ(r.channel[0][1], 1.5f);
                EXPECT_EQ(r.channel[1][2], 0.25f);
            }
        EXPECT_EQ(mesh.GetTriangle(0).material, &grass);
    }
}

TEST(GrassBlade, SameGroundPointSameRandomValue) {
    CMaterial grass;
    // Every call builds into a fresh mesh and reads the third component of channel 0, where the
    // blade's random value is stored.
    auto randomAt = [&](float x, float y, float z) {
        CMallaTri mesh;
        mesh.CreateChannel(0);
        mesh.CreateChannel(1);
        BuildGrassBlade(x, y, z, &grass, V3D(0, 1, 0), 1, 0, &mesh, true);
        return mesh.GetCorner(0, 0).channel[0][2];
    };
    const float a = randomAt(100, 5, 40);
    // These draws move the shared generator on between the two builds. An equal value afterwards
    // shows that it depends on the position and not on how many numbers were drawn before.
    Rand();
    Rand();
    EXPECT_EQ(randomAt(100, 5, 40), a);
    // Adding a half and taking the floor rounds to the nearest whole number, so the check passes
    // only if a * 127 is whole already; 64/127, for example, gives 64.
    EXPECT_EQ(a * 127.0f, std::floor(a * 127.0f + 0.5f)); // steps of 1/127
    EXPECT_GE(a, 0.0f);
    EXPECT_LE(a, 1.0f);
}

struct GrassOnMap : MapQueryFixture {
    void SetUp() override {
        MapQueryFixture::SetUp();
        sCollisionMesh* floor = Add(Floor(0, 0, 100, 100, 0));
        // The slot is one more than the sector, so this face belongs to group 2, the last entry of
        // the three-entry table used below.
        floor->sectorSlot = 3; // sector 2
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        GetWorld3D()->mapCollision = &s;
    }
    void TearDown() override {
        // The collision belongs to the fixture and is only lent to the world, so it is detached
        // before the world is released.
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        GetVegetationBuilderVars() = VegetationBuilderVars();
    }
};

TEST_F(GrassOnMap, BladesFindTheGroundAndItsGroup) {
    CMaterial grass;
    CMallaTri mesh;
    mesh.CreateChannel(0);
    mesh.CreateChannel(1);
    ASSERT_TRUE(PlaceGrassBlade(55, 20, 45, &grass, V3D(0, 1, 0), 1, &mesh, false));
    ASSERT_EQ(mesh.GetTriangleCount(), 2);
    EXPECT_NEAR(mesh.GetCorner(0, 0).position[1], 0.0f, 0.01f);

    // Ground farther below than the check distance, or none at all.
    GetVegetationBuilderVars().GrassCheckDistance = 10;
    // The start point is 20 above the floor, more than the 10 allowed, so no blade is placed.
    EXPECT_FALSE(PlaceGrassBlade(55, 20, 45, &grass, V3D(0, 1, 0), 1, &mesh, false));
    GetVegetationBuilderVars().GrassCheckDistance = 300;
    // With 300 allowed the height is no longer the obstacle; this point fails because there is no
    // floor under it.
    EXPECT_FALSE(PlaceGrassBlade(500, 20, 500, &grass, V3D(0, 1, 0), 1, &mesh, false));

    // The blade goes to its face's group; a group beyond the table adds nothing.
    CMallaTri groups[3];
    CMallaTri* table[3] = {&groups[0], &groups[1], &groups[2]};
    for (CMallaTri& g : groups) {
        g.CreateChannel(0);
        g.CreateChannel(1);
    }
    ASSERT_TRUE(PlaceGrassBladeInGroup(55, 20, 45, &grass, V3D(0, 1, 0), 1, table, 3, false));
    EXPECT_EQ(groups[2].GetTriangleCount(), 2);
    EXPECT_EQ(groups[0].GetTriangleCount() + groups[1].GetTriangleCount(), 0);
    // The same blade again, with the table declared one entry shorter: group 2 is now out of range
    // and the call reports failure.
    EXPECT_FALSE(PlaceGrassBladeInGroup(55, 20, 45, &grass, V3D(0, 1, 0), 1, table, 2, false));
}

// Leaf cards ------------------------------------------------------------------

struct TreeFixture {
    // Triangles refer to these materials by address, so the fixture has to outlive every mesh
    // built from it, including the result.
    CMaterial bark, leaf;
    CMallaTri mesh;
    TreeFixture(bool colours, bool leafMaterial) {
        bark.shaderType = SHADER_TYPE_TREE;
        leaf.shaderType = SHADER_TYPE_LEAF;
        if (colours)
            mesh.CreateChannel(0);
        // A 200-unit box from (0,0,0): one anchor candidate near the centre of
        // the first 100-unit cell, one farther from it, one at the box centre.
        AddTri(V3D(48, 52, 50), V3D(10, 10, 10), V3D(200, 200, 200), &bark);
        AddTri(V3D(100, 100, 100), V3D(0, 0, 0), V3D(0, 0, 0), &bark);
        if (leafMaterial)
            AddTri(V3D(0, 0, 0), V3D(1, 0, 0), V3D(0, 1, 0), &leaf);
    }
    // Channel 0 carries both inputs of the leaf builder: the first component is the card size and
    // the third marks the corner as an anchor.
    void AddTri(const V3D& a, const V3D& b, const V3D& c, CMaterial* m) {
        CornerRecord r[3] = {};
        const V3D p[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            r[k].position[0] = p[k].x;
            r[k].position[1] = p[k].y;
            r[k].position[2] = p[k].z;
            // Anchors: the first two corners of bark triangles; red is the size.
            r[k].channel[0][0] = 0.5f;
            // The test on x and y keeps the (0, 0, 0) filler corners from becoming anchors. A real
            // anchor must therefore not have both x and y at 0, and a third corner is not marked
            // either.
            r[k].channel[0][2] = (m == &bark && k < 2 && !(p[k].x == 0 && p[k].y == 0)) ? 1.0f : 0.0f;
        }
        mesh.AddTriangle(r[0], r[1], r[2], m, 0);
    }
    // A card is two triangles with the leaf material, hence the halving.
    int LeafCards(const CMallaTri* out) const {
        int n = 0;
        for (int t = 0; t < out->GetTriangleCount(); ++t)
            n += out->GetTriangle(t).material == &leaf;
        return n / 2;
    }
};

TEST(LeafCards, OneCardPerCellAtTheAnchorNearestTheCentre) {
    TreeFixture tree(true, true);
    // The last argument keeps the bark in the result. The caller owns the returned mesh and
    // deletes it.
    CMallaTri* out = BuildVegetationMesh(&tree.mesh, false, false, 0.5f, true);
    ASSERT_NE(out, nullptr);
    // Both bark triangles copied; anchors (48,52,50) and (10,10,10) share the
    // first cell, (100,100,100) sits in the next.
    int bark = 0;
    for (int t = 0; t < out->GetTriangleCount(); ++t)
        bark += out->GetTriangle(t).material == &tree.bark;
    EXPECT_EQ(bark, 2);
    ASSERT_EQ(tree.LeafCards(out), 2);
    bool sawNear = false, sawFar = false;
    for (int t = 0; t < out->GetTriangleCount(); ++t) {
        if (out->GetTriangle(t).material != &tree.leaf)
            continue;
        const CornerRecord r = out->GetCorner(t, 0);
        // The first cell's centre is (50, 50, 50). The anchor (48, 52, 50) is about 2.8 away and
        // (10, 10, 10) about 69, so only the first may appear.
        sawNear |= r.position[0] == 48.0f;
        sawFar |= r.position[0] == 10.0f;
        if (r.position[0] == 100.0f) {
            EXPECT_FLOAT_EQ(r.channel[1][0], 0.5f); // box centre, no second colours
        }
        if (r.position[0] == 48.0f) {
            EXPECT_EQ(r.channel[0][1], 0.5f); // size from the red component
        }
    }
    EXPECT_TRUE(sawNear);
    EXPECT_FALSE(sawFar);
    // The leaf triangles are (0, 1, 2) and (2, 3, 0) of the leaf corners.
    const int first = 2;
    // The two bark triangles come first, so the cards start at index 2.
    EXPECT_EQ(out->GetCorner(first, 0).uv[0], -1.0f);
    EXPECT_EQ(out->GetCorner(first, 0).uv[1], 1.0f);
    EXPECT_EQ(out->GetCorner(first + 1, 1).uv[0], -1.0f);
    EXPECT_EQ(out->GetCorner(first + 1, 1).uv[1], -1.0f);
    delete out;
}

TEST(LeafCards, AmbientOcclusionFallsToZeroAtTheBoxSurface) {
    // The box runs from 0 to 200, with centre 100 and half size 100. This anchor's offset is (1,
    // 1, 1) in half sizes, length 1.73, capped to 1, which leaves a value of 0. The anchor at the
    // centre has distance 0 and gets 0.5 in the test above.
    TreeFixture tree(true, true);
    // A corner of the box at (200,200,200) made an anchor: d = |(1,1,1)| capped at 1.
    tree.AddTri(V3D(200, 200, 200), V3D(0, 0, 0), V3D(0, 0, 0), &tree.bark);
    // The bark is left out this time, so triangle 0 is already a leaf triangle and its uv can be
    // checked directly below.
    CMallaTri* out = BuildVegetationMesh(&tree.mesh, true, false, 0.5f, false);
    bool seen = false;
    for (int t = 0; t < out->GetTriangleCount(); ++t) {
        const CornerRecord r = out->GetCorner(t, 0);
        if (r.position[0] == 200.0f) {
            seen = true;
            EXPECT_EQ(r.channel[1][0], 0.0f);
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(out->GetCorner(0, 0).uv[1], 0.0f); // billboard corners
    delete out;
}

TEST(LeafCards, NothingGrowsWithoutColoursLeafMaterialOrAUsableCell) {
    struct Case {
        bool colours, leaf;
        float cell;
        bool keep;
        int triangles;
    } cases[] = {
        {false, true, 100, true, 2},  // no colours: the bark only
        {true, false, 100, true, 2},  // no Leaf material
        {true, false, 100, false, 0}, // and the bark discarded
        {true, true, 0, true, 2},     // no cell size: no grid, the bark kept
        {true, true, -5, true, 2},
        {true, true, 0.001f, true, 2}, // far too many cells
    };
    for (const Case& c : cases) {
        // The cell size divides the box into the grid, so it has to be checked before use: 0.001
        // on a 200-unit box would ask for 200,000 cells along each axis.
        GetVegetationBuilderVars().LeafMinDistance = c.cell;
        TreeFixture tree(c.colours, c.leaf);
        CMallaTri* out = BuildVegetationMesh(&tree.mesh, false, true, 0.5f, c.keep);
        ASSERT_NE(out, nullptr);
        // The fixture's own leaf triangle is not copied: with a leaf material the input has three
        // triangles, yet two come out.
        EXPECT_EQ(out->GetTriangleCount(), c.triangles) << c.cell;
        delete out;
    }
    // Back to the defaults, as the other leaf tests rely on the standard cell size.
    GetVegetationBuilderVars() = VegetationBuilderVars();
}

// Lighting at a point -----------------------------------------------------------

// Red 100 at intensity 1 with nothing taken off.
const float kFull = 100.0f / 255.0f * 0.45f;

struct LitPoint : MapQueryFixture {
    CLuz light;
    void SetUp() override {
        MapQueryFixture::SetUp();
        light.kind = CLuz::KIND_OMNI;
        light.colour = {{100, 200, 255, 0}, 1.0f};
        light.range = 100;
        // A fraction of the range: light is full up to 50 units and then falls in a straight line
        // to 0 at 100.
        light.attStart = 0.5f;
        light.device.position = V3D(0, 0, 0);
    }
    float Red(const V3D& p, bool shadow = false) {
        // AddLightAtPoint adds to what is already there, so the sum has to start from zero.
        float c[4] = {0, 0, 0, 0};
        AddLightAtPoint(c, &light, p, shadow, false);
        return c[0];
    }
};

TEST_F(LitPoint, OmniFallsOffFromTheAttenuationStartToTheRange) {
    // 75 lies halfway between 50 and 100: (100 - 75) / 50 = 0.5. The range itself already counts
    // as dark.
    EXPECT_FLOAT_EQ(Red(V3D(75, 0, 0)), kFull * 0.5f);
    EXPECT_FLOAT_EQ(Red(V3D(30, 0, 0)), kFull);
    EXPECT_EQ(Red(V3D(100, 0, 0)), 0.0f);
    EXPECT_EQ(Red(V3D(150, 0, 0)), 0.0f);
}

TEST_F(LitPoint, BoxLightFadesTowardItsSides) {
    light.boxLight = 1;
    light.boxSize = V3D(100, 100, 100);
    // The point is taken into the box's own space by this matrix; identity leaves the box centred
    // on the origin and aligned with the axes.
    light.inverseWorld.SetIdentity();
    EXPECT_FLOAT_EQ(Red(V3D(0, 0, 0)), kFull);
    // The box reaches 50 to each side, so 25 is halfway out and gets half the light, while 60 lies
    // outside.
    EXPECT_FLOAT_EQ(Red(V3D(25, 0, 0)), kFull * 0.5f);
    EXPECT_EQ(Red(V3D(0, 60, 0)), 0.0f);
}

TEST_F(LitPoint, SkyAddsAmbientAndFixedWhateverTheDistance) {
    light.sky = 1;
    light.ambientColour = {{10, 0, 0, 0}, 2.0f};
    light.fixedColour = {{50, 0, 0, 0}, 1.0f};
    const float expected = (10.0f * 2.0f + 50.0f * 0.4f) / 255.0f + 100.0f / 255.0f * 0.45f;
    // The fourth component takes the additions too; the caller clears it.
    float c[4] = {0, 0, 0, 7};
    // 5000 is far beyond the range of 100, yet nothing is taken off: 40/255 from ambient and fixed
    // plus 45/255 from the light's own colour.
    AddLightAtPoint(c, &light, V3D(5000, 0, 0), false, false);
    EXPECT_FLOAT_EQ(c[0], expected);
    // The value stays at 7 because the fourth component of all three colours is 0.
    EXPECT_FLOAT_EQ(c[3], 7.0f);
}

TEST_F(LitPoint, WallOnTheSegmentShadowsTheLight) {
    Add({Tri{V3D(50, -40, 0), V3D(50, 40, 0), V3D(50, -40, 40)},
         Tri{V3D(50, 40, 0), V3D(50, 40, 40), V3D(50, -40, 40)}});
    CreateWorld3D();
    GetWorld3D()->mapCollision = &s;
    // The segment to (80, 10, 10) crosses the wall's plane at (50, 10, 10), inside its first
    // triangle. The point is 60 from the light, so it is still partly lit without the wall.
    light.device.position = V3D(20, 10, 10);
    light.castsShadow = 1;
    // Whether the light casts a shadow is decided by HasShadow and not by the flag alone, so the
    // expectation follows its answer: full darkness, or no change.
    const bool shadows = light.HasShadow();
    const float open = Red(V3D(80, 10, 10), false);
    EXPECT_GT(open, 0.0f);
    EXPECT_EQ(Red(V3D(80, 10, 10), true), shadows ? 0.0f : open);
    // At x = 40 the segment ends before the wall at 50, so asking for shadows must not alter the
    // light.
    EXPECT_EQ(Red(V3D(40, 10, 10), true), Red(V3D(40, 10, 10), false)); // same side
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
}

} // namespace
