// The light-map compiler's direct lighting pass over a generated scene (a
// floor 200 x 200 with a box, one point light casting shadows), as shadow
// segments per second, beside a plain loop of the same segments through the
// map collision. Target: at most 1.5x the loop's time per segment.
#include "../../QuickRun.h"
#include "../../RatioReporter.h"

#include "EditorInterface/lightmap/LightmapCompiler.h"
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Suelo.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Tri = std::array<V3D, 3>;
// A texel is 2 units wide, so the 200 x 200 floor has 100 x 100 texels.
const float kS = 0.5f; // texels per unit
const V3D kLight(20, 60, 100);

void Quiet(DebugChannel, const char*, void*) {}

// Two triangles that share the diagonal from (x0, z1) to (x1, z0). Both wind the same way, with
// the right-hand normal along +y.
std::vector<Tri> Floor(float x0, float z0, float x1, float z1, float y) {
    return {Tri{V3D(x0, y, z0), V3D(x0, y, z1), V3D(x1, y, z0)}, Tri{V3D(x1, y, z0), V3D(x0, y, z1), V3D(x1, y, z1)}};
}
std::vector<Tri> Wall(const V3D& a, const V3D& b, float h) {
    const V3D up(0, h, 0);
    return {Tri{a, b, a + up}, Tri{b, b + up, a + up}};
}
// The caller owns the mesh. Each corner gets the normal (0, 1, 0), walls included; that is right
// for the floor, the one mesh here that is lit, while the walls go only into the collision mesh.
// The records are cleared first so that the fields not set here are zero.
CMallaTri* Mesh(const std::vector<Tri>& tris, CMaterial* material) {
    CMallaTri* m = new CMallaTri();
    for (const Tri& t : tris) {
        CornerRecord c[3];
        std::memset(c, 0, sizeof(c));
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = t[size_t(k)].x;
            c[k].position[1] = t[size_t(k)].y;
            c[k].position[2] = t[size_t(k)].z;
            c[k].normal[1] = 1.0f;
        }
        m->AddTriangle(c[0], c[1], c[2], material, 0);
    }
    return m;
}

// Globals of one file are destroyed in reverse order of declaration, so standing above g_map keeps
// these meshes alive until after it is gone. Keep that order.
std::vector<std::unique_ptr<sCollisionMesh>> g_meshes; // outlive the grid's nodes
CSuelo g_map;
CMapPartList g_parts;
CMaterial g_stone;
uint64_t g_segments = 0;

