// The map build: the two requests (everything on without a question; the
// settings file with the closing question and the quit it may ask for), the
// CRC-keyed cache and the damaged or foreign caches it refuses, the shadow
// slices per light, and decal snapping.
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Engine3d/Engine/SceneInfo.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const m3dw::Options kBinary{true, false, "TXT"};
// The path is relative and also goes straight to std::filesystem, so the working directory must be
// the folder the level is written to.
const char* const kLevel = "Levels/T/Map/Map3D.m3d";

// Holds a single right triangle in the z = 0 plane, facing +z. It spans x to x + 100, and that
// extent is what WholeMeshLit reports as its distances.
m3dw::Object Quad(const std::string& name, float x) {
    m3dw::Object o;
    o.name = name;
    o.kind = "Geometria";
    o.mesh.vertices = {{x, 0, 0}, {x + 100, 0, 0}, {x, 100, 0}};
    o.mesh.faces = {{0, 1, 2, 0}};
    o.mesh.normals = {{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}};
    return o;
}

// Builds four quads that do not overlap in more than an edge, and on request a spot light with its
// shadow on, which is needed for a light group to appear in the built set.
m3dw::Scene Level(bool withSpot) {
    m3dw::Scene s;
    s.materials = {m3dw::Material()};
    // listed far first: the slices put them in order from the light
    s.objects = {Quad("Far (+layer)", 400), Quad("Near (+layer)", 0), Quad("Mid (+layer)", 200),
                 Quad("Tuft (+grass)", 100)};
    if (withSpot) {
        m3dw::Object spot;
        spot.name = "Spot01";
        spot.kind = "Luz";
        spot.light.kind = "spot";
        spot.light.shadow = "On";
        s.objects.push_back(spot);
    }
    return s;
}

// These are globals because WholeMeshLit and the quit hook have no other way to reach the running
// test. SetUp resets them, so no test sees the counts of another.
int g_quitCode = 0;
int g_quits = 0;
// When set, every mesh reports 5 for both distances, so the range from nearest to farthest is
// zero.
bool g_sameDistance = false;

// Lit part: the whole mesh, at the distances of its x extent.
CMallaTri* WholeMeshLit(CMallaTri* mesh, CLuz*, float* nearest, float* farthest) {
    BBox3D b;
    mesh->GetBounds(&b, true);
    *nearest = g_sameDistance ? 5.0f : b.min.x;
    *farthest = g_sameDistance ? 5.0f : b.max.x;
    // Hands back a new mesh, so the one passed in is left as it was.
    return new CMallaTri(mesh);
}

// Saves the process-wide variables and hooks while its members are initialised, before SetUp
// changes them, and puts them back in TearDown. A test that sets a further global has to restore
// it here as well, or later tests will run with it.
struct MapBuildTest : ::testing::Test {
    LooseDataFolder folder;
    LogCapture log;
    M3DVars saved = GetM3DVars();
    MapBuildHooks savedHooks = GetMapBuildHooks();
    void SetUp() override {
        GetM3DVars().OptimizeNodes = 0;
        MapBuildRequest() = 0;
        MessageBoxResetState();
        g_quits = 0;
        g_quitCode = 0;
        g_sameDistance = false;
        // Counts the quit and returns, where a real one would end the test program.
        GetMapBuildHooks().quit = [](int code) {
            ++g_quits;
            g_quitCode = code;
        };
    }
    void TearDown() override {
        // A loaded world leaves its mesh set reachable through GetCurrentWorldMeshes, so it is
        // freed here and does not carry over into the next test.
        FreeWorldMeshes();
        SetLitTrianglesHook(nullptr);
        SetSplitTerrainHook(nullptr);
        GetMapBuildHooks() = savedHooks;
        GetM3DVars() = saved;
        MapBuildRequest() = 0;
    }
};

