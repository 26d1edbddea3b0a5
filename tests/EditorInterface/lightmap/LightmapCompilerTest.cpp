// The light-map compiler over small generated scenes: charting (degenerate
// triangles, materials, the page-width stop), page placement and colour
// packing, the targa pages and materials it writes, the lights' fall-off and
// cones, shadow visibility, a lit floor with a box casting a shadow, and the
// bounces with and without portals between sectors.
#include "EditorInterface/lightmap/LightmapCompiler.h"
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "EditorInterface/lightmap/TxfWorkSet.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Global/Gvar/Gvar.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/Suelo.h"
#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace lightmap_compiler_test {

namespace fs = std::filesystem;
using Tri = std::array<V3D, 3>;

std::vector<Tri> Floor(float x0, float z0, float x1, float z1, float y) {
    // Wound so that (b - a) x (c - a) points up. The pair shares a full edge and a plane, which is
    // what lets the charting join them.
    return {Tri{V3D(x0, y, z0), V3D(x0, y, z1), V3D(x1, y, z0)}, Tri{V3D(x1, y, z0), V3D(x0, y, z1), V3D(x1, y, z1)}};
}
std::vector<Tri> Wall(const V3D& a, const V3D& b, float h) {
    // The wall faces along (b - a) x up: from (x, 0, 0) to (x, 0, 100) it faces -x, which matches
    // the normal BouncedWallRed gives its wall.
    const V3D up(0, h, 0);
    return {Tri{a, b, a + up}, Tri{b, b + up, a + up}};
}

CMallaTri* Mesh(const std::vector<Tri>& tris, const std::vector<CMaterial*>& materials, const V3D& normal) {
    CMallaTri* m = new CMallaTri();
    for (size_t i = 0; i < tris.size(); ++i) {
        CornerRecord c[3];
        // Fields other than position and normal stay zero.
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = tris[i][size_t(k)].x;
            c[k].position[1] = tris[i][size_t(k)].y;
            c[k].position[2] = tris[i][size_t(k)].z;
            c[k].normal[0] = normal.x;
            c[k].normal[1] = normal.y;
            c[k].normal[2] = normal.z;
        }
        // The last material is repeated for the remaining triangles, so one entry serves a whole
        // mesh. The list must hold at least one entry, which may be null as in Collide.
        m->AddTriangle(c[0], c[1], c[2], materials[std::min(i, materials.size() - 1)], 0);
    }
    return m;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    // A file that can't be opened gives an empty vector, which the callers notice by its size or
    // by the image load failing.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compiles small scenes into a temporary folder. Parts are what gets light-mapped, collision is
// what casts shadows and occlusion; a test fills either or both, so a box can throw a shadow
// without being a part itself.
struct LightmapCompilerTest : ::testing::Test {
    fs::path dir;
    // Destroyed after collision, whose grid was filled from these meshes.
    std::vector<std::unique_ptr<sCollisionMesh>> meshes;
    CSuelo collision;
    CMaterial stone, wood, glow;
    CMapPartList parts;
    std::unique_ptr<CEscena> sectors; // the sectors and portals of a bounce test
    LogCapture log;

    void SetUp() override {
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/lmcompXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The settings, compile mode, cancel flag, light list and message box state are global and
        // outlive a test, so each test starts by putting them back.
        cLightmapSettings& s = GetLightmapSettings();
        s = cLightmapSettings();
        // A tenth of a texel per unit, so one texel covers 10 units and a floor of 50 units is 5
        // texels wide.
        s.resolution = 0.1f;
        s.pageWidth = s.pageHeight = 64;
        TxfCompileMode() = 0;
        LightmapCompileCancelled() = false;
        LightmapLights().clear();
        MessageBoxResetState();
        stone.shaderType = wood.shaderType = SHADER_TYPE_STANDARD;
        stone.SetName("stone");
        wood.SetName("wood");
        glow.shaderType = SHADER_TYPE_SELFILUM;
        // Leaves 10 units around a 200 x 200 floor and reaches up to 400, above the highest light
        // used here at 300.
        collision.grid.Setup(V3D(-10, -50, -10), V3D(210, 400, 210), 1, 10.0f, V3D(-10, 0, -10), V3D(210, 0, 210));
        parts.Reserve(16);
    }
    void TearDown() override {
        // The table was built from the scene in sectors, which is still alive here: members are
        // destroyed after TearDown.
        FreeSectorTable();
        // A full compile ends its own state, but Chart leaves one behind for the test to look at.
        DestroyLightmapCompiler();
        StopCheckLineThreads();
        LightmapLights().clear();
        fs::remove_all(dir);
    }
    // No file of this name is needed; the pages and the area-light table level.rad take their
    // paths from it.
    std::string Level() const { return (dir / "level.m3d").string(); }
    void Collide(const std::vector<Tri>& tris) {
        // The triangle mesh is temporary; only the collision mesh made from it is kept.
        std::unique_ptr<CMallaTri> m(Mesh(tris, {nullptr}, V3D(0, 1, 0)));
        meshes.push_back(std::make_unique<sCollisionMesh>());
        collision.AddMesh(meshes.back().get(), m.get(), nullptr);
    }
    sMapPart* Add(CMallaTri* mesh) {
        sMapPart* p = new sMapPart();
        p->mesh = mesh;
        // The part is returned so that a test can still change its passes or sector before
        // compiling.
        p->passBits = 2;
        parts.Append(p);
        return p;
    }
    // The red of the wall's light map at x = wallX, facing the floor lit from
    // above at 0..100, after a compile with or without the bounce.
    int BouncedWallRed(bool bounce, float wallX, int floorSector = -1, int wallSector = -1) {
        // Starts from an empty list, because the compile replaces the parts and a test calls this
        // several times.
        parts.Clear();
        parts.Reserve(4);
        Add(Mesh(Floor(0, 0, 100, 100, 0), {&stone}, V3D(0, 1, 0)))->sector = floorSector;
        // The wall faces -x, towards the light above the floor, so it gets direct light as well.
        // The callers therefore compare two values and never expect a dark wall.
        Add(Mesh(Wall(V3D(wallX, 0, 0), V3D(wallX, 0, 100), 60), {&wood}, V3D(-1, 0, 0)))->sector = wallSector;
        cLightmapSettings& s = GetLightmapSettings();
        s.noAmbientLight = true;
        s.compute = true;
        // Switched on in both kinds of run, so that the bounce flag below is the one setting that
        // differs between them.
        s.radiosity = true;
        s.globalIllumination = bounce;
        s.radiosityCoef = 1.0f;
        s.pageWidth = s.pageHeight = 32;
        LightmapLights().clear();
        sLmLight l;
        l.position = V3D(50, 40, 50);
        l.range = 1000.0f;
        // No shadow test for the light, so nothing but distance and angle shapes the direct part.
        l.castsShadows = false;
        LightmapLights().push_back(l);
        std::vector<CMaterial*> materials;
        EXPECT_EQ(RunLightmapCompileWithSettings(&parts, nullptr, &materials, Level().c_str(), &collision), 0);
        const std::vector<uint8_t> tga = Bytes(LightmapPagePath(Level().c_str(), 1, ".LMAP1.tga"));
        CImageRGBA image;
        EXPECT_EQ(image.LoadFromMemory(tga.data(), tga.size(), IMAGE_FILE_TGA, 0), 0);
        // the wall's texel at its first triangle's centre, from its channel 3
        int red = -1;
        // The wall is found by its material, since the part added above may not be the one in the
        // list after the compile. If none is found the result stays -1, which callers check for.
        for (const sMapPart* p : parts)
            if (p->mesh->triangles[0].material == &wood) {
                const CornerChannel* lm = p->mesh->GetChannel(3);
                float u = 0, v = 0;
                for (int k = 0; k < 3; ++k) {
                    // The mean of the three corners' coordinates is the triangle's centre, well
                    // away from the chart's border texels.
                    u += lm->entries[0][k].x / 3.0f;
                    v += lm->entries[0][k].y / 3.0f;
                }
                // The factor 32 is the page size set above and has to follow it. Red is the lowest
                // byte of a pixel.
                red = int(image.GetPixel(int(u * 32.0f), int(v * 32.0f)) & 0xFF);
            }
        DropMaterials(&materials);
        return red;
    }
    // Charts of the parts as the compile makes them.
    cLightmapCompiler* Chart() {
        // Goes as far as charting and leaves the compiler state alive, so the returned pointer is
        // good until TearDown.
        CreateLightmapCompiler(&parts, Level().c_str(), &collision);
        BuildLightmapCharts();
        return LightmapCompiler();
    }
};

