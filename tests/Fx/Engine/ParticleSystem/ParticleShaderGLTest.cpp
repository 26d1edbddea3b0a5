// The particle shaders through OpenGL (EGL surfaceless): every variant
// compiles and links with the constants its Apply writes, and a white quad
// packed at the colour scale of "ps_colormod" 2 comes out of DEFAULT at full
// brightness; SOFTZ fades a quad where it meets a wall of the G-buffer, and
// fades a point renderer's sprite over that renderer's own SoftZDistance.
// Skipped where no OpenGL context starts.
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"

using namespace ptest;

namespace {

struct GLShaderRender : PS::CParticleRender {
    int GetType() const override { return 904; }
};

struct ParticleShaderGL : RenderCoreTest {
    std::string log;
    bool Start() {
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        GetParticleVars() = ParticleVars();
        PS::GetParticleShaderVars() = PS::ParticleShaderVars();
        ParticleSystem_Init();
        return ParticleSystem_InitRender();
    }
    void DrawQuad() {
        void* vp = nullptr;
        uint16_t* ip = nullptr;
        if (!ParticleRender_Reserve(kParticleVertexFVF, 24, 4, &vp, 6, &ip))
            return;
        ParticleVertex* v = static_cast<ParticleVertex*>(vp);
        v[0] = ParticleVertex(V3D(-0.5f, 0.5f, 0.5f), packed, 0, 0);
        v[1] = ParticleVertex(V3D(0.5f, 0.5f, 0.5f), packed, 1, 0);
        v[2] = ParticleVertex(V3D(-0.5f, -0.5f, 0.5f), packed, 0, 1);
        v[3] = ParticleVertex(V3D(0.5f, -0.5f, 0.5f), packed, 1, 1);
        const uint16_t idx[6] = {0, 1, 3, 3, 2, 0};
        std::memcpy(ip, idx, sizeof(idx));
        ParticleRender_DrawTriangles();
        ParticleRender_Commit();
    }
    uint32_t packed = 0xFFFFFFFFu;
    void TearDown() override {
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
};

// The G-buffer's depth (z/w) as an opaque surface leaves it: depth on the
// left half of the screen, nothing (1) on the right. A clear would pack the
// value into a byte, so a float texture of it is copied in.
bool WriteSoftZSurfaceDepth(IDirect3DDevice9* device, CRenderStateCache* cache, RT::CGBuffer* g, uint32_t size,
                            float depth) {
    IDirect3DTexture9* tex = nullptr;
    if (device->CreateTexture(size, size, 1, 0, D3DFMT_R32F, D3DPOOL_MANAGED, &tex) != D3D_OK)
        return false;
    D3DLOCKED_RECT r;
    tex->LockRect(0, &r, nullptr, 0);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            static_cast<float*>(r.pBits)[y * uint32_t(r.Pitch) / 4 + x] = x < size / 2 ? depth : 1.0f;
    tex->UnlockRect(0);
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
    g->depthTarget->Resolve();
    cache->SetZEnable(true);
    return true;
}

} // namespace

TEST_F(ParticleShaderGL, EveryVariantCompilesWithItsConstants) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    using namespace PS;
    const struct {
        int kind;
        std::vector<int> constants;
    } cases[] = {
        {1, {}},
        {2, {}},
        {3, {}},
        {4, {PSC_DepthPlanes, PSC_SoftZDistance}},
        {5, {PSC_DepthPlanes, PSC_SoftZDistance}},
        {6, {PSC_DepthPlanes, PSC_SoftZDistance}},
        {7, {PSC_DepthPlanes, PSC_SoftZDistance}},
        {8, {}},
        {9, {PSC_DepthPlanes, PSC_matViewProjectionInv, PSC_matProjector, PSC_TexCoord, PSC_WorldView}},
        {10, {PSC_DepthPlanes, PSC_matViewProjectionInv, PSC_matProjector, PSC_TexCoord, PSC_WorldView}},
        {11, {PSC_DepthPlanes, PSC_matViewProjectionInv, PSC_matProjector, PSC_TexCoord, PSC_WorldView}},
        {12, {}},
        {13, {}},
        {14, {}},
        {15,
         {PSC_LightPos, PSC_LightColor, PSC_LightRange, PSC_ShadowMap_Mat, PSC_ShadowMap_Size, PSC_ShadowMap_Params,
          PSC_ShadowMap_SplitDist, PSC_ShadowMap_MatSplit}},
        {16, {PSC_ShadowMap_Size, PSC_ShadowMap_Params, PSC_ShadowMap_SplitDist, PSC_ShadowMap_MatSplit}},
        {17, {PSC_DepthPlanes, PSC_matViewProjectionInv, PSC_WorldView}},
        {18, {}},
        {19, {PSC_LightPos, PSC_matViewProjectionInv}},
        {20, {PSC_LightPos, PSC_matViewProjectionInv}},
    };
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    cache->RestoreBackBuffer();
    for (const auto& c : cases) {
        SCOPED_TRACE(GetParticleShaderTypeName(c.kind));
        CParticleShader* s = GetParticleShader(c.kind);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->GetProgram()->GetVertexShader(), nullptr);
        EXPECT_NE(s->GetProgram()->GetPixelShader(), nullptr);
        for (int h : {PSC_World, PSC_View, PSC_WorldViewProj, PSC_CameraPos, PSC_ColorMult})
            EXPECT_EQ(s->Handle(h).stage, 1) << ParticleShaderConstantName(h);
        for (int h : c.constants)
            EXPECT_NE(s->Handle(h).stage, 0) << ParticleShaderConstantName(h);
        // The stages are linked at the first draw.
        cache->SetShaderProgram(s->GetProgram(), true, true);
        DrawQuad();
    }
    cache->EndScene();
    EXPECT_EQ(log.find("do not link"), std::string::npos) << log;
    EXPECT_EQ(log.find("did not compile"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
}

TEST_F(ParticleShaderGL, DefaultGivesThePackedColourItsRangeBack) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    RenderMultiplier = 1;
    SetCameraMatrices(M4D(), M4D());
    SetWorldIdentity();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    cache->SetCullMode(1);
    GetParticleVars().ps_colormod = 2;
    GLShaderRender r;
    r.SetShaderType(PS::PARTICLE_SHADER_DEFAULT);
    ASSERT_TRUE(r.Begin(nullptr));
    EXPECT_FLOAT_EQ(ParticleRender_GetColorScale(), 0.5f);
    cache->SetTexture(0, WhiteTexture());
    const float white[3] = {1, 1, 1};
    packed = PackParticleColor(white, 1.0f);
    EXPECT_EQ(packed & 0xFFu, 127u);
    DrawQuad();
    r.End();
    cache->EndScene();
    device->Present();
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    const uint32_t centre = pixels[32 * w + 32];
    for (int shift : {0, 8, 16})
        EXPECT_GE((centre >> shift) & 0xFFu, 250u) << std::hex << centre;
    EXPECT_EQ(pixels[2 * w + 2] & 0xFFFFFFu, 0u);
}