TEST_F(MapBuildTest, FullRequestTurnsEveryOptionOnAndAsksNothing) {
    WriteDataFile(kLevel, m3dw::Write(Level(false), kBinary));
    // The file switches vegetation off and sets one ray, so the checks below can tell the full
    // request's values from the file's.
    WriteDataFile("Levels/T/Map/BuildMap.ini", "[BuildMap]\nvegetation=0\nnumrays=1\ndistrays=300.0\n");
    MapBuildRequest() = 2;
    CMundo w;
    ASSERT_TRUE(w.Load(kLevel));
    const sMapBuildSettings& s = GetMapBuildSettings();
    // The options are switches of 0 or 1, so a sum of 5 means that all five are on.
    EXPECT_EQ(s.occlusion + s.vegetation + s.shadowMesh + s.multitexture + s.vcolorIlum, 5);
    EXPECT_EQ(s.numRays, 0);
    EXPECT_FLOAT_EQ(s.distRays, 300.0f);
    EXPECT_EQ(MessageBoxShownCount(), 0);
    // The request is used up by the load and must be set again for another build.
    EXPECT_EQ(MapBuildRequest(), 0);
    ASSERT_NE(GetCurrentWorldMeshes(), nullptr);
    // 0x1F is the five lowest bits, 1 + 2 + 4 + 8 + 16, matching the five options.
    EXPECT_EQ(GetCurrentWorldMeshes()->GetWorldBuildFlags(), 0x1Fu);
}

TEST_F(MapBuildTest, RequestOneKeepsTheSettingsFileAndEndsWithTheQuestion) {
    WriteDataFile(kLevel, m3dw::Write(Level(false), kBinary));
    for (int answer : {IDNO, IDYES}) {
        MapBuildRequest() = 1;
        // The question is asked inside Construct, so the answer has to be queued before it.
        MessageBoxQueueAnswer(answer);
        CWorldMeshSet set;
        set.Construct(kLevel);
        EXPECT_EQ(MapBuildRequest(), 0);
        EXPECT_STREQ(MessageBoxLastCaption(), "Message");
        // The text holds the time taken, so this match relies on the build ending within a minute.
        EXPECT_NE(std::string(MessageBoxLastText()).find("Map compilation finished in 0h 00m"), std::string::npos);
        EXPECT_NE(std::string(MessageBoxLastText()).find("\nExit now?"), std::string::npos);
        // The quit hook returns here, so the set must be complete after Yes as well as after No.
        EXPECT_FALSE(set.groups.empty());
    }
    EXPECT_EQ(MessageBoxShownCount(), 2);
    // only Yes ends the program, through the quit path with status −1
    EXPECT_EQ(g_quits, 1);
    EXPECT_EQ(g_quitCode, -1);
    // the settings were written once and left alone while unchanged
    ASSERT_TRUE(std::filesystem::exists("Levels/T/Map/BuildMap.ini"));
    CIniFile ini;
    ASSERT_EQ(ini.Load("Levels/T/Map/BuildMap.ini", nullptr, true), 0);
    // The fallback of -1 differs from any switch value, so a missing key cannot pass for the
    // expected 1.
    EXPECT_EQ(ini.GetInt("BuildMap", "vegetation", -1), 1);
    EXPECT_FLOAT_EQ(ini.GetFloat("BuildMap", "resolution", 0), 0.25f);
}

TEST_F(MapBuildTest, RequestOneAsksTheOptionsDialogAndCancelBuildsNothing) {
    WriteDataFile(kLevel, m3dw::Write(Level(false), kBinary));
    MapBuildRequest() = 1;
    // The dialog's input is queued first, because PrepareMapBuildSettings runs the dialog before
    // it returns. The click turns shadows on from their unticked state.
    DialogQueueText(IDC_MB_DISTANCE, "450");
    DialogQueueClick(IDC_MB_SHADOWS);
    PrepareMapBuildSettings(kLevel);
    // Accepting the dialog keeps the request pending, as preparing the settings does not build
    // anything yet.
    EXPECT_EQ(MapBuildRequest(), 1);
    EXPECT_EQ(GetMapBuildSettings().shadowMesh, 1);
    EXPECT_FLOAT_EQ(GetMapBuildSettings().distRays, 450.0f);
    CIniFile ini;
    ASSERT_EQ(ini.Load("Levels/T/Map/BuildMap.ini", nullptr, true), 0);
    EXPECT_FLOAT_EQ(ini.GetFloat("BuildMap", "distrays", 0), 450.0f);

    // The request is still 1, so the second call asks again. This time vegetation is clicked and
    // the dialog is then cancelled.
    DialogQueueClick(IDC_MB_VEGETATION);
    DialogQueueCancel();
    PrepareMapBuildSettings(kLevel);
    // Cancelling clears the request, so no build follows. The shadow choice accepted earlier is
    // gone from the settings too, though the path is still filled in.
    EXPECT_EQ(MapBuildRequest(), 0);
    EXPECT_EQ(GetMapBuildSettings().shadowMesh, 0);
    EXPECT_STREQ(GetMapBuildSettings().path, "Levels/T/Map/BuildMap.ini");
    CIniFile kept;
    ASSERT_EQ(kept.Load("Levels/T/Map/BuildMap.ini", nullptr, true), 0);
    // The cancelled click on vegetation never reached the file, which still holds 1.
    EXPECT_EQ(kept.GetInt("BuildMap", "vegetation", -1), 1);
    DialogResetState();
}

