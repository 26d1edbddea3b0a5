// The blobs pass on OpenGL (EGL surfaceless): two sprites drawn into the
// blob canvas, each darkening it by half, and the blobs renderer's end
// composing the canvas over the scene in its colour: the liquid shows where
// the sprites overlap (past the canvas's threshold) and nowhere else.
// Skipped where no OpenGL context starts.
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFrame.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"

#include <vector>

using namespace ptest;

namespace {

struct BlobsGL : RenderCoreTest {
    std::string log;
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    bool Start() {
        InstallRenderPasses();
        GetMotionEffectVars() = MotionEffectVars();
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        GetParticleVars() = ParticleVars();
        ParticleSystem_Init();
        return g_pRenderFrame && ParticleSystem_InitRender();
    }
    void TearDown() override {
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        GetMotionEffectVars() = MotionEffectVars();
        SetCameraMatrices(M4D(), M4D());
        RenderCoreTest::TearDown();
    }
    int Channel(int x, int y, int shift) const { return int((pixels[size_t(y) * w + size_t(x)] >> shift) & 0xFF); }
};

} // namespace

// Sprites 0.6 wide at x -0.15 and 0.15 on the screen, each of alpha 0.5 on a
// blend that keeps half of the canvas: one alone leaves a field of 0.5 (under
// the threshold 0.6), both 0.75. The scene is a grey clear.
TEST_F(BlobsGL, TheCanvasComposesWhereTheSpritesOverlapOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    PS::CParticleEmitterStatic emitter;
    for (float x : {-0.15f, 0.15f}) {
        PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(emitter.AddParticle());
        ASSERT_NE(p, nullptr);
        p->Position = V3D(x, 0, 0.5f);
        p->Size = 0.6f;
        p->Color = V4D(0, 0, 0, 0.5f);
    }
    PS::CParticleRenderPoint drops;
    drops.SetPass(PSI::PARTICLE_PASS_BLOBS);
    drops.SetShaderType(PS::PARTICLE_SHADER_BLOBS);
    drops.SetMaterialProperty("BlendSrc", "0");  // zero
    drops.SetMaterialProperty("BlendDest", "5"); // one less the source alpha
    drops.SetMaterialProperty("DiffuseAlpha", "1");
    PS::CParticleRenderBlobs liquid;
    liquid.SetPass(PSI::PARTICLE_PASS_BLOBS);
    liquid.SetDiffuseColor(1, 0, 0, 1);

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    RenderMultiplier = 1;
    SetCameraMatrices(M4D(), M4D());
    SetWorldIdentity();
    CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
    ASSERT_NE(scene, nullptr);
    scene->Activate(true);
    cache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040u, 1, 0);
    cache->SetCullMode(1);
    ParticleRender_BeginFrame();
    ASSERT_TRUE(drops.Begin(nullptr)) << "the blob canvas is active\n" << log;
    cache->SetTexture(0, WhiteTexture());
    drops.Render(0, emitter.GetParticles(), nullptr);
    drops.End();
    ASSERT_TRUE(liquid.Begin(nullptr));
    liquid.End();
    auto* blobs = static_cast<RT::CBlobs*>(g_pRenderFrame->GetEffect(41));
    ASSERT_TRUE(blobs && blobs->destination);
    CRenderTarget* shown = blobs->destination;
    if (!shown->IsResolved())
        shown->Resolve();
    cache->RestoreBackBuffer();
    cache->SetZEnable(false);
    g_pRenderFrame->DrawTarget(shown, D3DTEXF_POINT, true);
    FlushQueuedDraws();
    ParticleRender_EndFrame();
    cache->EndScene();
    device->Present();
    const uint32_t* p = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &p));
    pixels.assign(p, p + size_t(w) * h);

    EXPECT_GT(Channel(32, 32, 16), 150) << "the overlap takes the liquid's colour\n" << log;
    EXPECT_LT(Channel(32, 32, 8), 40);
    for (int x : {19, 45, 4, 60}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(Channel(x, 32, 16), 0x40, 4) << "one sprite alone, or none: the scene";
        EXPECT_NEAR(Channel(x, 32, 8), 0x40, 4);
    }
}
