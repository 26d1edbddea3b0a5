// The shadow-map pass of one spot light against a depth-only draw of the same
// meshes with one plain program into the same map, on the sample crypt as
// the program plays it, on OpenGL (target: the shadow-map pass at most 1.5 x
// the depth-only draw). The light is the crypt's shadow-casting spot over the
// tomb, casting the world's shadows only for the measurement (the models it
// casts from are picked by the pass's own test, which a plain draw does not
// share), the map the size the program's settings give. The pass draws the
// world meshes its light reaches, as the light passes call it; the
// depth-only draw takes the meshes the pass drew, all through one untextured
// material.
// The two take turns in rounds and the fastest run of each counts; beside
// them, one textured quad over the whole map drawn with raw GL (the software
// rasteriser's per-pixel floor of a pass that covers the map).
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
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
constexpr const char* kLight = "Spot01";

CLuz* g_light = nullptr;
CMaterial* g_plain = nullptr;
std::vector<CWorldMesh*> g_casters; // the meshes the pass drew
DrawCounts g_passDraws, g_depthDraws;

void ShadowMapPass() {
    RT::CShadowMap* sm = RT::GetShadowMap();
    g_pRenderStateCache->BeginScene();
    UseCryptCamera();
    CurrentLightPass().currentLight = g_light;
    sm->IsActive();
    sm->SetShadowSettings(0);
    sm->RenderShadow(0, g_light, nullptr);
    sm->Render();
    CurrentLightPass().currentLight = nullptr;
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

void DepthOnlyDraw() {
    CRenderTarget* target = RT::GetShadowMap()->colourTargets[0];
    g_pRenderStateCache->BeginScene();
    UseCryptCamera();
    target->Activate();
    g_pRenderStateCache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
    SetRenderPipeline(nullptr);
    SetViewMatrix(g_light->spotView);
    SetProjectionMatrix(g_light->spotProjection);
    // The pass bits the shadow pass draws its casters in.
    DrawDepthOnly(g_casters, g_plain, uint32_t(GetShadowMapVars().R_ShadowMapsOpt & 3) << 10);
    target->Resolve();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

void BM_ShadowMapPass(benchmark::State& state) {
    TimeSide(state, ShadowMapPass, &g_passDraws);
}

void BM_DepthOnlyDraw(benchmark::State& state) {
    TimeSide(state, DepthOnlyDraw, &g_depthDraws);
}

void BM_MapQuad(benchmark::State& state) {
    const int size = int(RT::GetShadowMap()->colourTargets[0]->GetWidth());
    TimeFullScreenQuad(state, size, size);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const CryptStart started = StartCrypt();
    if (started != CryptStart::kLoaded)
        return started == CryptStart::kNoOpenGL ? 0 : 1;
    RT::CShadowMap* sm = RT::GetShadowMap();
    g_light = CryptLight(kLight);
    if (!sm || !sm->colourTargets[0] || !g_light || !g_light->castsShadow) {
        std::printf("no shadow map or no shadow-casting %s in the crypt; nothing measured\n", kLight);
        StopCrypt();
        return 1;
    }
    const uint8_t castsShadow = g_light->castsShadow;
    g_light->castsShadow = 1; // the world's shadows
    CMaterial plain;
    g_plain = &plain;
    // Both sides build their programs once, outside the timing.
    ShadowMapPass();
    g_casters = LastDrawnWorldMeshes();
    if (!sm->hasShadow[0] || g_casters.empty()) {
        std::printf("the shadow-map pass of %s drew nothing\n", kLight);
        StopCrypt();
        return 1;
    }
    DepthOnlyDraw();
    for (int round = 0; round < QuickCount(kRounds); ++round) {
        benchmark::RegisterBenchmark("BM_ShadowMapPass", BM_ShadowMapPass)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.2));
        benchmark::RegisterBenchmark("BM_DepthOnlyDraw", BM_DepthOnlyDraw)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.2));
    }
    benchmark::RegisterBenchmark("BM_MapQuad", BM_MapQuad)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(QuickCount(3))
        ->MinTime(QuickSeconds(0.2));
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    const int size = int(sm->colourTargets[0]->GetWidth());
    g_light->castsShadow = castsShadow;
    g_plain = nullptr;
    StopCrypt();

    const double pass = report.Fastest("BM_ShadowMapPass"), depth = report.Fastest("BM_DepthOnlyDraw");
    const double quad = report.Fastest("BM_MapQuad");
    if (pass > 0 && depth > 0) {
        std::printf("the crypt's %s into a %d x %d map (%zu world meshes; the pass: %u draws, %u triangles; "
                    "depth-only: %u draws, %u triangles): the shadow-map pass at %.2f x the depth-only draw "
                    "(target <= 1.5) %s\n",
                    kLight, size, size, g_casters.size(), unsigned(g_passDraws.draws),
                    unsigned(g_passDraws.triangles), unsigned(g_depthDraws.draws), unsigned(g_depthDraws.triangles),
                    pass / depth,
                    pass / depth <= 1.5 ? "ok" : "MISSED");
        if (quad > 0)
            std::printf("floor: a textured quad over the map %.3f ms; the pass %.3f ms (%.2f quads), the depth-only "
                        "draw %.3f ms (%.2f quads)\n",
                        quad * 1e3, pass * 1e3, pass / quad, depth * 1e3, depth / quad);
    }
    benchmark::Shutdown();
    return 0;
}
