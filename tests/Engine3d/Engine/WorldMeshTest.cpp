// World meshes: the set a level load builds and writes, the same set read
// back from its mesh file, the rebuild of a stale, damaged or other scene's file, older
// file versions, the layer rules and limits, and the near-to-far order.
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const m3dw::Options kBinary{true, false, "TXT"};
const char* const kLevel = "Levels/T/Map/Map3D.m3d";

// A square of two triangles in the z = 0 plane that share the edge between vertices 1 and 2, with
// normals along +z. Only x differs between the objects of a level, which keeps them apart.
m3dw::Object Quad(const std::string& name, float x, float size = 100) {
    m3dw::Object o;
    o.name = name;
    o.kind = "Geometria";
    o.mesh.vertices = {{x, 0, 0}, {x + size, 0, 0}, {x, size, 0}, {x + size, size, 0}};
    o.mesh.faces = {{0, 1, 2, 0}, {2, 1, 3, 0}};
    o.mesh.normals = {{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}};
    return o;
}

// Two plain objects and two whose name suffix changes their treatment. Later tests rely on the
// outcome: one group with three meshes, since the grass node yields none.
m3dw::Scene Level() {
    m3dw::Scene s;
    s.materials = {m3dw::Material()};
    s.objects = {Quad("Floor", 0), Quad("Wall", 200), Quad("Tower (+lod)", 400), Quad("Tuft (+grass)", 600)};
    return s;
}

// Two sets count as equal when these texts match, so the order of groups and meshes matters as
// well as their sector, layer, triangle count and pass mask.
std::string Describe(const CWorldMeshSet& set) {
    std::string out;
    for (const CWorldMeshGroup& g : set.groups) {
        // A group read from a file older than version 105 has a null name, and a std::string must
        // not be built from a null pointer.
        out += "group " + std::string(g.name.c_str() ? g.name.c_str() : "") + "\n";
        for (const CWorldMesh* m : g.meshes)
            out += std::string(m->name.c_str()) + " s" + std::to_string(m->sector) + " l" + std::to_string(m->layer) +
                   " t" + std::to_string(m->mesh->triangleCount) + " p" + std::to_string(m->mesh->passMask) + "\n";
    }
    return out;
}

// The settings are copied while the fixture is constructed, before SetUp changes OptimizeNodes, so
// TearDown restores the values from before the test.
struct WorldMeshTest : ::testing::Test {
    LooseDataFolder folder;
    LogCapture log;
    M3DVars savedM3D = GetM3DVars();
    sWorldMeshVars savedVars = GetWorldMeshVars();
    void SetUp() override {
        GetM3DVars().OptimizeNodes = 0;
        MapBuildRequest() = 0;
    }
    void TearDown() override {
        FreeWorldMeshes();
        GetM3DVars() = savedM3D;
        GetWorldMeshVars() = savedVars;
        SetCurrentRenderPass(0);
    }
};

