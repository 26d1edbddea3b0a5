// The light passes through OpenGL on EGL (surfaceless): a G-buffer filled
// with a lit wall, then lights drawn through RenderSingleLightPass with the
// deferred lighting effect, read back from the back buffer. Skipped where no
// context starts.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/AmbientOcclusion.h"
#include "Engine3d/Render/Passes/DeferredLighting.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/ModelFXRender.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderTarget.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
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

struct Scene {
    CMaterial* material = nullptr;
    std::vector<LitVertex> triangles;
    // Drawn in the G-buffer's decal step only, as a decal material is.
    CMaterial* decal = nullptr;
    std::vector<LitVertex> decalTriangles;
};
Scene& TheScene() {
    static Scene s;
    return s;
}

void DrawTheScene() {
    Scene& s = TheScene();
    const bool decalStep = (GetCurrentRenderPass() & RENDERPASS_DECAL) != 0;
    CMaterial* m = decalStep ? s.decal : s.material;
    const std::vector<LitVertex>& t = decalStep ? s.decalTriangles : s.triangles;
    if (!m || t.empty())
        return;
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(m);
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, t.data(), kLitFVF, sizeof(LitVertex), uint32_t(t.size() / 3));
}

void Quad(std::vector<LitVertex>* out, const V3D& a, const V3D& b, const V3D& c, const V3D& d, const V3D& n) {
    const V3D* corners[6] = {&a, &b, &c, &c, &b, &d};
    for (int i = 0; i < 6; ++i)
        out->push_back({corners[i]->x, corners[i]->y, corners[i]->z, n.x, n.y, n.z, 0xFFFFFFFFu, 0, 0});
}

IDirect3DTexture9* Solid(IDirect3DDevice9* device, uint32_t argb) {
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

void GiveTexture(CMapaMat* map, IDirect3DTexture9* texture) {
    map->own.device = texture;
    map->current = &map->own;
    map->state = 0;
}

// The lights live in static storage: a pass may keep a pointer past a test body.
CLuz& LightA() {
    static CLuz l;
    return l;
}

void MakeOmni(CLuz* l, const V3D& pos, float range) {
    l->kind = CLuz::KIND_OMNI;
    l->boxLight = 0;
    l->sky = 0;
    l->range = range;
    l->attenuationStart = 0;
    l->world.SetIdentity();
    l->world.SetTranslation(pos);
    l->device.position = pos;
    l->device.direction = V3D(0, 0, 0);
    // Bright enough to read through the frame multiplier and the presented frame's ramp.
    for (int i = 0; i < 4; ++i)
        l->device.diffuse[i] = 3;
    l->fixedColour.intensity = 0;
    l->fourthColour.intensity = 0;
    l->visible = 1;
    l->castsShadow = 0;
    l->cameraDistance = pos.Length();
}

struct DeferredGL : RenderCoreTest {
    std::vector<IDirect3DTexture9*> textures;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;

    bool Start(uint32_t size) {
        InstallRenderPasses();
        ResetGBufferVars();
        GetEngineAppVars() = EngineAppVars();
        GetRenderPipelineVars() = RenderPipelineVars();
        GetLightPassVars() = LightPassVars();
        GetDeferredLightingVars() = DeferredLightingVars();
        // The wall is flat: no specular, no scattering wrap, plain levels.
        GetDeferredLightingVars().RT_DeferredScattering = 0;
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        for (int index : {1, 5}) {
            CMaterial* m = GetDefaultMaterial(index);
            if (!m || !m->maps[MAT_SLOT_DIFFUSE])
                return false;
            textures.push_back(Solid(device, index == 5 ? 0x808080FFu : 0xFF000000u));
            GiveTexture(m->maps[MAT_SLOT_DIFFUSE], textures.back());
        }
        GetGBufferVars().RT_GBufferCull = 0;
        SetScenePassBits(0, RENDERPASS_STANDARD);
        SetScenePassBits(1, 0);
        Scene& s = TheScene();
        s.material = new CMaterial;
        s.material->SetTexture(MAT_SLOT_DIFFUSE, "wall.tga");
        textures.push_back(Solid(device, 0xFFFFFFFFu));
        GiveTexture(s.material->maps[MAT_SLOT_DIFFUSE], textures.back());
        GetGBufferSceneDraws().world = DrawTheScene;
        return GetGBuffer() != nullptr && g_pRenderFrame &&
               g_pRenderFrame->GetEffect(23 + RENDEREFFECT_DEFERREDLIGHTING) != nullptr;
    }
    void TearDown() override {
        GetGBufferSceneDraws() = GBufferSceneDraws();
        if (TheScene().material && TheScene().material->maps[MAT_SLOT_DIFFUSE])
            TheScene().material->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        delete TheScene().material;
        if (CMaterial* d = TheScene().decal) {
            d->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
            DestroyModelFXMaterialShader(d);
            delete d;
        }
        TheScene() = Scene();
        for (int index : {1, 5})
            if (CMaterial* m = GetDefaultMaterial(index))
                m->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        CurrentLightPass() = LightPassState();
        RenderCoreTest::TearDown();
        for (IDirect3DTexture9* t : textures)
            if (t)
                t->Release();
    }
    void Camera() {
        M4D view, proj;
        SetViewMatrix(view);
        ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
        SetProjectionMatrix(proj);
        cache->SetTransform(RT_VIEW, view);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(1, 100);
    }
    // The G-buffer fill, then each light over the cleared back buffer, or
    // over frame target 8 as the game frame draws them (a shadow map drawn
    // inside a light's pass hands back the target that was current).
    void Frame(const std::vector<std::pair<CLuz*, int>>& lights, bool intoTarget8 = false) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        Camera();
        CGBuffer* g = GetGBuffer();
        ASSERT_TRUE(g->IsActive());
        g->Fill();
        g->Render();
        cache->RestoreBackBuffer();
        CRenderTarget* t8 = intoTarget8 ? g_pRenderFrame->GetTarget(8) : nullptr;
        if (intoTarget8) {
            ASSERT_NE(t8, nullptr);
            t8->Activate();
        }
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
        for (const auto& l : lights)
            RenderSingleLightPass(0, l.first, l.second, nullptr, false);
        FlushQueuedDraws();
        cache->SetAlphaBlendEnable(false);
        if (t8) {
            t8->Resolve();
            cache->RestoreBackBuffer();
            cache->EndScene();
            ReadTarget(t8);
            return;
        }
        cache->EndScene();
        KeepPresented();
    }
    void ReadTarget(CRenderTarget* t) {
        w = t->GetWidth();
        h = t->GetHeight();
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(t->GetTexture()->GetSurfaceLevel(0, &level), D3D_OK);
        const HRESULT read = device->GetRenderTargetData(level, copy);
        level->Release();
        ASSERT_EQ(read, D3D_OK);
        D3DLOCKED_RECT r;
        ASSERT_EQ(copy->LockRect(&r, nullptr, 0), D3D_OK);
        pixels.resize(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(r.pBits) +
                                                                              size_t(y) * size_t(r.Pitch))[x];
        copy->UnlockRect();
        copy->Release();
    }
    // Presents the frame and keeps its pixels.
    void KeepPresented() {
        device->Present();
        const uint32_t* p = nullptr;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
        pixels.assign(p, p + size_t(w) * h);
    }
    // The G-buffer with its ambient occlusion, shown through G-buffer debug view.
    void OcclusionFrame(CAmbientOcclusion* ao, int view) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        Camera();
        CGBuffer* g = GetGBuffer();
        ASSERT_TRUE(g->IsActive());
        g->Fill();
        ASSERT_TRUE(ao->IsActive());
        ao->Render();
        g->Render();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFF00FFu, 1, 0));
        GetRenderPipelineVars().RT_GBufferDebug = view;
        g->DrawDebugViews();
        FlushQueuedDraws();
        cache->EndScene();
        KeepPresented();
    }
    int Red(int x, int y) const { return int((pixels[size_t(y) * w + size_t(x)] >> 16) & 0xFF); }
};

} // namespace