// Links planted at the caches' temporary names are never written through:
// the caches are made as files of their own in the level's folder.
TEST_F(MapBuildTest, CachesAreNeverWrittenThroughAPlantedLink) {
    WriteDataFile(kLevel, m3dw::Write(Level(false), kBinary));
    namespace fs = std::filesystem;
    // The target sits one level above the working folder, with the process id in its name so that
    // parallel runs do not share it.
    const std::string outside = fs::absolute("../outside-" + std::to_string(getpid())).string();
    WriteFileBytes(outside, "outside");
    const std::string pid = std::to_string(getpid());
    // The temporary names are the cache name, the process id and .tmp, for example
    // Map3D.msh.123.tmp. The links must exist before Construct opens those names.
    for (const char* cache : {"Levels/T/Map/Map3D.msh", "Levels/T/Map/BuildMap.mpc"})
        fs::create_symlink(outside, std::string(cache) + "." + pid + ".tmp");
    CWorldMeshSet built;
    built.Construct(kLevel);
    std::ifstream in(outside, std::ios::binary);
    // Had either cache been written through its link, these seven characters would have been
    // replaced.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "outside");
    for (const char* cache : {"Levels/T/Map/Map3D.msh", "Levels/T/Map/BuildMap.mpc"}) {
        // symlink_status looks at the entry itself and not at its target, so a cache that is still
        // a link fails here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cache))) << cache;
        EXPECT_GT(fs::file_size(cache), 8u) << cache;
    }
    // The file lies outside the level's folder, so the test removes it itself.
    fs::remove(outside);
}

