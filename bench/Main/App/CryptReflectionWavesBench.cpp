// The reflection pass and the water pass beside the G-buffer fill, on the
// sample crypt as the program plays it, on OpenGL. The reflection draws the crypt's
// world and models mirrored about the plane its pool handed over in the game
// frames, as the game frame does (target: at most 0.7 x the G-buffer fill of
// the crypt's world and models). The water pass draws the pool's surfaces through the waves
// programs, as the game frame does (target: at most 2 x the same surfaces
// filled into the G-buffer through its standard programs, the pool's
// material taken as a plain one for that side). The sides take turns in
// rounds and the fastest run of each counts; beside them, textured quads
// drawn with raw GL over the frame and over the reflection's target (the
// software rasteriser's per-pixel floor of a pass over each).
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/Waves.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"

#include "CryptPasses.h"
#include "FrameFloor.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 3;

std::vector<CWorldMesh*> g_pool; // the surfaces the water pass drew
DrawCounts g_fillDraws, g_mirrorDraws, g_waterDraws, g_poolFillDraws;

// The crypt's world and models mirrored, as the game frame's first step.
void Reflect() {
    RT::CReflection* r = RT::GetReflection();
    g_pRenderStateCache->BeginScene();
    UseCryptCamera();
    if (r->IsActive()) {
        SetCurrentRenderPass(RENDERPASS_SELFILUM | RENDERPASS_STANDARD | RENDERPASS_TERRAIN);
        DrawWorldForPass();
        if (TestModelPasses())
            DrawVisibleModels(nullptr);
        r->Render();
        SetCurrentRenderPass(0);
    }
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

// The pool's surfaces through the waves programs, as the game frame's water step.
void Water() {
    RT::CWaves* w = RT::GetWaves();
    g_pRenderStateCache->BeginScene();
    UseCryptCamera();
    if (w->IsActive()) {
        w->BeginPass(RENDERPASS_DEFORMATION);
        SetCurrentRenderPass(RENDERPASS_DEFORMATION);
        DrawWorldForPass();
        w->Render();
        SetCurrentRenderPass(0);
    }
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

// The pool's surfaces in the G-buffer's standard pass: their material taken
// as a plain one (no waves type), in the pass bits they are drawn in.
void PoolAsStandard() {
    std::vector<int> kinds;
    for (CWorldMesh* m : g_pool) {
        kinds.push_back(m->mesh->material ? m->mesh->material->shaderType : 0);
        if (m->mesh->material)
            m->mesh->material->shaderType = SHADER_TYPE_NONE;
    }
    const uint32_t pass = GetCurrentRenderPass();
    SetCurrentRenderPass(pass | RENDERPASS_DEFORMATION);
    DrawWorldMeshes(g_pool);
    SetCurrentRenderPass(pass);
    for (size_t i = 0; i < g_pool.size(); ++i)
        if (g_pool[i]->mesh->material)
            g_pool[i]->mesh->material->shaderType = kinds[i];
}

void NoModels() {}

void FillPool() {
    GetGBufferSceneDraws().world = PoolAsStandard;
    GetGBufferSceneDraws().models = NoModels;
    FillCryptGBuffer();
    GetGBufferSceneDraws() = GBufferSceneDraws();
}

void BM_CryptFilledIntoTheGBuffer(benchmark::State& state) {
    TimeSide(state, FillCryptGBuffer, &g_fillDraws);
}

void BM_CryptReflected(benchmark::State& state) {
    TimeSide(state, Reflect, &g_mirrorDraws);
}

void BM_PoolWaves(benchmark::State& state) {
    TimeSide(state, Water, &g_waterDraws);
}

void BM_PoolFilledIntoTheGBuffer(benchmark::State& state) {
    TimeSide(state, FillPool, &g_poolFillDraws);
}

// A: the frame's size; B: the reflection target's.
void BM_Quad(benchmark::State& state) {
    CRenderTarget* t = state.range(0) == 0 ? nullptr : RT::GetReflection()->GetTarget();
    TimeFullScreenQuad(state, t ? int(t->GetWidth()) : CryptWidth(), t ? int(t->GetHeight()) : CryptHeight());
}

void PrintRatio(const char* what, double side, double base, double target, const DrawCounts& a,
                const DrawCounts& b) {
    if (side > 0 && base > 0)
        std::printf("%s (%u draws, %u triangles against %u draws, %u triangles): %.2f x (target <= %.1f) %s\n", what,
                    unsigned(a.draws), unsigned(a.triangles), unsigned(b.draws), unsigned(b.triangles), side / base,
                    target, side / base <= target ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The self-illuminated pre-pass left out of the fill, as the forward comparison of the fill does.
    const CryptStart started = StartCrypt([] { GetEngineAppVars().RP_SelfIlum = 0; });
    if (started != CryptStart::kLoaded)
        return started == CryptStart::kNoOpenGL ? 0 : 1;
    RT::CReflection* r = RT::GetReflection();
    if (!RT::GetGBuffer() || !r || !r->GetTarget() || !RT::GetWaves()) {
        std::printf("no G-buffer, reflection or water pass in the frame; nothing measured\n");
        StopCrypt();
        return 1;
    }
    // The plane the pool handed over in the game frames, fixed for every run.
    if (!r->IsValid()) {
        std::printf("the crypt's game frames drew no reflection; nothing measured\n");
        StopCrypt();
        return 1;
    }
    float* fixed = GetReflectionVars().RT_ReflectionPlane;
    std::copy(r->plane, r->plane + 4, fixed);
    // Every side builds its programs once, outside the timing.
    Water();
    g_pool = LastDrawnWorldMeshes();
    if (g_pool.empty()) {
        std::printf("the water pass drew none of the crypt's surfaces; nothing measured\n");
        StopCrypt();
        return 1;
    }
    FillCryptGBuffer();
    Reflect();
    FillPool();
    for (int round = 0; round < QuickCount(kRounds); ++round)
        for (auto [name, fn] : {std::pair{"BM_CryptFilledIntoTheGBuffer", &BM_CryptFilledIntoTheGBuffer},
                                std::pair{"BM_CryptReflected", &BM_CryptReflected},
                                std::pair{"BM_PoolWaves", &BM_PoolWaves},
                                std::pair{"BM_PoolFilledIntoTheGBuffer", &BM_PoolFilledIntoTheGBuffer}})
            benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(0.2));
    benchmark::RegisterBenchmark("BM_Quad", BM_Quad)
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(QuickCount(3))
        ->MinTime(QuickSeconds(0.2));
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    const int mirrorW = int(r->GetTarget()->GetWidth()), mirrorH = int(r->GetTarget()->GetHeight());
    const int frameW = CryptWidth(), frameH = CryptHeight();
    std::fill(fixed, fixed + 4, 0.0f);
    StopCrypt();

    const double fill = report.Fastest("BM_CryptFilledIntoTheGBuffer"), mirror = report.Fastest("BM_CryptReflected");
    const double water = report.Fastest("BM_PoolWaves"), poolFill = report.Fastest("BM_PoolFilledIntoTheGBuffer");
    std::printf("the crypt at %d x %d, reflection target %d x %d, %zu pool surfaces\n", frameW, frameH, mirrorW,
                mirrorH, g_pool.size());
    PrintRatio("the reflection against the G-buffer fill", mirror, fill, 0.7, g_mirrorDraws, g_fillDraws);
    PrintRatio("the water pass against the same surfaces in the G-buffer", water, poolFill, 2, g_waterDraws,
               g_poolFillDraws);
    const double frameQuad = report.Fastest("BM_Quad/0"), mirrorQuad = report.Fastest("BM_Quad/1");
    if (frameQuad > 0 && mirrorQuad > 0)
        std::printf("floor: a textured quad over the frame %.3f ms, over the reflection's target %.3f ms; the fill "
                    "%.3f ms (%.2f frame quads), the reflection %.3f ms (%.2f of its quads), the water pass %.3f ms "
                    "(%.2f frame quads), the pool in the G-buffer %.3f ms (%.2f frame quads)\n",
                    frameQuad * 1e3, mirrorQuad * 1e3, fill * 1e3, fill / frameQuad, mirror * 1e3, mirror / mirrorQuad,
                    water * 1e3, water / frameQuad, poolFill * 1e3, poolFill / frameQuad);
    benchmark::Shutdown();
    return 0;
}
