// The sample level's map collision loaded from its ".amc" cache beside the
// same map collision built from the level scene (cooked meshes and cache
// written as a level load does). Target: the load at least 5x faster.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/Suelo.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Relative to the current folder, so it is valid only after main has entered the scratch folder
// and written the sample data there. Both benchmarks use this one path, which keeps them on the
// same level.
const char* const kMap = "Levels/Menu/Map/Map3D.m3d";

void Quiet(DebugChannel, const char*, void*) {}

// The flags the scene reader's name pass gives collide tags.
void FlagCollideNodes(CEscena* scene) {
    // The searched text has no closing bracket, so a name with "(+collide)" matches and so does
    // one where more text follows the word. Nodes without a name are passed over, as strstr needs
    // a string.
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
            n->flags |= 0x1000;
}

void BM_LoadFromCache(benchmark::State& state) {
    for (auto _ : state) {
        // A new object for each pass, so every load starts from an empty map collision. Its
        // construction and destruction count towards the time.
        CSuelo s;
        if (LoadCollision(s, kMap) != 0) {
            state.SkipWithError("no cache");
            break;
        }
        benchmark::DoNotOptimize(s.quadCount);
    }
}

void BM_BuildFromScene(benchmark::State& state) {
    for (auto _ : state) {
        // Reading the scene and flagging its nodes stay outside the timing, as does freeing the
        // scene and materials below. What is left is the build itself, with the making and
        // destruction of the CSuelo.
        state.PauseTiming();
        CEscena* scene = LoadM3DScene(kMap);
        if (scene)
            FlagCollideNodes(scene);
        state.ResumeTiming();
        // The check comes after ResumeTiming, so the clock is running again on both paths before
        // the loop is left or goes on.
        if (!scene) {
            state.SkipWithError("no scene");
            break;
        }
        CSuelo s;
        s.BuildFromScene(scene);
        benchmark::DoNotOptimize(s.quadCount);
        state.PauseTiming();
        delete scene;
        GetGlobalMaterialList().DeleteAll();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LoadFromCache)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_BuildFromScene)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));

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
    // the cache, written once by a build
    if (CEscena* scene = LoadM3DScene(kMap)) {
        // The flags have to be on the nodes before BuildFromScene reads the scene, here as in the
        // timed build. Without this build BM_LoadFromCache would depend on a cache from elsewhere,
        // as it is registered ahead of the build benchmark.
        FlagCollideNodes(scene);
        CSuelo s;
        s.BuildFromScene(scene);
        delete scene;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double load = reporter.Fastest("BM_LoadFromCache"), build = reporter.Fastest("BM_BuildFromScene");
    if (load > 0 && build > 0) {
        // Build time over load time, so higher is better: a build of 6,000 us beside a load of
        // 1,000 us gives 6.00 and "ok".
        double r = build / load;
        std::printf("sample level map collision: cache load %.2f x faster than the build (target >= 5) %s\n", r,
                    r >= 5 ? "ok" : "MISSED");
    }
    NxCloseCooking();
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