// A wall facing the camera at distance 10; an omni light 2 in front of its
// centre with range 6 reaches a circle of radius about 5.6 on the wall.
TEST_F(DeferredGL, OmniLightFallsOffFromItsCentreAndStopsAtItsRange) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10),
         V3D(0, 0, -1));
    MakeOmni(&LightA(), V3D(0, 0, 8), 6);
    Frame({{&LightA(), 0}});
    EXPECT_FALSE(Logged("does not build")) << "the light program failed on the GL device";
    const int centre = Red(32, 32);
    const int middle = Red(32 + 8, 32); // 2.5 from the centre on the wall
    const int outside = Red(2, 2);      // about 9 from the centre
    EXPECT_GT(centre, 100);
    EXPECT_LT(middle, centre);
    EXPECT_GT(middle, 0);
    EXPECT_EQ(outside, 0) << "black beyond its range";
}

// A decal material (a Blend material marked as a decal) over the wall's left
// half colours the surface there in the G-buffer's decal step: the lit
// picture shows it red where the wall beside it is lit white.
TEST_F(DeferredGL, DecalColoursTheSurfaceTheLightsShow) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Scene& s = TheScene();
    Quad(&s.triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10), V3D(0, 0, -1));
    Quad(&s.decalTriangles, V3D(-10, 10, 10), V3D(0, 10, 10), V3D(-10, -10, 10), V3D(0, -10, 10), V3D(0, 0, -1));
    s.decal = new CMaterial;
    s.decal->shaderType = SHADER_TYPE_BLEND;
    s.decal->flags |= MATF_DECAL;
    s.decal->SetTexture(MAT_SLOT_DIFFUSE, "decal.tga");
    textures.push_back(Solid(device, 0xFFFF0000u));
    GiveTexture(s.decal->maps[MAT_SLOT_DIFFUSE], textures.back());
    ASSERT_TRUE(CreateModelFXMaterialShader(s.decal));
    ASSERT_NE(s.decal->shaderData, nullptr);
    // "Filter" blending with a white tint: the decal's opaque red covers the surface.
    const int32_t filter = 1;
    std::memcpy(s.decal->shaderData->GetParam(2)->GetData(), &filter, sizeof(filter));
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(s.decal->shaderData->GetParam(3)->GetData(), white, sizeof(white));
    SetScenePassBits(0, RENDERPASS_STANDARD | RENDERPASS_DECAL);
    MakeOmni(&LightA(), V3D(0, 0, 8), 6);
    Frame({{&LightA(), 0}});
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
    auto channel = [&](int x, int y, int shift) { return int((pixels[size_t(y) * w + size_t(x)] >> shift) & 0xFF); };
    // Two columns either side of the light's centre, equally lit.
    const int decalRed = channel(28, 32, 16), decalGreen = channel(28, 32, 8);
    const int wallRed = channel(36, 32, 16), wallGreen = channel(36, 32, 8);
    EXPECT_GT(wallGreen, 100) << "the wall beside the decal is lit white";
    EXPECT_NEAR(wallRed, wallGreen, 8);
    EXPECT_GT(decalRed, 100) << "the decal is lit";
    EXPECT_LT(decalGreen, decalRed / 4) << "the decal's red colours the surface the light shows";
}

