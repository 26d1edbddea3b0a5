// The grass map: save and load with renumbering by the "/map/" rule, files
// with too many names, damaged counts, a failed save that keeps the old file,
// the preview's early exits, its mesh drawn with the level's meshes while it
// exists, and the painter's entry points; the sample
// level's own grass map against the grass material its scene brings.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Engine/PointGrid.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/VegetationMesh.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Stands in for the grass materials. A painted point's value is the position in this list plus
// one, and 0 means no material, so reordering the list is how a test forces renumbering.
std::vector<std::string> g_names;
int Count() {
    return int(g_names.size());
}
// The caller must pass a position below Count(), as it isn't checked here; a name longer than the
// buffer is cut.
void Name(int preset, char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s", g_names[size_t(preset)].c_str());
}

const char* const kLevel = "Levels/A/Map/Map3D.m3d";

// Sets up a level folder and makes g_names the source of grass materials. A test fills g_names,
// calls Init, then paints points with Add or writes a grass file by hand, and reads the grid back
// through Points as pairs of x and value. The grass map and its source are global, so TearDown
// releases them.
struct GrassTest : ::testing::Test {
    LooseDataFolder folder;
    void SetUp() override {
        std::filesystem::create_directories("Levels/A/Map");
        GrassPresetSource s;
        s.count = &Count;
        s.name = &Name;
        SetGrassPresetSource(s);
    }
    void TearDown() override {
        GrassRelease();
        // With no source set, GrassInit lists the loaded materials, which the GrassMaterials tests
        // below depend on.
        SetGrassPresetSource(GrassPresetSource());
        g_names.clear();
    }
    // Call it after each change to g_names, so that the grass map works with the new list.
    static void Init() { GrassInit(kLevel, V3D(-5000, -100, -5000), V3D(5000, 1000, 5000)); }
    // The inserted point is left to the grid, so nothing deletes it here.
    static void Add(float x, uint32_t value) { ASSERT_TRUE(GrassInsertPoint(new sGridPoint{x, 0, 0, value})); }
    // The x coordinate identifies a point. The pairs come in the order the grid visits them, and
    // the tests compare that order too.
    static std::vector<std::pair<float, uint32_t>> Points() {
        std::vector<std::pair<float, uint32_t>> out;
        GrassGrid()->ForEach([&](const sGridPoint& p) { out.push_back({p.x, p.value}); });
        return out;
    }
    // A grass file written by hand: names, then the points.
    static void WriteFile(int32_t nameCount, int namesWritten, const std::vector<std::pair<float, uint32_t>>& points) {
        cChunkStream w;
        ASSERT_EQ(w.Open(GrassPath(), "wb"), 0);
        w.BeginUnsizedChunk("MATG");
        w.WriteInt(nameCount);
        for (int i = 0; i < namesWritten; ++i)
            w.WriteString(("x/Map/grass" + std::to_string(i)).c_str());
        w.EndChunk("MATG");
        w.BeginUnsizedChunk("POCL");
        w.WriteInt(int32_t(points.size()));
        for (const auto& p : points) {
            for (float f : {p.first, 0.0f, 0.0f})
                w.WriteFloat(f);
            // The value is written as four raw bytes after the three floats of the position.
            w.WriteBytes(&p.second, 4);
        }
        w.EndChunk("POCL");
        w.Close();
    }
};

// Saved values are positions in the old list, so loading has to translate them by name. Only the
// part from "/map/" on is compared, without regard to case, which lets a level's folder be moved
// or renamed.
TEST_F(GrassTest, SaveAndLoadRenumbersByTheMapPartWithoutRegardToCase) {
    g_names = {"Levels/A/Map/grass.mtl#Short", "bmp/mtl/Map/Fields.mtl#Tall", "bmp/gone.mtl#Old"};
    Init();
    EXPECT_STREQ(GrassPath(), "Levels/A/Map/Grass.bin");
    Add(10, 1);
    Add(20, 2);
    Add(30, 3);
    Add(40, 0);
    ASSERT_TRUE(SaveGrassMap());

    // The level moved: other folders and letter case before and inside "/map/".
    g_names = {"D:/Other/MAP/FIELDS.MTL#tall", "levels/b/map/Grass.mtl#short"};
    Init();
    EXPECT_EQ(GrassMaterialCount(), 2);
    ASSERT_TRUE(LoadGrassMap());
    // The point at 10 used the old first name, grass.mtl#Short, now second in the list, so 1
    // becomes 2. The point at 20 goes from 2 to 1 in the same way. The old third name has no match
    // now and its point gets 0; a 0 stays 0.
    const std::vector<std::pair<float, uint32_t>> expected = {{10, 2}, {20, 1}, {30, 0}, {40, 0}};
    EXPECT_EQ(Points(), expected);
}

