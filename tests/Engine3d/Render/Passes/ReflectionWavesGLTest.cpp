// The reflection, terrain and waves programs through OpenGL on EGL
// (surfaceless): every program compiles and links, and a red quad above the
// plane y = 0 shows below the horizon in the reflection image. Skipped where
// no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/Terrain.h"
#include "Engine3d/Render/Passes/Waves.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"

#include <vector>

using namespace RT;

namespace {

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ReflectionWavesGL : RenderCoreTest {
    IDirect3DTexture9* red = nullptr;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    bool Start(uint32_t size) {
        InstallRenderPasses();
        ResetReflectionVars();
        GetWavesVars() = WavesVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        return GetReflection() != nullptr;
    }
    void TearDown() override {
        ResetReflectionVars();
        RenderCoreTest::TearDown();
        if (red)
            red->Release();
    }
};

} // namespace

TEST_F(ReflectionWavesGL, EveryProgramBuilds) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    CReflection* r = GetReflection();
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(r->vertexPrograms[k], nullptr);
        EXPECT_NE(r->vertexPrograms[k]->program.GetVertexShader(), nullptr) << k;
        ASSERT_NE(r->pixelPrograms[k], nullptr);
        EXPECT_NE(r->pixelPrograms[k]->program.GetPixelShader(), nullptr) << k;
    }
    ASSERT_NE(r->clipMask, nullptr);
    EXPECT_NE(r->clipMask->program.GetPixelShader(), nullptr);
    CWaves* w = GetWaves();
    ASSERT_NE(w, nullptr);
    for (uint32_t key : {WPK_WAVES, WPK_GLASS, WPK_MIST})
        EXPECT_NE(w->vertexPrograms[key]->program.GetVertexShader(), nullptr) << key;
    for (uint32_t key = 0; key < 256; ++key)
        if (WavesPixelKeyBuilt(key)) {
            EXPECT_NE(w->PixelProgram(key), nullptr) << key;
        }
    auto* t = static_cast<CTerrain*>(g_pRenderFrame->GetEffect(26));
    ASSERT_NE(t, nullptr);
    for (uint32_t key = 0; key < uint32_t(kTerrainVertexKeys); ++key)
        EXPECT_NE(t->VertexProgram(key), nullptr) << key;
    for (uint32_t key = 0; key < uint32_t(kTerrainPixelKeys); ++key)
        if (TerrainPixelKeyBuilt(key)) {
            EXPECT_NE(t->PixelProgram(key), nullptr) << key;
        }
}

TEST_F(ReflectionWavesGL, AQuadAboveThePlaneShowsBelowTheHorizonInTheReflection) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    CReflection* r = GetReflection();
    ASSERT_TRUE(SUCCEEDED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red)));
    D3DLOCKED_RECT lr;
    red->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = 0xFFFF0000u;
    red->UnlockRect(0);
    CMaterial m;
    m.SetTexture(MAT_SLOT_DIFFUSE, "red.tga");
    CMapaMat* map = m.maps[MAT_SLOT_DIFFUSE];
    map->own.device = red;
    map->current = &map->own;
    map->state = 0;

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    M4D view, proj;
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    SetViewMatrix(view);
    SetProjectionMatrix(proj);
    SetNearFar(1, 100);
    // The plane handed over by a surface of the frame before.
    const float plane[4] = {0, 1, 0, 0};
    ASSERT_TRUE(HandReflectionPlane(plane));
    ASSERT_TRUE(r->IsActive());
    SetWorldMatrix(g_IdentityMatrix);
    r->SetMaterial(&m);
    r->ApplyTransforms();
    // Both windings: one of them faces the mirrored eye.
    const float z = 10, y0 = 2, y1 = 8;
    const LitVertex a{-4, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, b{4, y1, z, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
        c{-4, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 1}, d{4, y0, z, 0, 0, -1, 0xFFFFFFFFu, 1, 1};
    const std::vector<LitVertex> quad = {a, b, c, c, b, d, a, c, b, c, d, b};
    DrawUserPrimitives(2, quad.data(), kLitFVF, sizeof(LitVertex), uint32_t(quad.size() / 3));
    FlushQueuedDraws();
    ASSERT_TRUE(r->Render());
    ASSERT_TRUE(r->IsValid());
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    GetReflectionVars().RT_Reflection = 2;
    r->DrawDebug();
    FlushQueuedDraws();
    cache->EndScene();
    device->Present();
    const uint32_t* p = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
    pixels.assign(p, p + size_t(w) * h);
    auto redAt = [&](uint32_t x, uint32_t y) { return int((pixels[size_t(y) * w + x] >> 16) & 0xFF); };
    // Rows run downwards: the mirrored quad lies in the lower half, nothing in the upper.
    EXPECT_GT(redAt(w / 2, h * 3 / 4), 200);
    EXPECT_LT(redAt(w / 2, h / 4), 40);
}
