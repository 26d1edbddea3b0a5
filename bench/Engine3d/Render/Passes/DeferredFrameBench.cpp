// The sample crypt's game frame through the deferred path (G-buffer, ambient
// occlusion, the sky light's cascades, the level's lights) beside the same
// frame through the forward path (RT_GBuffer 0: the frame is made again
// without the G-buffer and the deferred lighting), 1280 x 720, OpenGL on EGL
// surfaceless (llvmpipe). Each frame ends with the GPU done. The two sides
// take turns in rounds, so both see the same load on a shared machine; the
// device is reset between turns (outside the timing) and the fastest run of
// each side counts. Prints the ratio (target: the deferred frame at most 6 x
// the forward one).
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"

#include "CryptScene.h"
#include "RatioReporter.h"

#include <cstdio>

namespace {

constexpr int kRounds = 3;

bool DeferredFrameMade() {
    return g_pRenderFrame && g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_GBUFFER) &&
           g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_DEFERREDLIGHTING);
}

bool UsePath(bool deferred) {
    return UseGBuffer(deferred) && DeferredFrameMade() == deferred;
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
    const CryptStart started = StartCrypt([] { GetRenderPipelineVars().RT_GBuffer = 1; });
    if (started != CryptStart::kLoaded)
        return started == CryptStart::kNoOpenGL ? 0 : 1;
    if (!DeferredFrameMade()) {
        std::printf("the frame has no G-buffer or deferred lighting; nothing measured\n");
        StopCrypt();
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_DeferredFrame", BM_DeferredFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark("BM_ForwardFrame", BM_ForwardFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double deferred = reporter.Fastest("BM_DeferredFrame"), forward = reporter.Fastest("BM_ForwardFrame");
    if (deferred > 0 && forward > 0) {
        const double r = deferred / forward;
        std::printf("the crypt at %d x %d: deferred frame %.3f ms, forward frame %.3f ms: %.2f x (target <= 6) %s\n",
                    kCryptWidth, kCryptHeight, deferred * 1e3, forward * 1e3, r, r <= 6 ? "ok" : "ABOVE TARGET");
    }

    UsePath(true);
    StopCrypt();
    benchmark::Shutdown();
    return 0;
}