TEST_F(GrassTest, MissingFileAndEmptyStatesFailCleanly) {
    Init();
    EXPECT_FALSE(LoadGrassMap());
    EXPECT_EQ(GrassGrid()->PointCount(), 0);
    EXPECT_TRUE(BuildGrassPreview(0));    // only drops the previous preview
    EXPECT_FALSE(BuildGrassPreview(100)); // no grass materials
    EXPECT_EQ(GrassPreviewMesh(), nullptr);
    // After the release there is no grid, and each of the calls below has to report failure.
    GrassRelease();
    EXPECT_FALSE(SaveGrassMap());
    EXPECT_FALSE(LoadGrassMap());
    EXPECT_FALSE(GrassInsertPoint(nullptr));
    // Starts at -1 to show that the count is set to 0 even when the search fails.
    int count = -1;
    EXPECT_FALSE(GrassFindInSphere(0, 0, 0, 10, 4, nullptr, &count));
    EXPECT_EQ(count, 0);
}

TEST_F(GrassTest, MoreThanSixtyThreeNamesAreCutAndValuesBeyondTheTableReadAsZero) {
    g_names = {"y/map/grass62", "y/map/grass0"};
    Init();
    // Values 1 to 63 stand for grass0 to grass62. The points follow all 70 names, so the loader
    // has to get past the unused ones to reach them.
    WriteFile(70, 70, {{1, 63}, {2, 64}, {3, 70}, {4, 1}, {5, 0xFFFFFFFFu}});
    LogCapture log;
    ASSERT_TRUE(LoadGrassMap());
    EXPECT_EQ(log.Count("only the first 63 are used"), 1);
    // 63 is grass62, first in the current list, so it becomes 1; 1 is grass0, which becomes 2. 64,
    // 70 and 0xFFFFFFFF are beyond the 63 names kept and become 0.
    const std::vector<std::pair<float, uint32_t>> expected = {{1, 1}, {2, 0}, {3, 0}, {4, 2}, {5, 0}};
    EXPECT_EQ(Points(), expected);
}

TEST_F(GrassTest, DamagedNameCountsEndTheLoad) {
    g_names = {"y/map/grass0"};
    Init();
    // One count far beyond the two names in the file and one below zero; each must end the load
    // with an error in the log.
    for (int32_t count : {0x7FFFFFFF, -3}) {
        WriteFile(count, 2, {{1, 1}});
        LogCapture log;
        EXPECT_FALSE(LoadGrassMap()) << count;
        EXPECT_GE(log.Count("ERROR : LoadGrassMap"), 1);
    }
    // A name longer than its buffer.
    cChunkStream w;
    ASSERT_EQ(w.Open(GrassPath(), "wb"), 0);
    w.BeginUnsizedChunk("MATG");
    w.WriteInt(1);
    // 400 characters without a "/map/" part.
    w.WriteString(std::string(400, 'g').c_str());
    w.EndChunk("MATG");
    w.Close();
    EXPECT_FALSE(LoadGrassMap());
}

TEST_F(GrassTest, AFailedSaveKeepsTheFileAndThePaintedPoints) {
    g_names = {"y/map/grass0"};
    Init();
    Add(10, 1);
    ASSERT_TRUE(SaveGrassMap());
    const auto before = std::filesystem::file_size(GrassPath());
    Add(20, 1);
    // The temporary file cannot be made: a folder stands in its place.
    const std::string temp = std::string(GrassPath()) + "." + std::to_string(getpid()) + ".tmp";
    std::filesystem::create_directory(temp);
    LogCapture log;
    EXPECT_FALSE(SaveGrassMap());
    // The folder has to go before the next save, which needs the same name.
    std::filesystem::remove(temp);
    EXPECT_EQ(std::filesystem::file_size(GrassPath()), before);
    EXPECT_EQ(GrassGrid()->PointCount(), 2);
    ASSERT_TRUE(SaveGrassMap());
    ASSERT_TRUE(LoadGrassMap());
    // Two points, not four: loading replaces what is in the grid and does not add to it.
    EXPECT_EQ(GrassGrid()->PointCount(), 2);
}

