// Small scenes through OpenGL on EGL (surfaceless), read back from the
// presented frame: depth-tested triangles through the fixed pipeline into
// the scene target and copied to the back buffer, a sprite drawn 1:1, and
// the final copy through the gamma ramp. Skipped where no context starts.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "RenderCoreKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// With an identity ramp the sharpening copy computes the ramp instead of
// reading it; every pixel must match the copy that reads it. The picture is
// noise, so sharpening pushes many channels past 0 and 1 and between steps.
TEST_F(GLScene, SharpeningCopyFollowsItsKernelAndGivesTheSamePixelsWhenTheRampIsComputed) {
    if (!Start(32))
        GTEST_SKIP() << "no OpenGL context";
    // 256 x 1 the identity; 256 x 2 the identity over an inverse row, which
    // must be read (the ramp value picks row 0).
    IDirect3DTexture9* ramps[2] = {};
    for (uint32_t k = 0; k < 2; ++k) {
        ASSERT_EQ(device->CreateTexture(256, k + 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ramps[k]), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(ramps[k]->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (uint32_t y = 0; y <= k; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                uint32_t i = y ? 255 - x : x;
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    0xFF000000u | i << 16 | i << 8 | i;
            }
        ramps[k]->UnlockRect(0);
    }
    EXPECT_TRUE(g_pRenderFrame->RampIsIdentity(ramps[0]));
    EXPECT_FALSE(g_pRenderFrame->RampIsIdentity(ramps[1]));
    EXPECT_FALSE(g_pRenderFrame->RampIsIdentity(nullptr));
    CMapaMat* map = g_pRenderFrame->GetRampMaterial()->maps[MAT_SLOT_DIFFUSE];
    ASSERT_NE(map, nullptr);
    GetRenderFrameVars().RT_CopySharpen = 1.25f;
    GetRenderFrameVars().RT_CopyRamp = -1;
    std::vector<uint32_t> noise(32 * 32), shown[2];
    uint32_t seed = 7;
    for (uint32_t& p : noise) {
        seed = seed * 1664525u + 1013904223u;
        p = 0xFF000000u | seed >> 8;
    }
    IDirect3DTexture9* picture = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 32; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &noise[size_t(y * 32)], 32 * 4);
    picture->UnlockRect(0);
    for (int k = 0; k < 2; ++k) {
        map->own.device = ramps[k];
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        g_pRenderFrame->GetTarget(8)->Activate();
        // The picture drawn 1:1 through the plain copy program.
        cache->SetZEnable(false);
        cache->SetAlphaTestEnable(false);
        cache->SetAlphaBlendEnable(false);
        cache->SetTexture(0, picture);
        cache->SetSamplerAddressUV(0, 2, 2);
        cache->SetSamplerFilter(0, 1, 0, 1);
        cache->SetShaderProgram(g_pRenderFrame->GetProgram(12), true, true);
        g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
        cache->SetShaderProgram(nullptr, true, true);
        cache->SetTexture(0, nullptr);
        g_pRenderFrame->GetTarget(8)->Resolve();
        g_pRenderFrame->FinalCopy();
        Show();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                shown[k].push_back(At(x, y));
    }
    map->own.device = nullptr;
    picture->Release();
    for (IDirect3DTexture9* r : ramps)
        r->Release();
    int sharpened = 0, differ = 0;
    for (size_t i = 0; i < noise.size(); ++i) {
        sharpened += shown[1][i] != (noise[i] & 0xFFFFFFu);
        differ += shown[0][i] != shown[1][i];
    }
    EXPECT_GT(sharpened, 512); // the copy did sharpen
    EXPECT_EQ(differ, 0);
    // Against the kernel worked out here (edges repeat the border texel):
    // within one step, for the GPU may round the products differently.
    auto channel = [&](int x, int y, int shift) {
        x = std::min(std::max(x, 0), 31);
        y = std::min(std::max(y, 0), 31);
        return float((noise[size_t(y * 32 + x)] >> shift) & 0xFF) / 255.0f;
    };
    int far = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            for (int shift : {0, 8, 16}) {
                float n = channel(x + 1, y, shift) + channel(x - 1, y, shift) + channel(x, y + 1, shift) +
                          channel(x, y - 1, shift);
                float v = std::min(std::max(channel(x, y, shift) * 2.25f - n * 0.25f * 1.25f, 0.0f), 1.0f);
                int want = std::min(int(std::floor(v * 256)), 255);
                int got = int((shown[0][size_t(y * 32 + x)] >> shift) & 0xFF);
                far += std::abs(got - want) > 1;
            }
    EXPECT_EQ(far, 0);
}

namespace {

// A square of side 2 around the origin at depth 0, as one indexed part.
struct Box {
    CVertexBufferD3D vb;
    CIndexBufferD3D ib;
    CMaterial material;
    IDirect3DTexture9* texture = nullptr;
    sMeshPieceDraw part;
    bool Make(IDirect3DDevice9* device, uint32_t colour) {
        Vertex2D v[4] = {{-1, -1, 0, 0xFFFFFFFFu, 0, 1},
                         {1, -1, 0, 0xFFFFFFFFu, 1, 1},
                         {1, 1, 0, 0xFFFFFFFFu, 1, 0},
                         {-1, 1, 0, 0xFFFFFFFFu, 0, 0}};
        const uint16_t index[6] = {0, 1, 2, 0, 2, 3};
        CVertexList list;
        list.vertices = v;
        list.stride = 24;
        list.count = 4;
        list.fvf = kVertex2DFVF;
        if (!vb.CreateFromVertexList(list, false) || !ib.CreateFromIndexList(index, 6, false))
            return false;
        if (FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
            return false;
        D3DLOCKED_RECT r;
        texture->LockRect(0, &r, nullptr, 0);
        *static_cast<uint32_t*>(r.pBits) = colour;
        texture->UnlockRect(0);
        CMapaMat* map = material.SetTexture(MAT_SLOT_DIFFUSE, "box.tga");
        map->own.device = texture;
        map->state = 0;
        part.passMask = RENDERPASS_STANDARD;
        part.material = &material;
        part.vertexCount = 4;
        part.triangleCount = 2;
        part.vertexBuffer = &vb;
        part.indexBuffer = &ib;
        part.fvf = kVertex2DFVF;
        part.stride = 24;
        return true;
    }
    void Place(float x, float y, float z) { part.nodeMatrix.SetTranslation(V3D(x, y, z)); }
    ~Box() {
        material.maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        if (texture)
            texture->Release();
    }
};

} // namespace

// Textured boxes reach the scene target through the queue and DrawMeshNode;
// a box the frustum refuses is never handed over; the world-query pass
// leaves each box its visible pixel count.
TEST_F(GLScene, BoxesDrawnThroughTheMeshDrawingShowTheirColoursAndCountTheirPixels) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Box red, green, hidden, away;
    ASSERT_TRUE(red.Make(device, 0xFFFF0000u));
    ASSERT_TRUE(green.Make(device, 0xFF00FF00u));
    ASSERT_TRUE(hidden.Make(device, 0xFF0000FFu));
    ASSERT_TRUE(away.Make(device, 0xFFFFFF00u));
    red.Place(-2, 0, 5);     // the left of the view
    green.Place(2, 0, 5);    // the right
    hidden.Place(-6, 0, 15); // wholly behind the red one on screen
    away.Place(0, 0, -20);   // behind the eye
    ASSERT_TRUE(cache->BeginScene());
    ++RenderFrameCounter();
    RenderCore_BeginFrame();
    g_pRenderFrame->GetTarget(8)->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    M4D projection;
    ASSERT_EQ(MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100), D3D_OK);
    ASSERT_TRUE(SetCameraMatrices(M4D(), projection));
    ResetPipelineState();
    cache->SetCullMode(0);
    CurrentPassMask = RENDERPASS_STANDARD;
    GetMeshQueueVars() = MeshQueueVars();
    RenderStats() = RenderStatsCounters();
    int handed = 0;
    for (Box* b : {&red, &green, &hidden, &away}) {
        const V3D at = b->part.nodeMatrix.GetTranslation();
        if (!IsAABBInView(at - V3D(1, 1, 0), at + V3D(1, 1, 0), 0, nullptr))
            continue;
        QueueMeshParts(&b->part, nullptr);
        ++handed;
    }
    EXPECT_EQ(handed, 3);
    EXPECT_EQ(GetMeshQueueCount(), 3);
    FlushQueuedDraws();
    EXPECT_EQ(RenderStats().drawCalls, 3u);

    // The counting pass: depth equal, nothing written.
    cache->SetZWriteEnable(false);
    cache->SetZFunc(3);
    cache->SetColorWriteMask(false, false, false, false);
    SetPixelCountActive(true);
    for (Box* b : {&red, &green, &hidden}) {
        SetWorldMatrix(b->part.nodeMatrix);
        DrawMeshNode(&b->part, nullptr);
    }
    SetPixelCountActive(false);
    cache->SetColorWriteMask(true, true, true, true);
    CurrentPassMask = 0;
    g_pRenderFrame->GetTarget(8)->Resolve();
    g_pRenderFrame->FinalCopy();
    Show();
    // Each box at depth 5 covers 12.8 x 12.8 pixels of the 64 x 64 frame.
    EXPECT_EQ(At(19, 32), 0xFF0000u);
    EXPECT_EQ(At(44, 32), 0x00FF00u);
    EXPECT_EQ(At(32, 32), 0x000000u);
    EXPECT_EQ(At(32, 4), 0x000000u);
    for (Box* b : {&red, &green}) {
        EXPECT_GT(b->part.pixelCount, 120u);
        EXPECT_LT(b->part.pixelCount, 200u);
        EXPECT_EQ(b->part.pixelCountFrame, RenderFrameCounter());
    }
    EXPECT_EQ(hidden.part.pixelCount, 0u);
}

