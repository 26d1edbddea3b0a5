// The engine application's game frame of the sample level against an empty
// frame (begin, clear, end, present) on the same device, in the same run: on
// OpenGL (EGL, surfaceless, llvmpipe) when a context starts, else on the
// recording device. Target: the game frame costs at most 3x the empty one.
// Presents are not paced, so both time the frame alone; a third benchmark
// times paced presents, whose wait sleeps (its CPU time stays near zero).
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"

#include "../../DataCopy.h"
#include "../../RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void BM_GameFrame(benchmark::State& state) {
    for (auto _ : state) {
        GetRenderVars().R_DrawFrame = 1;
        GetMotorApp()->RenderFrame();
    }
}
BENCHMARK(BM_GameFrame)->Repetitions(3);

void BM_EmptyFrame(benchmark::State& state) {
    CRenderStateCache* c = g_pRenderStateCache;
    for (auto _ : state) {
        if (c->BeginScene()) {
            c->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            c->EndScene();
        }
        c->Present();
    }
}
BENCHMARK(BM_EmptyFrame)->Repetitions(3);

void BM_PacedEmptyFrame(benchmark::State& state) {
    PresentPacing() = true;
    BM_EmptyFrame(state);
    PresentPacing() = false;
}
BENCHMARK(BM_PacedEmptyFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    char old[4096];
    std::string data = CopySampleData(std::string(ENGINE_SOURCE_DIR) + "/data");
    if (data.empty() || !getcwd(old, sizeof(old)) || chdir(data.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    if (!std::getenv("DUSKMIRE_RENDER"))
        setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    PresentPacing() = false;
    if (!InitEngine3D() || !g_pRenderStateCache)
        return 1;
    SetMapPath("Levels/Menu");
    LevelInitEngine3D(false);
    std::printf("device: %s\n", GetMotorApp()->DeviceStats());
    GetMotorApp()->RenderFrame(); // first-use state variants, outside the timing

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double game = reporter.Fastest("BM_GameFrame");
    double empty = reporter.Fastest("BM_EmptyFrame");
    if (game > 0 && empty > 0) {
        double r = game / empty;
        std::printf("game frame at %.2f x the empty frame (target <= 3) %s\n", r, r <= 3 ? "ok" : "MISSED");
    }
    LevelEndEngine3D();
    CloseEngine3D();
    UnmountPacks();
    return chdir(old) == 0 ? 0 : 1;
}