TEST_F(WorldMeshTest, LevelLoadBuildsTheSetAndASecondLoadReadsTheSameFromItsFile) {
    WriteDataFile(kLevel, m3dw::Write(Level(), kBinary));
    std::string first;
    int firstDraws = 0;
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    GetWorldMeshVars().WorldMeshesVis = 0;
    {
        // The inner scope ends this world before the second load. The checks after it show that
        // the current set and its queued pieces went with it.
        CMundo w;
        ASSERT_TRUE(w.Load(kLevel));
        CWorldMeshSet* set = GetCurrentWorldMeshes();
        ASSERT_NE(set, nullptr);
        first = Describe(*set);
        EXPECT_TRUE(std::filesystem::exists("Levels/T/Map/Map3D.msh"));
        EXPECT_TRUE(std::filesystem::exists("Levels/T/Map/BuildMap.mpc"));
        // the grass node gives nothing; the (+lod) mesh sits in its own hidden layer
        EXPECT_EQ(first.find("Tuft"), std::string::npos) << first;
        ASSERT_EQ(set->groups.size(), 1u);
        EXPECT_EQ(set->groups[0].meshes.size(), 3u);
        const CLayerTable* none = set->GetLayerTable(-1);
        ASSERT_NE(none, nullptr);
        // Layers 0 and 1 exist in the table without being named by a mesh, so the first named
        // layer, Tower, gets index 2.
        ASSERT_EQ(none->layerCount, 3);
        EXPECT_STREQ(none->layers[2].name.c_str(), "Tower");
        EXPECT_EQ(none->layers[2].flagA + none->layers[2].flagB, 0);
        firstDraws = set->RenderGroup(0, nullptr);
        EXPECT_EQ(firstDraws, 2); // Tower stays hidden while layers are used
        // With layers off the flags are ignored and Tower is drawn too, giving 3. The setting goes
        // back to 1 because the later counts depend on the flags again.
        GetWorldMeshVars().WorldUseLayers = 0;
        EXPECT_EQ(set->RenderGroup(0, nullptr), 3);
        GetWorldMeshVars().WorldUseLayers = 1;
        // switching the layer on through the sector accessors shows it
        ASSERT_EQ(FindSectorLayer(-1, "Tower"), 2);
        // Both start as true so that the check for false proves the accessor wrote them.
        bool main = true, alternative = true;
        ASSERT_TRUE(GetSectorLayerFlags(-1, 2, &main, &alternative));
        EXPECT_FALSE(main || alternative);
        // One of the two flags is enough to show the layer.
        ASSERT_TRUE(SetSectorLayerFlags(-1, 2, true, false));
        EXPECT_EQ(set->RenderGroup(0, nullptr), 3);
        EXPECT_GT(GetMeshQueueCount(), 0);
    }
    EXPECT_EQ(GetCurrentWorldMeshes(), nullptr);
    // The pieces queued above and never flushed went with their set.
    EXPECT_EQ(GetMeshQueueCount(), 0);
    // Taken before the second load: an unchanged time afterwards shows that the file was read and
    // not written again.
    const auto stamp = std::filesystem::last_write_time("Levels/T/Map/Map3D.msh");
    CMundo w;
    ASSERT_TRUE(w.Load(kLevel));
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Describe(*set), first);
    EXPECT_EQ(std::filesystem::last_write_time("Levels/T/Map/Map3D.msh"), stamp);
    // Back to 2 draws, because the flag switched on in the first world is not kept in the mesh
    // file and Tower starts hidden again.
    EXPECT_EQ(set->RenderGroup(0, nullptr), firstDraws);
}

