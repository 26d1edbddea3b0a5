// Game frames through OpenGL (EGL, surfaceless): the level scene's two
// triangles read back from every presented picture, and a cross fade blends
// a changed frame with the one before it. Skipped where no OpenGL context
// starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct SelfIlum : RT::CRenderEffect {
    int GetType() override { return RT::RENDEREFFECT_SELFILUM; }
    const char* GetTypeName() override { return "RENDEREFFECT_SELFILUM"; }
    bool Create() override { return true; }
    bool Release() override { return true; }
    bool IsActive() override { return true; }
    bool Render() override { return true; }
    void Hook() override {}
};
RT::CRenderEffect* MakeSelfIlum() {
    return new SelfIlum;
}

uint32_t g_sceneColour = 0xFFFF0000u;

// The right half of the view, two triangles at depth 5 (the 90-degree view spans +-5 there).
void DrawScene() {
    CRenderStateCache* c = g_pRenderStateCache;
    M4D identity, projection;
    MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 100.0f);
    c->SetTransform(RT_VIEW, identity);
    c->SetTransform(RT_PROJECTION, projection);
    SetWorldMatrix(identity);
    c->SetCullMode(D3DCULL_NONE);
    DrawTriangle3D(V3D(0, -6, 5), V3D(0, 6, 5), V3D(6, -6, 5), g_sceneColour);
    DrawTriangle3D(V3D(0, 6, 5), V3D(6, 6, 5), V3D(6, -6, 5), g_sceneColour);
}

uint32_t Pixel(IDirect3DDevice9* device, float fx, float fy) {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    if (!device->GetPresentedFrame(&w, &h, &pixels) || !pixels)
        return 0xDEADBEEFu;
    return pixels[uint32_t(fy * float(h)) * w + uint32_t(fx * float(w))] & 0xFFFFFFu;
}

// The engine's shader sources in a scratch data root.
struct EngineFrameGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "mkdir -p bmp && cp -r '" + SourceData() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(EngineFrameGL, EveryFrameShowsTheSceneAndACrossFadeBlends) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    RegisterRenderEffect(23 + RT::RENDEREFFECT_SELFILUM, {MakeSelfIlum, nullptr});
    bool started = InitEngine3D();
    if (!started || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        RegisterRenderEffect(23 + RT::RENDEREFFECT_SELFILUM, {});
        setenv("DUSKMIRE_RENDER", "recording", 1);
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    GetEngineSceneHooks().drawLevelScene = DrawScene;

    // Every frame shows the scene: the copies and 2D draws of one frame leave
    // nothing that keeps the next frame's scene from drawing.
    for (int frame = 0; frame < 3; ++frame) {
        GetMotorApp()->RenderFrame();
        EXPECT_EQ(Pixel(device, 0.75f, 0.5f), 0xFF0000u) << "frame " << frame;  // the scene
        EXPECT_EQ(Pixel(device, 0.25f, 0.75f), 0x000000u) << "frame " << frame; // cleared
    }
    // The scene turns blue; one cross-faded frame shows half of the red one.
    g_sceneColour = 0xFF0000FFu;
    GetEngineAppVars().R_CrossFade = 1;
    GetEngineAppVars().R_CrossFadeAlpha = 0.5f;
    GetMotorApp()->RenderFrame();
    const uint32_t blended = Pixel(device, 0.75f, 0.5f);
    EXPECT_NEAR(int((blended >> 16) & 0xFF), 0x80, 3);
    EXPECT_NEAR(int(blended & 0xFF), 0x7F, 3);
    EXPECT_EQ(GetEngineAppVars().R_CrossFade, 0);
    GetMotorApp()->RenderFrame();
    EXPECT_EQ(Pixel(device, 0.75f, 0.5f), 0x0000FFu);

    GetEngineSceneHooks() = EngineSceneHooks();
    CloseEngine3D();
    RegisterRenderEffect(23 + RT::RENDEREFFECT_SELFILUM, {});
    setenv("DUSKMIRE_RENDER", "recording", 1);
}

} // namespace
