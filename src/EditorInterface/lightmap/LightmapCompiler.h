// The light-map compiler: groups the map parts' triangles into charts that
// lie flat on a light-map page, lights every chart's texels (direct light
// with shadows, or ambient occlusion for the ambient-only compile), packs
// the charts into pages written as targa images beside the level, makes a
// material per page and rebuilds the parts with light-map coordinates.
// Offline, main thread; the shared work files keep every chart's result.
#pragma once

#include "Engine3d/Util/ImageFloat.h"
#include "Engine3d/Util/ImageRGBA.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMapPartList;
class CMaterial;
class CSuelo;
class CEscena;
class CLuz;
class CIniFile;
struct sMapPart;
class CLightmapPage;

// An emissive surface's light: named in its material's name, described in
// the ".rad" files.
struct sAreaLightRecord {
    char name[64] = {};
    uint8_t rgb[3] = {255, 255, 255};
    float intensity = 1.0f;
    float attenuationStart = 0.0f; // read, used by no pass
    float attenuationEnd = 1.8446e19f;
    float falloff = 1.0f;
};

// One owned texel's share of a chart's surface for the area-light and
// radiosity gathers.
struct sLmPatch {
    V3D position;
    float energy = 0.0f;
    float area = 0.0f;
    int16_t tx = 0, ty = 0;
};

constexpr int kMaxLightmapCharts = 120000;
constexpr int kMaxLmLights = 512;
constexpr int kMaxLightmapMaterials = 512;
constexpr int kMaxChartTriangles = 8192;

struct sLmTriangle {
    sLmTriangle* next = nullptr;
    V3D corners[3];
    V3D normals[3];
    float uv[3][2] = {};
    float lightmapUV[3][2] = {};  // in page units
    uint32_t cornerWords[3] = {}; // top byte: the corner's openness
    int32_t vertex[3] = {};
    float plane[4] = {};
    uint32_t flags = 0; // bit 0: unlit
    int axis = 0;
    // The corners' extent on the plane's two axes, a little wider than the
    // inside test reaches, so that points far off are refused without it;
    // set with the plane.
    bool hasExtent = false;
    float extent[4] = {}; // smallest a, smallest b, largest a, largest b
    CMaterial* material = nullptr;
    CImageFloat image1, image2;
    int width = 0, height = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CImageFloat image3, image4;
    std::vector<uint32_t> owner; // per texel the owning triangle's number in the chart (from 1), 0 none
    CLightmapPage* page = nullptr;
    CMallaTri* sourceMesh = nullptr;
    uint32_t nodeFlags = 0, passBits = 0;
    CornerRecord records[3] = {};
    uint32_t channelMask = 0;
    int32_t sector = -1;
    int materialOrder = 0; // the material's first appearance in the input, a stable sort key
    // Chart heads: the chart's triangles in order, and where it sits on its page.
    std::vector<sLmTriangle*> members;
    int pageX = 0, pageY = 0;
    int inputOrder = 0;
    // Area lights and radiosity (chart heads).
    bool isAreaLight = false;
    sAreaLightRecord areaLight;
    std::vector<sLmPatch> patches[4];
    float sumColour[3] = {0, 0, 0};
    int patchCount = 0;
    float maxPatch = 0.0f;
    V3D centre; // of the triangle
    float radius = 0.0f, area = 0.0f;

    bool Unlit() const { return (flags & 1) != 0; }
};

class CLightmapPage {
public:
    CLightmapPage* next = nullptr;
    CImageRGBA colour;
    CImageRGBA debug;
    CMaterial* material = nullptr;
    CLightmapPage* second = nullptr;
    int number = 0;
    int failWidth = 0, failHeight = 0; // smallest chart that did not fit

    void Init(int width, int height, bool debugImage);
};

// One scene light as the passes use it.
struct sLmLight {
    V3D position;
    V3D direction{0.0f, -1.0f, 0.0f};
    bool positional = true;
    bool castsShadows = true;
    bool feedsSecond = true;
    float bounceFactor = 1.0f;
    int type = 1; // 1 point, 2 spot, 3 directional
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {0, 0, 0, 1};
    float range = 1000.0f;
    float falloff = 1.0f;
    float c0 = 1.0f, c1 = 0.0f, c2 = 0.0f;
    float inner = 0.0f, outer = 0.0f; // full cone angles in radians
    float linearStart = 0.0f;
    bool boxLight = false;
    V3D boxSize;
    M4D worldToBox;
    V3D overrideDirection;
};

std::vector<sLmLight>& LightmapLights();
// The radiosity direction table ("bmp/normales.rad": the label "rad_normales:"
// and a count, then lines "index:x y z"), normalised; read on the first call
// and kept. Entries the file leaves out are zero.
const std::vector<V3D>& LoadRadiosityNormals(const char* path = "bmp/normales.rad");
// Every light node of the scene; "No non-area lights in scene. Cancel?" when
// none. False when the user cancelled.
bool CollectMapLights(CEscena* scene);
sLmLight MakeLightRecord(const CLuz& light);
// Adds the light's contribution at point with unit normal; 1 when it does
// not reach the point, else 0. L receives the light's direction there.
int EvaluateLight(float accumulator[4], const V3D& point, const V3D& normal, const float materialDiffuse[4],
                  const float materialAmbient[4], const sLmLight& light, bool linear, V3D* L = nullptr);

class cLightmapCompiler {
public:
    explicit cLightmapCompiler(const char* levelPath);
    ~cLightmapCompiler();
    cLightmapCompiler(const cLightmapCompiler&) = delete;
    cLightmapCompiler& operator=(const cLightmapCompiler&) = delete;