// Two lights of different stencil groups each light only the geometry the
// G-buffer marked for them: the world quad holds stencil 2, so a light of
// group 1 (kind 2, mask 2) lights it and one of group 4 (kind 6, mask 8) not.
TEST_F(DeferredGL, StencilGroupsKeepEachLightToItsGeometry) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10),
         V3D(0, 0, -1));
    MakeOmni(&LightA(), V3D(0, 0, 8), 6);
    Frame({{&LightA(), LightStencilKindForGroup(4)}});
    EXPECT_EQ(Red(32, 32), 0) << "group 4 does not reach the world";
    Frame({{&LightA(), LightStencilKindForGroup(1)}});
    EXPECT_GT(Red(32, 32), 100) << "group 1 reaches the world";
}

// Every built light key compiles and links on the GL device: the keys no
// further bit can join, so each define shows up with all it may meet.
TEST_F(DeferredGL, LightKeysCompileAndLink) {
    if (!Start(16))
        GTEST_SKIP() << "no OpenGL context";
    auto* d = static_cast<CDeferredLighting*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_DEFERREDLIGHTING));
    ASSERT_TRUE(cache->BeginScene());
    cache->RestoreBackBuffer();
    Vertex2D tri[3] = {{-1, -1, 0.5f, 0xFFFFFFFFu, 0, 0}, {1, -1, 0.5f, 0xFFFFFFFFu, 1, 0},
                       {-1, 1, 0.5f, 0xFFFFFFFFu, 0, 1}};
    int programs = 0;
    for (uint32_t k = 0; k < uint32_t(kDeferredLightKeys); ++k) {
        if (!DeferredLightKeyBuilt(k))
            continue;
        bool maximal = true;
        for (int b = 0; b < 16 && maximal; ++b)
            if (!(k >> b & 1) && DeferredLightKeyBuilt(k | 1u << b))
                maximal = false;
        if (!maximal && (k & (k - 1)) != 0)
            continue;
        DeferredLightingPixelProgram* p = d->PixelProgram(k);
        ASSERT_NE(p, nullptr) << std::hex << k;
        cache->SetShaderProgram(&d->vertexProgram, true, false);
        cache->SetShaderProgram(&p->program, false, true);
        DrawUserPrimitives(2, tri, kVertex2DFVF, sizeof(Vertex2D), 1);
        ++programs;
    }
    cache->SetShaderProgram(nullptr, true, true);
    cache->EndScene();
    EXPECT_GT(programs, 10);
    EXPECT_EQ(d->ValidKeys(), 513);
    EXPECT_FALSE(Logged("ERROR")) << "a program failed on the GL device";
}

// A floor meeting a wall: the occlusion pass writes the alpha of colour
// target 1 only; the surface colour stays as the fill left it.
TEST_F(DeferredGL, OcclusionWritesAlphaAndKeepsTheColour) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -2, 10), V3D(10, -2, 10),
         V3D(0, 0, -1));
    Quad(&TheScene().triangles, V3D(-10, -2, 10), V3D(10, -2, 10), V3D(-10, -2, 1), V3D(10, -2, 1), V3D(0, 1, 0));
    GetRenderVars().RT_AmbientOcclusion = 1;
    auto* ao = static_cast<CAmbientOcclusion*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_AMBIENTOCCLUSION));
    ASSERT_NE(ao, nullptr);
    OcclusionFrame(ao, 5);
    EXPECT_FALSE(Logged("does not build"));
    int darkened = 0;
    for (int y = 0; y < 64; y += 4)
        darkened += Red(32, y) < 250 ? 1 : 0;
    EXPECT_GT(darkened, 0) << "the occlusion reached the alpha";
    OcclusionFrame(ao, 4);
    for (int y : {8, 36, 56})
        EXPECT_GT(Red(32, y), 250) << "the colour is kept at row " << y;
    GetRenderPipelineVars().RT_GBufferDebug = 0;
}