TEST_F(LightmapCompilerTest, ChartingJoinsCoplanarNeighboursOfOneMaterial) {
    // a degenerate triangle makes no record
    Add(Mesh({Tri{V3D(0, 0, 0), V3D(0, 0, 0), V3D(10, 0, 0)}}, {&stone}, V3D(0, 1, 0)));
    // The second part stands 50 units away from the first, so their triangles share no edge and
    // can't join into one chart.
    Add(Mesh(Floor(0, 0, 50, 50, 0), {&stone}, V3D(0, 1, 0)));
    Add(Mesh(Floor(100, 0, 150, 50, 0), {&stone, &wood}, V3D(0, 1, 0)));
    cLightmapCompiler* c = Chart();
    ASSERT_NE(c, nullptr);
    // Two triangles from each floor; the degenerate one would have made five.
    EXPECT_EQ(c->input.size(), 4u);
    ASSERT_EQ(c->charts.size(), 3u) << "one chart for the pair of one material, two for two materials";
    EXPECT_EQ(c->charts[0]->members.size(), 2u);
    // the rectangle and the light-map coordinates of the first chart (s = 0.1)
    const sLmTriangle* ch = c->charts[0];
    // 50 units are texels 0 to 4. One border texel on each side gives -1 to 5, a width of 7.
    EXPECT_EQ(ch->x0, -1);
    EXPECT_EQ(ch->x1, 5);
    EXPECT_EQ(ch->width, 7);
    for (const sLmTriangle* t : ch->members)
        for (int k = 0; k < 3; ++k) {
            // The chart has no place on the page yet, so its coordinates start at the origin and
            // end within 7 / 64 = 0.109.
            EXPECT_GE(t->lightmapUV[k][0], 0.0f);
            EXPECT_LE(t->lightmapUV[k][0], float(ch->width) / 64.0f);
        }
    // every texel inside the quad is owned
    for (int y = 1; y < ch->height - 1; ++y)
        for (int x = 1; x < ch->width - 1; ++x)
            EXPECT_NE(ch->owner[size_t(y * ch->width + x)], 0u);
    // the passes mark light-mapped triangles; others stay unlit
    EXPECT_TRUE(ch->passBits & RENDERPASS_LIGHTMAP);
}

TEST_F(LightmapCompilerTest, AChartStopsGrowingBeforeThePageWidth) {
    // a strip of 40 quads of 10 units: 40 texels wide at s = 0.1 against a 16-texel page
    GetLightmapSettings().pageWidth = GetLightmapSettings().pageHeight = 16;
    std::vector<Tri> strip;
    // Neighbouring quads share a full edge, one plane and one material, so nothing but the page
    // width can stop the chart.
    for (int i = 0; i < 40; ++i) {
        const auto q = Floor(float(i) * 10.0f, 0, float(i + 1) * 10.0f, 10, 0);
        strip.insert(strip.end(), q.begin(), q.end());
    }
    Add(Mesh(strip, {&stone}, V3D(0, 1, 0)));
    cLightmapCompiler* c = Chart();
    ASSERT_GT(c->charts.size(), 1u);
    size_t triangles = 0;
    for (const sLmTriangle* ch : c->charts) {
        // The width counts both end columns, as ch->width does, and stays below the page's 16.
        EXPECT_LT(ch->x1 - ch->x0 + 1, 16);
        triangles += ch->members.size();
    }
    // Two triangles for each of 40 quads: a triangle refused by a full chart starts or joins
    // another one and is neither lost nor counted twice.
    EXPECT_EQ(triangles, 80u);
}

