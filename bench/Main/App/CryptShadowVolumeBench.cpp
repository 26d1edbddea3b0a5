// The shadow-volume casters of one omni light against a depth-only draw of
// the same meshes with one plain program, both at the frame's size into its
// light target, on the sample crypt as the program plays it, on OpenGL
// (target: the casters at most 2 x the depth-only draw). The light is the
// crypt's omni light in the nave where the player starts, made a caster of
// the world's shadows for the measurement (the crypt's own casters are its
// spot lights); the camera is the player's. The volumes are drawn as the
// light passes draw them, and the depth-only draw takes the meshes the
// volumes were made of, all through one untextured material. The two take
// turns in rounds and the fastest run of each counts; beside them, one
// textured full-screen quad drawn with raw GL (the software rasteriser's
// per-pixel floor of a pass over the whole frame).
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"

#include "CryptPasses.h"
#include "FrameFloor.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr const char* kLight = "Omni01";

CLuz* g_light = nullptr;
CMaterial* g_plain = nullptr;
CRenderTarget* g_target = nullptr;
std::vector<CWorldMesh*> g_casters; // the meshes the volumes were made of
uint32_t g_passBits = 0;
DrawCounts g_volumeDraws, g_depthDraws;

RT::CShadowVolume* Volumes() {
    return static_cast<RT::CShadowVolume*>(g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_SHADOWVOLUME));
}

void ShadowVolumeCasters() {
    RT::CShadowVolume* sv = Volumes();
    g_pRenderStateCache->BeginScene();
    g_target->Activate();
    UseCryptCamera();
    g_pRenderStateCache->Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    CurrentLightPass().currentLight = g_light;
    sv->IsActive();
    g_passBits = GetCurrentRenderPass();
    sv->RenderShadow(0, g_light);
    sv->Render();
    CurrentLightPass().currentLight = nullptr;
    g_target->Resolve();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

void DepthOnlyDraw() {
    g_pRenderStateCache->BeginScene();
    g_target->Activate();
    UseCryptCamera();
    g_pRenderStateCache->Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    SetRenderPipeline(nullptr);
    DrawDepthOnly(g_casters, g_plain, g_passBits);
    g_target->Resolve();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

void BM_ShadowVolumeCasters(benchmark::State& state) {
    TimeSide(state, ShadowVolumeCasters, &g_volumeDraws);
}

void BM_DepthOnlyDraw(benchmark::State& state) {
    TimeSide(state, DepthOnlyDraw, &g_depthDraws);
}

void BM_FullScreenQuad(benchmark::State& state) {
    TimeFullScreenQuad(state, int(g_target->GetWidth()), int(g_target->GetHeight()));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const CryptStart started = StartCrypt([] { GetShadowVolumeVars().RT_ShadowVolume = 1; });
    if (started != CryptStart::kLoaded)
        return started == CryptStart::kNoOpenGL ? 0 : 1;
    g_target = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
    g_light = CryptLight(kLight);
    if (!g_target || !Volumes() || !g_light) {
        std::printf("no shadow-volume effect, light target or %s in the crypt; nothing measured\n", kLight);
        StopCrypt();
        return 1;
    }
    const uint8_t castsShadow = g_light->castsShadow;
    g_light->castsShadow = 1; // the world's shadows
    CMaterial plain;
    g_plain = &plain;
    // Both sides build their programs once, outside the timing.
    ShadowVolumeCasters();
    g_casters = LastDrawnWorldMeshes();
    if (!Volumes()->drawn[0] || g_casters.empty() || Volumes()->skippedDraws != 0) {
        std::printf("the shadow-volume casters of %s drew nothing\n", kLight);
        StopCrypt();
        return 1;
    }
    DepthOnlyDraw();
    for (int round = 0; round < QuickCount(kRounds); ++round) {
        benchmark::RegisterBenchmark("BM_ShadowVolumeCasters", BM_ShadowVolumeCasters)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.2));
        benchmark::RegisterBenchmark("BM_DepthOnlyDraw", BM_DepthOnlyDraw)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.2));
    }
    benchmark::RegisterBenchmark("BM_FullScreenQuad", BM_FullScreenQuad)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(QuickCount(3))
        ->MinTime(QuickSeconds(0.2));
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    g_light->castsShadow = castsShadow;
    g_plain = nullptr;
    const int frameW = int(g_target->GetWidth()), frameH = int(g_target->GetHeight());
    StopCrypt();

    const double casters = report.Fastest("BM_ShadowVolumeCasters"), depth = report.Fastest("BM_DepthOnlyDraw");
    const double quad = report.Fastest("BM_FullScreenQuad");
    if (casters > 0 && depth > 0) {
        std::printf("the crypt's %s at %d x %d (%zu world meshes; the volumes: %u draws, %u triangles; depth-only: %u "
                    "draws, %u triangles): the shadow-volume casters at %.2f x the depth-only draw (target <= 2) %s\n",
                    kLight, frameW, frameH, g_casters.size(), unsigned(g_volumeDraws.draws),
                    unsigned(g_volumeDraws.triangles), unsigned(g_depthDraws.draws),
                    unsigned(g_depthDraws.triangles), casters / depth, casters / depth <= 2 ? "ok" : "MISSED");
        if (quad > 0)
            std::printf("floor: a textured full-screen quad %.3f ms; the casters %.3f ms (%.2f quads), the depth-only "
                        "draw %.3f ms (%.2f quads)\n",
                        quad * 1e3, casters * 1e3, casters / quad, depth * 1e3, depth / quad);
    }
    benchmark::Shutdown();
    return 0;
}
