// The map collision built from a small scene written by our scene writer:
// which faces it keeps, the cooked files per kind, and the ".amc" cache
// (saved and loaded back byte for byte, outdated, and damaged in many ways).
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/Suelo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kScene = "Level/Map3D.m3d";

struct BuildLog {
    std::vector<std::string> lines;
    BuildLog() { SetDebugSink(&Sink, this); }
    ~BuildLog() { SetDebugSink(nullptr, nullptr); }
    static void Sink(DebugChannel, const char* text, void* user) { static_cast<BuildLog*>(user)->lines.push_back(text); }
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

std::string Bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

m3dw::Material Named(const std::string& name) {
    m3dw::Material m;
    m.name = name;
    return m;
}

// A flat four-cornered face in file axes (Z up).
m3dw::Object Face(const std::string& name, const std::string& parent, m3dw::Vec3 a, m3dw::Vec3 b, m3dw::Vec3 c,
                  m3dw::Vec3 d, int material) {
    m3dw::Object o;
    o.name = name;
    o.parent = parent;
    o.kind = "Geometria";
    m3dw::Mesh& m = o.mesh;
    m.material = material;
    m.vertices = {a, b, c, d};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    m.normals = {{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}, {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}};
    return o;
}

m3dw::Object Dummy(const std::string& name) {
    m3dw::Object o;
    o.name = name;
    return o;
}

// The level: a floor in sector "Hall", a wall without a sector, and faces
// the build leaves out: a decal, a no-collide material, an untagged
// "(+no_collide)" prop, a grass node, and a floor in the out sector "Yard".
m3dw::Scene LevelScene() {
    m3dw::Scene s;
    s.materials = {Named("Stone"), Named("Puddle(+decal)"), Named("Glass(+no_collide)")};
    s.objects.push_back(Dummy("Hall"));
    s.objects.push_back(Dummy("Yard(+out_sector)"));
    s.objects.push_back(Face("Floor(+collide)", "Hall", {0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}, 0));
    s.objects.push_back(
        Face("Wall(+collide:WALL)", "_raiz_escena", {0, 400, 0}, {400, 400, 0}, {400, 400, 100}, {0, 400, 100}, 0));
    s.objects.push_back(Face("Decal(+collide)", "Hall", {100, 100, 1}, {200, 100, 1}, {200, 200, 1}, {100, 200, 1}, 1));
    s.objects.push_back(Face("Glass(+collide)", "Hall", {0, 0, 50}, {50, 0, 50}, {50, 50, 50}, {0, 50, 50}, 2));
    s.objects.push_back(Face("Prop(+no_collide)", "Hall", {0, 0, 20}, {50, 0, 20}, {50, 50, 20}, {0, 50, 20}, 0));
    s.objects.push_back(Face("Tuft(+collide)(+grass)", "Hall", {0, 0, 5}, {9, 0, 5}, {9, 9, 5}, {0, 9, 5}, 0));
    s.objects.push_back(
        Face("Outer(+collide)", "Yard(+out_sector)", {1000, 0, 0}, {1200, 0, 0}, {1200, 200, 0}, {1000, 200, 0}, 0));
    return s;
}

// The node flags the scene reader's name pass gives these names.
void FlagNodesByName(CEscena* scene) {
    for (CNodo3D* n = scene->first; n; n = n->next) {
        const char* name = n->GetName() ? n->GetName() : "";
        if (std::strstr(name, "(+collide"))
            n->flags |= 0x1000;
        if (std::strstr(name, "(+no_collide)"))
            n->flags |= 0x2000;
        if (std::strstr(name, "(+no_vtest)"))
            n->flags |= 0x4000;
        if (std::strstr(name, "(+grass)"))
            n->flags |= 0x40000000;
    }
}

int SectorOfNode(const CNodo3D* node) {
    for (const CNodo3D* n = node; n; n = n->parent) {
        const char* name = n->GetName() ? n->GetName() : "";
        if (std::strcmp(name, "Hall") == 0)
            return 0;
        if (std::strcmp(name, "Yard(+out_sector)") == 0)
            return 1;
    }
    return -1;
}

sCollisionSectors TwoSectors() {
    sCollisionSectors s;
    s.names = {"Hall", "Yard(+out_sector)"};
    s.out = {0, 1};
    s.sectorOfNode = &SectorOfNode;
    return s;
}

struct MapCollisionBuild : ::testing::Test {
    LooseDataFolder folder;
    BuildLog log;
    void SetUp() override { ASSERT_TRUE(NxInitCooking()); }
    void TearDown() override {
        NxCloseCooking();
        GetGlobalMaterialList().DeleteAll();
    }
    void WriteScene(const m3dw::Scene& scene, const std::string& ini) {
        fs::create_directories("Level");
        ASSERT_TRUE(m3dw::WriteFile(scene, m3dw::Options{}, kScene));
        std::ofstream(std::string("Level/Map3D.ini")) << ini;
    }
    // Reads the scene and builds its map collision into s.
    void Build(CSuelo* s) {
        std::unique_ptr<CEscena> scene(LoadM3DScene(kScene));
        ASSERT_NE(scene, nullptr);
        FlagNodesByName(scene.get());
        s->sectors = TwoSectors();
        ASSERT_EQ(s->BuildFromScene(scene.get()), 0);
        for (CNodo3D* n = scene->first; n; n = n->next)
            if (n->GetName() && std::strstr(n->GetName(), "(+collide")) {
                EXPECT_EQ(n->object, nullptr) << n->GetName(); // the meshes are consumed
            }
    }
};

TEST_F(MapCollisionBuild, KeepsCollidableFacesAndCooksOneFilePerKind) {
    WriteScene(LevelScene(), "[collision]\nquad_size = 100\n");
    CSuelo s;
    Build(&s);
    // floor and wall only; the out sector's floor stays out of the count and the box
    EXPECT_EQ(s.collisionTriCount, 4);
    EXPECT_FLOAT_EQ(s.collisionBox[0].x, -10);
    EXPECT_FLOAT_EQ(s.collisionBox[1].x, 410);
    EXPECT_FLOAT_EQ(s.collisionBox[1].y, 110);
    EXPECT_FLOAT_EQ(s.grid.cellSizeX, 100);
    EXPECT_EQ(s.grid.columns, 6);
    // every scene face lands in a kind-3 mesh of its sector slot
    EXPECT_EQ(s.grid.meshes[2][0].triangles.size(), 2u); // wall: no sector
    EXPECT_EQ(s.grid.meshes[2][1].triangles.size(), 2u); // floor: "Hall"
    EXPECT_EQ(s.grid.meshes[2][2].triangles.size(), 2u); // out sector
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_TRUE(s.grid.meshes[0][slot].triangles.empty());
        EXPECT_TRUE(s.grid.meshes[1][slot].triangles.empty());
    }
    ASSERT_NE(s.grid.outList, nullptr);
    EXPECT_EQ(s.grid.outList->mesh, &s.grid.meshes[2][2]);
    EXPECT_EQ(s.grid.outList->next, nullptr);
    EXPECT_EQ(s.grid.meshes[2][2].outSector, 1);
    for (const sCollisionTri& t : s.grid.meshes[2][1].triangles)
        EXPECT_EQ(t.flags, COLTRI_SCENE);
    // the floor answers the floor query with its sector
    YSectorQuery q;
    q.flags = YSQ_MIN_HEIGHT | YSQ_MAX_HEIGHT;
    q.minHeight = -5;
    q.maxHeight = 5;
    ASSERT_TRUE(s.GetYSectorFiltered(150, 120, &q)); // under the left-out decal
    EXPECT_FLOAT_EQ(q.height, 0);
    EXPECT_EQ(q.sector, 0);
    // cooked files: kind 1 (floor, decal, glass, grass, outer) and kind 5 (wall)
    for (int kind = 1; kind <= 13; ++kind)
        EXPECT_EQ(fs::exists("Level/Map3D_" + std::to_string(kind) + ".pxm"), kind == 1 || kind == 5) << kind;
    EXPECT_FLOAT_EQ(s.kindBoxes[0][1].x, 1200); // box 0 holds every kind
    EXPECT_FLOAT_EQ(s.kindBoxes[1][1].y, 50);   // kinds 1, 2: not the wall
    EXPECT_FLOAT_EQ(s.kindBoxes[2][1].y, 100);  // kinds 1, 3 … 8, 10: the wall too
    EXPECT_EQ(log.Count("SaveCookedCollisionMesh: Building PXM files"), 1);
    EXPECT_EQ(log.Count("CreateQuadCollision: Building AMC"), 1);
    EXPECT_EQ(log.Count("Map collision memory: "), 1);
    EXPECT_TRUE(fs::exists("Level/Map3D.amc"));
}