TEST_F(GrassTest, PainterEntryPointsReachTheGrid) {
    g_names = {"y/map/grass0"};
    Init();
    sGridPoint* p = new sGridPoint{100, 0, 100, 1};
    ASSERT_TRUE(GrassInsertPoint(p));
    Add(4000, 1);
    sGridPoint* found[4];
    int count = 0;
    // The point at (100, 0, 100) is about 14 units from the centre, within the radius of 50; the
    // one at x = 4000 is far outside.
    EXPECT_TRUE(GrassFindInSphere(90, 0, 90, 50, 4, found, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(found[0], p);
    // Removing a point only takes it out of the grid. It then belongs to the caller, who deletes
    // it, and it must be out of the grid before that.
    GrassRemovePoint(p);
    delete p;
    GrassRemoveIf([](const sGridPoint& q) { return q.x > 3000; });
    EXPECT_EQ(GrassGrid()->PointCount(), 0);
    // No vegetation effect yet: no tuft finds a floor, so there is no preview mesh.
    Add(0, 1);
    EXPECT_TRUE(BuildGrassPreview(10000));
    EXPECT_EQ(GrassPreviewMesh(), nullptr);
    EXPECT_FALSE(AddGrassToMeshes(nullptr, 0));
}

// A blade as one triangle on the point, no floor needed.
bool FlatBlade(float x, float y, float z, CMaterial* material, const V3D&, float, CMallaTri* mesh, bool) {
    CornerRecord c[3] = {};
    const float at[3][3] = {{x, y, z}, {x + 5, y, z}, {x, y + 5, z}};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i)
            c[k].position[i] = at[k][i];
        c[k].normal[2] = -1.0f;
    }
    mesh->AddTriangle(c[0], c[1], c[2], material, 0);
    return true;
}

TEST_F(GrassTest, ThePaintersPreviewIsDrawnWithTheLevelsMeshesWhileItExists) {
    g_names = {"y/map/grass0"};
    Init();
    Add(0, 1);
    VegetationBuilderHooks hooks;
    hooks.placeBlade = &FlatBlade;
    SetVegetationBuilderHooks(hooks);
    ASSERT_TRUE(BuildGrassPreview(10000));
    // The hook is needed only while the preview is built. It is global, so it is put back before
    // the checks that follow.
    SetVegetationBuilderHooks(VegetationBuilderHooks());
    ASSERT_NE(GrassPreviewMesh(), nullptr);
    // A level of no meshes in that pass: the preview alone is drawn, and its pass is asked for.
    CWorldMeshSet set;
    // One group with no meshes in it: whatever the set reports or draws from here on comes from
    // the preview.
    set.groups.resize(1);
    const uint32_t pass = GrassPreviewMesh()->passMask;
    ASSERT_NE(pass, 0u);
    EXPECT_EQ(set.GetGroupPassMask(0) & pass, pass);
    SetCurrentRenderPass(pass);
    // The queue is shared, so it is emptied first for the count of 1 to mean this call alone.
    DropMeshQueue();
    EXPECT_EQ(set.RenderGroup(0, nullptr), 1);
    EXPECT_EQ(GetMeshQueueCount(), 1);
    DropMeshQueue();
    // The painter's window closed: no preview, nothing drawn.
    ASSERT_TRUE(BuildGrassPreview(0));
    EXPECT_EQ(set.RenderGroup(0, nullptr), 0);
    EXPECT_EQ(set.GetGroupPassMask(0), 0u);
    EXPECT_EQ(GetMeshQueueCount(), 0);
}

using namespace Render;

// A single texture parameter; the entry with a null name ends the table.
const MatParamDesc kParams[] = {
    {"Diffuse", MATPARAM_MAPAMAT, {}, nullptr, nullptr},
    {nullptr, 0, {}, nullptr, nullptr},
};

// Serves as the creation callback of the grass shader type. It gives the material a parameter
// block and loads its preset, found by shader type and preset name, which is enough for the grass
// list to know the material without a real effect.
bool CreateBlock(CMaterial* m) {
    m->shaderData = new CMaterialShader(kParams);
    m->shaderData->LoadPreset(m->GetTextureName(MAT_SLOT_DIFFUSE), m->shaderTypeName.c_str(), m->presetName.c_str());
    return true;
}

