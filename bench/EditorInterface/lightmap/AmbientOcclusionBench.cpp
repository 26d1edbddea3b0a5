// The map build's ambient-occlusion pass over the crypt's map parts (100
// rays per distinct corner, "ChecklineThreads" 0) beside a plain loop that
// casts the same segments through the map collision's visibility ray on the
// caller. Prints the pass's rays per second and its ratio to the plain loop
// (target at least 0.8x), and the pass's rate with 2 workers.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "DataCopy.h"
#include "EditorInterface/lightmap/AmbientOcclusion.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/Suelo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kMap = "Levels/Crypt/Map/Map3D.m3d";
const int kRays = 100;
const float kLength = 800.0f;
const float kResolution = 0.25f;

void Quiet(DebugChannel, const char*, void*) {}

// Created and deleted by main. Both benchmarks cast against this one collision map, so it has to
// be built before they run.
CSuelo* g_map = nullptr;
CMapPartList g_parts;

struct Corner {
    V3D p, n;
    // The largest offset among the triangles that share this corner.
    float offset;
};
std::vector<Corner> g_corners; // distinct, in the pass's order

void BM_OcclusionPass(benchmark::State& state) {
    // The thread count is set before the threads start, and both the start and the stop lie
    // outside the timed loop. The benchmark's argument is the count: 0 or 2.
    ChecklineThreadsVar().SetValue(int(state.range(0)));
    StartCheckLineThreads();
    for (auto _ : state) {
        // Seeding again in each iteration makes all of them draw the same random sequence, so
        // their times compare like with like.
        SRand(30757);
        LoadSceneAmbientOcclusion(&g_parts, false, kLength, kResolution, g_map);
    }
    StopCheckLineThreads();
    // One iteration counts as corners times 100 rays, so 2,000 corners would make 200,000 rays.
    state.counters["rays/s"] =
        benchmark::Counter(double(g_corners.size()) * kRays * double(state.iterations()), benchmark::Counter::kIsRate);
}

float Unit() {
    // Maps a Rand() of 0 to 0.0 and one of 32767 to exactly 1.0, both ends included.
    return float(Rand()) / 32767.0f;
}

