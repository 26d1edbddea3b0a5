// Loading the sample character and its two animations from their compiled
// caches beside loading them from their scene files. Prints the ratio of the
// fastest runs. Target: the cache load at least 5 x faster.
#include "RatioReporter.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* kModel = "Models/Characters/Walker/Walker.M3D";
const char* kAnimations[] = {"Models/Characters/Walker/Idle.M3D", "Models/Characters/Walker/Walk.M3D"};

void Quiet(DebugChannel, const char*, void*) {}

void LoadCharacter(benchmark::State& state, bool fromCache) {
    M3DVars& v = GetM3DVars();
    v.CM3_UseScenes = fromCache ? 1 : 0;
    for (auto _ : state) {
        CEscena* model = fromCache ? ReadSM3Cache(kModel) : LoadM3DScene(kModel);
        if (!model) {
            state.SkipWithError("no model");
            break;
        }
        // a text load is not ready to draw until its meshes are device meshes
        if (!fromCache)
            model->BuildDeviceMeshes(0);
        SetM3DAnimationModelScene(model);
        for (const char* a : kAnimations) {
            CEscena* anim = LoadM3DScene(a);
            benchmark::DoNotOptimize(anim);
            delete anim;
        }
        SetM3DAnimationModelScene(nullptr);
        delete model;
        GetGlobalMaterialList().DeleteAll();
    }
}

void BM_CharacterFromCaches(benchmark::State& state) {
    LoadCharacter(state, true);
}
void BM_CharacterFromSceneFiles(benchmark::State& state) {
    LoadCharacter(state, false);
}
BENCHMARK(BM_CharacterFromCaches)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_CharacterFromSceneFiles)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/m3dcachebenchXXXXXX";
    char old[4096];
    if (!mkdtemp(folder) || !getcwd(old, sizeof(old)) || chdir(folder) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    m3dw::WriteSampleData(".");
    // the caches, written once from the scene files
    CEscena* model = LoadM3DScene(kModel);
    model->BuildDeviceMeshes(0);
    WriteSM3Cache(kModel, model);
    SetM3DAnimationModelScene(model);
    for (const char* a : kAnimations)
        delete LoadM3DScene(a);
    SetM3DAnimationModelScene(nullptr);
    delete model;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double c = reporter.Fastest("BM_CharacterFromCaches"), t = reporter.Fastest("BM_CharacterFromSceneFiles");
    if (c > 0 && t > 0) {
        double r = t / c;
        std::printf("sample character and two animations: caches %.2f x faster than the scene files (target >= 5) %s\n",
                    r, r >= 5 ? "ok" : "MISSED");
    }
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    std::string rm = std::string("rm -rf ") + folder;
    return system(rm.c_str()) == 0 ? 0 : 1;
}