TEST(GrassMaterials, TheListIsTheGrassPresetsOfTheLoadedMaterials) {
    LooseDataFolder folder;
    std::filesystem::create_directories("bmp/mtl");
    std::ofstream("bmp/mtl/Grass.mtl") << "[Meadow]\n[Dry]\n";
    // Presets are cached across tests; without this the file just written might not be read.
    FreePresetCache();
    // Has to be registered before the materials are made, since the callback is what gives them
    // their preset.
    SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), CreateBlock, nullptr);
    auto make = [](const char* type, const char* preset, const char* texture) {
        CMaterial t;
        t.SetShaderType(type);
        t.presetName = preset;
        t.SetTexture(MAT_SLOT_DIFFUSE, texture);
        return CreateMaterial(&t, false);
    };
    CMaterial* meadow = make("Grass", "$Meadow", "a.tga");
    CMaterial* standard = make("Standard", "$Meadow", "s.tga");
    CMaterial* dry = make("Grass", "$Dry", "b.tga");
    // The preset name differs from the first only in case, so it counts as the same preset.
    CMaterial* meadowAgain = make("Grass", "$meadow", "c.tga");
    GrassInit("Levels/A/Map/Map3D.m3d", V3D(0, 0, 0), V3D(100, 100, 100));
    ASSERT_EQ(GrassMaterialCount(), 2); // the two Meadow materials share one preset
    EXPECT_STREQ(GrassMaterialName(0), "bmp/mtl/Grass.mtl#Meadow");
    EXPECT_STREQ(GrassMaterialName(1), "bmp/mtl/Grass.mtl#Dry");
    // Indices start at 1 to match the values stored in points. A material that isn't in the list
    // gives 0, as the Standard one does despite its preset name.
    EXPECT_EQ(GrassMaterialIndex(meadow), 1);
    EXPECT_EQ(GrassMaterialIndex(dry), 2);
    EXPECT_EQ(GrassMaterialIndex(standard), 0);
    EXPECT_EQ(GrassMaterialIndex(meadowAgain), 0); // not the preset's first material
    // While a level builds its map, the preset's material in that level's
    // scene comes first: an earlier level's material may still be listed.
    {
        CEscena scene;
        CMaterial* own[1] = {meadowAgain};
        scene.materials = own;
        scene.materialCount = 1;
        // The scene matters only during GrassInit, which settles the material for each preset. It
        // can be taken away right after, and the indices below still follow its choice.
        SetGrassMaterialScene(&scene);
        GrassInit("Levels/A/Map/Map3D.m3d", V3D(0, 0, 0), V3D(100, 100, 100));
        SetGrassMaterialScene(nullptr);
        EXPECT_EQ(GrassMaterialIndex(meadowAgain), 1);
        EXPECT_EQ(GrassMaterialIndex(meadow), 0);
        EXPECT_EQ(GrassMaterialIndex(dry), 2); // none of its own: the first
        // The array is a local one and the materials are deleted further down, so the scene has to
        // let go of them before it is destroyed.
        scene.materials = nullptr;
        scene.materialCount = 0;
    }
    // The grass list refers to these materials, so it is released before they are deleted from the
    // global list.
    GrassRelease();
    for (CMaterial* m : {meadow, standard, dry, meadowAgain})
        GetGlobalMaterialList().Delete(m);
    SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), nullptr, nullptr);
    FreePresetCache();
}

// The repository's files, not the writers' output: what the game ships.
TEST(GrassMaterials, TheSampleLevelsPointsKeepTheMeadowMaterialItsSceneBrings) {
    const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
    const char* const level = "Levels/Menu/Map/Map3D.m3d";
    LooseDataFolder folder;
    // The loaders use paths relative to the data folder, so the level, its settings, its grass map
    // and the preset file are copied to the same places in the temporary one.
    for (const char* name : {level, "Levels/Menu/Map/Map3D.INI", "Levels/Menu/Map/Grass.bin", "bmp/mtl/Grass.mtl"}) {
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        std::filesystem::copy_file(data + name, name);
    }
    FreePresetCache();
    SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), CreateBlock, nullptr);
    LogCapture log;
    ScenePtr scene = LoadM3D(level);
    ASSERT_NE(scene, nullptr);
    // Runs the creation callback for the scene's materials; the grass list below needs the shader
    // data it makes.
    scene->PrepareMaterials();
    std::vector<CMaterial*> grass;
    for (int i = 0; i < scene->materialCount; ++i)
        if (scene->materials[i]->shaderType == SHADER_TYPE_GRASS)
            grass.push_back(scene->materials[i]);
    ASSERT_EQ(grass.size(), 1u);
    ASSERT_NE(grass[0]->shaderData, nullptr);
    // The preset named in the level's scene has to exist in the copied Grass.mtl; a misspelt name
    // would be logged here.
    EXPECT_EQ(log.Count("Material Shader Preset not found"), 0);

    GrassInit(level, V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000));
    ASSERT_EQ(GrassMaterialCount(), 1);
    EXPECT_STREQ(GrassMaterialName(0), "bmp/mtl/Grass.mtl#Meadow");
    EXPECT_EQ(GrassMaterialIndex(grass[0]), 1);
    ASSERT_TRUE(LoadGrassMap());
    int points = 0, meadow = 0;
    GrassGrid()->ForEach([&](const sGridPoint& p) {
        ++points;
        meadow += p.value == 1;
    });
    EXPECT_EQ(points, 400);
    // Every point must have kept value 1 through the renumbering. Had the name stored in Grass.bin
    // not matched the scene's material, the values would have become 0.
    EXPECT_EQ(meadow, points);

    // The grass list holds a material of this scene, so it goes before the scene does.
    GrassRelease();
    scene.reset();
    SetMaterialShaderEffect(GetShaderTypeEffect(SHADER_TYPE_GRASS), nullptr, nullptr);
    FreePresetCache();
}

} // namespace
