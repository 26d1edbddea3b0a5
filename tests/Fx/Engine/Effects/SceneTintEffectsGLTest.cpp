// The sky tint and the global light as the player sees them, drawn on OpenGL
// (EGL surfaceless): the sample sky tint shows the colour it is given and
// follows a fade, and a lit grey sprite darkens as the light ramps down.
// Skipped where no OpenGL context starts.
#include "EffectsGLFixture.h"
#include "Engine3d/Engine/Luz.h"
#include "Fx/Engine/Effects/EffectSkyTint.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"

#include <cstdlib>

using namespace Effects;

namespace {

struct SceneTintGL : EffectsGLTest {
    bool Start() { return StartEffects(); }
    // The frame's start as the game runs it: the multiplier comes from the
    // global light.
    void BeginFrame() {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        SetCameraMatrices(M4D(), M4D());
        SetWorldIdentity();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
        cache->SetCullMode(1);
    }
    void EndFrame() {
        cache->EndScene();
        device->Present();
    }
    uint32_t Pixel(uint32_t x, uint32_t y) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        return device->GetPresentedFrame(&w, &h, &pixels) ? pixels[y * w + x] & 0xFFFFFFu : 0xDEADBEEFu;
    }
};

const char* const kSkyGL = "EFFECT_SKYTINT\xB7" "Test";
const char* const kLightGL = "EFFECT_GLOBALLIGHT";

uint32_t RedOf(uint32_t c) {
    return (c >> 16) & 0xFF;
}
uint32_t GreenOf(uint32_t c) {
    return (c >> 8) & 0xFF;
}
uint32_t BlueOf(uint32_t c) {
    return c & 0xFF;
}

} // namespace

TEST_F(SceneTintGL, TheSampleSkyTintShowsItsColourAndFollowsAFade) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // The sample file in the scratch data root.
    const std::string copy = "mkdir -p FX/Sky && cp '" + SourceData() + "FX/Sky/SkyTint.ps.xml' FX/Sky/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    fx->InitEffect(kSkyGL, 1, "FX/Sky/SkyTint.ps.xml");
    ASSERT_TRUE(fx->BeginEffect(kSkyGL, "sky")) << log;
    auto* sky = dynamic_cast<CEffectSkyTint*>(fx->FindByName("sky"));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->GetEmitter(), nullptr) << log;
    // In front of the test's plain camera rather than high above the level.
    sky->GetEmitter()->SetTranslation(V3D(0, 0, 0.5f));

    auto frame = [this](float dt) {
        fx->UpdateAll(dt);
        BeginFrame();
        ParticleSystem_SetFrameTime(dt);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        ParticleSystem_RenderPass(PSI::PARTICLE_PASS_SKY);
        ParticleSystem_EndFrame();
        EndFrame();
        return Pixel(32, 32);
    };

    fx->EffectSet(kSkyGL, "sky", "Color (1,0,0)");
    const uint32_t red = frame(0.25f);
    EXPECT_GT(RedOf(red), 40u) << std::hex << red << "\n" << log;
    EXPECT_LE(GreenOf(red), 2u) << std::hex << red;
    EXPECT_LE(BlueOf(red), 2u) << std::hex << red;
    EXPECT_EQ(Pixel(2, 2), red) << "the sky particle covers the frame";

    // A step shows the colour of the fade's time at its start: the third of
    // four shows red and blue about equally, the fourth only blue.
    fx->EffectSet(kSkyGL, "sky", "FadeTo 1,(0,0,1)");
    EXPECT_EQ(frame(0.25f), red);
    const uint32_t quarter = frame(0.25f);
    EXPECT_GT(RedOf(quarter), BlueOf(quarter) + 40) << std::hex << quarter;
    const uint32_t half = frame(0.25f);
    EXPECT_NEAR(double(RedOf(half)), RedOf(red) / 2.0, 4.0) << std::hex << half;
    EXPECT_NEAR(double(BlueOf(half)), RedOf(red) / 2.0, 4.0) << std::hex << half;
    const uint32_t blue = frame(0.25f);
    EXPECT_LE(RedOf(blue), 2u) << std::hex << blue;
    EXPECT_NEAR(double(BlueOf(blue)), double(RedOf(red)), 2.0) << std::hex << blue;

    // Ended, the sky draws nothing.
    EXPECT_TRUE(fx->EndEffect(kSkyGL, "sky"));
    EXPECT_EQ(frame(0.25f), 0u);
}

TEST_F(SceneTintGL, ALitGreySpriteDarkensAsTheGlobalLightRamps) {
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
    p->Color = V4D(0.5f, 0.5f, 0.5f, 1);
    PS::CParticleRenderLight r;
    r.SetShaderType(PS::PARTICLE_SHADER_LIGHT);
    auto draw = [&] {
        BeginFrame();
        ParticleRender_BeginFrame();
        ASSERT_TRUE(r.Begin(nullptr));
        for (int stage : {0, 1, 2})
            cache->SetTexture(stage, WhiteTexture());
        r.Render(0, emitter.GetParticles(), nullptr);
        r.End();
        ParticleRender_EndFrame();
        EndFrame();
    };

    fx->InitEffect(kLightGL, 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kLightGL, "dim"));
    ASSERT_TRUE(fx->EffectSet(kLightGL, "dim", "ValueRamp 1,0.25,2"));
    uint32_t seen[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            fx->UpdateAll(1.0f);
        draw();
        seen[i] = Pixel(52, 32);
        EXPECT_EQ(RedOf(seen[i]), BlueOf(seen[i])) << "stays grey " << std::hex << seen[i];
    }
    light.SetEnabled(3, false);
    EXPECT_FLOAT_EQ(GetRenderCoreVars().R_GlobalMult, 0.25f);
    EXPECT_FALSE(fx->IsEffectLive("dim")) << "the ramp ended";
    EXPECT_GT(BlueOf(seen[0]), 60u) << std::hex << seen[0];
    EXPECT_GT(BlueOf(seen[0]), BlueOf(seen[1]) + 15) << BlueOf(seen[0]) << " then " << BlueOf(seen[1]);
    EXPECT_GT(BlueOf(seen[1]), BlueOf(seen[2]) + 15) << BlueOf(seen[1]) << " then " << BlueOf(seen[2]);
}