TEST_F(MapCollisionBuild, ForceCollideTakesUntaggedNodesButNotNoCollideOnes) {
    m3dw::Scene scene;
    scene.materials = {Named("Stone")};
    scene.objects.push_back(Face("Plain", "_raiz_escena", {0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, 0));
    scene.objects.push_back(
        Face("Hidden(+no_collide)", "_raiz_escena", {0, 0, 9}, {100, 0, 9}, {100, 100, 9}, {0, 100, 9}, 0));
    scene.objects.push_back(
        Face("Probe(+no_vtest)", "_raiz_escena", {0, 0, 7}, {100, 0, 7}, {100, 100, 7}, {0, 100, 7}, 0));
    WriteScene(scene, "[collision]\nforce_collide = 1\n");
    CSuelo s;
    Build(&s);
    EXPECT_EQ(s.collisionTriCount, 4); // "Plain" and the untested probe
    EXPECT_FLOAT_EQ(s.collisionBox[1].y, 17);
    EXPECT_FLOAT_EQ(s.grid.cellSizeX, 200); // the settings' size without "quad_size"
    EXPECT_TRUE(fs::exists("Level/Map3D_1.pxm"));
    // the cooked mesh leaves the "(+no_vtest)" probe out but not the no-collide node
    EXPECT_FLOAT_EQ(s.kindBoxes[0][1].y, 9);
}

TEST_F(MapCollisionBuild, ASceneWithoutCollisionFacesGivesAnEmptyGridThatSavesAndLoads) {
    m3dw::Scene scene;
    scene.materials = {Named("Stone")};
    scene.objects.push_back(Face("Prop", "_raiz_escena", {0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, 0));
    WriteScene(scene, "");
    CSuelo s;
    Build(&s);
    EXPECT_EQ(s.collisionTriCount, 0);
    EXPECT_EQ(s.grid.cellCount, 0);
    EXPECT_FALSE(fs::exists("Level/Map3D_1.pxm"));
    CSuelo back;
    back.sectors = TwoSectors();
    EXPECT_EQ(LoadCollision(back, kScene), 0);
    EXPECT_EQ(back.grid.cellCount, 0);
}

TEST_F(MapCollisionBuild, CacheLoadsBackToTheSameBytesAndRefusesOldOrForeignOnes) {
    WriteScene(LevelScene(), "[collision]\nquad_size = 100\n");
    CSuelo built;
    Build(&built);
    const std::string saved = Bytes("Level/Map3D.amc");
    ASSERT_FALSE(saved.empty());

    CSuelo loaded;
    loaded.sectors = TwoSectors();
    ASSERT_EQ(LoadCollision(loaded, kScene), 0);
    EXPECT_EQ(log.Count("Collision data loaded: Level/Map3D.amc"), 1);
    EXPECT_EQ(log.Count("QuadGrid: 6 x 6  (NumTri: 4)  (size: 100.00 100.00)"), 1);
    EXPECT_EQ(loaded.quadCount, built.quadCount);
    EXPECT_EQ(loaded.grid.meshes[2][1].refCount, built.grid.meshes[2][1].refCount);
    ASSERT_NE(loaded.grid.outList, nullptr);
    ASSERT_EQ(SaveCollision(loaded, kScene), 0);
    EXPECT_EQ(Bytes("Level/Map3D.amc"), saved);
    // (a query marks its hit: saved now, the file would differ)
    YSectorQuery q;
    q.flags = YSQ_MIN_HEIGHT | YSQ_MAX_HEIGHT;
    q.minHeight = -5;
    q.maxHeight = 5;
    ASSERT_TRUE(loaded.GetYSectorFiltered(150, 120, &q));
    EXPECT_EQ(q.sector, 0);

    // a cache as old as its scene loads; an older one is outdated
    const auto sceneTime = fs::last_write_time(kScene);
    fs::last_write_time("Level/Map3D.amc", sceneTime);
    CSuelo same;
    same.sectors = TwoSectors();
    EXPECT_EQ(LoadCollision(same, kScene), 0);
    fs::last_write_time("Level/Map3D.amc", sceneTime - std::chrono::seconds(100));
    CSuelo older;
    older.sectors = TwoSectors();
    EXPECT_EQ(LoadCollision(older, kScene), 1);
    EXPECT_EQ(older.grid.cellCount, 0);
    fs::last_write_time("Level/Map3D.amc", sceneTime + std::chrono::seconds(100));
    // a level with another sector count cannot read it: outdated, empty
    CSuelo other;
    other.sectors.names = {"Hall"};
    other.sectors.out = {0};
    EXPECT_EQ(LoadCollision(other, kScene), 1);
    EXPECT_EQ(other.quadCount, 0);
    // the level entry point reports what the load gave
    std::unique_ptr<CEscena> scene(LoadM3DScene(kScene));
    CSuelo entry;
    entry.sectors = TwoSectors();
    EXPECT_EQ(entry.LoadFromCache(scene.get()), 0);
    EXPECT_EQ(log.Count("Level loaded from SM3+AMC"), 1);
    fs::remove("Level/Map3D.amc");
    CSuelo missing;
    missing.sectors = TwoSectors();
    EXPECT_EQ(missing.LoadFromCache(scene.get()), -1);
    EXPECT_EQ(log.Count("Level loaded from SM3+AMC"), 1);
}

// Offsets in a saved file.
struct Layout {
    std::string bytes;
    std::vector<size_t> meshes; // "CMSH" tags
    std::vector<size_t> quads;  // "QUAD" tags
    size_t columns = 0;         // the grid fields after the meshes
    size_t Find(const char* tag, size_t from) const { return bytes.find(std::string(tag, 4), from); }
    explicit Layout(std::string b) : bytes(std::move(b)) {
        for (size_t at = Find("CMSH", 0); at != std::string::npos; at = Find("CMSH", at + 4))
            meshes.push_back(at);
        for (size_t at = Find("QUAD", 0); at != std::string::npos; at = Find("QUAD", at + 4))
            quads.push_back(at);
    }
    // Fields of a mesh chunk: after the tag, size, version, record size and name.
    size_t MeshField(size_t mesh, size_t offsetAfterName) const {
        int32_t nameLength;
        std::memcpy(&nameLength, bytes.data() + meshes[mesh] + 16, 4);
        return meshes[mesh] + 20 + size_t(nameLength) + offsetAfterName;
    }
    std::string With(size_t at, int32_t value) const {
        std::string b = bytes;
        std::memcpy(&b[at], &value, 4);
        return b;
    }
};

TEST_F(MapCollisionBuild, DamagedCachesFailWithAnEmptyMapCollision) {
    WriteScene(LevelScene(), "[collision]\nquad_size = 100\n");
    {
        CSuelo built;
        Build(&built);
    }
    const Layout file(Bytes("Level/Map3D.amc"));
    ASSERT_GE(file.meshes.size(), 11u);
    ASSERT_GE(file.quads.size(), 2u);
    // the floor mesh (kind 3 of slot 1) is the eighth: vertex count 35 bytes after its name
    const size_t floorMesh = 2 + 3 * 1 + 2;
    const size_t vertexCount = file.MeshField(floorMesh, 35);
    int32_t vertices;
    std::memcpy(&vertices, file.bytes.data() + vertexCount, 4);
    ASSERT_EQ(vertices, 4);
    const size_t triangleCount = vertexCount + 8 + 12 * size_t(vertices);
    const size_t firstCorner = triangleCount + 8 + 40;
    const size_t quadMesh = file.quads[0] + 12, quadCount = file.quads[0] + 16, quadIndex = file.quads[0] + 24;
    // the grid: columns follow the last mesh chunk's triangles
    std::string deep = file.bytes.substr(0, file.quads[0]);
    for (int i = 0; i < 200000; ++i) {
        const int32_t node[] = {0, 0, 1, int32_t(floorMesh), 0, 4, 0, 0, 0, 0, 1};
        std::string chunk(reinterpret_cast<const char*>(node), sizeof(node));
        std::memcpy(&chunk[0], "QUAD", 4);
        deep += chunk;
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", file.bytes.substr(0, 8)},
        {"cut in a mesh", file.bytes.substr(0, file.meshes[3] + 40)},
        {"cut in a quad", file.bytes.substr(0, file.quads[1] + 20)},
        {"cut before the closing chunk", file.bytes.substr(0, file.bytes.size() - 8)},
        {"huge vertex count", file.With(vertexCount, 0x10000000)},
        {"negative vertex count", file.With(vertexCount, -1)},
        {"vertex size", file.With(vertexCount + 4, 16)},
        {"triangle size", file.With(triangleCount + 4, 60)},
        {"huge triangle count", file.With(triangleCount, 0x7FFFFFFF)},
        {"corner index past the vertices", file.With(firstCorner, 4)},
        {"negative corner index", file.With(firstCorner + 4, -2)},
        {"mesh file index out of the table", file.With(file.MeshField(0, 7), 300)},
        {"mesh file index twice", file.With(file.MeshField(1, 7), 0)},
        {"sector name of 128 bytes", file.With(file.meshes[0] + 16, 128)},
        {"quad mesh index unknown", file.With(quadMesh, 255)},
        {"quad mesh index negative", file.With(quadMesh, -7)},
        {"quad index count too large", file.With(quadCount, 0x3FFFFFFF)},
        {"quad index past the triangles", file.With(quadIndex, 2)},
        {"deep quad list", deep},
    };
    for (const auto& c : cases) {
        CSuelo s;
        s.sectors = TwoSectors();
        EXPECT_EQ(LoadCollisionFromMemory(s, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "t"), -1)
            << c.what;
        EXPECT_EQ(s.quadCount, 0) << c.what;
        EXPECT_EQ(s.grid.cellCount, 0) << c.what;
        EXPECT_TRUE(s.grid.meshes[2][1].triangles.empty()) << c.what;
    }
    // grid fields: found by their values after the last mesh chunk
    CSuelo good;
    good.sectors = TwoSectors();
    ASSERT_EQ(
        LoadCollisionFromMemory(good, reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size(), "t"), 0);
    const int32_t gridFields[2] = {good.grid.columns, good.grid.rows};
    const size_t columns =
        file.bytes.find(std::string(reinterpret_cast<const char*>(gridFields), 8), file.meshes.back());
    ASSERT_NE(columns, std::string::npos);
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } grid[] = {
        {"cell count not columns x rows", columns + 28, 35}, {"columns negative", columns, -6},
        {"cell size not a number", columns + 8, 0x7FC00000}, {"cell size negative", columns + 12, int32_t(0xC2C80000)},
        {"cell size infinite", columns + 8, 0x7F800000},     {"cell flag not 0 or 1", columns + 32, 7},
    };
    for (const auto& c : grid) {
        std::string b = file.With(c.at, c.value);
        CSuelo s;
        s.sectors = TwoSectors();
        EXPECT_EQ(LoadCollisionFromMemory(s, reinterpret_cast<const uint8_t*>(b.data()), b.size(), "t"), -1) << c.what;
        EXPECT_EQ(s.quadCount, 0) << c.what;
    }
}

} // namespace