    std::string levelPath;
    std::vector<sLmTriangle*> input;
    std::vector<sLmTriangle*> charts; // light-mapped chart heads, then (after packing) every chart
    std::vector<sLmTriangle*> unlit;
    CLightmapPage* pages = nullptr;
    CSuelo* collision = nullptr;
    float reach = 0.0f;
    int materialOrders = 0;
    std::vector<CMaterial*> orderOf;
    std::vector<sLmTriangle*> all; // owns every triangle

    sLmTriangle* NewTriangle();
};

// The compiler in progress (null outside a compile).
cLightmapCompiler* LightmapCompiler();
void CreateLightmapCompiler(CMapPartList* parts, const char* levelPath, CSuelo* collision);
void DestroyLightmapCompiler();
void AddMapPartTriangles(const sMapPart* part);
// Groups the input triangles into charts with their rectangles, ownership
// and light-map coordinates (the compile's charting step).
void BuildLightmapCharts();
// 0, or -1 when cancelled.
int CompileLightmaps();
void PackCharts();
bool PlaceChart(sLmTriangle* chart, CLightmapPage* page, int w, int h);
bool FindFreePageSpot(const CImageRGBA& page, int w, int h, int* x, int* y);
void BlitChartColours(const sLmTriangle* chart, const CImageFloat& image, CImageRGBA* page, int px, int py);
void MoveUnlitCharts();
void MergeCharts();
bool CompareCharts(const sLmTriangle* a, const sLmTriangle* b);
int CollectLightmapMaterials(std::vector<CMaterial*>* list);
void ConvertChartsToMapParts(CMapPartList* parts);
std::string LightmapSummaryText(int seconds);
void ShowCompileSummary(int seconds);
// The whole compile with the map build's options (an ambient-only compile):
// 0, or -1 when cancelled.
int RunLightmapCompile(CMapPartList* parts, CEscena* scene, std::vector<CMaterial*>* lightmapMaterials,
                       const char* levelPath, CSuelo* collision);
// The same with the current settings and the scene's lights (without a
// scene, the lights already in LightmapLights()).
int RunLightmapCompileWithSettings(CMapPartList* parts, CEscena* scene, std::vector<CMaterial*>* lightmapMaterials,
                                   const char* levelPath, CSuelo* collision);

// Chart helpers, exposed for the tests.
void TexelRect(const sLmTriangle* t, float s, int* x0, int* y0, int* x1, int* y1);
V3D TexelToWorld(const sLmTriangle* t, float tx, float ty, float s);
bool PointInTriangle(const sLmTriangle* t, const V3D& p);
// Every triangle of the chart on the first one's plane.
bool ChartIsFlat(const sLmTriangle* chart);
// The point and normal at which the area-light and bounce gathers light an
// owned texel; false for an unowned one.
bool GatherTexelPoint(const sLmTriangle* chart, bool flat, int x, int y, V3D* point, V3D* normal);
// Page file of page number n: "<dir><name>.NNNN<suffix>".
std::string LightmapPagePath(const char* levelPath, int n, const char* suffix);
// Texels per world unit.
float LightmapTexelScale();
// How far a long compile is: each stage reports its work done of its total
// (in the unit named); a line "Lightmap: <stage> <done>/<total> <unit>, <s> s,
// about <s> s left" goes to the sink at the stage's start and end and at most
// every few seconds between, the time left at the stage's pace so far. The
// sink is the development log until a tool sets its own (null: the log).
using LightmapProgressSink = void (*)(const char* line);
void SetLightmapProgressSink(LightmapProgressSink sink);
void LightmapProgress(const char* stage, const char* unit, long long done, long long total);
// A line of its own to the same sink.
void LightmapProgressLine(const char* line);
// The passes.
int DirectLightingPass();
void FinishLightmaps();
void CornerOpennessPass();
// The area-light table: "<level>.rad", "luces.rad" beside the level and
// "luces.rad" in the data root; the first file naming a light wins.
class cAreaLightTable {
public:
    void Load(const char* levelPath);
    void Clear();
    bool Has(const char* name);
    // Fills rgbi, aten and falloff from the section, where present and readable.
    void Read(const char* name, sAreaLightRecord* record);
    int Files() const { return int(files.size()); }

private:
    std::vector<std::unique_ptr<CIniFile>> files;
};
cAreaLightTable& AreaLightTable();
// True when the material name designates an area light of the table, as
// "(+name)" or "(+area_light:name)"; the record then holds its values.
bool ParseAreaLightName(const char* name, const uint8_t materialRgb[3], sAreaLightRecord* record);
void BuildRadiosityPatches();
void CoarsenPatches(sLmTriangle* chart);
// The area-light pass and the radiosity bounces: 0, or -1 when cancelled
// or when a check mode ends the compile.
int AreaLightPass();
int RadiosityBounces();
int SelectPatchLevel(float distance, float texel, float largest);

// The shadow test from P to the light; exposed for the benchmark.
bool LightmapSegmentBlocked(CSuelo* collision, const V3D& a, const V3D& b, float tolerance);
// The visibility of a light from one start point (0 or 1) or from five
// (0.2 for each open segment).
float ShadowVisibility(const V3D* starts, int count, const V3D& L, const sLmLight& light, CSuelo* collision,
                       float reach, float scale, float s);
// How many collision segments the passes tested.
uint64_t LightmapSegmentCount();