TEST_F(WorldMeshTest, StaleOrDamagedMeshFileIsBuiltAgain) {
    WriteDataFile(kLevel, m3dw::Write(Level(), kBinary));
    CWorldMeshSet built;
    built.Construct(kLevel);
    const std::string expected = Describe(built);
    // A result of 0 means the file was accepted, -1 that it was refused. This first read proves
    // the file good before the test starts to spoil it.
    ASSERT_EQ(built.ReadMeshFile(), 0);
    // a cache touched after the mesh file makes it stale
    const auto later = std::filesystem::last_write_time("Levels/T/Map/Map3D.msh") + std::chrono::seconds(10);
    std::filesystem::last_write_time("Levels/T/Map/BuildMap.mpc", later);
    EXPECT_EQ(built.ReadMeshFile(), -1);
    // Brings the two times level again. Otherwise every read below would be refused as stale and
    // the cuts would go untested.
    std::filesystem::last_write_time("Levels/T/Map/BuildMap.mpc",
                                     std::filesystem::last_write_time("Levels/T/Map/Map3D.msh"));

    std::ifstream in("Levels/T/Map/Map3D.msh", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts fall in the first bytes, in the middle of the data, and four bytes before the end,
    // which leaves only half of the eight-byte record that closes the file.
    for (size_t cut : {size_t(6), size_t(12), bytes.size() / 3, bytes.size() / 2, bytes.size() - 4}) {
        WriteFileBytes("Levels/T/Map/Map3D.msh", bytes.substr(0, cut));
        CWorldMeshSet set;
        set.name = kLevel;
        EXPECT_EQ(set.ReadMeshFile(), -1) << cut;
        // A read that fails midway must not leave the groups it had already taken in.
        EXPECT_TRUE(set.groups.empty()) << cut;
    }
    // The file on disk is still the last cut one, so Construct has to build from the scene, and
    // the result must match the first build.
    CWorldMeshSet again;
    again.Construct(kLevel);
    EXPECT_EQ(Describe(again), expected);
}

// A scene replaced by one with an older time (a copy keeping times, a restored
// backup) still makes the mesh file stale; so does a file without the kept CRC.
TEST_F(WorldMeshTest, MeshFileOfAnotherSceneIsBuiltAgainWhateverTheTimes) {
    const char* const mesh = "Levels/T/Map/Map3D.msh";
    WriteDataFile(kLevel, m3dw::Write(Level(), kBinary));
    {
        CWorldMeshSet first;
        first.Construct(kLevel);
    }
    m3dw::Scene edited = Level();
    edited.objects.push_back(Quad("Extra", 800));
    WriteDataFile(kLevel, m3dw::Write(edited, kBinary));
    // Scene and cache both become a minute older than the mesh file, so a comparison of times
    // alone would accept it. Only the kept CRC can tell that the scene is another.
    const auto older = std::filesystem::last_write_time(mesh) - std::chrono::seconds(60);
    std::filesystem::last_write_time(kLevel, older);
    std::filesystem::last_write_time("Levels/T/Map/BuildMap.mpc", older);
    CWorldMeshSet rebuilt;
    rebuilt.Construct(kLevel);
    const std::string expected = Describe(rebuilt);
    EXPECT_NE(expected.find("Extra"), std::string::npos) << expected;
    EXPECT_EQ(log.Count("was built from another"), 1);
    // One build for the first set and one for the rebuilt set. The third Construct below must find
    // the new file valid and read it.
    EXPECT_EQ(log.Count("groups, built"), 2);
    {
        CWorldMeshSet same;
        same.Construct(kLevel);
        EXPECT_EQ(Describe(same), expected);
        EXPECT_EQ(log.Count("read from the mesh file"), 1);
    }
    // a file written before the CRC was kept: its last eight bytes are the record
    std::ifstream in(mesh, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    WriteFileBytes(mesh, bytes.substr(0, bytes.size() - 8));
    CWorldMeshSet old;
    old.name = kLevel;
    EXPECT_EQ(old.ReadMeshFile(), -1);
    EXPECT_TRUE(old.groups.empty());
}

// An older mesh file: the fields each version lacks are absent from the bytes.
void WriteOldFile(const char* path, int version, CMallaD3D* mesh) {
    // An ASSERT in this helper returns from the helper only, not from the test that called it.
    cChunkStream s;
    ASSERT_EQ(s.Open(path, "wb"), 0);
    s.BeginUnsizedChunk("MAP");
    s.WriteInt(version);
    // The reader takes fields by position, so each one must be written at its place in the stream
    // and not in order of version: the flags added in 106 come directly after the version number.
    // A 102 file has none of the conditional fields.
    if (version >= 106)
        s.WriteInt(MAPBUILD_SHADOWS);
    s.WriteInt(0); // materials
    if (version >= 103)
        s.WriteInt(0);
    if (version >= 105)
        s.WriteInt(1);
    if (version >= 105)
        s.WriteString("Group0");
    s.WriteInt(1);
    s.WriteInt(RENDERPASS_STANDARD);
    s.BeginUnsizedChunk("MESH");
    s.WriteString("Floor");
    s.WriteInt(0);
    s.WriteString("_noportals_");
    if (version >= 104)
        s.WriteFloat(0.0f);
    if (version >= 103) {
        s.WriteInt(-1);
        s.WriteInt(-1);
    }
    mesh->Save(&s, nullptr);
    s.EndChunk("MESH");
    s.EndChunk("MAP");
    ASSERT_EQ(s.Close(), 0);
}

TEST_F(WorldMeshTest, OlderMeshFileVersionsRead) {
    WriteDataFile(kLevel, m3dw::Write(Level(), kBinary));
    CWorldMeshSet source;
    source.Construct(kLevel);
    ASSERT_FALSE(source.groups[0].meshes.empty());
    // The mesh still belongs to source, which therefore has to live through the whole loop.
    CMallaD3D* mesh = source.groups[0].meshes[0]->mesh;
    for (int version = 101; version <= 107; ++version) {
        WriteOldFile("old.msh", version, mesh);
        cChunkStream s;
        ASSERT_EQ(s.Open("old.msh", "rb"), 0);
        CWorldMeshSet set;
        const int result = set.ReadMeshStream(&s);
        // 101 and 107 lie just outside the accepted range of 102 to 106 and must be refused.
        if (version < 102 || version > 106) {
            EXPECT_EQ(result, -1) << version;
            continue;
        }
        ASSERT_EQ(result, 0) << version;
        ASSERT_EQ(set.groups.size(), 1u);
        // Before 105 no name is stored, and the group's name then stays null instead of becoming
        // an empty string.
        EXPECT_EQ(set.groups[0].name.c_str() != nullptr, version >= 105) << version;
        EXPECT_FALSE(set.HasExtraMaterials());
        EXPECT_EQ(set.GetWorldBuildFlags(), version >= 106 ? uint32_t(MAPBUILD_SHADOWS) : 0u) << version;
        ASSERT_EQ(set.groups[0].meshes.size(), 1u);
        // Holds for version 102 as well, whose file lacks the two -1 fields.
        EXPECT_EQ(set.groups[0].meshes[0]->sector, -1);
        EXPECT_EQ(set.groups[0].meshes[0]->mesh->triangleCount, mesh->triangleCount);
    }
}

// The mesh has no geometry, so its box is filled in by hand for the tests that sort or cull by it.
// The tests hand the pointer to a set's group and do not delete it themselves.
CWorldMesh* PlainMesh(const char* name, const V3D& lo, const V3D& hi) {
    CWorldMesh* m = new CWorldMesh();
    m->name = name;
    m->mesh = new CMallaD3D();
    m->mesh->chainBox.min = lo;
    m->mesh->chainBox.max = hi;
    m->mesh->passMask = RENDERPASS_STANDARD;
    return m;
}

TEST_F(WorldMeshTest, LayersBeyondTheTableLimitGoToTheMapLayer) {
    CWorldMeshSet set;
    set.groups.resize(1);
    for (int i = 0; i < 40; ++i) {
        const std::string n = "Part" + std::to_string(i) + " (+layer)";
        set.groups[0].meshes.push_back(PlainMesh(n.c_str(), V3D(0, 0, 0), V3D(1, 1, 1)));
    }
    set.groups[0].meshes.push_back(PlainMesh("part0 (+layer) (+collide)", V3D(0, 0, 0), V3D(1, 1, 1)));
    set.BuildLayers();
    const CLayerTable* t = set.GetLayerTable(-1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->layerCount, kWorldLayers);
    EXPECT_EQ(t->meshCount, 41);
    // names compare without regard to case; the overflow lands in "_MapLayer0_"
    EXPECT_EQ(set.groups[0].meshes[40]->layer, 2);
    EXPECT_EQ(set.groups[0].meshes[39]->layer, 1);
    // With 32 layers, two of them built in, 30 names fit: Part0 to Part29 take layers 2 to 31.
    // Part30 to Part39 overflow, which gives 40 - 30 = 10 meshes in layer 1. The forty-first mesh
    // shares Part0's layer and adds none.
    EXPECT_EQ(t->layers[1].meshCount, 40 - (kWorldLayers - 2));
    EXPECT_GE(log.Count("more than 32 layers"), 1);
}

TEST_F(WorldMeshTest, LayerPanelColoursFollowTheLayerFlags) {
    CWorldMeshSet set;
    set.groups.resize(1);
    for (const char* n : {"Plain (+layer)", "Main (+layer)", "Alt (+layer)"})
        set.groups[0].meshes.push_back(PlainMesh(n, V3D(0, 0, 0), V3D(1, 1, 1)));
    set.BuildLayers();
    // The table is handed out as const, and the test sets the flags directly in it.
    CLayerTable* t = const_cast<CLayerTable*>(set.GetLayerTable(-1));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->layerCount, 5);
    for (int k = 2; k < 5; ++k) {
        // strcmp gives 0 on a match, so each named layer gets at most one flag: Main the first,
        // Alt the second and Plain neither.
        t->layers[k].flagA = !std::strcmp(t->layers[k].name.c_str(), "Main");
        t->layers[k].flagB = !std::strcmp(t->layers[k].name.c_str(), "Alt");
    }
    GetWorldMeshVars().ShowWorldLayers = 1;
    set.DrawLayers();
    // Colours as the window system takes them (blue, green, red).
    struct {
        // The expected text starts with the colour in hexadecimal, blue first. For Plain, red 112,
        // green 112 and blue 128 are 70, 70 and 80, which reads 807070.
        const char* line;
    } cases[] = {
        {") C0C0C0: Layers:"}, // the title in light grey
        {") 00FF00: -1 "},     // the table without a sector counts as visible
        {") 807070: Plain"},   // no flag: 112, 112, 128
        {") DC78C0: Main"},    // flag A: 192, 120, 220
        {") 8CC0C0: Alt"},     // flag B: 192, 192, 140
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.Count(c.line), 1) << c.line;
}

TEST_F(WorldMeshTest, SortedDrawGoesNearToFarAndEqualDistancesByHalfDiagonal) {
    CWorldMeshSet set;
    set.groups.resize(1);
    // Small and Big share the centre (0, 0, 100), with half-diagonals of about 8.7 and 86.6, while
    // the centre of Far is at z = 905. The list starts in the wrong order, so an unsorted draw
    // would fail the checks.
    set.groups[0].meshes = {PlainMesh("Far", V3D(0, 0, 900), V3D(10, 10, 910)),
                            PlainMesh("Small", V3D(-5, -5, 95), V3D(5, 5, 105)),
                            PlainMesh("Big", V3D(-50, -50, 50), V3D(50, 50, 150))};
    // These groups are filled by hand and not by a level build, so the group's pass mask has to be
    // set here too.
    set.groups[0].passMask = RENDERPASS_STANDARD;
    set.BuildLayers();
    set.AssignKeys();
    GetWorldMeshVars().WorldMeshesVis = 0;
    GetWorldMeshVars().WorldSortMeshes = 1;
    // Identity matrices put the camera at the origin, from where the distances are measured.
    SetCameraMatrices(M4D(), M4D());
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    ASSERT_EQ(set.RenderGroup(0, nullptr), 3);
    EXPECT_STREQ(set.lastDrawn[0]->name.c_str(), "Big");
    EXPECT_STREQ(set.lastDrawn[1]->name.c_str(), "Small");
    EXPECT_STREQ(set.lastDrawn[2]->name.c_str(), "Far");
    // Neither the group nor its meshes have this pass in their mask, so nothing is drawn.
    SetCurrentRenderPass(RENDERPASS_SHADOWS_OPT);
    EXPECT_EQ(set.RenderGroup(0, nullptr), 0);
}

// A Grass mesh is cut once the camera is farther from its centre than its
// material's draw distance plus its half-diagonal; without a distance, or
// for another kind, only the view decides.
TEST_F(WorldMeshTest, GrassPastItsDrawDistanceIsNotVisible) {
    static const Render::MatParamDesc kDesc[] = {{"GrassDistance", Render::MATPARAM_FLOAT, {0, 0, 0, 1}, nullptr, nullptr},
                                                 {nullptr, 0, {0, 0, 0, 0}, nullptr, nullptr}};
    CMaterial grass;
    grass.shaderType = SHADER_TYPE_GRASS;
    grass.shaderData = new CMaterialShader(kDesc);
    ASSERT_NE(grass.shaderData->FindParam("GrassDistance"), nullptr);
    // Points into the parameter's own storage, so each case below changes the draw distance by
    // writing through it.
    float* distance = static_cast<float*>(grass.shaderData->FindParam("GrassDistance")->GetData());
    CWorldMeshSet set;
    set.groups.resize(1);
    // Centre (0, 0, 0.5), half-diagonal about 0.09: 0.5 from the camera at the origin.
    CWorldMesh* m = PlainMesh("Grass", V3D(-0.05f, -0.05f, 0.45f), V3D(0.05f, 0.05f, 0.55f));
    m->mesh->material = &grass;
    set.groups[0].meshes = {m};
    set.BuildLayers();
    set.AssignKeys();
    GetWorldMeshVars().WorldMeshesVis = 1;
    GetWorldMeshVars().WorldMeshesExtens = 0;
    SetCameraMatrices(M4D(), M4D());
    // The camera is 0.5 from the centre. A distance of 0.45 plus 0.087 reaches 0.537, so the mesh
    // stays; 0.35 plus 0.087 reaches only 0.437, so it is cut. A distance of 0 means no limit, and
    // the tree keeps its mesh at 0.35 because the rule is for grass alone.
    struct Case {
        int kind;
        float distance;
        bool visible;
    } cases[] = {{SHADER_TYPE_GRASS, 0.0f, true},   {SHADER_TYPE_GRASS, 0.45f, true},
                 {SHADER_TYPE_GRASS, 0.35f, false}, {SHADER_TYPE_TREE, 0.35f, true}};
    for (const Case& c : cases) {
        grass.shaderType = c.kind;
        *distance = c.distance;
        EXPECT_EQ(set.IsWorldMeshVisible(m), c.visible) << c.kind << " at " << c.distance;
    }
    // The mesh is detached first, so that it no longer refers to the local material when the
    // shader data is deleted and the set is destroyed.
    m->mesh->material = nullptr;
    delete grass.shaderData;
    grass.shaderData = nullptr;
}

} // namespace
