// The point-list and scorer renderers through OpenGL (EGL surfaceless) on a
// white frame, drawn through the fixed sprite program (positions in clip
// space): a four-point strip fills its square and a scorer quad covers the
// screen rectangle its position and size give. Skipped where no OpenGL
// context starts.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderScreen.h"
#include "ParticleKit.h"

#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"

#include <vector>

using namespace ptest;

namespace {

// Each test draws one frame of particle geometry and compares single pixels of the presented
// image. Start brings up the device and particle system and must succeed before anything else
// runs. The tests then fill the shared list, Draw renders that list, and Rgb reads the pixels Draw
// left behind. Those pixels begin as a null pointer, so Rgb may only follow a Draw that returned
// true. Particles belong to made, not to the list, and TearDown frees them.
struct PolygonGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    PS::PtrList list;
    std::vector<PS::CParticle*> made;
    RenderVars saved;

    bool Start() {
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        saved = GetRenderVars();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        ParticleSystem_Init();
        return ParticleSystem_InitRender() && GetFixedProgram(FIXED_SPRITE) && GetFixedProgram(FIXED_SPRITE)->program;
    }
    void TearDown() override {
        // The list holds plain pointers to the particles in made, so it is emptied before they are
        // deleted, and the particle system goes down after both.
        list.Clear();
        for (PS::CParticle* p : made)
            PS::DeleteHeapParticle(p);
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        if (device)
            GetRenderVars() = saved;
        RenderCoreTest::TearDown();
    }
    template <class R> bool Draw(R& r) {
        if (!cache->BeginScene())
            return false;
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0);
        // With the depth test and blending off, a covered pixel takes exactly the drawn colour, so
        // the tests can compare for equality.
        cache->SetZEnable(false);
        cache->SetAlphaBlendEnable(false);
        cache->SetCullMode(1);
        CFixedProgram* sprite = GetFixedProgram(FIXED_SPRITE);
        cache->SetShaderProgram(sprite->program, sprite->hasVertex, sprite->hasPixel);
        cache->SetTexture(0, WhiteTexture());
        ParticleRender_BeginFrame();
        ParticleRender_SetColorScale(1.0f);
        r.Render(0, list, nullptr);
        ParticleRender_EndFrame();
        cache->EndScene();
        device->Present();
        return device->GetPresentedFrame(&w, &h, &pixels) && w == 64;
    }
    // The top byte is masked off, so whatever alpha the frame holds does not affect a comparison.
    uint32_t Rgb(int x, int y) const { return pixels[y * w + x] & 0xFFFFFFu; }
};

TEST_F(PolygonGL, StripFillsItsSquare) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    PS::CParticleRenderPointList r;
    auto* p = static_cast<PS::CParticlePointList*>(PS::CreateHeapParticle(PS::PARTICLE_POINTLIST));
    made.push_back(p);
    list.Append(p);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners)
        p->NewPoint()->Position = V3D(c[0], c[1], 0.5f);
    p->SetColor(1, 0, 0, 1);
    ASSERT_TRUE(Draw(r));
    // Clip -0.5..0.5 maps to (c + 1) x 32, that is columns and rows 16..48. The samples at 18 and
    // 46 lie just inside two opposite corners, while 8 and 56 lie outside.
    EXPECT_EQ(Rgb(32, 32), 0xFF0000u);
    EXPECT_EQ(Rgb(18, 18), 0xFF0000u);
    EXPECT_EQ(Rgb(46, 46), 0xFF0000u);
    EXPECT_EQ(Rgb(8, 32), 0xFFFFFFu);
    EXPECT_EQ(Rgb(32, 56), 0xFFFFFFu);
}

TEST_F(PolygonGL, ScorerQuadAtItsScreenPlace) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // At a ratio of 1 the scorer quad is as wide as it is high, so the expected rectangle is a
    // square.
    GetRenderVars().CameraAspectRatio = 1.0f;
    PS::CParticleRenderScorer r;
    auto* p = static_cast<PS::CParticleStatic*>(PS::CreateHeapParticle(PS::PARTICLE_STATIC));
    made.push_back(p);
    list.Append(p);
    // The quad reaches Size to each side of Position: 0.25 - 0.25 = 0 and 0.25 + 0.25 = 0.5.
    p->Position = V3D(0.25f, 0.25f, 0);
    p->Size = 0.25f;
    p->Color = V4D(0, 0, 1, 1);
    ASSERT_TRUE(Draw(r));
    // x and y 0.0..0.5: columns and rows 32..48.
    EXPECT_EQ(Rgb(40, 40), 0x0000FFu);
    EXPECT_EQ(Rgb(34, 46), 0x0000FFu);
    EXPECT_EQ(Rgb(24, 40), 0xFFFFFFu);
    EXPECT_EQ(Rgb(40, 24), 0xFFFFFFu);
    EXPECT_EQ(Rgb(52, 52), 0xFFFFFFu);
}

} // namespace
