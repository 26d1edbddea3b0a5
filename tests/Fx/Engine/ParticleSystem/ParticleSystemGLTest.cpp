// A particle system loaded through IParticleSystem and drawn by the frame
// driver on OpenGL (EGL surfaceless): one stored sprite in front of the
// camera, recorded on the worker ("ps_cb" 1) or drawn at once ("ps_cb" 0),
// lands at the middle of the frame and nowhere else; a light-rendered sprite
// is brighter on the side facing a point light. Skipped where no OpenGL
// context starts.
#include "ParticleKit.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cstdio>
#include <unistd.h>

using namespace ptest;

namespace {

const char* const kSprite =
    "<ParticleSystem VisibilityBounding=\"False\">\n"
    " <ParticleBatch>\n"
    "  <ParticleRender Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\"/>\n"
    "  <ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">\n"
    "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(0.000000,0.000000,0.500000)\" Size=\"1\" "
    "Color=\"(1.000,1.000,1.000,1.000)\"/>\n"
    "  </ParticleEmitter>\n"
    " </ParticleBatch>\n"
    " <ParticleInstance/>\n"
    "</ParticleSystem>\n";

struct ParticleSystemGL : RenderCoreTest {
    std::string log;
    char old[4096] = {};
    bool Start() {
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        ParticleSystem_Init();
        return ParticleSystem_InitRender();
    }
    void TearDown() override {
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        SetCameraMatrices(M4D(), M4D());
        RenderCoreTest::TearDown();
    }
    // One frame of the game's particle calls on a black target.
    void Frame() {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        RenderMultiplier = 1;
        SetCameraMatrices(M4D(), M4D());
        SetWorldIdentity();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
        cache->SetCullMode(1);
        ParticleSystem_SetFrameTime(1.0f / 30.0f);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
        ParticleSystem_EndFrame();
        cache->EndScene();
        device->Present();
    }
};

} // namespace

TEST_F(ParticleSystemGL, ALoadedSpriteLandsInTheMiddleRecordedOrDrawnAtOnce) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // The document as a data file of the test's own folder.
    {
        FILE* f = std::fopen("sprite.ps.xml", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(kSprite, f);
        std::fclose(f);
    }
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("sprite.ps.xml")) << log;
    auto centre = [this] {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        return device->GetPresentedFrame(&w, &h, &pixels) ? pixels[32 * w + 32] & 0xFFFFFFu : 0xDEADu;
    };
    // Loaded, it stays off until switched on.
    Frame();
    EXPECT_EQ(centre(), 0u);
    ps.SetActive(true);
    for (int cb : {1, 0}) {
        SCOPED_TRACE(cb);
        GetParticleVars().ps_cb = cb;
        for (int i = 0; i < 3; ++i)
            Frame();
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        const uint32_t centre = pixels[32 * w + 32] & 0xFFFFFFu;
        EXPECT_GE(centre & 0xFFu, 200u) << std::hex << centre;
        EXPECT_EQ(pixels[2 * w + 2] & 0xFFFFFFu, 0u);
        EXPECT_EQ(pixels[61 * w + 61] & 0xFFFFFFu, 0u);
    }
    ps.SetActive(false);
    UnmountPacks();
}

TEST_F(ParticleSystemGL, ALitSpriteIsBrighterOnTheSideFacingTheLight) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    static CLuz light;
    light.device.position = V3D(0.45f, 0, 0.5f);
    light.range = 1.0f;
    for (int i = 0; i < 4; ++i)
        light.device.diffuse[i] = 1.0f;
    light.SetEnabled(3, true);
    PS::CParticleEmitterStatic emitter;
    PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(emitter.AddParticle());
    ASSERT_NE(p, nullptr);
    p->Position = V3D(0, 0, 0.5f);
    p->Size = 1.6f;
    p->Color = V4D(1, 1, 1, 1);
    PS::CParticleRenderLight r;
    r.SetShaderType(PS::PARTICLE_SHADER_LIGHT);
    GetParticleVars().ps_cb = 0;

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    RenderMultiplier = 1;
    SetCameraMatrices(M4D(), M4D());
    SetWorldIdentity();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    cache->SetCullMode(1);
    ParticleRender_BeginFrame();
    ASSERT_TRUE(r.Begin(nullptr));
    // White pictures for the sprite, its tint and its relief.
    for (int stage : {0, 1, 2})
        cache->SetTexture(stage, WhiteTexture());
    r.Render(0, emitter.GetParticles(), nullptr);
    r.End();
    ParticleRender_EndFrame();
    cache->EndScene();
    device->Present();
    light.SetEnabled(3, false);

    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    const uint32_t lit = pixels[32 * w + 52] & 0xFFu, dark = pixels[32 * w + 12] & 0xFFu;
    EXPECT_GT(lit, dark + 60) << lit << " against " << dark;
    EXPECT_GT(dark, 0u) << "the far side keeps its ambient share";
    EXPECT_EQ(pixels[2 * w + 2] & 0xFFFFFFu, 0u);
}