TEST_F(MapBuildTest, CacheIsUsedOnlyForTheSameSceneAndInItsCompressedForm) {
    WriteDataFile(kLevel, m3dw::Write(Level(false), kBinary));
    CWorldMeshSet built;
    built.Construct(kLevel);
    ASSERT_TRUE(std::filesystem::exists("Levels/T/Map/BuildMap.mpc"));
    sMapBuildParams params;
    ASSERT_TRUE(SceneFileCrc(kLevel, &params.sceneCrc));
    // Parts expected in an accepted cache: 3 from the four quads of Level. The lambda below
    // captures it by reference, so raising it to 4 later takes effect there.
    size_t meshes = 3;
    // Returns whether the cache was taken, and also checks that a refusal does not leave the full
    // number of parts in the list. The parameters are copied, so nothing the read stores in them
    // reaches the next call.
    auto accepted = [&](sMapBuildParams p) {
        CMapPartList list;
        MapBuildMaterials materials, lightmaps;
        const bool ok = ReadBuildCache(&list, &materials, &lightmaps, kLevel, &p);
        EXPECT_EQ(ok, list.Count() == int(meshes)) << list.Count();
        // Gives up the references the read handed out and deletes a material at zero, so repeated
        // reads do not pile materials up in the global list.
        for (CMaterial* m : materials)
            if (--m->refCount <= 0)
                GetGlobalMaterialList().Delete(m);
        return ok;
    };
    EXPECT_TRUE(accepted(params));
    sMapBuildParams other = params;
    // Flipping one bit of the scene CRC is enough to make the cache foreign.
    other.sceneCrc ^= 1;
    EXPECT_FALSE(accepted(other));

    std::ifstream in("Levels/T/Map/BuildMap.mpc", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.substr(0, 4), "ZDAT");
    // The cuts fall within the 12 bytes ahead of the body, shortly after them, halfway, and 6
    // bytes before the end, so a loss at any stage of reading must be refused.
    for (size_t cut : {size_t(8), size_t(20), bytes.size() / 2, bytes.size() - 6}) {
        WriteFileBytes("Levels/T/Map/BuildMap.mpc", bytes.substr(0, cut));
        EXPECT_FALSE(accepted(params)) << cut;
    }
    // the plain form of the same body is refused
    WriteFileBytes("Levels/T/Map/BuildMap.mpc", std::string("MPC\0\0\0\0\0", 8) + bytes.substr(12));
    EXPECT_FALSE(accepted(params));
    // an edited scene makes the mesh file stale; the build then ignores the
    // cache made for the old scene and writes one for the new
    m3dw::Scene edited = Level(false);
    edited.objects.push_back(Quad("Extra (+layer)", 800));
    WriteDataFile(kLevel, m3dw::Write(edited, kBinary));
    // Both files may be written within one tick of the file clock, so the scene is set ten seconds
    // newer than the mesh file to make the order certain.
    std::filesystem::last_write_time(kLevel, std::filesystem::last_write_time("Levels/T/Map/Map3D.msh") +
                                                 std::chrono::seconds(10));
    ASSERT_TRUE(SceneFileCrc(kLevel, &params.sceneCrc));
    // The cache on disk at this point is the refused one, so accepting it afterwards with the new
    // CRC shows that Construct wrote another.
    CWorldMeshSet rebuilt;
    rebuilt.Construct(kLevel);
    meshes = 4;
    EXPECT_TRUE(accepted(params));
}

