// The connected renderers through OpenGL (EGL surfaceless) on a white frame,
// drawn through the fixed sprite program with the camera at the origin
// (positions in clip space): a beam between two points, a trail ribbon
// behind a particle and a fan triangle cover the pixels they should.
// Skipped where no OpenGL context starts.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderStrip.h"
#include "ParticleKit.h"

#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderPipeline.h"

#include <vector>

using namespace ptest;

namespace {

// Renders a few connected particles to a 64 x 64 frame and checks pixels inside and outside the
// shape they should form. Start has to succeed first; Add then puts red particles into the list in
// the order the renderer will connect them, and Draw produces the frame that Rgb samples. The
// pixel pointer is only set by a successful Draw. TearDown releases the particles through made
// after emptying the list that refers to them.
struct StripGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    PS::PtrList list;
    std::vector<PS::CParticle*> made;

    bool Start() {
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        ParticleSystem_Init();
        return ParticleSystem_InitRender() && GetFixedProgram(FIXED_SPRITE) && GetFixedProgram(FIXED_SPRITE)->program;
    }
    void TearDown() override {
        list.Clear();
        for (PS::CParticle* p : made)
            PS::DeleteHeapParticle(p);
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // Order of calls is part of the shape, since the renderers join particles in list order. Depth
    // 0.5 keeps the geometry between the near and far clip planes.
    PS::CParticleDynamic* Add(float x, float y, float size) {
        auto* p = static_cast<PS::CParticleDynamic*>(PS::CreateHeapParticle(PS::PARTICLE_DYNAMIC));
        made.push_back(p);
        p->Position = V3D(x, y, 0.5f);
        p->Size = size;
        p->Color = V4D(1, 0, 0, 1);
        list.Append(p);
        return p;
    }
    // One frame: white, then the renderer's geometry in red.
    template <class R> bool Draw(R& r) {
        if (!cache->BeginScene())
            return false;
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0);
        // Without depth test and blending, and with a white texture and a colour scale of 1, red
        // arrives in the frame as exactly 0xFF0000.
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
    // Rows run with clip y: the sprite program turns y over.
    uint32_t Rgb(int x, int y) const { return pixels[y * w + x] & 0xFFFFFFu; }
};

TEST_F(StripGL, BeamBetweenTwoPoints) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    PS::CParticleRenderBeam beam;
    Add(-0.5f, 0, 0.5f);
    Add(0.5f, 0, 0.5f);
    ASSERT_TRUE(Draw(beam));
    // x -0.5..0.5, y -0.25..0.25: columns 16..48, rows 24..40.
    EXPECT_EQ(Rgb(32, 32), 0xFF0000u);
    // The samples at (18, 26) and (46, 38) sit two pixels inside opposite corners, so a beam that
    // is too narrow or too short fails here.
    EXPECT_EQ(Rgb(18, 26), 0xFF0000u);
    EXPECT_EQ(Rgb(46, 38), 0xFF0000u);
    EXPECT_EQ(Rgb(32, 20), 0xFFFFFFu);
    EXPECT_EQ(Rgb(32, 44), 0xFFFFFFu);
    EXPECT_EQ(Rgb(12, 32), 0xFFFFFFu);
    EXPECT_EQ(Rgb(52, 32), 0xFFFFFFu);
}

TEST_F(StripGL, TrailRibbonBehindItsParticle) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    PS::CParticleRenderPointTrail trail;
    PS::CParticleDynamic* p = Add(0.5f, 0, 0.5f);
    // A particle carries no trail record until SetTrailInfo(true) makes one, so this must come
    // before TrailInfo is used.
    p->SetTrailInfo(true);
    p->TrailInfo->count = 2;
    // Points run from the newest to the oldest. The head segment covers columns 48 down to 32 and
    // the tail segment 32 down to 16, so column 8 must stay white.
    p->TrailInfo->points[0] = V3D(0, 0, 0.5f);
    p->TrailInfo->points[1] = V3D(-0.5f, 0, 0.5f);
    ASSERT_TRUE(Draw(trail));
    EXPECT_EQ(Rgb(40, 32), 0xFF0000u) << "head segment";
    EXPECT_EQ(Rgb(24, 32), 0xFF0000u) << "tail segment";
    EXPECT_EQ(Rgb(32, 20), 0xFFFFFFu);
    EXPECT_EQ(Rgb(8, 32), 0xFFFFFFu) << "nothing past the oldest point";
}

TEST_F(StripGL, FanTriangle) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    PS::CParticleRenderFan fan;
    // In pixels the corners are (16, 16), (48, 16) and (32, 48).
    Add(-0.5f, -0.5f, 1);
    Add(0.5f, -0.5f, 1);
    Add(0, 0.5f, 1);
    ASSERT_TRUE(Draw(fan));
    EXPECT_EQ(Rgb(32, 27), 0xFF0000u) << "inside";
    // At row 18 the left edge has moved in to column 17, so column 20 is inside. At row 44 it is
    // at column 30, so column 12 is well outside.
    EXPECT_EQ(Rgb(20, 18), 0xFF0000u) << "near the first corner";
    EXPECT_EQ(Rgb(12, 44), 0xFFFFFFu) << "beside the apex";
    EXPECT_EQ(Rgb(32, 8), 0xFFFFFFu) << "below the base";
}

} // namespace
