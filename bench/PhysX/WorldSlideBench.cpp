// A sphere walking 10,000 steps through the sample level's open space with
// WorldSphereSlide on the map collision, once with a box cache and once with
// the cache switched off (c_sbox 0). Target: the cached walk at most 0.3x
// the time of the plain one.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "DataCopy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const kMap = "Levels/Crypt/Map/Map3D.m3d";
constexpr int kSteps = 10000;
// A turn of 0.002 radians a step.
const float kTurnCos = std::cos(0.002f), kTurnSin = std::sin(0.002f);

CSuelo* g_map = nullptr;
V3D g_start;
float g_step = 1.0f, g_radius = 1.0f;

void Quiet(DebugChannel, const char*, void*) {}

// A slowly turning walk that turns away a quarter turn whenever it touches
// the level; the same path with and without the cache.
void Walk(benchmark::State& state, bool cached) {
    GetWorldQueryVars().c_sbox = cached ? 1 : 0;
    int touches = 0;
    for (auto _ : state) {
        sSphereBoxCache cache;
        V3D p = g_start;
        // The heading turns by rotating its direction, so the walk costs no
        // trigonometry beside the slides it measures.
        float dx = 1.0f, dz = 0.0f;
        for (int i = 0; i < kSteps; ++i) {
            const float x = dx * kTurnCos - dz * kTurnSin;
            dz = dx * kTurnSin + dz * kTurnCos;
            dx = x;
            const V3D to = p + V3D(dx, 0.0f, dz) * g_step;
            V3D end;
            if (WorldSphereSlide(p, to, g_radius, &end, 0x40A, &cache)) {
                ++touches;
                const float q = dx;
                dx = -dz;
                dz = q;
            }
            p = end;
        }
        benchmark::DoNotOptimize(p);
    }
    state.counters["touches"] = double(touches) / double(state.iterations());
}

void BM_SlideWithBoxCache(benchmark::State& state) {
    Walk(state, true);
}

void BM_SlideWithoutBoxCache(benchmark::State& state) {
    Walk(state, false);
}

BENCHMARK(BM_SlideWithBoxCache)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_SlideWithoutBoxCache)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    NxInitCooking();
    m3dw::WriteSampleData(".");
    CEscena* scene = LoadM3DScene(kMap);
    if (!scene)
        return 1;
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
            n->flags |= 0x1000;
    g_map = new CSuelo();
    g_map->BuildFromScene(scene);
    delete scene;
    CreateWorld3D();
    GetWorld3D()->mapCollision = g_map;
    InstallWorldCollisionQueries();
    WorldQueryVars& v = GetWorldQueryVars();
    v.PhysxTestSlideSphere = v.PhysxTestBox = 0;
    // Open space: the middle of the collision box, a little above its floor.
    const V3D lo = g_map->collisionBox[0], hi = g_map->collisionBox[1];
    const float extent = std::fmin(hi.x - lo.x, hi.z - lo.z);
    g_radius = extent * 0.01f;
    g_step = g_radius * 0.25f;
    g_start = V3D((lo.x + hi.x) * 0.5f, lo.y + (hi.y - lo.y) * 0.25f + g_radius * 2.0f, (lo.z + hi.z) * 0.5f);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cached = reporter.Fastest("BM_SlideWithBoxCache");
    const double plain = reporter.Fastest("BM_SlideWithoutBoxCache");
    if (cached > 0 && plain > 0) {
        const double r = cached / plain;
        std::printf("sphere walk of %d slides: box cache %.2fx the time of c_sbox 0 (target <= 0.3) %s\n", kSteps, r,
                    r <= 0.3 ? "ok" : "MISSED");
    }
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    delete g_map;
    GetGlobalMaterialList().DeleteAll();
    NxCloseCooking();
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
