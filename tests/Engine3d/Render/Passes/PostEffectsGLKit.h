// The post effects' picture fixture on a 64 x 64 OpenGL device: the render
// passes installed, a scene pattern drawn into frame target 8, the G-buffer's
// depth set to one value, a target shown and read back. Tests of the passes
// and of the effects that steer them share it.
#pragma once

#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace RT;

namespace {

// Draws a test picture into the render frame, fills the depth that effects read and copies the
// presented frame back so that single pixels can be checked. A test calls Start, then Scene, then
// Depth if its effect needs it, runs the effect and ends with Show, which fills the pixels read by
// Green and Blue. The steps share the state cache, the current render target and g_pRenderFrame,
// so their order matters. Show opens a new scene after presenting, which lets one test repeat the
// cycle.
constexpr uint32_t kPostSize = 64;

struct PostEffectsGL : RenderCoreTest {
    // Copy of the last presented frame, w pixels to a row; it is empty until Show has run, so
    // Green and Blue must not be called before that.
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    // Returns false where no context or render frame comes up, so that the caller can skip the
    // test instead of failing it.
    bool Start() {
        InstallRenderPasses();
        GetPostEffectVars() = PostEffectVars();
        GetSceneSettingVars().RT_HDRPostFX = 1;
        // A menu frame 1000 ahead of the counter counts as not being in the menu, which leaves the
        // choice of antialias program to RP_Antialias.
        EngineAppState().lastMenuFrame = RenderFrameCounter() + 1000;
        RenderClock().measuredFps = 60;
        AntialiasLowFrameRate() = false;
        if (!UseGL(kPostSize, kPostSize))
            return false;
        // Needed for Show, which reads the frame back after Present.
        device->SetKeepPresentedFrame(true);
        Restore();
        GetRenderCoreVars().R_Mult = 1;
        if (!g_pRenderFrame || !cache->BeginScene())
            return false;
        M4D view, proj;
        // The near and far planes, 1 and 10000, are the ones Depth writes into the G-buffer.
        proj.SetPerspective(1.2f, 1, 1, 10000);
        SetCameraMatrices(view, proj);
        return true;
    }
    void TearDown() override {
        GetPostEffectVars() = PostEffectVars();
        RenderCoreTest::TearDown();
    }
    // Fills frame target 8 with a pattern and leaves it bound.
    CRenderTarget* Scene(const std::function<uint32_t(int, int)>& pattern) {
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(device->CreateTexture(kPostSize, kPostSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
        D3DLOCKED_RECT r;
        tex->LockRect(0, &r, nullptr, 0);
        // Pitch is in bytes and may be wider than 64 texels, so it is divided by the 4 bytes of a
        // texel to step from row to row.
        for (uint32_t y = 0; y < kPostSize; ++y)
            for (uint32_t x = 0; x < kPostSize; ++x)
                static_cast<uint32_t*>(r.pBits)[y * uint32_t(r.Pitch) / 4 + x] = pattern(int(x), int(y));
        tex->UnlockRect(0);
        CRenderTarget* t = g_pRenderFrame->GetTarget(8);
        t->Activate();
        cache->SetZEnable(false);
        cache->SetTexture(0, tex);
        cache->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 1);
        cache->SetShaderProgram(g_pRenderFrame->GetProgram(12), true, true);
        g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
        // The quad may still be queued, so it is flushed before its texture is unbound and
        // released.
        FlushQueuedDraws();
        cache->SetTexture(0, nullptr);
        cache->SetShaderProgram(nullptr, true, true);
        tex->Release();
        return t;
    }
    // The G-buffer's depth (z/w) set to one value everywhere. A clear packs
    // its colour into bytes, so a float texture of the value is copied in.
    bool Depth(float z) {
        CGBuffer* g = GetGBuffer();
        if (!g || !g->depthTarget)
            return false;
        g->depthPlanes[0] = 1;
        g->depthPlanes[1] = 10000;
        // This is far / (far - near). A view distance d then has depth 10000 / 9999 * (1 - 1 / d):
        // 0 at the near plane and 1 at the far one.
        g->depthPlanes[2] = 10000.0f / 9999;
        g->depthPlanes[3] = 10000.0f / 9999;
        IDirect3DTexture9* tex = nullptr;
        if (device->CreateTexture(kPostSize, kPostSize, 1, 0, D3DFMT_R32F, D3DPOOL_MANAGED, &tex) != D3D_OK)
            return false;
        D3DLOCKED_RECT r;
        tex->LockRect(0, &r, nullptr, 0);
        for (uint32_t y = 0; y < kPostSize; ++y)
            for (uint32_t x = 0; x < kPostSize; ++x)
                static_cast<float*>(r.pBits)[y * uint32_t(r.Pitch) / 4 + x] = z;
        tex->UnlockRect(0);
        // Filling the depth changes the current target; the old one is bound again at the end so a
        // scene drawn earlier stays current.
        CRenderTarget* keep = g_pCurrentRenderTarget;
        g->depthTarget->Activate();
        cache->SetZEnable(false);
        cache->SetTexture(0, tex);
        cache->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 1);
        cache->SetShaderProgram(g_pRenderFrame->GetProgram(12), true, true);
        g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
        FlushQueuedDraws();
        cache->SetTexture(0, nullptr);
        cache->SetShaderProgram(nullptr, true, true);
        tex->Release();
        // Resolved here so that the effects can sample the value just drawn.
        g->depthTarget->Resolve();
        if (keep)
            keep->Activate();
        return true;
    }
    void Show(CRenderTarget* t) {
        if (!t->IsResolved())
            t->Resolve();
        cache->RestoreBackBuffer();
        g_pRenderFrame->DrawTarget(t, D3DTEXF_POINT, true);
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        // Copied out, so the pixels do not depend on the device's buffer once the next frame
        // starts.
        pixels.assign(p, p + size_t(w) * h);
        ASSERT_TRUE(cache->BeginScene());
    }
    // Pixels are 0xAARRGGBB, so green is bits 8 to 15: 0xFF00FF00 gives 255.
    int Green(int x, int y) const { return int((pixels[size_t(y) * w + size_t(x)] >> 8) & 0xFF); }
    int Blue(int x, int y) const { return int(pixels[size_t(y) * w + size_t(x)] & 0xFF); }
};

inline uint32_t Diagonal(int x, int y) {
    return x > y ? 0xFFFFFFFFu : 0xFF000000u;
}
// Squares of 2 x 2 pixels: (0, 0) is black, (2, 0) white and (2, 2) black again.
inline uint32_t Checker(int x, int y) {
    return ((x / 2 + y / 2) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
}

} // namespace