// A wall meeting a floor seen from the front at a size where the taps reach
// about 12 % of the view: the crease darkens the alpha, the wall far above
// it and the edges of the view stay open, and the colour stays everywhere.
TEST_F(DeferredGL, OcclusionDarkensTheCreaseOnlyAndKeepsItsColour) {
    if (!Start(192))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-12, 12, 10), V3D(12, 12, 10), V3D(-12, -2, 10), V3D(12, -2, 10),
         V3D(0, 0, -1));
    Quad(&TheScene().triangles, V3D(-12, -2, 10), V3D(12, -2, 10), V3D(-12, -2, 1), V3D(12, -2, 1), V3D(0, 1, 0));
    GetRenderVars().RT_AmbientOcclusion = 1;
    auto* ao = static_cast<CAmbientOcclusion*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_AMBIENTOCCLUSION));
    ASSERT_NE(ao, nullptr);
    const int crease = 192 * 6 / 10; // view height -2 / 10 at distance 10
    OcclusionFrame(ao, 5);
    ASSERT_EQ(h, 192u);
    const int creaseAlpha = std::min(Red(96, crease - 2), Red(96, crease + 2));
    EXPECT_LT(creaseAlpha, 160) << "the crease is occluded";
    for (int x : {4, 96, 188})
        EXPECT_GT(Red(x, 24), 245) << "the open wall at column " << x;
    EXPECT_GT(Red(4, crease - 40), 245) << "the wall near the view's edge";
    OcclusionFrame(ao, 4);
    for (int y : {24, crease - 2, crease + 2})
        EXPECT_GT(Red(96, y), 250) << "the colour is kept at row " << y;
    GetRenderPipelineVars().RT_GBufferDebug = 0;
}

namespace {

std::vector<LitVertex>& ModelQuad() {
    static std::vector<LitVertex> t;
    return t;
}

void DrawModelQuad() {
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(TheScene().material);
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, ModelQuad().data(), kLitFVF, sizeof(LitVertex), uint32_t(ModelQuad().size() / 3));
}

} // namespace

// The same quarter-open vertex alpha on the world's wall (the left half of
// the view) and on a model's (the right half): the fill keeps the world's as
// the surface's openness and takes the model's as fully open.
TEST_F(DeferredGL, OnlyTheWorldMeshsVertexAlphaIsItsOpenness) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(0, 10, 10), V3D(-10, -10, 10), V3D(0, -10, 10), V3D(0, 0, -1));
    Quad(&ModelQuad(), V3D(0, 10, 10), V3D(10, 10, 10), V3D(0, -10, 10), V3D(10, -10, 10), V3D(0, 0, -1));
    TheScene().material->shaderType = SHADER_TYPE_STANDARD;
    for (auto* quad : {&TheScene().triangles, &ModelQuad()})
        for (LitVertex& v : *quad)
            v.colour = 0x40FFFFFFu;
    GetGBufferSceneDraws().models = DrawModelQuad;
    SetScenePassBits(1, RENDERPASS_STANDARD);
    // The screen-space pass finds nothing to darken on the flat wall.
    GetRenderVars().RT_AmbientOcclusion = 1;
    auto* ao = static_cast<CAmbientOcclusion*>(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_AMBIENTOCCLUSION));
    ASSERT_NE(ao, nullptr);
    OcclusionFrame(ao, 5);
    GetRenderPipelineVars().RT_GBufferDebug = 0;
    ModelQuad().clear();
    EXPECT_NEAR(Red(16, 32), 0x40, 6) << "the world's wall keeps its baked openness";
    EXPECT_GT(Red(48, 32), 250) << "the model's vertex alpha is not openness";
}

namespace {

std::vector<LitVertex>& SkyRoof() {
    static std::vector<LitVertex> t;
    return t;
}

void DrawSkyRoof(CLuz*) {
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(GetDefaultMaterial(1));
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, SkyRoof().data(), kLitFVF, sizeof(LitVertex), uint32_t(SkyRoof().size() / 3));
}

// A left-handed view from `pos` with the given axes.
M4D SkyTestView(const V3D& pos, const V3D& r, const V3D& u, const V3D& l) {
    M4D v;
    v.Set(r.x, u.x, l.x, 0, r.y, u.y, l.y, 0, r.z, u.z, l.z, 0, -V3DDot(pos, r), -V3DDot(pos, u), -V3DDot(pos, l), 1);
    return v;
}

} // namespace

