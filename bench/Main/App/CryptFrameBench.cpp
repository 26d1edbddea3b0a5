// The sample crypt's frame exactly as the program draws it, on OpenGL (EGL,
// surfaceless): the program's start-up order (hardware probe with the video
// card's preset, the landed services with the render passes, the
// application's own settings), the crypt loaded and played for a moment, and
// each frame the application's own draw, ended with the GPU done (a fence).
// Beside it, one textured full-screen quad drawn with raw GL at the back
// buffer's size in the same context: the software rasteriser's per-pixel
// floor. The two take turns in rounds, the fastest of each counts. Prints
// the ratio (target: at most 8 x the quad with the preset a software OpenGL
// gets), each pass's time in quads, and what quads reading two, three and
// four pictures cost (the floors of the post passes and of a light pass).
//
// --default-settings skips the video card's preset: the figure with the
// settings the program ships with.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Main/App/App.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/App/WinMain.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/window/SystemInfo.h"

#include "BenchApp.h"
#include "DataCopy.h"
#include "FrameFloor.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kRounds = 5;
constexpr int kSettleFrames = 30;

BenchApp* g_app = nullptr;
TexturedQuad g_quad;
TexturedQuad g_reads[3]; // two, three and four pictures

void CryptFrame() {
    GetRenderVars().R_DrawFrame = 1;
    g_app->Render();
    WaitForGpu();
}

void BM_CryptFrame(benchmark::State& state) {
    for (auto _ : state)
        CryptFrame();
}

void BM_QuadFrame(benchmark::State& state) {
    for (auto _ : state)
        g_quad.Draw();
}

void BM_QuadReading(benchmark::State& state) {
    TexturedQuad& q = g_reads[state.range(0) - 2];
    for (auto _ : state)
        q.Draw();
}

} // namespace

int main(int argc, char** argv) {
    bool preset = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--default-settings") == 0)
            preset = false;
    if (!RunOnSampleDataCopy(true))
        return 1;
    benchmark::Initialize(&argc, argv);
    InstallPlatformBackends();
    if (preset)
        ProbeHardware();
    InstallLandedServices();
    BenchApp app;
    app.Init();
    if (GetDirect3DBackend().kind != RENDER_BACKEND_GL || !g_pRenderStateCache) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        app.Shutdown();
        return 0;
    }
    g_app = &app;
    app.LoadLevel("Levels/Crypt", false);
    PresentPacing() = false; // the frame alone, not the present's spacing
    for (int i = 0; i < kSettleFrames; ++i)
        app.RunFrame(true);
    const int w = int(g_pRenderStateCache->GetBackBufferWidth()), h = int(g_pRenderStateCache->GetBackBufferHeight());
    std::printf("device: %s, back buffer %d x %d, %s (video card power %d)\n", GetMotorApp()->DeviceStats(), w, h,
                preset ? "the video card's preset" : "the shipped settings", GetAppVars().VideoCardPower);
    if (!g_quad.Create(w, h) || !g_reads[0].Create(w, h, 2) || !g_reads[1].Create(w, h, 3) ||
        !g_reads[2].Create(w, h, 4)) {
        std::printf("the raw GL quad could not be set up\n");
        app.Shutdown();
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        CryptFrame();
        g_quad.Draw();
    }
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_CryptFrame", BM_CryptFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark("BM_QuadFrame", BM_QuadFrame)->Unit(benchmark::kMillisecond)->MinTime(0.3);
    }
    benchmark::RegisterBenchmark("BM_QuadReading", BM_QuadReading)
        ->DenseRange(2, 4)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->MinTime(0.3);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.Fastest("BM_CryptFrame"), quad = reporter.Fastest("BM_QuadFrame");
    if (frame > 0 && quad > 0) {
        const double r = frame / quad;
        if (preset)
            std::printf("crypt frame %.3f ms, textured full-screen quad %.3f ms: %.2f x (target <= 8) %s\n",
                        frame * 1e3, quad * 1e3, r, r <= 8 ? "ok" : "ABOVE TARGET");
        else
            std::printf("crypt frame %.3f ms, textured full-screen quad %.3f ms: %.2f x (shipped settings)\n",
                        frame * 1e3, quad * 1e3, r);
    }
    for (int n = 2; n <= 4; ++n) {
        const double t = reporter.Fastest("BM_QuadReading/" + std::to_string(n));
        if (t > 0 && quad > 0)
            std::printf("full-screen quad reading %d pictures: %.3f ms, %.2f quads\n", n, t * 1e3, t / quad);
    }
    PrintPassTimes(CryptFrame, quad * 1e3);
    for (TexturedQuad& q : g_reads)
        q.Destroy();
    g_quad.Destroy();
    g_app = nullptr;
    app.Shutdown();
    benchmark::Shutdown();
    return 0;
}
