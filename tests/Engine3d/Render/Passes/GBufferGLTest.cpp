// The G-buffer through OpenGL on EGL (surfaceless): a textured quad and a
// cube filled into the four targets, read back through the debug views
// (colour, normal, depth through the depth planes), and the overdraw view's
// additive masked layers. Skipped where no context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderMath.h"

#include <cstdlib>
#include <vector>

using namespace RT;

namespace {

struct GBufLitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kGBufLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct GBufScene {
    CMaterial* material = nullptr;
    std::vector<GBufLitVertex> triangles;
};
GBufScene& TheGBufScene() {
    static GBufScene s;
    return s;
}

void DrawTheGBufScene() {
    GBufScene& s = TheGBufScene();
    // Drawn outside any model: an earlier test's model record must not be read.
    g_pCurrentModelRecord = nullptr;
    g_pCurrentMeshNode = nullptr;
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(s.material);
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, s.triangles.data(), kGBufLitFVF, sizeof(GBufLitVertex), uint32_t(s.triangles.size() / 3));
}

// A quad with corners a (top left), b (top right), c (bottom left), d, one normal.
void Quad(std::vector<GBufLitVertex>* out, const float a[3], const float b[3], const float c[3], const float d[3],
          float nx, float ny, float nz) {
    const float* corners[6] = {a, b, c, c, b, d};
    const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 6; ++i)
        out->push_back({corners[i][0], corners[i][1], corners[i][2], nx, ny, nz, 0xFFFFFFFFu, uv[i][0], uv[i][1]});
}

IDirect3DTexture9* GBufSolid(IDirect3DDevice9* device, uint32_t argb) {
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT r;
    t->LockRect(0, &r, nullptr, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch)[x] = argb;
    t->UnlockRect(0);
    return t;
}

void GiveGBufTexture(CMapaMat* map, IDirect3DTexture9* texture) {
    map->own.device = texture;
    map->current = &map->own;
    map->state = 0;
}

struct GBufferGL : RenderCoreTest {
    std::vector<IDirect3DTexture9*> textures;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    bool Start(uint32_t size) {
        InstallRenderPasses();
        ResetGBufferVars();
        GetEngineAppVars() = EngineAppVars();
        GetEngineAppVars().RP_SelfIlum = 0;
        GetRenderPipelineVars() = RenderPipelineVars();
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        // Flat normals and no specular for every material without maps of its own.
        for (int index : {1, 5}) {
            CMaterial* m = GetDefaultMaterial(index);
            if (!m || !m->maps[MAT_SLOT_DIFFUSE])
                return false;
            textures.push_back(GBufSolid(device, index == 5 ? 0x808080FFu : 0xFF000000u));
            GiveGBufTexture(m->maps[MAT_SLOT_DIFFUSE], textures.back());
        }
        return GetGBuffer() != nullptr;
    }
    void TearDown() override {
        GetGBufferSceneDraws() = GBufferSceneDraws();
        if (TheGBufScene().material && TheGBufScene().material->maps[MAT_SLOT_DIFFUSE])
            TheGBufScene().material->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        delete TheGBufScene().material;
        TheGBufScene() = GBufScene();
        for (int index : {1, 5})
            if (CMaterial* m = GetDefaultMaterial(index))
                m->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        RenderCoreTest::TearDown();
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
    }
    void Camera() {
        M4D view, proj;
        cache->SetTransform(RT_VIEW, view);
        ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(1, 100);
    }
    // One frame: the fill, then the debug view shown on the back buffer.
    void Frame(int debugView) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        Camera();
        CGBuffer* g = GetGBuffer();
        ASSERT_TRUE(g->IsActive());
        g->Fill();
        g->Render();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1, 0));
        GetRenderPipelineVars().RT_GBufferDebug = debugView;
        g->DrawDebugViews();
        FlushQueuedDraws();
        cache->EndScene();
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        pixels.assign(p, p + size_t(w) * h);
    }
    int Channel(int x, int y, int shift) const { return int((pixels[size_t(y) * w + size_t(x)] >> shift) & 0xFF); }
};

void ExpectRGB(const GBufferGL& t, int x, int y, int r, int g, int b, const char* what) {
    EXPECT_NEAR(t.Channel(x, y, 16), r, 3) << what << " red at " << x << "," << y;
    EXPECT_NEAR(t.Channel(x, y, 8), g, 3) << what << " green at " << x << "," << y;
    EXPECT_NEAR(t.Channel(x, y, 0), b, 3) << what << " blue at " << x << "," << y;
}

} // namespace