// The sky light straight above a floor, a roof over the floor's +z half
// drawn only into its cascades: the floor is dark under the roof and lit
// beside it. The camera 10 above the floor looks along +x (screen left is
// +z), so the floor lies in the nearest split, the top of the strip.
TEST_F(DeferredGL, SkyLightCascadesShadowTheFloorUnderARoof) {
    GetShadowMapVars() = ShadowMapVars();
    GetRenderVars().R_ShadowMapsSize = 587;
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    CShadowMap* sm = GetShadowMap();
    ASSERT_NE(sm, nullptr);
    Quad(&TheScene().triangles, V3D(15, 0, 12), V3D(45, 0, 12), V3D(15, 0, -12), V3D(45, 0, -12), V3D(0, 1, 0));
    for (const LitVertex& v : TheScene().triangles) {
        LitVertex r = v;
        r.y = 5;
        r.z = std::max(0.0f, v.z);
        r.x = v.x < 30 ? 10.0f : 50.0f;
        SkyRoof().push_back(r);
    }
    GetShadowSceneDraws().world = DrawSkyRoof;
    static CLuz sky;
    MakeOmni(&sky, V3D(0, 100, 0), 200);
    sky.kind = CLuz::KIND_SPOT;
    sky.sky = 1;
    sky.ortho = 1;
    sky.castsShadow = 1;
    sky.shadowActive = 1;
    sky.ambientColour.intensity = 0; // the direct light alone
    sky.attenuationStart = 1;
    sky.spotView = SkyTestView(V3D(0, 100, 0), V3D(1, 0, 0), V3D(0, 0, 1), V3D(0, -1, 0));
    M4D lightProj;
    lightProj.m[0] = lightProj.m[5] = 1.0f / 200;
    lightProj.m[10] = 1.0f / 200;
    lightProj.m[14] = 0;
    sky.spotProjection = lightProj;

    const M4D view = SkyTestView(V3D(0, 10, 0), V3D(0, 0, -1), V3D(0, 1, 0), V3D(1, 0, 0));
    M4D proj;
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.0f, 1, 10, 20000), D3D_OK);
    auto camera = [&] {
        SetCameraMatrices(view, proj);
        cache->SetTransform(RT_VIEW, view);
        cache->SetTransform(RT_PROJECTION, proj);
        SetNearFar(10, 20000);
    };
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    camera();
    CGBuffer* g = GetGBuffer();
    ASSERT_TRUE(g->IsActive());
    g->Fill();
    g->Render();
    sm->ResetFrameState();
    CurrentLightPass().currentLight = &sky;
    ASSERT_TRUE(sm->IsActive());
    sm->SetShadowSettings(1);
    EXPECT_TRUE(sm->RenderShadow(1, &sky, nullptr));
    sm->Render();
    ASSERT_TRUE(sm->hasShadow[1]);
    camera();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
    RenderSingleLightPass(0, &sky, 0, nullptr, false);
    FlushQueuedDraws();
    cache->SetAlphaBlendEnable(false);
    cache->EndScene();
    KeepPresented();
    EXPECT_FALSE(Logged("does not build")) << "the light program failed on the GL device";
    const int row = int(h) * 17 / 20; // the floor about 26 ahead
    EXPECT_GT(Red(int(w) * 3 / 4, row), 100) << "beside the roof";
    EXPECT_LT(Red(int(w) / 4, row), Red(int(w) * 3 / 4, row) / 3) << "under the roof";
    CurrentLightPass() = LightPassState();
    GetShadowSceneDraws() = ShadowSceneDraws();
    GetShadowMapVars() = ShadowMapVars();
    SkyRoof().clear();
}

namespace {

CLuz& ShadowSpot() {
    static CLuz l;
    return l;
}

// The shadowed spot 2 units before the camera; its node turns the light's -y
// (its shining axis) onto +z.
CLuz& AimShadowSpot() {
    CLuz& l = ShadowSpot();
    l.kind = CLuz::KIND_SPOT;
    l.enableBits = 0x1;
    l.localDirection = V3D(0, -1, 0);
    l.attenuationStart = 0.5f;
    l.range = 20;
    l.hotspot = 80;
    l.falloff = 90;
    CNodoR entry;
    entry.world.Set(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 2, 1);
    l.Update(&entry);
    return l;
}

void DrawShadowCasters(CLuz*) {
    Scene& s = TheScene();
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(GetDefaultMaterial(1));
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, s.triangles.data(), kLitFVF, sizeof(LitVertex), uint32_t(s.triangles.size() / 3));
}

} // namespace