TEST_F(MapBuildTest, ShadowSlicesRunFromTheLightOutwardsAndEveryCutIsEmittedOnce) {
    // Slices run from 0 to 31. Halfway between nearest and farthest gives 16, the far end stays in
    // 31 instead of opening a slice 32, and an empty range gives 0, where a plain division would
    // be by zero.
    struct Case {
        float mid, nearest, farthest;
        int slice;
    } cases[] = {{5, 5, 5, 0}, {50, 0, 100, 16}, {0, 0, 100, 0}, {100, 0, 100, 31}, {99.9f, 0, 100, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(ShadowSlice(c.mid, c.nearest, c.farthest), c.slice) << c.mid << " " << c.farthest;

    WriteDataFile(kLevel, m3dw::Write(Level(true), kBinary));
    SetLitTrianglesHook(WholeMeshLit);
    for (bool same : {false, true}) {
        g_sameDistance = same;
        // The previous load used the request up, so it is set again for each pass.
        MapBuildRequest() = 2;
        CMundo w;
        ASSERT_TRUE(w.Load(kLevel));
        CWorldMeshSet* set = GetCurrentWorldMeshes();
        ASSERT_NE(set, nullptr);
        // Group 1 belongs to the light and carries its name, which is also how it is looked up.
        ASSERT_EQ(set->groups.size(), 2u);
        EXPECT_STREQ(set->groups[1].name.c_str(), "Spot01");
        EXPECT_EQ(set->FindWorldMeshGroup("Spot01"), 1);
        // All names go into one string, so a mesh that is missing, repeated or out of order fails
        // the same comparison.
        std::string order;
        for (const CWorldMesh* m : set->groups[1].meshes) {
            order += std::string(m->name.c_str()) + ";";
            EXPECT_EQ(m->mesh->passMask, uint32_t(RENDERPASS_SHADOWS_OPT));
        }
        // the grass node gives no slice; one distance keeps the list order
        EXPECT_EQ(order,
                  same ? "Far (+layer);Near (+layer);Mid (+layer);" : "Near (+layer);Mid (+layer);Far (+layer);");
    }
}

// Stands in for the terrain split: the snow quad's triangles move onto a
// copy of their material that only the global material list knows.
bool SplitSnowOntoCopy(sMapPart* e) {
    // The mesh and the name are tested for null first, since building a std::string from a null
    // pointer is undefined. Other parts are reported as not split.
    if (!e->mesh || !e->name.c_str() || std::string(e->name.c_str()) != "Snow (+layer)")
        return false;
    CMaterial* copy = new CMaterial;
    copy->CopyFrom(*e->mesh->GetTriangle(0).material);
    copy->SetName("Snow [BLACKRED]");
    GetGlobalMaterialList().Add(copy);
    for (int t = 0; t < e->mesh->GetTriangleCount(); ++t)
        e->mesh->SetTriangleMaterial(t, copy);
    return true;
}

TEST_F(MapBuildTest, MaterialsMadeBySplitsStayWithTheirPiecesBuiltAndFromTheCache) {
    m3dw::Scene level = Level(false);
    level.objects.push_back(Quad("Snow (+layer)", 600));
    WriteDataFile(kLevel, m3dw::Write(level, kBinary));
    SetSplitTerrainHook(SplitSnowOntoCopy);
    // the first set builds and writes the cache, the second reads it
    for (const char* from : {"build", "cache"}) {
        CWorldMeshSet set;
        set.Construct(kLevel);
        ASSERT_FALSE(set.groups.empty()) << from;
        int snow = 0;
        for (const CWorldMeshGroup& g : set.groups)
            for (const CWorldMesh* m : g.meshes) {
                // This has to stop the test on null, because the material's name is read just
                // below.
                ASSERT_NE(m->mesh->material, nullptr) << from << " " << m->name.c_str();
                if (std::string(m->name.c_str()) == "Snow (+layer)") {
                    ++snow;
                    EXPECT_STREQ(m->mesh->material->GetName(), "Snow [BLACKRED]") << from;
                }
            }
        EXPECT_EQ(snow, 1) << from;
        // With the hook gone, the second set can get the renamed material only from the cache.
        SetSplitTerrainHook(nullptr);
    }
    EXPECT_EQ(log.Count("without a material"), 0);
}

// Bounds are computed last because they depend on the vertices set above. The mesh is allocated
// with new and passes to the caller.
CMallaTri* OneTriangle(const V3D& a, const V3D& b, const V3D& c, CMaterial* material) {
    CMallaTri* m = new CMallaTri();
    m->SetVertexCount(3);
    m->SetVertex(0, a);
    m->SetVertex(1, b);
    m->SetVertex(2, c);
    m->SetTriangleCount(1);
    m->SetTriangleVertices(0, 0, 1, 2);
    m->SetTriangleMaterial(0, material);
    m->ComputeBounds(nullptr, true);
    return m;
}

TEST_F(MapBuildTest, DecalCornersSnapToTheSolidTriangleBeneath) {
    CMaterial solid, glassLike;
    glassLike.flags = 0x20;
    // The same geometry is tried twice, so the support's material flags alone decide whether the
    // decal snaps.
    for (CMaterial* support : {&solid, &glassLike}) {
        CMapPartList list;
        list.Reserve(2);
        sMapPart* floor = new sMapPart();
        floor->mesh = OneTriangle(V3D(0, 0, 0), V3D(100, 0, 0), V3D(0, 0, 100), support);
        list.Append(floor);
        sMapPart* decal = new sMapPart();
        // The corners float 1, 0.5 and 1.5 above the floor at y = 0, and the last one is also 1
        // past its edge in z, so snapping has to tolerate small gaps both ways.
        decal->mesh = OneTriangle(V3D(1, 1, 0), V3D(99, 0.5f, 1), V3D(0, 1.5f, 101), nullptr);
        CMallaTri* mesh = decal->mesh;
        list.Append(decal);
        const bool snapped = SnapDecalTriangle(mesh, 0, list);
        // The decal is itself in the list; the false result with glassLike shows that it does not
        // serve as its own support.
        EXPECT_EQ(snapped, support == &solid);
        // On success corner 1 drops from 0.5 to the floor's 0; otherwise its height is unchanged.
        EXPECT_EQ(mesh->GetVertex(1).y, support == &solid ? 0.0f : 0.5f);
    }
}

} // namespace