TEST_F(GBufferGL, QuadAndCubeFillColourNormalAndDepth) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    // Culling off: the test's winding need not match the front-face rule.
    GetGBufferVars().RT_GBufferCull = 0;
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, 0);
    GBufScene& s = TheGBufScene();
    s.material = new CMaterial;
    s.material->SetTexture(MAT_SLOT_DIFFUSE, "quad.tga");
    textures.push_back(GBufSolid(device, 0xFF3366CCu));
    GiveGBufTexture(s.material->maps[MAT_SLOT_DIFFUSE], textures.back());
    // The quad, left of the view's centre, facing the camera at distance 10.
    const float qa[3] = {-8, 3, 10}, qb[3] = {-2, 3, 10}, qc[3] = {-8, -3, 10}, qd[3] = {-2, -3, 10};
    Quad(&s.triangles, qa, qb, qc, qd, 0, 0, -1);
    // The cube (edge 4, centre (6, 0, 12)): its front face and, seen from the
    // camera at its left, its left face.
    const float fa[3] = {4, 2, 10}, fb[3] = {8, 2, 10}, fc[3] = {4, -2, 10}, fd[3] = {8, -2, 10};
    Quad(&s.triangles, fa, fb, fc, fd, 0, 0, -1);
    const float la[3] = {4, 2, 14}, lb[3] = {4, 2, 10}, lc[3] = {4, -2, 14}, ld[3] = {4, -2, 10};
    Quad(&s.triangles, la, lb, lc, ld, -1, 0, 0);
    GetGBufferSceneDraws().world = DrawTheGBufScene;

    // Colour target 1: the texture times the white vertex colour.
    Frame(4);
    ExpectRGB(*this, 30, 64, 0x33, 0x66, 0xCC, "quad colour");
    ExpectRGB(*this, 100, 64, 0x33, 0x66, 0xCC, "cube front colour");
    ExpectRGB(*this, 86, 64, 0x33, 0x66, 0xCC, "cube side colour");
    ExpectRGB(*this, 64, 10, 0, 0, 0, "nothing drawn");
    // Colour target 2: normals as n * 0.5 + 0.5.
    Frame(2);
    ExpectRGB(*this, 30, 64, 128, 128, 0, "quad normal");
    ExpectRGB(*this, 100, 64, 128, 128, 0, "cube front normal");
    ExpectRGB(*this, 86, 64, 0, 128, 128, "cube side normal");
    // A flat normal map as the texture loader packs it for block compression
    // (x in alpha, y in green, red and blue 0) keeps the faces' normals.
    s.material->SetTexture(MAT_SLOT_BUMP, "quad-B.tga");
    textures.push_back(GBufSolid(device, 0x80008000u));
    GiveGBufTexture(s.material->maps[MAT_SLOT_BUMP], textures.back());
    Frame(2);
    ExpectRGB(*this, 30, 64, 128, 128, 0, "quad normal through a packed normal map");
    ExpectRGB(*this, 86, 64, 0, 128, 128, "cube side normal through a packed normal map");
    s.material->maps[MAT_SLOT_BUMP]->own.device = nullptr;
    // The depth target through the depth planes: view distance over far.
    Frame(1);
    EXPECT_NEAR(Channel(30, 64, 16), 26, 2) << "quad at distance 10";
    EXPECT_NEAR(Channel(100, 64, 16), 26, 2) << "cube front at distance 10";
    // The side face lies between distance 10 and 14 (11.6 at this column).
    EXPECT_GT(Channel(86, 64, 16), 26);
    EXPECT_LT(Channel(86, 64, 16), 36);
    EXPECT_EQ(Channel(64, 10, 16), 255) << "cleared to the far plane";
    // The tiles: depth at the top of the left column.
    Frame(-1);
    EXPECT_EQ(Channel(100, 64, 16), 0xFF) << "the clear colour right of the tiles";
    EXPECT_EQ(Channel(100, 64, 0), 0xFF);
    EXPECT_NE(Channel(4, 4, 8), 0) << "a tile at the top left";
}

// A frame after one that drew leaves every target as the fill's clear
// made it: the far plane, no colour, the flat normal, nothing else.
TEST_F(GBufferGL, EveryTargetIsClearedWhereNothingIsDrawn) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    GetGBufferVars().RT_GBufferCull = 0;
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, 0);
    GBufScene& s = TheGBufScene();
    s.material = new CMaterial;
    s.material->SetTexture(MAT_SLOT_DIFFUSE, "quad.tga");
    textures.push_back(GBufSolid(device, 0xFF3366CCu));
    GiveGBufTexture(s.material->maps[MAT_SLOT_DIFFUSE], textures.back());
    const float a[3] = {-20, 20, 10}, b[3] = {20, 20, 10}, c[3] = {-20, -20, 10}, d[3] = {20, -20, 10};
    Quad(&s.triangles, a, b, c, d, 0, 0, -1);
    GetGBufferSceneDraws().world = DrawTheGBufScene;
    const struct {
        int view, r, g, b;
        const char* what;
    } kViews[] = {{1, 255, 255, 255, "depth at the far plane"},
                  {4, 0, 0, 0, "no colour"},
                  {5, 0, 0, 0, "colour target 1's alpha"},
                  {2, 128, 128, 128, "the flat normal"},
                  {3, 0, 0, 0, "colour target 2's alpha"},
                  {6, 0, 0, 0, "colour target 3"},
                  {7, 0, 0, 0, "colour target 3's alpha"}};
    for (const auto& v : kViews) {
        s.triangles.clear();
        Quad(&s.triangles, a, b, c, d, 0, 0, -1);
        Frame(v.view);
        s.triangles.clear();
        Frame(v.view);
        ExpectRGB(*this, 32, 32, v.r, v.g, v.b, v.what);
    }
}

