// Small scenes through OpenGL on EGL (surfaceless), read back from the
// presented frame: depth-tested triangles through the fixed pipeline into
// the scene target and copied to the back buffer, a sprite drawn 1:1, and
// the final copy through the gamma ramp. Skipped where no context starts.
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "RenderCoreKit.h"

#include <cstring>

namespace {

// 8 x 8 checker of white and black texels, with the top-left texel red so
// that a picture turned upside down or mirrored shows.
uint32_t CheckerTexel(int x, int y) {
    if (x == 0 && y == 0)
        return 0xFFFF0000u;
    return ((x + y) & 1) ? 0xFF000000u : 0xFFFFFFFFu;
}

IDirect3DDevice9*& TextureDevice() {
    static IDirect3DDevice9* d = nullptr;
    return d;
}

void InstallCheckerTextures() {
    MaterialTextureHooks h;
    h.createTextureObject = [](const char*, const char*, int, uint32_t) { return 0; };
    h.acquireTexture = [](const char*, const char*) -> CTextura* {
        IDirect3DTexture9* t = nullptr;
        if (FAILED(TextureDevice()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
            return nullptr;
        D3DLOCKED_RECT r;
        t->LockRect(0, &r, nullptr, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = CheckerTexel(x, y);
        t->UnlockRect(0);
        return reinterpret_cast<CTextura*>(t);
    };
    h.getDeviceTexture = [](CTextura* t) { return reinterpret_cast<IDirect3DTexture9*>(t); };
    h.getInfo = [](CTextura* t, MaterialTextureInfo* info) {
        if (!t)
            return -1;
        *info = MaterialTextureInfo();
        info->width = info->height = 8;
        return 0;
    };
    h.release = [](CTextura* t) { return int(reinterpret_cast<IDirect3DTexture9*>(t)->Release()); };
    h.deleteTexture = [](CTextura*) {};
    h.deviceReady = [] { return true; };
    SetMaterialTextureHooks(h);
}

struct GLScene : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    bool Start(uint32_t size) {
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        TextureDevice() = device;
        Restore();
        return true;
    }
    void Show() {
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    }
    uint32_t At(int x, int y) const { return pixels[y * int(w) + x] & 0xFFFFFFu; }
    void TearDown() override {
        // The materials go first: their textures are released through the hooks.
        RenderCoreTest::TearDown();
        SetMaterialTextureHooks(MaterialTextureHooks());
    }
};

} // namespace

TEST_F(GLScene, DepthTestedTrianglesThroughTheSceneTarget) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NE(g_pRenderFrame->GetTarget(8), nullptr);
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    g_pRenderFrame->GetTarget(8)->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    M4D view, proj;
    cache->SetTransform(RT_VIEW, view);
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    cache->SetTransform(RT_PROJECTION, proj);
    SetWorldMatrix(g_IdentityMatrix);
    ResetPipelineState();
    cache->SetCullMode(0);
    // The near red triangle covers the left half around the middle; the far
    // green one, drawn after it, the right half and the middle.
    CMaterial plain;
    ApplyMaterial(&plain);
    GetRenderPipeline()->ApplyTransforms();
    const float zr = 5, zg = 10;
    Vertex2D red[3] = {
        {-4, -3, zr, 0xFFFF0000u, 0, 0}, {0.4f, 0, zr, 0xFFFF0000u, 0, 0}, {-4, 3, zr, 0xFFFF0000u, 0, 0}};
    Vertex2D green[3] = {{8, -6, zg, 0xFF00FF00u, 0, 0}, {-1, 0, zg, 0xFF00FF00u, 0, 0}, {8, 6, zg, 0xFF00FF00u, 0, 0}};
    DrawVertexPrimitives(2, red, 1);
    DrawVertexPrimitives(2, green, 1);
    g_pRenderFrame->GetTarget(8)->Resolve();
    g_pRenderFrame->FinalCopy();
    Show();
    EXPECT_EQ(At(8, 32), 0xFF0000u);  // red alone
    EXPECT_EQ(At(30, 32), 0xFF0000u); // both: the near one wins
    EXPECT_EQ(At(56, 32), 0x00FF00u); // green alone
    EXPECT_EQ(At(32, 2), 0x000000u);  // nothing
}

TEST_F(GLScene, SpriteDrawnOneToOneIsTexelExactAndUpright) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    InstallCheckerTextures();
    WriteText("2D/checker.tga", "x");
    SetVirtualScreenSize(64, 64);
    Draw2DRecord r;
    r.Create("2D/checker.tga", nullptr, 0);
    r.aspectCorrection = 0;
    r.x = 8;
    r.y = 16;
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0));
    r.DrawQuad();
    Show();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(8 + x, 16 + y), CheckerTexel(x, y) & 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(At(7, 16), 0x0000FFu);
    EXPECT_EQ(At(16, 16), 0x0000FFu);
    EXPECT_EQ(At(8, 15), 0x0000FFu);
    EXPECT_EQ(At(8, 24), 0x0000FFu);
    r.Release();
}

TEST_F(GLScene, FinalCopyGoesThroughTheGammaRamp) {
    if (!Start(32))
        GTEST_SKIP() << "no OpenGL context";
    // Row 0 the identity, row 1 the inverse: the ramp value picks the row.
    IDirect3DTexture9* ramp = nullptr;
    ASSERT_EQ(device->CreateTexture(256, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ramp), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(ramp->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t x = 0; x < 256; ++x) {
        uint32_t i = 255 - x;
        reinterpret_cast<uint32_t*>(locked.pBits)[x] = 0xFF000000u | x << 16 | x << 8 | x;
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[x] =
            0xFF000000u | i << 16 | i << 8 | i;
    }
    ramp->UnlockRect(0);
    CMapaMat* map = g_pRenderFrame->GetRampMaterial()->maps[MAT_SLOT_DIFFUSE];
    ASSERT_NE(map, nullptr);
    map->own.device = ramp;
    const struct {
        float ramp;
        uint32_t expected;
    } cases[] = {{0.5f, 0xBF7F3Fu}, {-1.0f, 0x4080C0u}};
    for (auto& k : cases) {
        GetRenderFrameVars().RT_CopyRamp = k.ramp;
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        g_pRenderFrame->GetTarget(8)->Activate();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF4080C0u, 1, 0));
        g_pRenderFrame->GetTarget(8)->Resolve();
        g_pRenderFrame->FinalCopy();
        Show();
        uint32_t got = At(16, 16);
        for (int shift : {0, 8, 16}) {
            int a = int((got >> shift) & 0xFF), b = int((k.expected >> shift) & 0xFF);
            EXPECT_NEAR(a, b, 2) << "ramp " << k.ramp << " channel " << shift;
        }
    }
    map->own.device = nullptr;
    ramp->Release();
}