// A spot light 2 in front of the camera shines at the wall at distance 10
// through a small plate 1 beyond it, drawn into frame target 8 as the game
// frame does. With shadows the plate's shadow on the wall (half size 4) is
// dark where the camera sees it past the plate, while the wall beside the
// shadow stays lit; without shadows both are lit.
TEST_F(DeferredGL, ASpotLightsPlateLeavesItsShadowOnTheWall) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    GetShadowMapVars() = ShadowMapVars();
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10),
         V3D(0, 0, -1));
    Quad(&TheScene().triangles, V3D(-0.5f, 0.5f, 3), V3D(0.5f, 0.5f, 3), V3D(-0.5f, -0.5f, 3), V3D(0.5f, -0.5f, 3),
         V3D(0, 0, -1));
    GetShadowSceneDraws().world = DrawShadowCasters;
    CLuz& l = AimShadowSpot();
    ASSERT_TRUE(l.spotFrustumValid);
    ASSERT_GT(l.device.direction.z, 0.99f);
    for (int i = 0; i < 4; ++i)
        l.device.diffuse[i] = 3;
    l.fixedColour.intensity = 0;
    l.fourthColour.intensity = 0;
    l.visible = 1;
    l.cameraDistance = 2;
    CurrentLightPass().currentLight = &l;

    l.castsShadow = 0;
    Frame({{&l, 0}}, true);
    const int bareShadowed = Red(40, 32), bareBeside = Red(47, 32);
    l.castsShadow = 3;
    CurrentLightPass().currentLight = &l;
    Frame({{&l, 0}}, true);
    EXPECT_FALSE(Logged("does not build")) << "a shadowed light program failed on the GL device";
    ASSERT_NE(GetShadowMap(), nullptr);
    EXPECT_TRUE(GetShadowMap()->hasShadow[0]) << "the spot drew its map";
    EXPECT_GT(bareShadowed, 40) << "the wall is lit there without shadows";
    EXPECT_GT(bareBeside, 20);
    EXPECT_LT(Red(40, 32), bareShadowed / 4) << "the plate's shadow";
    EXPECT_GT(Red(47, 32), bareBeside * 3 / 4) << "beside the shadow the wall stays lit";
    GetShadowSceneDraws() = ShadowSceneDraws();
    GetShadowMapVars() = ShadowMapVars();
}

// A spot light turned by its node, not aimed straight along an axis: 2
// above the camera and 4 ahead, its shining -y tipped 30 degrees forward
// from straight down (a turn about x), or that turn then a quarter turn
// about y with the light moved to keep the same spot. Its cone (half angle
// 20) meets the floor 3 below the camera about 7 ahead: that patch is lit,
// the floor well ahead and well to the side stay dark.
TEST_F(DeferredGL, ATurnedSpotLightLightsTheFloorInsideItsCone) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    Quad(&TheScene().triangles, V3D(-30, -3, 40), V3D(30, -3, 40), V3D(-30, -3, 0.5f), V3D(30, -3, 0.5f),
         V3D(0, 1, 0));
    const float c = 0.8660254f, s = 0.5f;
    struct Case {
        const char* what;
        M4D world;
    } cases[2];
    cases[0].what = "tipped about x";
    cases[0].world.Set(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 2, 4, 1);
    // The quarter turn about y sends x to -z and z to x, so the axes are
    // those of the first case turned, and the light stands where the first
    // one's cone would have to come from to meet the same patch.
    cases[1].what = "tipped about x, then turned about y";
    cases[1].world.Set(0, 0, -1, 0, -s, c, 0, 0, c, s, 0, 0, -2.886751f, 2, 6.886751f, 1);
    for (Case& k : cases) {
        CLuz& l = ShadowSpot();
        l.kind = CLuz::KIND_SPOT;
        l.enableBits = 0x1;
        l.localDirection = V3D(0, -1, 0);
        l.attenuationStart = 0.5f;
        l.range = 30;
        l.hotspot = 30;
        l.falloff = 40;
        CNodoR entry;
        entry.world = k.world;
        l.Update(&entry);
        ASSERT_TRUE(l.spotFrustumValid) << k.what;
        for (int i = 0; i < 4; ++i)
            l.device.diffuse[i] = 3;
        l.fixedColour.intensity = 0;
        l.fourthColour.intensity = 0;
        l.visible = 1;
        l.castsShadow = 0;
        l.cameraDistance = 4;
        CurrentLightPass().currentLight = &l;
        Frame({{&l, 0}});
        EXPECT_FALSE(Logged("does not build")) << k.what;
        // The lit patch about 7 ahead on the floor shows at 0.72 of the height.
        const int lit = Red(int(w) / 2, int(h) * 72 / 100);
        EXPECT_GT(lit, 60) << k.what << ": inside the cone";
        EXPECT_LT(Red(int(w) / 2, int(h) * 56 / 100), lit / 4) << k.what << ": the floor far ahead";
        EXPECT_LT(Red(int(w) / 20, int(h) * 72 / 100), lit / 4) << k.what << ": the floor to the side";
    }
    CurrentLightPass() = LightPassState();
}

namespace {

std::vector<LitVertex>& VolumeBox() {
    static std::vector<LitVertex> t;
    return t;
}

void DrawVolumeBox(CLuz*) {
    SetWorldMatrix(g_IdentityMatrix);
    ApplyMaterial(GetDefaultMaterial(1));
    GetRenderPipeline()->ApplyTransforms();
    DrawUserPrimitives(2, VolumeBox().data(), kLitFVF, sizeof(LitVertex), uint32_t(VolumeBox().size() / 3));
}

void PushCorner(std::vector<LitVertex>* out, const V3D& p, const V3D& n) {
    out->push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0xFFFFFFFFu, 0, 0});
}