TEST_F(GBufferGL, OverdrawViewAddsASixteenthPerLayer) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    GetGBufferVars().RT_GBufferCull = 0;
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, 0);
    GBufScene& s = TheGBufScene();
    s.material = new CMaterial;
    s.material->SetTexture(MAT_SLOT_DIFFUSE, "quad.tga");
    textures.push_back(GBufSolid(device, 0xFFFFFFFFu));
    GiveGBufTexture(s.material->maps[MAT_SLOT_DIFFUSE], textures.back());
    // Three stacked layers over the middle, one over the left edge only.
    for (float z : {10.0f, 12.0f, 14.0f}) {
        const float a[3] = {-z, z, z}, b[3] = {z * 0.5f, z, z}, c[3] = {-z, -z, z}, d[3] = {z * 0.5f, -z, z};
        Quad(&s.triangles, a, b, c, d, 0, 0, -1);
    }
    GetGBufferSceneDraws().world = DrawTheGBufScene;
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    Camera();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1, 0));
    cache->SetZEnable(false);
    cache->SetZWriteEnable(false);
    cache->SetStencilEnable(false);
    cache->SetAlphaBlendEnable(true);
    cache->SetBlendFunc(1, 1);
    CGBuffer* g = GetGBuffer();
    CRenderPipeline* previous = SetRenderPipeline(g);
    g->DrawMaskedPass();
    SetRenderPipeline(previous);
    FlushQueuedDraws();
    cache->SetAlphaBlendEnable(false);
    cache->EndScene();
    device->Present();
    const uint32_t* p = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
    pixels.assign(p, p + size_t(w) * h);
    EXPECT_NEAR(Channel(20, 32, 16), 48, 1) << "three layers: 3/16";
    EXPECT_NEAR(Channel(20, 32, 0), 48, 1);
    EXPECT_EQ(Channel(62, 32, 16), 0) << "no layer";
    EXPECT_EQ(g->maskedPass, 0);
    EXPECT_EQ(GetGBufferVars().RT_GBufferMasked, 0);
}

// The programs compile and link on the GL device (its stages are compiled
// when a draw first uses them): each key of one bit and each key no further
// bit can join, so every define shows up alone and with all it may meet.
TEST_F(GBufferGL, KeysOfEveryDefineCompileAndLink) {
    if (!Start(16))
        GTEST_SKIP() << "no OpenGL context";
    CGBuffer* g = GetGBuffer();
    ASSERT_TRUE(cache->BeginScene());
    g->depthTarget->Activate(true, g->colourTarget1, g->colourTarget2, g->colourTarget3);
    GBufLitVertex tri[3] = {{-1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                        {1, -1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 1, 0},
                        {-1, 1, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 1}};
    auto draw = [&](CShaderProgram* vs, CShaderProgram* ps) {
        cache->SetShaderProgram(vs, true, false);
        cache->SetShaderProgram(ps, false, true);
        DrawUserPrimitives(2, tri, kGBufLitFVF, sizeof(GBufLitVertex), 1);
    };
    auto chosen = [](uint32_t k, int bits, bool (*built)(uint32_t)) {
        if (!built(k))
            return false;
        if ((k & (k - 1)) == 0)
            return true;
        for (int b = 0; b < bits; ++b)
            if (!(k >> b & 1) && built(k | 1u << b))
                return false;
        return true;
    };
    GBufferPixelProgram* ps0 = g->PixelProgram(0);
    GBufferVertexProgram* vs0 = g->VertexProgram(0);
    ASSERT_NE(ps0, nullptr);
    ASSERT_NE(vs0, nullptr);
    int programs = 0;
    for (uint32_t k = 0; k < 128; ++k)
        if (chosen(k, 7, GBufferVertexKeyBuilt)) {
            GBufferVertexProgram* v = g->VertexProgram(k);
            ASSERT_NE(v, nullptr) << std::hex << k;
            draw(&v->program, &ps0->program);
            ++programs;
        }
    for (uint32_t k = 0; k < 8192; ++k)
        if (chosen(k, 13, GBufferPixelKeyBuilt)) {
            GBufferPixelProgram* p = g->PixelProgram(k);
            ASSERT_NE(p, nullptr) << std::hex << k;
            draw(&vs0->program, &p->program);
            ++programs;
        }
    for (int m : {1, 5, 6}) {
        ASSERT_NE(g->MaskedProgram(m), nullptr);
        draw(&vs0->program, &g->MaskedProgram(m)->program);
        ++programs;
    }
    g->depthTarget->Resolve(false, false, 0, g->colourTarget1, g->colourTarget2, g->colourTarget3);
    cache->EndScene();
    EXPECT_GT(programs, 20);
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
    EXPECT_FALSE(Logged("does not build"));
}
