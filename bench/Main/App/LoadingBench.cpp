// Loading the sample's second level after its first with the loading screen
// drawn (its first frame, then at most a frame every 40 ms of the load, or
// eleven times as seldom as a frame costs, and the final one) beside the same
// load with "ShowProgressBar" 0, which still counts the files but draws
// nothing. Both run in the same program on OpenGL (EGL, surfaceless), where
// drawing costs what it costs the game, on a copy of the sample data; the
// ratio of the two is printed against its target (at most 1.1).
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Main/App/App.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"

#include "BenchApp.h"
#include "DataCopy.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

BenchApp* g_app = nullptr;

// Each pass loads the menu level untimed, then the crypt after it, as the
// program goes from its menu to the crypt: a reload of the level already up
// would find most of it in place.
void LoadWith(benchmark::State& state, int showProgressBar) {
    GetFrontEndVars().ShowProgressBar = showProgressBar;
    for (auto _ : state) {
        state.PauseTiming();
        g_app->LoadLevel("Levels/Menu", false);
        state.ResumeTiming();
        g_app->LoadLevel("Levels/Crypt", false);
    }
    GetFrontEndVars().ShowProgressBar = 1;
}

void BM_LoadLevelWithLoadingScreen(benchmark::State& state) {
    LoadWith(state, 1);
}

void BM_LoadLevelWithoutDrawing(benchmark::State& state) {
    LoadWith(state, 0);
}

BENCHMARK(BM_LoadLevelWithLoadingScreen)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(1.0));
BENCHMARK(BM_LoadLevelWithoutDrawing)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(1.0));

} // namespace

int main(int argc, char** argv) {
    if (!RunOnSampleDataCopy(true))
        return 1;
    benchmark::Initialize(&argc, argv);
    InstallLandedServices(); // the loading screen learns the level's name as in the program
    BenchApp app;
    app.Init();
    if (GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        app.Shutdown();
        return 0;
    }
    g_app = &app;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double drawn = reporter.Fastest("BM_LoadLevelWithLoadingScreen"),
           plain = reporter.Fastest("BM_LoadLevelWithoutDrawing");
    double ratio = plain > 0 ? drawn / plain : 0.0;
    std::printf(
        "level load with the loading screen: %.3f ms, without drawing: %.3f ms; ratio %.3f (target <= 1.1: %s)\n",
        drawn * 1e3, plain * 1e3, ratio, ratio <= 1.1 ? "met" : "missed");
    g_app = nullptr;
    app.Shutdown();
    benchmark::Shutdown();
    return 0;
}