// A quad leaning away from the camera through a wall of the G-buffer at a
// view distance of about 100: SOFTZ (100 for a renderer other than the
// point) fades it as it nears the wall, to nothing where it passes behind.
TEST_F(ParticleShaderGL, SoftZFadesWhereTheQuadMeetsTheWall) {
    InstallRenderPasses();
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    RT::CGBuffer* g = RT::GetGBuffer();
    ASSERT_TRUE(g && g->depthTarget);
    const float nearZ = 10, farZ = 1000;
    M4D projection;
    ASSERT_TRUE(projection.SetPerspective(1.2f, 1, nearZ, farZ));
    const float z = farZ / (farZ - nearZ), w = nearZ * farZ / (farZ - nearZ);
    const float planes[4] = {nearZ, farZ, z, w};
    std::memcpy(g->depthPlanes, planes, sizeof(planes));
    // The wall: z/w of a point 100 away, as the red of the target's clear colour.
    const uint32_t wall = uint32_t((z - w / 100.0f) * 255.0f + 0.5f);

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    RenderMultiplier = 1;
    g->depthTarget->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u | wall << 16, 1, 0));
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    ASSERT_TRUE(SetCameraMatrices(M4D(), projection));
    SetWorldIdentity();
    cache->SetCullMode(1);
    GLShaderRender r;
    r.SetShaderType(PS::PARTICLE_SHADER_SOFTZ);
    r.SetMaterialProperty("BlendSrc", "4");
    r.SetMaterialProperty("BlendDest", "5");
    r.SetMaterialProperty("DiffuseAlpha", "1");
    ASSERT_TRUE(r.Begin(nullptr));
    cache->SetTexture(0, WhiteTexture());
    const float white[3] = {1, 1, 1};
    packed = PackParticleColor(white, 1.0f);
    void* vp = nullptr;
    uint16_t* ip = nullptr;
    ASSERT_TRUE(ParticleRender_Reserve(kParticleVertexFVF, 24, 4, &vp, 6, &ip));
    ParticleVertex* v = static_cast<ParticleVertex*>(vp);
    v[0] = ParticleVertex(V3D(-25, 25, 50), packed, 0, 0);
    v[1] = ParticleVertex(V3D(75, 75, 150), packed, 1, 0);
    v[2] = ParticleVertex(V3D(-25, -25, 50), packed, 0, 1);
    v[3] = ParticleVertex(V3D(75, -75, 150), packed, 1, 1);
    const uint16_t idx[6] = {0, 1, 3, 3, 2, 0};
    std::memcpy(ip, idx, sizeof(idx));
    ParticleRender_DrawTriangles();
    ParticleRender_Commit();
    r.End();
    cache->EndScene();
    device->Present();
    const uint32_t* pixels = nullptr;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&width, &height, &pixels));
    auto green = [&](int x) { return int((pixels[32 * width + uint32_t(x)] >> 8) & 0xFFu); };
    // About 50 from the camera: half faded; about 90: nearly gone; past the wall: nothing.
    EXPECT_NEAR(green(10), 128, 40);
    EXPECT_LT(green(40), 60);
    EXPECT_LT(green(40), green(10));
    EXPECT_LE(green(52), 8);
    SetCameraMatrices(M4D(), M4D());
}