void BM_DirectLightingPass(benchmark::State& state) {
    uint64_t segments = 0;
    // Only the pass is timed: the charting before it is not what is measured.
    for (auto _ : state) {
        // The compiler is created and destroyed in each iteration, so each timed pass starts from
        // freshly built charts.
        CreateLightmapCompiler(&g_parts, "/nonexistent/bench.m3d", &g_map);
        BuildLightmapCharts();
        const uint64_t before = LightmapSegmentCount();
        const auto start = std::chrono::steady_clock::now();
        DirectLightingPass();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The counter is read before and after the pass, and the difference is this pass's own
        // count.
        segments = LightmapSegmentCount() - before;
        DestroyLightmapCompiler();
    }
    // Holds the segments of a single iteration, which is what main needs to divide the time of one
    // iteration by.
    g_segments = segments;
    state.counters["segments/s"] =
        benchmark::Counter(double(segments) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same segments: from every floor texel's centre, lifted as the pass
// lifts it, to the light.
void BM_PlainSegments(benchmark::State& state) {
    uint64_t n = 0;
    for (auto _ : state) {
        int blocked = 0;
        n = 0;
        for (int y = 0; y < int(200 * kS); ++y)
            for (int x = 0; x < int(200 * kS); ++x) {
                // Adding half a texel gives the centre: x = 0 lands at 1.0 and x = 99 at 199.0.
                const V3D p((float(x) + 0.5f) / kS, 0.0f, (float(y) + 0.5f) / kS);
                // L runs from the light to the texel, so subtracting L * 0.3 below moves the start
                // 0.3 units towards the light. Straight under the light L is (0, -1, 0) and the
                // start is at y = 0.3. The light is 60 above the floor, so d is never zero.
                V3D L = p - kLight;
                const float d = std::sqrt(L.x * L.x + L.y * L.y + L.z * L.z);
                L = L * (1.0f / d);
                sSegmentHitCache cache;
                V3D hit;
                blocked += g_map.CheckSegment(p - L * 0.3f, kLight, &hit, 0.8f / kS, &cache,
                                              128 | kSegmentHitsLevelGeometry)
                               ? 1
                               : 0;
                ++n;
            }
        benchmark::DoNotOptimize(blocked);
    }
    state.counters["segments/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// UseManualTime makes the benchmark report the time set in the loop, without the charting.
BENCHMARK(BM_DirectLightingPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainSegments)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    g_stone.shaderType = SHADER_TYPE_STANDARD;
    // The collision mesh holds the floor and a box over x 90 to 110 and z 80 to 120, 30 high, made
    // of four walls and a lid. The box is below the light at height 60, so it shadows part of the
    // floor.
    std::vector<Tri> all = Floor(0, 0, 200, 200, 0);
    for (const auto& w : {Wall(V3D(90, 0, 80), V3D(110, 0, 80), 30), Wall(V3D(110, 0, 80), V3D(110, 0, 120), 30),
                          Wall(V3D(110, 0, 120), V3D(90, 0, 120), 30), Wall(V3D(90, 0, 120), V3D(90, 0, 80), 30),
                          Floor(90, 80, 110, 120, 30)})
        all.insert(all.end(), w.begin(), w.end());
    g_map.grid.Setup(V3D(-10, -50, -10), V3D(210, 400, 210), 1, 10.0f, V3D(-10, 0, -10), V3D(210, 0, 210));
    {
        // This render mesh is only the source for AddMesh and is freed at the end of the block,
        // while the collision mesh lives on in g_meshes.
        std::unique_ptr<CMallaTri> m(Mesh(all, nullptr));
        g_meshes.push_back(std::make_unique<sCollisionMesh>());
        g_map.AddMesh(g_meshes.back().get(), m.get(), nullptr);
    }
    g_map.sceneBox[0] = V3D(0, 0, 0);
    g_map.sceneBox[1] = V3D(200, 30, 200);
    g_parts.Reserve(4);
    sMapPart* floor = new sMapPart();
    // Only the floor is a map part to be lit; the box is present in the collision alone.
    floor->mesh = Mesh(Floor(0, 0, 200, 200, 0), &g_stone);
    floor->passBits = 2;
    g_parts.Append(floor);
    cLightmapSettings& s = GetLightmapSettings();
    s.scale = 1.0f;
    // Must be the same kS the plain loop uses, or the two sides would work on different texel
    // grids.
    s.resolution = kS;
    s.pageWidth = s.pageHeight = 256;
    s.noAmbientLight = true;
    sLmLight light;
    light.position = kLight;
    // The floor corner farthest from the light is about 214 units away, well inside this range.
    light.range = 1000.0f;
    LightmapLights().push_back(light);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Fastest("BM_DirectLightingPass");
    const double plain = reporter.Fastest("BM_PlainSegments");
    const double plainSegments = double(int(200 * kS)) * double(int(200 * kS));
    if (!(pass > 0 && plain > 0 && g_segments > 0))
        std::printf("direct lighting pass: no ratio (pass %g s, loop %g s, %llu segments)\n", pass, plain,
                    (unsigned long long)g_segments);
    else {
        // The two sides may cast different numbers of segments, so times are compared per segment.
        // 12,000 segments in 6 ms are 0.5 us each, 10,000 in 4 ms are 0.4 us, and the ratio is
        // 1.25.
        const double perPass = pass / double(g_segments), perPlain = plain / plainSegments;
        const double r = perPass / perPlain;
        std::printf("direct lighting pass: %llu segments, %.0f segments/s, %.2fx the plain loop's time per segment "
                    "(target <= 1.5) %s\n",
                    (unsigned long long)g_segments, 1.0 / perPass, r, r <= 1.5 ? "ok" : "MISSED");
    }
    // Cleared by hand because g_stone, declared after g_parts, is destroyed before it at exit, and
    // the floor's triangles were made with that material.
    g_parts.Clear();
    return 0;
}