// A triangle wound so that its cross product points along `outward`.
void Facing(std::vector<LitVertex>* out, V3D a, V3D b, V3D c, const V3D& n, const V3D& outward) {
    V3D cross;
    V3DCross(&cross, b - a, c - a);
    if (V3DDot(cross, outward) < 0)
        std::swap(b, c);
    PushCorner(out, a, n);
    PushCorner(out, b, n);
    PushCorner(out, c, n);
}

// A box ready for vertex extrusion: one normal per face, and along each edge
// a zero-area quad joining the two faces' copies of the edge, which the
// volume program stretches into the volume's side wherever the edge is a
// silhouette seen from the light.
void AddExtrusionBox(std::vector<LitVertex>* out, const V3D& lo, const V3D& hi) {
    const V3D axes[3] = {V3D(1, 0, 0), V3D(0, 1, 0), V3D(0, 0, 1)};
    auto corner = [&](int ix, int iy, int iz) { return V3D(ix ? hi.x : lo.x, iy ? hi.y : lo.y, iz ? hi.z : lo.z); };
    // Faces: axis a, side s; its four corners.
    for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s) {
            const V3D n = axes[a] * (s ? 1.0f : -1.0f);
            V3D q[4];
            int k = 0;
            for (int u = 0; u < 2; ++u)
                for (int v = 0; v < 2; ++v) {
                    int idx[3];
                    idx[a] = s;
                    idx[(a + 1) % 3] = u;
                    idx[(a + 2) % 3] = v;
                    q[k++] = corner(idx[0], idx[1], idx[2]);
                }
            Facing(out, q[0], q[1], q[3], n, n);
            Facing(out, q[0], q[3], q[2], n, n);
        }
    // Edges: along axis e, at the sides (s1, s2) of the other two axes.
    for (int e = 0; e < 3; ++e)
        for (int s1 = 0; s1 < 2; ++s1)
            for (int s2 = 0; s2 < 2; ++s2) {
                const int a1 = (e + 1) % 3, a2 = (e + 2) % 3;
                const V3D nA = axes[a1] * (s1 ? 1.0f : -1.0f), nB = axes[a2] * (s2 ? 1.0f : -1.0f);
                int i0[3], i1[3];
                i0[e] = 0;
                i1[e] = 1;
                i0[a1] = i1[a1] = s1;
                i0[a2] = i1[a2] = s2;
                V3D e0 = corner(i0[0], i0[1], i0[2]), e1 = corner(i1[0], i1[1], i1[2]);
                // Oriented so that the wall faces out whichever face is pushed away.
                V3D nBxA;
                V3DCross(&nBxA, nB, nA);
                if (V3DDot(e1 - e0, nBxA) < 0)
                    std::swap(e0, e1);
                PushCorner(out, e0, nA);
                PushCorner(out, e1, nA);
                PushCorner(out, e1, nB);
                PushCorner(out, e0, nA);
                PushCorner(out, e1, nB);
                PushCorner(out, e0, nB);
            }
}

} // namespace

// The wall at distance 10 is lit by an omni light off to the side, a box
// between them drawn only as a shadow-volume caster (frame target 8, as the
// game frame draws lights). Where the camera sees the box's shadow past the
// box, the ray leaves the volume through a side wall behind the wall's depth:
// the stencil count leaves the wall unlit there, while the wall beside the
// shadow stays lit. Without the volumes both are lit.
TEST_F(DeferredGL, ShadowVolumeOfABoxLeavesTheWallBehindItUnlit) {
    GetShadowVolumeVars().RT_ShadowVolume = 1;
    if (!Start(64)) {
        GetShadowVolumeVars() = ShadowVolumeVars();
        GTEST_SKIP() << "no OpenGL context";
    }
    ASSERT_NE(g_pRenderFrame->GetEffect(23 + RENDEREFFECT_SHADOWVOLUME), nullptr);
    Quad(&TheScene().triangles, V3D(-10, 10, 10), V3D(10, 10, 10), V3D(-10, -10, 10), V3D(10, -10, 10),
         V3D(0, 0, -1));
    // The shadow spans about x -2.3 to 1.4 on the wall, around its centre.
    AddExtrusionBox(&VolumeBox(), V3D(1, -0.5f, 7.5f), V3D(2, 0.5f, 8.5f));
    GetShadowSceneDraws().world = DrawVolumeBox;
    MakeOmni(&LightA(), V3D(3, 0, 6), 12);
    LightA().castsShadow = 1;
    GetLightPassVars().R_ShadowVolumes = 0;
    Frame({{&LightA(), 0}}, true);
    const int bareBehind = Red(32, 32), bareBeside = Red(32 + 14, 32);
    GetLightPassVars().R_ShadowVolumes = 1;
    CurrentLightPass().currentLight = &LightA();
    Frame({{&LightA(), 0}}, true);
    EXPECT_FALSE(Logged("does not build")) << "a program failed on the GL device";
    EXPECT_GT(bareBehind, 40) << "lit without volumes";
    EXPECT_GT(bareBeside, 20);
    EXPECT_LT(Red(32, 32), bareBehind / 4) << "the box's shadow on the wall";
    EXPECT_GT(Red(32 + 14, 32), bareBeside * 3 / 4) << "beside the shadow the wall stays lit";
    GetShadowSceneDraws() = ShadowSceneDraws();
    GetShadowVolumeVars() = ShadowVolumeVars();
    GetLightPassVars() = LightPassVars();
    VolumeBox().clear();
}

