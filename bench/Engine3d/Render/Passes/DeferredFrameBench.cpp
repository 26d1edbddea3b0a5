// The sample crypt's game frame through the deferred path (G-buffer, ambient
// occlusion, the sky light's cascades, the level's lights) beside the same
// frame through the forward path (RT_GBuffer 0: the frame is made again
// without the G-buffer and the deferred lighting), 1280 x 720, OpenGL on EGL
// surfaceless (llvmpipe). Each frame ends with the GPU done. The two sides
// take turns in rounds, so both see the same load on a shared machine; the
// device is reset between turns (outside the timing) and the fastest run of
// each side counts. Prints the ratio (target: the deferred frame at most 6 x
// the forward one).
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/ConfigFile.h"
#include "platform/d3d9/Direct3D.h"

#include "DataCopy.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRounds = 3;

bool g_deferredNow = true;

// First-use programs and state variants, outside the timing.
void WarmUp() {
    for (int i = 0; i < 3; ++i) {
        GetRenderVars().R_DrawFrame = 1;
        GetMotorApp()->RenderFrame();
    }
}

bool DeferredFrameMade() {
    return g_pRenderFrame && g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_GBUFFER) &&
           g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_DEFERREDLIGHTING);
}

// Makes the frame again with or without the G-buffer (a device reset, as
// the console's "reset3d" after changing RT_GBuffer).
bool UsePath(bool deferred) {
    if (g_deferredNow == deferred && DeferredFrameMade() == deferred)
        return true;
    GetRenderPipelineVars().RT_GBuffer = deferred ? 1 : 0;
    ResetEngine3D_All();
    g_deferredNow = deferred;
    WarmUp();
    return DeferredFrameMade() == deferred;
}

void Frames(benchmark::State& state, bool deferred) {
    if (!UsePath(deferred)) {
        state.SkipWithError(deferred ? "the deferred frame could not be made" : "the frame kept its G-buffer");
        return;
    }
    for (auto _ : state) {
        GetRenderVars().R_DrawFrame = 1;
        GetMotorApp()->RenderFrame();
        g_pRenderStateCache->WaitForGpu();
    }
}

void BM_DeferredFrame(benchmark::State& state) {
    Frames(state, true);
}

void BM_ForwardFrame(benchmark::State& state) {
    Frames(state, false);
}

} // namespace

int main(int argc, char** argv) {
    char old[4096];
    std::string data = CopySampleData(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data"));
    if (data.empty() || !getcwd(old, sizeof(old)) || chdir(data.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    setenv("DUSKMIRE_RENDER", "gl", 1);
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    InstallVertexDeclarations();
    InstallRenderPasses();
    RenderVars& rv = GetRenderVars();
    rv.FullScreen = 0;
    rv.WindowWidth = kWidth;
    rv.WindowHeight = kHeight;
    PresentPacing() = false; // the frame alone, not the present's spacing
    SetEmbeddedGvars();      // the program's own settings
    GetRenderPipelineVars().RT_GBuffer = 1;
    if (!InitEngine3D() || !g_pRenderStateCache || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        CloseEngine3D();
        return 0;
    }
    SetMapPath("Levels/Crypt");
    if (!LevelInitEngine3D(false)) {
        std::printf("the sample crypt did not load\n");
        CloseEngine3D();
        return 1;
    }
    std::printf("device: %s, back buffer %u x %u\n", GetMotorApp()->DeviceStats(),
                g_pRenderStateCache->GetBackBufferWidth(), g_pRenderStateCache->GetBackBufferHeight());
    if (!DeferredFrameMade()) {
        std::printf("the frame has no G-buffer or deferred lighting; nothing measured\n");
        LevelEndEngine3D();
        CloseEngine3D();
        return 1;
    }
    WarmUp();

    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < QuickCount(kRounds); ++round) {
        benchmark::RegisterBenchmark("BM_DeferredFrame", BM_DeferredFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.5));
        benchmark::RegisterBenchmark("BM_ForwardFrame", BM_ForwardFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.5));
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double deferred = reporter.Fastest("BM_DeferredFrame"), forward = reporter.Fastest("BM_ForwardFrame");
    if (deferred > 0 && forward > 0) {
        const double r = deferred / forward;
        std::printf("the crypt at %d x %d: deferred frame %.3f ms, forward frame %.3f ms: %.2f x (target <= 6) %s\n",
                    kWidth, kHeight, deferred * 1e3, forward * 1e3, r, r <= 6 ? "ok" : "ABOVE TARGET");
    }

    UsePath(true);
    LevelEndEngine3D();
    CloseEngine3D();
    UnmountPacks();
    benchmark::Shutdown();
    return chdir(old) == 0 ? 0 : 1;
}
