// Start-up to the first rendered frame on the sample data, and one empty
// frame (no level change, a world with nothing in it). Beside each runs a
// reference: for the start-up, reading the sample language file and the
// start scripts from disk (the least a start can do); for the frame, one
// reading of the high-resolution clock (what every frame must do). Prints
// the times against their targets (start-up under 0.5 s, a frame under
// 50 us) and the ratios to the references.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Main/App/App.h"
#include "Main/App/AppVars.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"

#include "BenchApp.h"
#include "DataCopy.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        BenchApp app;
        app.Init();
        uint32_t drawn = RenderFrameCounter();
        while (RenderFrameCounter() == drawn)
            app.RunFrame(true);
        state.PauseTiming();
        app.Shutdown();
        state.ResumeTiming();
    }
}

void BM_ReadStartFiles(benchmark::State& state) {
    for (auto _ : state) {
        size_t total = 0;
        for (const char* f : {"Language/English.txt", "Scripts/Preload.lua", "Scripts/init.lua"}) {
            std::ifstream in(f);
            std::stringstream ss;
            ss << in.rdbuf();
            total += ss.str().size();
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    BenchApp app;
    app.Init();
    app.stepped = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(app.RunFrame(true));
    if (GetAppVars().FrameCounter < int(state.iterations()))
        state.SkipWithError("frames were skipped");
    app.Shutdown();
}

void BM_ClockRead(benchmark::State& state) {
    for (auto _ : state) {
        int64_t c;
        GetTimerCounter(&c);
        benchmark::DoNotOptimize(c);
    }
}

BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStartFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockRead)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    if (!RunOnSampleDataCopy(false))
        return 1;
    PresentPacing() = false; // the frame's own cost, not the presents' 2 ms spacing
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Nanoseconds per iteration of each one's fastest run.
    double startup = reporter.Fastest("BM_StartupToFirstFrame") * 1e9,
           files = reporter.Fastest("BM_ReadStartFiles") * 1e9;
    double frame = reporter.Fastest("BM_EmptyFrame") * 1e9, clock = reporter.Fastest("BM_ClockRead") * 1e9;
    std::printf("start-up to first frame: %.3f ms (target < 500 ms: %s); ratio to reading the start files: %.1f\n",
                startup / 1e6, startup < 5e8 ? "met" : "missed", files > 0 ? startup / files : 0.0);
    std::printf("empty frame: %.3f us (target < 50 us: %s); ratio to one clock read: %.1f\n", frame / 1e3,
                frame < 5e4 ? "met" : "missed", clock > 0 ? frame / clock : 0.0);
    benchmark::Shutdown();
    return 0;
}
