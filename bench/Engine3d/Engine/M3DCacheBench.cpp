// Loading the sample character and its two animations from their compiled
// caches beside loading them from their scene files, in the binary and in
// the text encoding. Prints the ratios of the fastest runs. Target: the cache
// load at least 5 x faster than either.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* kModel = "Models/Chars/Walker/Walker.M3D";
const char* kAnimations[] = {"Models/Chars/Walker/Idle.M3D", "Models/Chars/Walker/Walk.M3D"};

void Quiet(DebugChannel, const char*, void*) {}

// folder: "" the binary scene files and the caches, "text/" the text ones.
void LoadCharacter(benchmark::State& state, bool fromCache, const std::string& folder = "") {
    M3DVars& v = GetM3DVars();
    v.CM3_UseScenes = fromCache ? 1 : 0;
    const std::string modelPath = folder + kModel;
    const std::string animationPaths[] = {folder + kAnimations[0], folder + kAnimations[1]};
    for (auto _ : state) {
        CEscena* model = fromCache ? ReadSM3Cache(kModel) : LoadM3DScene(modelPath.c_str());
        if (!model) {
            state.SkipWithError("no model");
            break;
        }
        // a text load is not ready to draw until its meshes are device meshes
        if (!fromCache)
            model->BuildDeviceMeshes(0);
        SetM3DAnimationModelScene(model);
        for (const std::string& a : animationPaths) {
            CEscena* anim = LoadM3DScene(a.c_str());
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
void BM_CharacterFromTextSceneFiles(benchmark::State& state) {
    LoadCharacter(state, false, "text/");
}
BENCHMARK(BM_CharacterFromCaches)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_CharacterFromSceneFiles)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_CharacterFromTextSceneFiles)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    m3dw::WriteSampleData(".");
    m3dw::WriteSampleData("text", true);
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
    double c = reporter.Fastest("BM_CharacterFromCaches");
    const struct {
        const char* name;
        const char* form;
    } sides[] = {{"BM_CharacterFromSceneFiles", "binary"}, {"BM_CharacterFromTextSceneFiles", "text"}};
    for (const auto& side : sides) {
        double t = reporter.Fastest(side.name);
        if (c > 0 && t > 0) {
            double r = t / c;
            std::printf("sample character and two animations: caches %.2f x faster than the %s scene files (target "
                        ">= 5) %s\n",
                        r, side.form, r >= 5 ? "ok" : "MISSED");
        }
    }
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