// Two half-transparent squares queued nearest first: the transparent list
// draws the far one first, so the overlap shows the near colour over the far
// one instead of the near one alone (the far one failing the depth test).
TEST_F(GLScene, TransparentSquaresQueuedInTheWrongOrderCompositeFarThenNear) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Box near, far;
    ASSERT_TRUE(near.Make(device, 0x80FF0000u));
    ASSERT_TRUE(far.Make(device, 0x8000FF00u));
    for (Box* b : {&near, &far})
        b->material.flags |= MATF_ALWAYS_TRANSPARENT;
    near.Place(-0.5f, 0, 5);
    far.Place(1, 0, 10);
    ASSERT_TRUE(cache->BeginScene());
    ++RenderFrameCounter();
    RenderCore_BeginFrame();
    g_pRenderFrame->GetTarget(8)->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    M4D projection;
    ASSERT_EQ(MatrixPerspectiveFov(&projection, 1.5707964f, 1, 1, 100), D3D_OK);
    ASSERT_TRUE(SetCameraMatrices(M4D(), projection));
    ResetPipelineState();
    cache->SetCullMode(0);
    CurrentPassMask = RENDERPASS_STANDARD;
    GetRenderModuleHooks().flushTransparentNodes = FlushTransparentNodes;
    SetTransparentQueue(0);
    QueueMeshParts(&near.part, nullptr);
    QueueMeshParts(&far.part, nullptr);
    EXPECT_EQ(GetTransparentNodeList(0).count, 2);
    FlushQueuedDraws();
    GetRenderModuleHooks().flushTransparentNodes = nullptr;
    CurrentPassMask = 0;
    g_pRenderFrame->GetTarget(8)->Resolve();
    g_pRenderFrame->FinalCopy();
    Show();
    auto near255 = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16}) {
            const int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
            if (a - b > 3 || b - a > 3)
                return false;
        }
        return true;
    };
    // Half red over half green over black at the overlap; each alone beside it.
    EXPECT_TRUE(near255(At(33, 32), 0x804000u)) << std::hex << At(33, 32);
    EXPECT_TRUE(near255(At(25, 32), 0x800000u)) << std::hex << At(25, 32);
    EXPECT_TRUE(near255(At(37, 32), 0x008000u)) << std::hex << At(37, 32);
}
