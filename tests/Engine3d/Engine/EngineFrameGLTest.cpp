// Game frames through OpenGL (EGL, surfaceless): the level scene's two
// triangles and the HUD's sprite read back from every presented picture, and
// a cross fade blends a changed frame with the one before it. Skipped where
// no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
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
Draw2DRecord* g_sprite = nullptr;
IDirect3DDevice9* g_device = nullptr;
// Every picture is a 32 x 32 green texture.
void InstallGreenTextures() {
    MaterialTextureHooks h;
    h.createTextureObject = [](const char*, const char*, int, uint32_t) { return 0; };
    h.acquireTexture = [](const char*, const char*) -> CTextura* {
        IDirect3DTexture9* t = nullptr;
        if (FAILED(g_device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
            return nullptr;
        D3DLOCKED_RECT r;
        t->LockRect(0, &r, nullptr, 0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = 0xFF00FF00u;
        t->UnlockRect(0);
        return reinterpret_cast<CTextura*>(t);
    };
    h.getDeviceTexture = [](CTextura* t) { return reinterpret_cast<IDirect3DTexture9*>(t); };
    h.getInfo = [](CTextura* t, MaterialTextureInfo* info) {
        if (!t)
            return -1;
        *info = MaterialTextureInfo();
        info->width = info->height = 32;
        return 0;
    };
    h.release = [](CTextura* t) { return int(reinterpret_cast<IDirect3DTexture9*>(t)->Release()); };
    h.deleteTexture = [](CTextura*) {};
    h.deviceReady = [] { return true; };
    SetMaterialTextureHooks(h);
    // These are device textures, not the texture manager's: its facts source
    // would read them as its own.
    SetLayerTextureFactsSource(nullptr);
}
// The HUD: a green sprite near the top-left corner.
void DrawHud() {
    if (g_sprite)
        g_sprite->DrawQuad();
}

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

// The engine's shader sources and a sprite's picture in a scratch data root.
struct EngineFrameGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "mkdir -p bmp 2D && cp -r '" + SourceData() + "bmp/vsh' bmp/ && echo x > 2D/green.tga";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(EngineFrameGL, EveryFrameShowsSceneAndHudAndACrossFadeBlends) {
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
    g_device = device;
    InstallGreenTextures();
    Draw2DRecord sprite;
    sprite.Create("2D/green.tga", nullptr, D2D_PRIVATE); // released with the sprite
    sprite.aspectCorrection = 0;
    sprite.x = 20;
    sprite.y = 20;
    sprite.colour = 0xFFFFFFFFu;
    g_sprite = &sprite;
    SetEngineFrameCallback(DrawHud, 1);

    // Every frame shows the scene: the copies and 2D draws of one frame leave
    // nothing that keeps the next frame's scene from drawing.
    for (int frame = 0; frame < 3; ++frame) {
        GetMotorApp()->RenderFrame();
        EXPECT_EQ(Pixel(device, 0.75f, 0.5f), 0xFF0000u) << "frame " << frame;              // the scene
        EXPECT_EQ(Pixel(device, 0.25f, 0.75f), 0x000000u) << "frame " << frame;             // cleared
        EXPECT_EQ(Pixel(device, 36.0f / 640, 36.0f / 480), 0x00FF00u) << "frame " << frame; // the HUD's sprite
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

    g_sprite = nullptr;
    sprite.Release();
    SetEngineFrameCallback(nullptr, 1);
    SetMaterialTextureHooks(MaterialTextureHooks());
    GetEngineSceneHooks() = EngineSceneHooks();
    CloseEngine3D();
    RegisterRenderEffect(23 + RT::RENDEREFFECT_SELFILUM, {});
    setenv("DUSKMIRE_RENDER", "recording", 1);
}

} // namespace
