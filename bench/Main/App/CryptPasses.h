// The sample crypt as the program plays it, for the render pass benchmarks:
// started and played to its moment as CryptPlay.h does, with the settings
// the program ships with rather than a video card's preset, so every pass
// is on (the player's camera in the nave, the sectors it sees, the lights,
// the figures, the particles). A pass is then timed on its own in that
// state, and each side of a comparison starts from the camera the game
// frame sets.
#pragma once

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Main/App/AppServices.h"
#include "platform/d3d9/Direct3D.h"

#include "BenchApp.h"
#include "CryptPlay.h"
#include "FrameFloor.h"
#include "QuickRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// The back buffer's size, which the program's settings give.
inline int CryptWidth() {
    return g_pRenderStateCache ? int(g_pRenderStateCache->GetBackBufferWidth()) : 0;
}
inline int CryptHeight() {
    return g_pRenderStateCache ? int(g_pRenderStateCache->GetBackBufferHeight()) : 0;
}

// Game frames played as the program plays them, the GPU done after each.
inline void CryptFrames(int count) {
    for (int i = 0; i < count; ++i)
        PlayCryptFrame();
}

// The crypt started and played to its moment with the settings the program
// ships with (every pass on); settings, when set, changes them once the
// program has read its own (a pass's switch, the G-buffer off), the frame
// made again with them. kNoOpenGL: nothing to measure here.
inline CryptStart StartCrypt(void (*settings)() = nullptr) {
    const CryptStart started = StartPlayedCrypt(false, settings);
    if (started != CryptStart::kLoaded)
        return started;
    if (!GetWorld3D() || !GetCurrentWorldMeshes()) {
        std::printf("the sample crypt did not load\n");
        StopCrypt();
        return CryptStart::kFailed;
    }
    std::printf("device: %s, back buffer %u x %u, the sample crypt at %.2f s of play\n", GetMotorApp()->DeviceStats(),
                g_pRenderStateCache->GetBackBufferWidth(), g_pRenderStateCache->GetBackBufferHeight(),
                CryptPlayTime());
    return CryptStart::kLoaded;
}

// Makes the frame again with or without the G-buffer (a device reset, as the
// console's "reset3d" after changing RT_GBuffer), then settles it.
inline bool UseGBuffer(bool on) {
    const bool made = g_pRenderFrame && g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_GBUFFER);
    if (made == on && GetRenderPipelineVars().RT_GBuffer == (on ? 1 : 0))
        return true;
    GetRenderPipelineVars().RT_GBuffer = on ? 1 : 0;
    ResetEngine3D_All();
    CryptFrames(3);
    return (g_pRenderFrame && g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_GBUFFER)) == on;
}

// The view, projection and frustum of the level's camera, as the game frame
// sets them before its passes (a side of a benchmark starts from them).
inline void UseCryptCamera() {
    CModelCamera* camera = GetRenderCamera();
    SetCamera(camera ? camera->GetCamera() : nullptr);
}

// The crypt's light whose node is `name`, null when it has none.
inline CLuz* CryptLight(const char* name) {
    for (int i = 0; i < GetActiveLightCount(); ++i) {
        CLuz* l = GetActiveLight(i);
        if (l && l->node && l->node->GetName() && std::strcmp(l->node->GetName(), name) == 0)
            return l;
    }
    return nullptr;
}

// The world meshes the last world draw kept; empty without a world.
inline std::vector<CWorldMesh*> LastDrawnWorldMeshes() {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    return set ? set->lastDrawn : std::vector<CWorldMesh*>();
}

// Draws the meshes in the current pass, all with `forced` when set (one plain
// material: one program, no pictures).
inline void DrawWorldMeshes(const std::vector<CWorldMesh*>& meshes, CMaterial* forced = nullptr) {
    ForcedMaterial = forced;
    RenderPipelineMatCache().valid = false;
    if (forced && g_pRenderStateCache)
        g_pRenderStateCache->SetTexture(0, nullptr);
    for (CWorldMesh* m : meshes)
        m->mesh->Render(nullptr);
    FlushQueuedDraws();
    ForcedMaterial = nullptr;
    RenderPipelineMatCache().valid = false;
}

// What one run of a benchmark's side drew (the run also warms the side up):
// the device's counters from the side's own BeginScene.
struct DrawCounts {
    uint32_t draws = 0, triangles = 0;
};
inline DrawCounts CountsOf(void (*side)()) {
    side();
    return DrawCounts{RenderStats().drawCalls, RenderStats().triangles};
}

// A side run once for its counts (which warms it up), then timed.
inline void TimeSide(benchmark::State& state, void (*side)(), DrawCounts* counts) {
    *counts = CountsOf(side);
    for (auto _ : state)
        side();
}

// The crypt's world and models as the game frame fills them into the
// G-buffer (the self-illuminated pre-pass left out: the forward frame draws
// it in a step of its own).
inline void FillCryptGBuffer() {
    RT::CGBuffer* g = RT::GetGBuffer();
    g_pRenderStateCache->BeginScene();
    UseCryptCamera();
    g->IsActive();
    g->Fill();
    g->Render();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

// The meshes' depth alone through one plain material, the colour writes off,
// in the given pass bits: the least a depth pass draws, into the target the
// caller activated.
inline void DrawDepthOnly(const std::vector<CWorldMesh*>& meshes, CMaterial* plain, uint32_t passBits) {
    g_pRenderStateCache->SetZEnable(true);
    g_pRenderStateCache->SetZWriteEnable(true);
    g_pRenderStateCache->SetZFunc(D3DCMP_LESSEQUAL);
    g_pRenderStateCache->SetAlphaBlendEnable(false);
    g_pRenderStateCache->SetStencilEnable(false);
    g_pRenderStateCache->SetCullMode(D3DCULL_NONE);
    g_pRenderStateCache->SetColorWriteMask(false, false, false, false);
    SetCurrentRenderPass(passBits);
    DrawWorldMeshes(meshes, plain);
    SetCurrentRenderPass(0);
    g_pRenderStateCache->SetColorWriteMask(true, true, true, true);
}

// One raw GL full-screen quad of this shape over a target of w x h, warmed
// up, then timed: the software rasteriser's per-pixel floor of a pass over
// that target.
inline void TimeFullScreenQuad(benchmark::State& state, int w, int h, const QuadShape& shape = QuadShape()) {
    TexturedQuad quad;
    if (!quad.Create(w, h, shape)) {
        state.SkipWithError("the raw GL quad could not be set up");
        return;
    }
    for (int i = 0; i < 3; ++i)
        quad.Draw();
    for (auto _ : state)
        quad.Draw();
    quad.Destroy();
}
