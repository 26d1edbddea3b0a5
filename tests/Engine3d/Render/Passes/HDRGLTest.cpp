// The HDR chain through OpenGL on EGL (surfaceless): a uniform grey scene's
// luminance reaches the adapted texel directly, then moves toward a new
// value by the adaptation factor; one bright pixel spreads into its
// neighbours through the bloom. Skipped where no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/Passes/HDR.h"
#include "Engine3d/Render/Passes/RenderPasses.h"

#include <vector>

using namespace RT;

namespace {

struct HDRGL : RenderCoreTest {
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    bool Start(uint32_t size) {
        InstallRenderPasses();
        GetHDRVars() = HDRVars();
        GetHDRVars().RT_HDRLuminanceMin = 0;
        GetHDRVars().RT_HDRLuminanceMax = 16;
        GetSceneSettingVars().RT_HDRPostFX = 1;
        EngineAppState().lastMenuFrame = 0;
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        GetRenderCoreVars().R_Mult = 1;
        return g_pRenderFrame && g_pRenderFrame->GetEffect(45) && g_pRenderFrame->GetEffect(46);
    }
    void TearDown() override {
        GetHDRVars() = HDRVars();
        RenderCoreTest::TearDown();
    }
    CRenderTarget* SceneOf(uint32_t colour) {
        CRenderTarget* t = g_pRenderFrame->GetTarget(9);
        t->Activate();
        EXPECT_TRUE(cache->Clear(D3DCLEAR_TARGET, colour, 1, 0));
        return t;
    }
    // Shows a target over the whole back buffer and reads the picture.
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
        pixels.assign(p, p + size_t(w) * h);
        ASSERT_TRUE(cache->BeginScene());
    }
    int Red(int x, int y) const { return int((pixels[size_t(y) * w + size_t(x)] >> 16) & 0xFF); }
};

} // namespace

TEST_F(HDRGL, GreySceneAdaptsDirectlyThenByTheFactor) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    auto* l = static_cast<CHDRLuminance*>(g_pRenderFrame->GetEffect(45));
    ASSERT_TRUE(cache->BeginScene());
    RenderClock().elapsed = 0.1f;
    GetHDRVars().RT_HDRExposureTime = 0.4f;
    ++GlobalFrameCounter();
    SceneOf(0xFFC0C0C0u);
    ASSERT_TRUE(l->IsActive());
    EXPECT_TRUE(l->lastDirect);
    Show(l->Adapted());
    EXPECT_NEAR(Red(0, 0), 0xC0, 3);
    ++GlobalFrameCounter();
    SceneOf(0xFF404040u);
    ASSERT_TRUE(l->IsActive());
    EXPECT_FALSE(l->lastDirect);
    Show(l->Adapted());
    // 0xC0 + (0x40 - 0xC0) * 0.25
    EXPECT_NEAR(Red(0, 0), 0xA0, 3);
    cache->EndScene();
}

TEST_F(HDRGL, BrightPixelSpreadsThroughTheBloom) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    auto* p = static_cast<CHDRPostProcessing*>(g_pRenderFrame->GetEffect(46));
    ASSERT_TRUE(cache->BeginScene());
    SceneOf(0xFF000000u);
    // An 8 x 8 white spot (two bloom texels square) drawn with the frame's copy program from a white texture.
    IDirect3DTexture9* white = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white), D3D_OK);
    D3DLOCKED_RECT r;
    white->LockRect(0, &r, nullptr, 0);
    *static_cast<uint32_t*>(r.pBits) = 0xFFFFFFFFu;
    white->UnlockRect(0);
    cache->SetZEnable(false);
    cache->SetTexture(0, white);
    cache->SetShaderProgram(g_pRenderFrame->GetProgram(12), true, true);
    g_pRenderFrame->DrawScreenQuad(28 / 64.0f, 28 / 64.0f, 36 / 64.0f, 36 / 64.0f, 0, 0, 1, 1, true, 0xFFFFFFFFu);
    cache->SetTexture(0, nullptr);
    cache->SetShaderProgram(nullptr, true, true);
    GetHDRVars().RT_HDRBrightPassThreshold = 0.5f;
    GetHDRVars().RT_HDRBrightPassOffset = 0.1f;
    GetHDRVars().RT_HDRBloomMultiplier = 3;
    ASSERT_TRUE(p->IsActive());
    p->Render();
    Show(p->bloomA);
    // The bloom target is 16 x 16; shown at 64 x 64 each texel covers 4 x 4 pixels.
    const int centre = Red(33, 33);
    EXPECT_GT(centre, 20);
    EXPECT_GT(Red(33 + 16, 33), 0);
    EXPECT_GT(Red(33, 33 - 16), 0);
    EXPECT_LT(Red(33 + 16, 33), centre);
    EXPECT_LT(Red(2, 2), Red(33 + 16, 33));
    cache->EndScene();
    white->Release();
}

// The scene's self-illumination step leaves the stencil test on; the final
// pass still writes its whole target, which shares its surface with the
// G-buffer's normals, so the screen shows the scene and not the normals.
TEST_F(HDRGL, FinalPassWritesPastAStencilTestLeftOn) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    auto* f = static_cast<CHDRFinalPass*>(g_pRenderFrame->GetEffect(47));
    ASSERT_NE(f, nullptr);
    GetHDRVars().RT_HDRFinalPass = 1;
    GetHDRVars().RT_HDRToneMap = 0;
    GetHDRVars().RT_HDRLevels = 0;
    GetHDRVars().RT_HDRExposure = 1;
    ASSERT_TRUE(cache->BeginScene());
    SceneOf(0xFF0000FFu); // what the normals left in target 9
    CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
    scene->Activate();
    EXPECT_TRUE(cache->Clear(D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFFC08040u, 1, 0));
    cache->SetStencilEnable(true);
    cache->SetStencilFunc(D3DCMP_EQUAL, 1, 0xFFFFFFFFu);
    ASSERT_TRUE(f->IsActive());
    f->Render();
    FlushQueuedDraws();
    Show(g_pRenderFrame->GetTarget(9));
    EXPECT_GT(Red(32, 32), 0x40);
    cache->EndScene();
}

// The levels' contrast raises the colour to its power; a contrast of 1,
// which the shader skips, leaves a mid grey where it was.
TEST_F(HDRGL, LevelsContrastRaisesMidGreyToItsPower) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    auto* p = static_cast<CHDRPostProcessing*>(g_pRenderFrame->GetEffect(46));
    auto* f = static_cast<CHDRFinalPass*>(g_pRenderFrame->GetEffect(47));
    ASSERT_NE(f, nullptr);
    GetHDRVars().RT_HDRToneMap = 0;
    GetHDRVars().RT_HDRBrightPassThreshold = 10; // no bloom
    const struct {
        float contrast;
        int red;
    } cases[] = {{1, 0x80}, {2, 0x40}, {0.5f, 0xB5}};
    for (const auto& c : cases) {
        GetHDRVars().RT_HDRLevelsContrast = c.contrast;
        ASSERT_TRUE(cache->BeginScene());
        SceneOf(0xFF808080u);
        ASSERT_TRUE(p->IsActive());
        p->Render();
        ASSERT_TRUE(f->IsActive());
        f->Render();
        FlushQueuedDraws();
        Show(g_pRenderFrame->GetTarget(8));
        EXPECT_NEAR(Red(32, 32), c.red, 3) << c.contrast;
        cache->EndScene();
    }
}