TEST_F(LightmapCompilerTest, PlacementScansRowsForTallAndColumnsForWideCharts) {
    CImageRGBA page;
    page.Resize(8, 8);
    // The top byte marks a texel's state: 255 is free, 0 is used.
    page.Fill(0xFFFF0000u);
    page.SetPixel(0, 0, 0x00000000u); // one used texel
    int x = -1, y = -1;
    // A tall chart tries x along a row first: (0, 0) covers the used texel, and one step to the
    // right is free.
    ASSERT_TRUE(FindFreePageSpot(page, 2, 5, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    // A wide chart tries y down a column first, so the same obstacle sends it to (0, 1).
    ASSERT_TRUE(FindFreePageSpot(page, 5, 2, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    // Nine texels can't fit a page of eight, free or not.
    EXPECT_FALSE(FindFreePageSpot(page, 9, 1, &x, &y));
}

TEST_F(LightmapCompilerTest, UnownedTexelsAreInvertedAndStayFreeAndColoursAreCapped) {
    sLmTriangle chart;
    chart.width = 3;
    chart.height = 1;
    // One entry per texel, row by row; 0 means that no triangle owns the texel.
    chart.owner = {1, 1, 0};
    CImageFloat im;
    im.CreateFilled(3, 1, 0, 0, 0, 0);
    im.SetPixel(0, 0, 2.0f, 1.0f, 0.5f, 0.0f);
    im.SetPixel(1, 0, 0.2f, 0.4f, 0.6f, 0.0f);
    im.SetPixel(2, 0, 0.2f, 0.4f, 0.6f, 0.0f);
    CImageRGBA page;
    page.Resize(4, 1);
    page.Fill(0xFFFF0000u);
    BlitChartColours(&chart, im, &page, 0, 0);
    // Splits a pixel into red, green, blue and alpha, from the lowest byte up.
    auto rgba = [&](int x) {
        const uint32_t p = page.GetPixel(x, 0);
        return std::array<int, 4>{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
    };
    // capped at 1.2: (2, 1, 0.5) becomes (1.2, 0.6, 0.3)
    EXPECT_EQ(rgba(0), (std::array<int, 4>{255, 153, 76, 0}));
    // Below the cap the values are just scaled by 255 and cut to whole numbers, as in 0.2 x 255 =
    // 51.
    EXPECT_EQ(rgba(1), (std::array<int, 4>{51, 102, 153, 0}));
    EXPECT_EQ(rgba(2), (std::array<int, 4>{255 - 51, 255 - 102, 255 - 153, 255})) << "unowned: inverted, still free";
    int x = -1, y = -1;
    ASSERT_TRUE(FindFreePageSpot(page, 1, 1, &x, &y));
    EXPECT_EQ(x, 2) << "a later chart goes over the unowned texel";
    // a quarter, capped at 1.0
    GetLightmapSettings().modulate4x = true;
    // The quarter is taken before the cap: (8, 2, 0) becomes (2, 0.5, 0), then (1, 0.25, 0), and
    // 0.25 x 255 = 63.75 is cut to 63. The other order would give 63 in red.
    im.SetPixel(0, 0, 8.0f, 2.0f, 0.0f, 0.0f);
    BlitChartColours(&chart, im, &page, 0, 0);
    EXPECT_EQ(rgba(0), (std::array<int, 4>{255, 63, 0, 0}));
    EXPECT_EQ(rgba(1), (std::array<int, 4>{12, 25, 38, 0}));
}

TEST_F(LightmapCompilerTest, PointAndSpotLightFallOff) {
    const float md[4] = {1, 1, 1, 1}, ma[4] = {0, 0, 0, 0};
    sLmLight l;
    l.position = V3D(0, 0, 0);
    l.range = 10.0f;
    // The light is full up to half its range, 5 units, then falls in a straight line to zero at
    // 10: at 7.5 units (10 - 7.5) / 5 = 0.5.
    l.linearStart = 0.5f;
    struct Case {
        float d;
        float u;
    };
    // At distance 0 there is no direction to the light, so it counts as missed, just like a point
    // beyond the range.
    for (const Case& c : {Case{4.0f, 1.0f}, Case{7.5f, 0.5f}, Case{0.0f, 0.0f}, Case{10.5f, 0.0f}}) {
        // EvaluateLight adds to the accumulator, so each case needs a cleared one. Its result is 1
        // when the light does not reach the point.
        float acc[4] = {0, 0, 0, 0};
        const int missed = EvaluateLight(acc, V3D(0, -c.d, 0), V3D(0, 1, 0), md, ma, l, true);
        EXPECT_NEAR(acc[0], c.u, 1e-5f) << c.d;
        EXPECT_EQ(missed, c.u == 0.0f ? 1 : 0) << c.d;
    }
    // without the linear fall-off: 1 / (1 + d² / range²)
    float acc[4] = {0, 0, 0, 0};
    // With c2 = 1 / range², 5 units give 1 / (1 + 25 / 100) = 0.8.
    l.c2 = 1.0f / 100.0f;
    EvaluateLight(acc, V3D(0, -5, 0), V3D(0, 1, 0), md, ma, l, false);
    EXPECT_NEAR(acc[0], 0.8f, 1e-5f);
    // a spot of 90 degrees, its inner cone 60: at the outer edge nothing, inside the inner cone all
    l.type = 2;
    l.direction = V3D(0, -1, 0);
    // The cone angles are full angles, so the limits lie at 45 and 30 degrees from the axis.
    l.outer = 3.14159265f / 2.0f;
    l.inner = 3.14159265f / 3.0f;
    // The longer range keeps the linear fall-off out of the spot cases: it would start at 50
    // units, and the points are within 8.
    l.range = 100.0f;
    float edge[4] = {0, 0, 0, 0}, inside[4] = {0, 0, 0, 0}, between[4] = {0, 0, 0, 0};
    // The point is exactly 45 degrees off the axis and its normal looks straight at the light, so
    // the zero comes from the cone and not from the surface angle.
    EvaluateLight(edge, V3D(5, -5, 0), V3D(-0.70710678f, 0.70710678f, 0), md, ma, l, true);
    EXPECT_NEAR(edge[0], 0.0f, 1e-5f);
    EvaluateLight(inside, V3D(0, -5, 0), V3D(0, 1, 0), md, ma, l, true);
    EXPECT_NEAR(inside[0], 1.0f, 1e-5f);
    // atan(4 / 5) is 38.7 degrees, between the two limits. The surface cosine there is 5 /
    // sqrt(41) = 0.78, which the cone can only lower.
    EvaluateLight(between, V3D(4, -5, 0), V3D(0, 1, 0), md, ma, l, true);
    EXPECT_GT(between[0], 0.0f);
    EXPECT_LT(between[0], 0.8f);
    // a back-facing point gets nothing
    float back[4] = {0, 0, 0, 0};
    EXPECT_EQ(EvaluateLight(back, V3D(0, -5, 0), V3D(0, -1, 0), md, ma, l, true), 1);
}

TEST_F(LightmapCompilerTest, ABoxLightLightsInsideItsOwnBoxAwayFromTheOrigin) {
    const float md[4] = {1, 1, 1, 1}, ma[4] = {0, 0, 0, 0};
    CLuz light;
    light.kind = CLuz::KIND_OMNI;
    light.boxLight = 1;
    // Full side lengths: the box reaches 5 units from the light on each axis, so points 6 away in
    // x or 5.5 in z are outside.
    light.boxSize = V3D(10, 10, 10);
    light.world.SetTranslation(V3D(100, 20, 0));
    light.device.position = V3D(100, 20, 0);
    const sLmLight l = MakeLightRecord(light);
    struct Case {
        V3D point, normal;
        float lit; // 0: not reached
    };
    // The brightness falls from 1 at the centre to 0 at the box's side, taken on the axis nearest
    // its side. For (102, 17, 1) the offsets are 2, 3 and 1, so y decides with (5 - 3) / 5 = 0.4.
    // At (100, 16, 0) it is (5 - 4) / 5 = 0.2.
    const float slanted = 0.4f * 3.0f / std::sqrt(14.0f); // f = 0.4 on y, cosine 3 / sqrt(14)
    for (const Case& c : {Case{V3D(100, 16, 0), V3D(0, 1, 0), 0.2f}, Case{V3D(102, 17, 1), V3D(0, 1, 0), slanted},
                          Case{V3D(100, 16, 0), V3D(0, -1, 0), 0.0f}, // facing away
                          Case{V3D(106, 16, 0), V3D(0, 1, 0), 0.0f}, Case{V3D(100, 16, -5.5f), V3D(0, 1, 0), 0.0f},
                          Case{V3D(0, 0, 0), V3D(1, 0, 0), 0.0f}}) { // where the box would be at the origin
        float acc[4] = {0, 0, 0, 0};
        const int missed = EvaluateLight(acc, c.point, c.normal, md, ma, l, true);
        EXPECT_NEAR(acc[0], c.lit, 1e-4f) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(missed, c.lit == 0.0f ? 1 : 0) << c.point.x << " " << c.point.y << " " << c.point.z;
    }

    // a fixed direction makes a shadow-casting directional light shining along its negation
    CLuz fixed;
    fixed.kind = CLuz::KIND_SPOT;
    fixed.fixedDirection = 1;
    // The length of 3 shows that the record normalises the direction.
    fixed.fixedDir = V3D(0, -3, 0);
    const sLmLight d = MakeLightRecord(fixed);
    EXPECT_EQ(d.type, 3);
    EXPECT_FALSE(d.positional);
    EXPECT_TRUE(d.castsShadows);
    // The stored vector points from the surface to the light, so a surface facing down is the one
    // lit below.
    EXPECT_NEAR(d.overrideDirection.y, -1.0f, 1e-6f);
    float down[4] = {0, 0, 0, 0}, up[4] = {0, 0, 0, 0};
    // A light without a position has no distance, so any point gives the full value as long as the
    // surface faces it.
    EXPECT_EQ(EvaluateLight(down, V3D(50, 50, 50), V3D(0, -1, 0), md, ma, d, true), 0);
    EXPECT_NEAR(down[0], 1.0f, 1e-5f);
    EXPECT_EQ(EvaluateLight(up, V3D(50, 50, 50), V3D(0, 1, 0), md, ma, d, true), 1);
    // without the flag the stored direction stays unused
    fixed.fixedDirection = 0;
    // The record then keeps a zero vector, although fixedDir is still set.
    EXPECT_TRUE(MakeLightRecord(fixed).overrideDirection == V3D(0, 0, 0));
}

TEST_F(LightmapCompilerTest, TheRadiosityDirectionTableIsNormalisedAndKept) {
    // a data path, relative to the working folder as the game's are
    const fs::path cwd = fs::current_path();
    // The working folder belongs to the whole process, so it is switched for the two loads only.
    fs::current_path(dir);
    fs::create_directories("bmp");
    {
        // The inner block closes the stream, so the lines are on disk before the table is read.
        std::ofstream out("bmp/normales.rad");
        // The first line gives the number of directions, the others an index and a vector. Index 1
        // is left out, 7 is beyond the count and the last line can't be read.
        out << "rad_normales: 3\n0:0 2 0\n2:3 0 4\n7:1 1 1\nnot a line\n";
    }
    // The table is kept for the process, so the expected values need this to be the first load
    // that finds a file.
    const std::vector<V3D>& n = LoadRadiosityNormals();
    // With the file gone, the second call can only answer from the kept table.
    fs::remove("bmp/normales.rad");
    const std::vector<V3D>& again = LoadRadiosityNormals();
    // Put back before the first ASSERT, which would otherwise leave the process in a folder that
    // TearDown removes.
    fs::current_path(cwd);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_NEAR(n[0].y, 1.0f, 1e-6f);
    EXPECT_TRUE(n[1] == V3D(0, 0, 0)) << "left out";
    // (3, 0, 4) has length 5, giving 0.6 and 0.8.
    EXPECT_NEAR(n[2].x, 0.6f, 1e-6f);
    EXPECT_NEAR(n[2].z, 0.8f, 1e-6f);
    EXPECT_EQ(log.Count("direction 7 outside 0..2"), 1);
    EXPECT_EQ(&again, &n);
    EXPECT_EQ(again.size(), 3u) << "kept after the first load";
}

TEST_F(LightmapCompilerTest, SoftShadowsCountTheOpenSegments) {
    // a roof over x in -5..15 at height 50 blocks the first two of five starts
    Collide(Floor(-5, -5, 15, 5, 50));
    sLmLight l;
    l.position = V3D(20, 300, 0);
    const V3D starts[5] = {V3D(0, 0, 0), V3D(10, 0, 0), V3D(20, 0, 0), V3D(30, 0, 0), V3D(40, 0, 0)};
    const V3D L(0, -1, 0);
    // Towards the light at (20, 300, 0) the segments pass height 50 at x = 3.3, 11.7, 20, 28.3 and
    // 36.7. The roof ends at 15, so two of five are blocked and 3 / 5 = 0.6 is left.
    EXPECT_NEAR(ShadowVisibility(starts, 5, L, l, &collision, 1000, 1, 0.1f), 0.6f, 1e-5f);
    // With a single start the answer is all or nothing: the first is under the roof, the last one
    // is clear of it.
    EXPECT_EQ(ShadowVisibility(starts, 1, L, l, &collision, 1000, 1, 0.1f), 0.0f);
    EXPECT_EQ(ShadowVisibility(starts + 4, 1, L, l, &collision, 1000, 1, 0.1f), 1.0f);
}

// The light-map coordinate at a floor point, from the part's channel 3.
bool FloorUV(const CMapPartList& parts, float x, float z, float* u, float* v, const sMapPart** owner) {
    // The parts are searched in order and the first triangle holding the point wins. When none
    // does, the outputs stay untouched and the result is false.
    for (const sMapPart* p : parts) {
        // Parts without light-map coordinates are passed over, so a part that is not light-mapped
        // can lie on the same floor.
        const CornerChannel* lm = p->mesh->GetChannel(3);
        if (!lm)
            continue;
        for (int t = 0; t < p->mesh->triangleCount; ++t) {
            V3D c[3];
            for (int k = 0; k < 3; ++k) {
                const CornerRecord r = p->mesh->GetCorner(t, k);
                c[k] = V3D(r.position[0], r.position[1], r.position[2]);
            }
            // Only triangles at height 0 count; walls and the raised lamp would otherwise be hit
            // too, as the test below looks at x and z alone.
            if (std::fabs(c[0].y) > 0.01f || std::fabs(c[1].y) > 0.01f || std::fabs(c[2].y) > 0.01f)
                continue;
            // Barycentric weights in the xz plane. A negative weight means the point is outside; a
            // weight of zero, on an edge, still counts as inside.
            const float det = (c[1].z - c[2].z) * (c[0].x - c[2].x) + (c[2].x - c[1].x) * (c[0].z - c[2].z);
            const float w0 = ((c[1].z - c[2].z) * (x - c[2].x) + (c[2].x - c[1].x) * (z - c[2].z)) / det;
            const float w1 = ((c[2].z - c[0].z) * (x - c[2].x) + (c[0].x - c[2].x) * (z - c[2].z)) / det;
            const float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            *u = w0 * lm->entries[t][0].x + w1 * lm->entries[t][1].x + w2 * lm->entries[t][2].x;
            *v = w0 * lm->entries[t][0].y + w1 * lm->entries[t][1].y + w2 * lm->entries[t][2].y;
            *owner = p;
            return true;
        }
    }
    return false;
}

// The ambient-only compile's page keeps each texel's occlusion: black where
// the floor is open, bright in the corner between two walls.
TEST_F(LightmapCompilerTest, TheAmbientOnlyPageKeepsOcclusionOpenBlackClosedBright) {
    std::vector<Tri> all = Floor(0, 0, 200, 200, 0);
    for (const auto& w : {Wall(V3D(0, 0, 0), V3D(200, 0, 0), 100), Wall(V3D(0, 0, 0), V3D(0, 0, 200), 100)})
        all.insert(all.end(), w.begin(), w.end());
    Collide(all);
    // The scene box is set by hand to enclose what was just added to the collision: the floor and
    // the 100 high walls.
    collision.sceneBox[0] = V3D(0, 0, 0);
    collision.sceneBox[1] = V3D(200, 100, 200);
    Add(Mesh(Floor(0, 0, 200, 200, 0), {&stone}, V3D(0, 1, 0)));
    sMapBuildSettings& build = GetMapBuildSettings();
    // The build settings are global and SetUp does not reset them, so the test keeps a copy.
    const sMapBuildSettings kept = build;
    build.occlusion = 1;
    build.numRays = 0;
    build.distRays = 50.0f;
    build.resolution = 8.0f; // 0.1 texels a unit: the floor is 20 texels wide
    // The floor's 20 texels and their border fit one page, which is why reading page 1 is enough.
    GetLightmapSettings().pageWidth = GetLightmapSettings().pageHeight = 32;
    std::vector<CMaterial*> materials;
    const int result = RunLightmapCompile(&parts, nullptr, &materials, Level().c_str(), &collision);
    // Restored before the result is checked, because a failed ASSERT leaves the test at once.
    build = kept;
    ASSERT_EQ(result, 0);
    const std::vector<uint8_t> tga = Bytes(LightmapPagePath(Level().c_str(), 1, ".LMAP1.tga"));
    CImageRGBA image;
    ASSERT_EQ(image.LoadFromMemory(tga.data(), tga.size(), IMAGE_FILE_TGA, 0), 0);
    auto red = [&](float x, float z) {
        const sMapPart* owner = nullptr;
        float u = 0, v = 0;
        EXPECT_TRUE(FloorUV(parts, x, z, &u, &v, &owner)) << x << ", " << z;
        return int(image.GetPixel(int(u * 32.0f), int(v * 32.0f)) & 0xFF);
    };
    // The point (150, 150) is 150 units from either wall and the rays are 50 long; (5, 5) is 5
    // units from both.
    const int open = red(150, 150), closed = red(5, 5);
    EXPECT_LT(open, 20) << "nothing within the rays' 50 units";
    EXPECT_GT(closed, open + 60) << "two walls hide most of the sky";
    DropMaterials(&materials);
}

TEST_F(LightmapCompilerTest, ALitFloorIsDarkerInTheShadowOfABox) {
    // floor 200 x 200; a box 20 x 40, 30 high, in the middle; the light low at one side
    std::vector<Tri> box;
    for (const auto& w : {Wall(V3D(90, 0, 80), V3D(110, 0, 80), 30), Wall(V3D(110, 0, 80), V3D(110, 0, 120), 30),
                          Wall(V3D(110, 0, 120), V3D(90, 0, 120), 30), Wall(V3D(90, 0, 120), V3D(90, 0, 80), 30),
                          Floor(90, 80, 110, 120, 30)})
        box.insert(box.end(), w.begin(), w.end());
    std::vector<Tri> all = Floor(0, 0, 200, 200, 0);
    all.insert(all.end(), box.begin(), box.end());
    Collide(all);
    // Set by hand as the bounds of the floor and the 30 high box.
    collision.sceneBox[0] = V3D(0, 0, 0);
    collision.sceneBox[1] = V3D(200, 30, 200);
    // The box is in the collision only, so it casts a shadow without taking room on the page.
    Add(Mesh(Floor(0, 0, 200, 200, 0), {&stone}, V3D(0, 1, 0)));
    Add(Mesh(Floor(0, 0, 10, 10, 0), {&glow}, V3D(0, 1, 0))); // not light-mapped
    cLightmapSettings& s = GetLightmapSettings();
    s.noAmbientLight = true;
    s.compute = true;
    s.pageWidth = s.pageHeight = 32;
    sLmLight l;
    // The line from (150, 0, 100) to the light crosses the box between heights 18.5 and 27.7,
    // under its top at 30. From (150, 0, 20) it passes at z = 45 to 57, beside the box, which
    // starts at 80.
    l.position = V3D(20, 60, 100);
    l.range = 1000.0f;
    LightmapLights().push_back(l);
    std::vector<CMaterial*> materials;
    ASSERT_EQ(RunLightmapCompileWithSettings(&parts, nullptr, &materials, Level().c_str(), &collision), 0);
    EXPECT_EQ(LightmapCompiler(), nullptr) << "the compiler state ends with the conversion";
    ASSERT_EQ(parts.Count(), 2);
    // One page and no second map make one material.
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(MessageBoxShownCount(), 1);
    EXPECT_NE(std::string(MessageBoxLastText()).find("Map compilation finished in 0h 00m"), std::string::npos);

    // the page: run-length true colour, 24 bits, top-left origin; no second map
    const std::string page = LightmapPagePath(Level().c_str(), 1, ".LMAP1.tga");
    const std::vector<uint8_t> tga = Bytes(page);
    // A targa header is 18 bytes long; the checks below index into it.
    ASSERT_GT(tga.size(), 18u);
    EXPECT_EQ(tga[2], 10);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(tga[17], 0x20);
    EXPECT_FALSE(fs::exists(LightmapPagePath(Level().c_str(), 1, ".LMAP2.tga")));
    CImageRGBA image;
    ASSERT_EQ(image.LoadFromMemory(tga.data(), tga.size(), IMAGE_FILE_TGA, 0), 0);
    ASSERT_EQ(image.GetWidth(), 32);

    const sMapPart* owner = nullptr;
    float su, sv, ou, ov;
    ASSERT_TRUE(FloorUV(parts, 150, 100, &su, &sv, &owner));
    // The owner is looked up through FloorUV because the compile has built new parts.
    EXPECT_EQ(owner->lightmap1, materials[0]);
    EXPECT_EQ(owner->lightmap2, nullptr);
    EXPECT_TRUE(owner->passBits & RENDERPASS_LIGHTMAP);
    ASSERT_TRUE(FloorUV(parts, 150, 20, &ou, &ov, &owner));
    auto red = [&](float u, float v) {
        return int(image.GetPixel(int(u * 32.0f), int(v * 32.0f)) & 0xFF);
    };
    const int shadowed = red(su, sv), open = red(ou, ov);
    EXPECT_GT(open, 60) << "the open floor is lit (cosine 0.37 at 164 units)";
    EXPECT_LT(shadowed, open / 2) << "behind the box";
    // the unlit part has no light-map coordinates nor material
    for (const sMapPart* p : parts)
        if (p->mesh->triangles[0].material == &glow) {
            // A part that is not light-mapped still comes through the conversion and has channel
            // 1, but no channel 3.
            EXPECT_EQ(p->lightmap1, nullptr);
            EXPECT_EQ(p->mesh->GetChannel(3), nullptr);
            ASSERT_NE(p->mesh->GetChannel(1), nullptr);
        }
    DropMaterials(&materials);
}

TEST_F(LightmapCompilerTest, SecondMapsAndTheSummaryOfACheckMode) {
    Add(Mesh(Floor(0, 0, 50, 50, 0), {&stone}, V3D(0, 1, 0)));
    cLightmapSettings& s = GetLightmapSettings();
    s.noAmbientLight = true;
    s.compute = true;
    // Each page now gets a second image and a material of its own, placed right after the first
    // map's, so index 1 belongs to lightmap2.
    s.secondLightmap = true;
    sLmLight l;
    l.position = V3D(25, 40, 25);
    l.castsShadows = false;
    LightmapLights().push_back(l);
    std::vector<CMaterial*> materials;
    ASSERT_EQ(RunLightmapCompileWithSettings(&parts, nullptr, &materials, Level().c_str(), &collision), 0);
    EXPECT_EQ(materials.size(), 2u) << "the page's and its second page's";
    EXPECT_TRUE(fs::exists(LightmapPagePath(Level().c_str(), 1, ".LMAP2.tga")));
    ASSERT_EQ(parts.Count(), 1);
    EXPECT_EQ(parts[0]->lightmap2, materials[1]);
    DropMaterials(&materials);

    // The compile above has ended its state, so a bare one with the level's path is made for the
    // summary; TearDown destroys it.
    CreateLightmapCompiler(nullptr, Level().c_str(), nullptr);
    // The mode selects the text; with mode 2 the time is replaced by the list of written files.
    TxfCompileMode() = 2;
    EXPECT_NE(LightmapSummaryText(3725).find("TFX loading finished (2)\n\nwritten .EMI .TGA and .INI files\n\npath: "),
              std::string::npos);
    TxfCompileMode() = 0;
    // 3725 seconds are 3600 + 2 x 60 + 5; minutes and seconds are padded to two digits.
    EXPECT_NE(LightmapSummaryText(3725).find("Map compilation finished in 1h 02m 05s"), std::string::npos);
}

TEST_F(LightmapCompilerTest, AreaLightNamesFollowTheTable) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Load reads it.
    std::ofstream(dir / "level.rad") << "[lamp1]\nrgbi = 255 128 0 2.5\naten = 10 20\nfalloff = 2\n[lamp2]\nrgbi = junk\n";
    AreaLightTable().Load(Level().c_str());
    const uint8_t grey[3] = {10, 20, 30};
    struct Case {
        const char* name;
        bool area;
        const char* light;
    };
    // The plus sign is required, case and blanks don't matter, and area_light: may be left out. A
    // name the table lacks is passed over, so (+other) does not stop (+lamp2) from being found.
    for (const Case& c : {Case{"wall (+area_light:lamp1)", true, "lamp1"}, Case{"wall (+AREA_LIGHT: lamp1)", true, "lamp1"},
                          Case{"wall ( +lamp1)", true, "lamp1"}, Case{"wall (lamp1)", false, ""},
                          Case{"wall (+other) (+lamp2)", true, "lamp2"}, Case{"wall (+unknown)", false, ""}}) {
        sAreaLightRecord r;
        EXPECT_EQ(ParseAreaLightName(c.name, grey, &r), c.area) << c.name;
        if (c.area) {
            EXPECT_STREQ(r.name, c.light) << c.name;
        }
    }
    sAreaLightRecord r;
    ASSERT_TRUE(ParseAreaLightName("(+lamp1)", grey, &r));
    // The fourth number of rgbi is the intensity, and the second of aten is where the attenuation
    // ends.
    EXPECT_EQ(r.rgb[1], 128);
    EXPECT_FLOAT_EQ(r.intensity, 2.5f);
    EXPECT_FLOAT_EQ(r.attenuationEnd, 20.0f);
    EXPECT_FLOAT_EQ(r.falloff, 2.0f);
    ASSERT_TRUE(ParseAreaLightName("(+lamp2)", grey, &r));
    EXPECT_EQ(r.rgb[2], 30) << "an unreadable rgbi keeps the material's colour";
    EXPECT_FLOAT_EQ(r.intensity, 1.0f);
    // the emitter's largest value scales the distances, within 0.25..10
    EXPECT_EQ(SelectPatchLevel(1.0f, 1.0f, 0.1f), 0);
    // The third argument is held to 0.25 at least, so 4 counts as 4 / 0.25 = 16 and reaches level
    // 2, while with 1.0 it stays 4 and gives level 0.
    EXPECT_EQ(SelectPatchLevel(4.0f, 1.0f, 0.1f), 2);
    EXPECT_EQ(SelectPatchLevel(4.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(SelectPatchLevel(7.0f, 1.0f, 1.0f), 1);
    // Here 100 is cut to 10, so 70 counts as 7 and gives level 1, as the plain 7 does above.
    EXPECT_EQ(SelectPatchLevel(70.0f, 1.0f, 100.0f), 1);
    EXPECT_EQ(SelectPatchLevel(21.0f, 1.0f, 1.0f), 3);
}

TEST_F(LightmapCompilerTest, AnAreaLightReachesTheFirstMapWithoutBounces) {
    std::ofstream(dir / "level.rad") << "[lamp1]\nrgbi = 255 255 255 4\n";
    CMaterial lamp;
    lamp.shaderType = SHADER_TYPE_STANDARD;
    lamp.SetName("lamp (+area_light:lamp1)");
    // the floor, and a lamp 30 units above its middle facing down
    Add(Mesh(Floor(0, 0, 100, 100, 0), {&stone}, V3D(0, 1, 0)));
    // Floor makes triangles that face up; swapping two corners of each turns them down, in line
    // with the normal passed to Mesh.
    std::vector<Tri> ceiling = Floor(40, 40, 60, 60, 30);
    for (Tri& t : ceiling)
        std::swap(t[1], t[2]);
    Add(Mesh(ceiling, {&lamp}, V3D(0, -1, 0)));
    cLightmapSettings& s = GetLightmapSettings();
    s.noAmbientLight = true;
    s.compute = true;
    // Bounces stay off and the light list is empty, so whatever brightness the floor gets comes
    // from the lamp.
    s.radiosity = true;
    s.pageWidth = s.pageHeight = 32;
    std::vector<CMaterial*> materials;
    ASSERT_EQ(RunLightmapCompileWithSettings(&parts, nullptr, &materials, Level().c_str(), &collision), 0);
    const std::vector<uint8_t> tga = Bytes(LightmapPagePath(Level().c_str(), 1, ".LMAP1.tga"));
    CImageRGBA image;
    ASSERT_EQ(image.LoadFromMemory(tga.data(), tga.size(), IMAGE_FILE_TGA, 0), 0);
    const sMapPart* owner = nullptr;
    float u, v, fu, fv;
    // The lamp's triangles at height 30 are skipped by FloorUV, so (50, 50) finds the floor
    // beneath it.
    ASSERT_TRUE(FloorUV(parts, 50, 50, &u, &v, &owner));
    ASSERT_TRUE(FloorUV(parts, 2, 2, &fu, &fv, &owner));
    const int under = int(image.GetPixel(int(u * 32.0f), int(v * 32.0f)) & 0xFF);
    const int far = int(image.GetPixel(int(fu * 32.0f), int(fv * 32.0f)) & 0xFF);
    EXPECT_GT(under, 20) << "lit by the lamp alone";
    EXPECT_GT(under, far) << "nearer the lamp, brighter";
    DropMaterials(&materials);
}

TEST_F(LightmapCompilerTest, ABounceBrightensAWallFacingALitFloor) {
    // The wall stands on the floor's far edge. Both runs have the same direct light, so a
    // difference can only come from the bounce.
    const int direct = BouncedWallRed(false, 100), bounced = BouncedWallRed(true, 100);
    EXPECT_GE(direct, 0);
    EXPECT_GT(bounced, direct) << "the floor's light reaches the wall";
}

TEST_F(LightmapCompilerTest, WithPortalsBouncedLightFromAnotherSectorComesThroughADoorOnly) {
    // the lit floor is the hall, the wall across a gap at x = 150 the room;
    // the door between them stands at x = 125, on the line from floor to wall or aside
    const int direct = BouncedWallRed(false, 150);
    ASSERT_GE(direct, 0);
    struct Case {
        const char* name;
        bool portals;
        float doorZ;
        bool lit;
    } cases[] = {
        {"portals off, the door aside", false, 1000.0f, true},
        {"portals on, the door between", true, 50.0f, true},
        {"portals on, the door aside", true, 1000.0f, false},
    };
    for (const Case& c : cases) {
        // sectors are known through the portals that join them
        FreeSectorTable();
        sectors = std::make_unique<CEscena>();
        AddSectorNode(*sectors, "Hall", 0);
        AddSectorNode(*sectors, "Room", 1);
        AddPortal(*sectors, "Door", 125, 1, 0, c.doorZ, 200, 200, 30);
        BuildSectorTable(sectors.get());
        // The sector numbers are looked up by name and handed to the parts, which is how the floor
        // belongs to the hall and the wall to the room.
        const int hall = FindSectorByName("Hall"), room = FindSectorByName("Room");
        ASSERT_GE(hall, 0);
        ASSERT_GE(room, 0);
        // With the variable at 0 the sectors are set on the parts but don't hold light back, so
        // the door's place does not matter.
        RadiosityPortalsVar().SetValue(c.portals ? 1 : 0);
        const int red = BouncedWallRed(true, 150, hall, room);
        if (c.lit)
            EXPECT_GT(red, direct) << c.name;
        else
            EXPECT_EQ(red, direct) << c.name;
    }
    // The variable is global, so it goes back to 0 for the tests that follow.
    RadiosityPortalsVar().SetValue(0);
}

TEST_F(LightmapCompilerTest, AGatherLightsAFlatChartAtTexelCentresOrItsCornersOnTheSurface) {
    // one triangle: its slanted edge cuts texels with their centre in and out of it
    Add(Mesh({Tri{V3D(0, 0, 0), V3D(0, 0, 95), V3D(95, 0, 0)}}, {&stone}, V3D(0, 1, 0)));
    cLightmapCompiler* c = Chart();
    ASSERT_EQ(c->charts.size(), 1u);
    const sLmTriangle* ch = c->charts[0];
    const sLmTriangle* t = ch->members[0];
    ASSERT_TRUE(ChartIsFlat(ch));
    const float s = LightmapTexelScale();
    int centres = 0, corners = 0;
    for (int y = 0; y < ch->height; ++y)
        for (int x = 0; x < ch->width; ++x) {
            // A false result means the texel has no point to light, so it is left out of both
            // counts.
            V3D p, n;
            if (!GatherTexelPoint(ch, true, x, y, &p, &n))
                continue;
            // Texels are counted from the chart's own corner; adding x0 and y0 gives the plane's
            // texel coordinates that TexelToWorld takes.
            const float ax = float(ch->x0 + x), ay = float(ch->y0 + y);
            const V3D centre = TexelToWorld(t, ax + 0.5f, ay + 0.5f, s);
            EXPECT_NEAR(n.y, 1.0f, 1e-5f);
            if (PointInTriangle(t, centre)) {
                EXPECT_V3D_NEAR(p, centre, 1e-3f);
                ++centres;
                continue;
            }
            // With the centre off the triangle, the expected point is the mean of those of the
            // texel's four corners that lie on it.
            V3D sum(0, 0, 0);
            int in = 0;
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) {
                    const V3D q = TexelToWorld(t, ax + float(i), ay + float(j), s);
                    if (PointInTriangle(t, q))
                        sum = sum + q, ++in;
                }
            // A texel with neither its centre nor a corner on the triangle falls back to its
            // centre.
            EXPECT_V3D_NEAR(p, in ? sum * (1.0f / float(in)) : centre, 1e-3f);
            corners += in > 0;
        }
    EXPECT_GT(centres, 10);
    EXPECT_GT(corners, 0) << "some edge texel has its centre off the triangle";
}

TEST_F(LightmapCompilerTest, ChartsMergeIntoPartsOnlyWithTheSamePassesAndACancelStopsTheCompile) {
    Add(Mesh(Floor(0, 0, 50, 50, 0), {&stone}, V3D(0, 1, 0)));
    Add(Mesh(Floor(100, 0, 150, 50, 0), {&stone}, V3D(0, 1, 0)));
    // The third floor differs from the others in its passes alone, so the passes are what keeps it
    // apart.
    Add(Mesh(Floor(200, 0, 250, 50, 0), {&stone}, V3D(0, 1, 0)))->passBits = RENDERPASS_SHADOWS_OPT;
    GetLightmapSettings().noAmbientLight = true;
    std::vector<CMaterial*> materials;
    ASSERT_EQ(RunLightmapCompileWithSettings(&parts, nullptr, &materials, Level().c_str(), &collision), 0);
    ASSERT_EQ(parts.Count(), 2) << "the two drawn floors share a part; the shadow mesh keeps its own";
    int shadowOnly = 0;
    // The compile adds the light-map bit to the passes a part came with and keeps the rest.
    for (const sMapPart* p : parts)
        shadowOnly += p->passBits == (RENDERPASS_SHADOWS_OPT | RENDERPASS_LIGHTMAP) ? 1 : 0;
    EXPECT_EQ(shadowOnly, 1);
    DropMaterials(&materials);

    // a scene without lights: "No non-area lights in scene. Cancel?" answered Yes
    CEscena empty;
    // The answer has to be queued before the compile asks its question.
    MessageBoxQueueAnswer(IDYES);
    // Passing a scene is what brings up the question; the compile above got none and ran to its
    // end without lights.
    EXPECT_EQ(RunLightmapCompileWithSettings(&parts, &empty, &materials, Level().c_str(), &collision), -1);
    // The question is also the last text shown, so no summary follows a cancelled compile.
    EXPECT_STREQ(MessageBoxLastText(), "No non-area lights in scene. Cancel?");
    // The compiler state is taken down on a cancel as it is after a finished compile.
    EXPECT_EQ(LightmapCompiler(), nullptr);
    EXPECT_EQ(parts.Count(), 2) << "the parts are left as they were";
}

} // namespace lightmap_compiler_test
