// One frame of the whip's chain (the curve built through four points, its
// 199 samples and the laid links moved and turned, on the sample link
// models) beside a plain loop of 199 curve samples and the same model moves
// (target: the chain at most 1.3x the loop).
#include "Engine3d/Engine/ModeloHandle.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectWhip.h"
#include "Fx/Engine/Spline.h"

#include <benchmark/benchmark.h>

#include "DataCopy.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A whip swung out to 220 units, as the sample attack's reach.
const V3D kPoints[4] = {V3D(0, 130, 40), V3D(60, 130, 80), V3D(140, 130, 120), V3D(200, 130, 220)};

struct Chain {
    Chain() {
        pool.InitText = "A";
        effect.Pool = &pool;
        effect.Init();
    }
    Effects::CEffectPool pool;
    Effects::CEffectWhip effect;
};

Chain& TheChain() {
    static Chain chain;
    return chain;
}

void BM_ChainFrame(benchmark::State& state) {
    Chain& c = TheChain();
    int shown = 0;
    for (auto _ : state) {
        shown = c.effect.PlaceChain(kPoints);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["links"] = shown;
}

// The same curve sampled 199 times and as many links moved, with no layout.
void BM_PlainSamples(benchmark::State& state) {
    Chain& c = TheChain();
    const int links = c.effect.PlaceChain(kPoints);
    CSpline curve;
    curve.Reserve(4);
    curve.Build(kPoints, 4, false, 0, 0, 0);
    curve.SetTimeSpan(0.33f);
    for (auto _ : state) {
        V3D sum;
        for (int i = 1; i <= Effects::CEffectWhip::kSamples; ++i)
            sum = sum + curve.Evaluate(float(i) * 0.005f);
        benchmark::DoNotOptimize(sum);
        for (int j = 0; j < links; ++j)
            c.effect.GetLink(j)->SetPlacement(sum, V3D(0, float(j), 0));
    }
    state.counters["links"] = links;
}

BENCHMARK(BM_PlainSamples)->Repetitions(QuickCount(5));
BENCHMARK(BM_ChainFrame)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    // The sample link and head with their picture, copied to the scratch folder.
    const std::string data = SampleDataFolder(ENGINE_SOURCE_DIR "/data");
    const std::string& scratch = ScratchFolder();
    if (scratch.empty() || !CopyInto(data + "/Models/FX/Chain", scratch + "/Models/FX/Chain") ||
        !CopyInto(data + "/bmp/rgb_grey.tga", scratch + "/bmp/rgb_grey.tga") || chdir(scratch.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    if (!TheChain().effect.GetLink(0)->IsLoaded()) {
        std::fprintf(stderr, "the sample chain link did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double chain = reporter.Fastest("BM_ChainFrame");
    const double plain = reporter.Fastest("BM_PlainSamples");
    if (chain > 0 && plain > 0)
        std::printf("ratio BM_ChainFrame / BM_PlainSamples: %.2fx (target at most 1.3x)\n", chain / plain);
    UnmountPacks();
    return 0;
}
