// CTextureFrameAnim::GetFrame asked a million times within one engine frame
// beside a plain read of the frame field: past the first call of the frame
// the animator only compares the frame counter.
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/TextureFrameAnim.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>

namespace {

// Runs two loops of a million reads over a CTextureFrameAnim, one through GetFrame and one
// straight from the field, and prints the ratio of their fastest repetitions. Both loops raise the
// global frame counter once per iteration, so the work around the reads is alike.
constexpr int kAsks = 1000000;

// A clock that stands still keeps real time out of the result; main installs it before the
// benchmarks run.
uint32_t FixedClock() {
    return 1000;
}

void BM_GetFrameInOneFrame(benchmark::State& state) {
    CTextureFrameAnim anim;
    anim.frameCount = 16;
    anim.SetSpeedAndLoop(25, 0);
    anim.Start();
    for (auto _ : state) {
        ++GlobalFrameCounter();
        int sum = 0;
        for (int i = 0; i < kAsks; ++i) {
            // Handing out the address makes the compiler assume anim may have changed, so it
            // cannot fold the million reads into one.
            benchmark::DoNotOptimize(&anim);
            sum += anim.GetFrame();
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_PlainFrameRead(benchmark::State& state) {
    CTextureFrameAnim anim;
    anim.frameCount = 16;
    for (auto _ : state) {
        ++GlobalFrameCounter();
        int sum = 0;
        for (int i = 0; i < kAsks; ++i) {
            benchmark::DoNotOptimize(&anim);
            sum += anim.frame;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_GetFrameInOneFrame)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainFrameRead)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetFrameAnimClock(FixedClock);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double asked = reporter.Fastest("BM_GetFrameInOneFrame"), plain = reporter.Fastest("BM_PlainFrameRead");
    // Both times must be positive, so the division never meets a zero.
    if (asked > 0 && plain > 0) {
        double r = asked / plain;
        std::printf("GetFrame within one engine frame vs a plain field read: %.2f x (target <= 3.0) %s\n", r,
                    r <= 3.0 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