// A white sprite of the point renderer 10 in front of a surface 100 away
// (the surface on the left half of the screen only), drawn over black at
// full alpha: the game's source gives SOFTZ each renderer's own distance, so
// the sprite keeps gap / distance of itself over the surface, and all of
// itself where nothing lies behind it.
TEST_F(ParticleShaderGL, SoftZFadesAPointSpriteOverItsRenderersDistance) {
    InstallRenderPasses();
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    RT::CGBuffer* g = RT::GetGBuffer();
    ASSERT_TRUE(g && g->depthTarget && g_pRenderFrame);
    const float nearZ = 10, farZ = 1000, surface = 100, gap = 10;
    M4D projection;
    ASSERT_TRUE(projection.SetPerspective(1.2f, 1, nearZ, farZ));
    const float z = farZ / (farZ - nearZ), w = nearZ * farZ / (farZ - nearZ);
    const float planes[4] = {nearZ, farZ, z, w};
    std::memcpy(g->depthPlanes, planes, sizeof(planes));

    PS::CParticleEmitterStatic emitter;
    PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(emitter.AddParticle());
    ASSERT_NE(p, nullptr);
    p->Position = V3D(0, 0, surface - gap);
    p->Size = 80; // about 21 pixels either side of the middle
    p->Color = V4D(1, 1, 1, 1);

    const struct {
        float distance;
        int nearSurface; // green where the surface lies 10 behind
    } cases[] = {{5, 255}, {20, 128}, {40, 64}, {80, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        PS::CParticleRenderPoint sprite;
        sprite.SoftZDistance = c.distance;
        sprite.SetShaderType(PS::PARTICLE_SHADER_SOFTZ);
        sprite.SetMaterialProperty("BlendSrc", "4");
        sprite.SetMaterialProperty("BlendDest", "5");
        sprite.SetMaterialProperty("DiffuseAlpha", "1");

        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        RenderMultiplier = 1;
        ASSERT_TRUE(WriteSoftZSurfaceDepth(device, cache, g, 64, z - w / surface));
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
        ASSERT_TRUE(SetCameraMatrices(M4D(), projection));
        SetWorldIdentity();
        cache->SetCullMode(1);
        ParticleRender_BeginFrame();
        ASSERT_TRUE(sprite.Begin(nullptr));
        cache->SetTexture(0, WhiteTexture());
        sprite.Render(0, emitter.GetParticles(), nullptr);
        sprite.End();
        ParticleRender_EndFrame();
        cache->EndScene();
        device->Present();
        const uint32_t* pixels = nullptr;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(device->GetPresentedFrame(&width, &height, &pixels));
        auto green = [&](int x, int y) { return int((pixels[uint32_t(y) * width + uint32_t(x)] >> 8) & 0xFFu); };
        for (int y : {24, 32, 40}) {
            EXPECT_NEAR(green(16, y), c.nearSurface, 4) << log;
            EXPECT_NEAR(green(24, y), c.nearSurface, 4);
            EXPECT_GE(green(40, y), 251) << "nothing behind: the sprite whole";
            EXPECT_GE(green(48, y), 251);
        }
        EXPECT_EQ(green(2, 32), 0) << "outside the sprite";
        EXPECT_EQ(green(61, 32), 0);
    }
    SetCameraMatrices(M4D(), M4D());
}