void BM_PlainSegments(benchmark::State& state) {
    for (auto _ : state) {
        SRand(30757);
        double sum = 0;
        for (const Corner& c : g_corners)
            for (int i = 0; i < kRays; ++i) {
                // Four draws per ray, two for each direction. A height picked evenly in -1 to 1
                // and an even turn about the z axis spread the directions evenly over the sphere:
                // height 0 gives s1 = 1, a point on the equator, and height 1 gives s1 = 0, the
                // pole.
                const float a1 = 2.0f * Unit() - 1.0f, a2 = Unit(), a3 = 2.0f * Unit() - 1.0f, a4 = Unit();
                const float s1 = std::sqrt(1.0f - a1 * a1), s2 = std::sqrt(1.0f - a3 * a3);
                V3D d1(s1 * std::cos(6.2831853f * a2), s1 * std::sin(6.2831853f * a2), a1);
                // Turns a ray that points behind the surface to its opposite, which keeps it in
                // the normal's half of the sphere. With normal (0, 1, 0), (0.6, -0.8, 0) becomes
                // (-0.6, 0.8, 0).
                if (d1.x * c.n.x + d1.y * c.n.y + d1.z * c.n.z < 0)
                    d1 = V3D(-d1.x, -d1.y, -d1.z);
                const V3D d2(s2 * std::cos(6.2831853f * a4), s2 * std::sin(6.2831853f * a4), a3);
                sSegmentHitCache cache;
                V3D hit;
                float value = 0;
                // The start is lifted off the corner along the normal by the offset, then moved by
                // the same length in the random direction d2. The end is measured from the corner
                // itself, not from the shifted start.
                if (g_map->CheckSegmentValue(c.p + c.n * c.offset + d2 * c.offset, c.p + d1 * kLength, &hit, 0.0f,
                                             &cache, &value, 128 | kSegmentHitsLevelGeometry)) {
                    const V3D d = hit - c.p;
                    // Near hits weigh more: a hit 200 units from the corner adds (800 - 200) / 800
                    // = 0.75, and one at the full 800 adds nothing.
                    sum += (kLength - std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)) / kLength;
                }
            }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rays/s"] =
        benchmark::Counter(double(g_corners.size()) * kRays * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The arguments become part of the names, and main looks the results up as "BM_OcclusionPass/0"
// and "BM_OcclusionPass/2". Change them together.
BENCHMARK(BM_OcclusionPass)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainSegments)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

// The crypt's map parts as the map build makes them, and their distinct
// corners in the pass's order.
bool MakeParts() {
    MapBuildMaterials materials, lightmaps;
    sMapBuildParams params;
    GetMapBuildSettings().occlusion = 0;
    if (!BuildMapMeshes(&g_parts, &materials, &lightmaps, kMap, &params))
        return false;
    std::map<std::string, size_t> seen;
    char key[160];
    for (const sMapPart* p : g_parts) {
        // The comparison is for equality, so a part with the shadow bits and others besides is
        // still taken.
        if (!p->mesh || p->passBits == RENDERPASS_SHADOWS_OPT)
            continue;
        const CMallaTri* m = p->mesh;
        for (int t = 0; t < m->triangleCount; ++t) {
            const TriangleRecord& tri = m->triangles[t];
            if (!tri.material || !(GetMaterialShaderTypeFlags(tri.material->shaderType) & SHADER_TYPE_FLAG_OCCLUSION))
                continue;
            // One offset per triangle, worked out from its three positions and offered to each of
            // its corners below.
            const float offset = AmbientOcclusionOffset(m->positions[tri.vertices[0]], m->positions[tri.vertices[1]],
                                                        m->positions[tri.vertices[2]], kResolution);
            for (int k = 0; k < 3; ++k) {
                // The key is made from position and normal together, so a hard edge, with one
                // position and two normals, can give two corners.
                AmbientOcclusionCornerKey(m->positions[tri.vertices[k]], tri.normals[k], key, int(sizeof(key)));
                auto found = seen.find(key);
                if (found == seen.end()) {
                    // The size before the push is the index the new corner is about to get: the
                    // first corner is stored under 0.
                    seen[key] = g_corners.size();
                    g_corners.push_back({m->positions[tri.vertices[k]], tri.normals[k], offset});
                } else {
                    float& kept = g_corners[found->second].offset;
                    // A corner shared by triangles with offsets 0.3 and 0.5 ends up with 0.5,
                    // whichever came first.
                    kept = std::fmax(kept, offset);
                }
            }
        }
    }
    return !g_corners.empty();
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    // The old folder is remembered because the sample data is written to, and read from, paths
    // relative to the scratch folder. The last step of main goes back to it.
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    m3dw::WriteSampleData(".");
    CEscena* scene = LoadM3DScene(kMap);
    if (!scene)
        return 1;
    // The flag has to be on the nodes before BuildFromScene gets the scene. strstr finds the mark
    // anywhere in the name, and nodes without a name are passed over.
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
            n->flags |= 0x1000;
    g_map = new CSuelo();
    g_map->BuildFromScene(scene);
    delete scene;
    // Fills g_corners, which both benchmarks use for their ray counts and the plain loop walks, so
    // it must come before they run.
    if (!MakeParts()) {
        std::printf("the crypt has no occlusion-capable triangles\n");
        return 1;
    }
    std::printf("crypt: %d map parts, %d distinct corners, %d rays each\n", g_parts.Count(), int(g_corners.size()),
                kRays);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Fastest("BM_OcclusionPass/0");
    const double workers = reporter.Fastest("BM_OcclusionPass/2");
    const double plain = reporter.Fastest("BM_PlainSegments");
    const double rays = double(g_corners.size()) * kRays;
    if (pass > 0 && plain > 0) {
        // Both sides cast the same number of rays, so the inverse ratio of times is the ratio of
        // speeds. A pass of 2.0 s against a loop of 1.8 s gives 0.9, and higher is better.
        const double r = plain / pass;
        std::printf("occlusion pass: %.0f rays/s on the caller, %.2fx the plain loop's %.0f rays/s (target >= 0.8) %s\n",
                    rays / pass, r, rays / plain, r >= 0.8 ? "ok" : "MISSED");
    }
    if (workers > 0)
        std::printf("occlusion pass with 2 workers: %.0f rays/s\n", rays / workers);
    // The parts go before the materials, because the triangles in their meshes hold pointers to
    // materials.
    g_parts.Clear();
    delete g_map;
    GetGlobalMaterialList().DeleteAll();
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