namespace {

// A closed box between two corners in file axes (z up), each face two triangles.
m3dw::Mesh FileBox(const m3dw::Vec3& lo, const m3dw::Vec3& hi) {
    m3dw::Mesh m;
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const m3dw::Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < 6; ++q) {
        m.faces.push_back({quads[q][0], quads[q][1], quads[q][2], 0});
        m.faces.push_back({quads[q][0], quads[q][2], quads[q][3], 0});
        m.uvFaces.push_back({0, 1, 2});
        m.uvFaces.push_back({0, 2, 3});
        m.normals.push_back({normals[q], normals[q], normals[q]});
        m.normals.push_back({normals[q], normals[q], normals[q]});
    }
    return m;
}

m3dw::Object FileGeometry(const std::string& name, m3dw::Mesh mesh) {
    m3dw::Object o;
    o.name = name;
    o.kind = "Geometria";
    o.mesh = std::move(mesh);
    return o;
}

void NoWorld() {}

} // namespace

// The self-shadow pre-pass on a real model: a plate 7 over a box's top (the
// file's -y, here facing the camera and the spot light behind it), loaded
// through the model manager and shown in the visible list. The light pass
// fits the shadow map to the model, draws the model's self-shadow into frame
// target 10 and reads it there: the box's top in the plate's shadow is 0,
// the top beyond the shadow 1 (both drawn, alpha 1), and past the model the
// target keeps its white clear with alpha 0.
TEST_F(DeferredGL, APlateOverABoxPutsTheBoxTopInShadowInTarget10) {
    if (!Start(64))
        GTEST_SKIP() << "no OpenGL context";
    GetShadowMapVars() = ShadowMapVars();
    GetLightPassVars().R_LightSelfShadow = 1;
    GetGBufferSceneDraws().world = NoWorld;
    m3dw::Scene s;
    s.sceneName = "plate.max";
    m3dw::Material stone;
    stone.name = "Stone";
    stone.twoSided = true;
    s.materials = {stone};
    s.objects.push_back(FileGeometry("Box", FileBox({-8, 0, -8}, {8, 2, 8})));
    s.objects.push_back(FileGeometry("Plate", FileBox({-0.5f, -7.05f, -0.5f}, {0.5f, -6.95f, 0.5f})));
    ASSERT_TRUE(m3dw::WriteFile(s, m3dw::Options(), "Plate.M3D"));
    CModelo* model = CreateModel("Plate.M3D", MODEL_LOAD_SHARE | MODEL_LOAD_FULL, nullptr);
    ASSERT_NE(model, nullptr);
    model->position = V3D(0, 0, 10);
    model->selfShadow = true;
    CModelo::SetVisible(model, true);
    M4D view, proj;
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    SetCameraMatrices(view, proj);
    BuildVisibleModelList();
    SortVisibleModels();
    UpdateModelVisibility();
    PublishModelMasks();
    ASSERT_EQ(VisibleModelCount(), 1);

    CLuz& l = AimShadowSpot();
    for (int i = 0; i < 4; ++i)
        l.device.diffuse[i] = 3;
    l.fixedColour.intensity = 0;
    l.fourthColour.intensity = 0;
    l.visible = 1;
    l.cameraDistance = 2;
    l.castsShadow = 3;
    l.selfShadow = 1;
    l.handleByte = 3;
    CurrentLightPass().currentLight = &l;
    Frame({{&l, 0}}, true);
    EXPECT_FALSE(Logged("does not build")) << "a program failed on the GL device";
    ReadTarget(g_pRenderFrame->GetTarget(10));
    ASSERT_EQ(w, 64u);
    // The plate hides x 27 to 37 of the top from the camera; its shadow (half
    // size 4 from the light at 2) spans about x 19 to 45, the top x 6 to 58.
    const auto at = [&](int x) { return pixels[size_t(32) * w + size_t(x)]; };
    EXPECT_EQ(at(41) & 0xFFFFFFu, 0u) << std::hex << at(41) << " the top in the plate's shadow";
    EXPECT_EQ(at(23) & 0xFFFFFFu, 0u) << std::hex << at(23);
    EXPECT_EQ(at(52), 0xFFFFFFFFu) << std::hex << at(52) << " the top beyond the shadow, lit";
    EXPECT_EQ(at(2), 0x00FFFFFFu) << std::hex << at(2) << " past the model: the clear";

    CModelo::SetVisible(model, false);
    ReleaseModel(&model, true);
    ReleaseAllModels(true);
    GetShadowMapVars() = ShadowMapVars();
    GetLightPassVars() = LightPassVars();
}
