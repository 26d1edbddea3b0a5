// The shared particle buffers through OpenGL (EGL surfaceless) on a white
// frame: two quads in packed colours recorded on the worker for pass 5 and
// replayed, and a quad drawn at once with colour word 0, land where they
// should, drawn through the fixed sprite program (positions in clip space).
// A corona's occlusion query over the depth buffer fades it one frame late.
// Skipped where no OpenGL context starts.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "ParticleKit.h"

#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderPipeline.h"

#include <cmath>
#include <cstdlib>

using namespace ptest;

namespace {

// Compares with a small tolerance, because a matrix that was multiplied together can miss the
// exact values by rounding.
bool IsIdentity(const M4D& m) {
    const M4D identity;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - identity.m[i]) > 1e-6f)
            return false;
    return true;
}

struct ParticleGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    std::vector<PS::CParticleSystem*> systems;

    // Brings up the device and then the particle runtime and its drawing side, and returns false
    // when any needed part is missing. Each test calls it first and skips on false, so nothing
    // else here may run before it.
    bool Start() {
        if (!UseGL(64, 64))
            return false;
        // The tests read the pixels after Present, so the device has to keep that frame.
        device->SetKeepPresentedFrame(true);
        Restore();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        RegisterTestKinds();
        ParticleSystem_Init();
        return ParticleSystem_InitRender() && GetFixedProgram(FIXED_SPRITE) && GetFixedProgram(FIXED_SPRITE)->program;
    }
    void TearDown() override {
        // The order is the reverse of the start: the systems go while the runtime still stands,
        // then the drawing side, then the runtime, and the device with the base class.
        for (PS::CParticleSystem* s : systems)
            delete s;
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    // On the 64 pixel frame a half size of 0.25 is 8 pixels, so a quad centred at x -0.5 covers
    // about columns 8 to 24 and its middle is column 16.
    TestEmitter* AddQuad(PS::CParticleBatch* batch, float x, float y, const float rgb[3]) {
        TestEmitter* e = new TestEmitter;
        e->live = 1;
        e->quads = 1;
        e->at = V3D(x, y, 0.5f);
        e->half = 0.25f;
        e->colour = PackParticleColor(rgb, 1.0f);
        batch->AddEmitter(e);
        return e;
    }
    // Alpha is masked off so that colours compare as plain RGB. Row 0 is the top of the frame.
    uint32_t Rgb(int x, int y) const { return pixels[y * w + x] & 0xFFFFFFu; }
    float CoronaAlphaAfterTwoFrames(bool covered);
};

TEST_F(ParticleGL, RecordedAndImmediateQuadsLandAtTheirPixels) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    Built b = MakeSystem("d", 5, true, 2);
    systems.push_back(b.system);
    // The emitter that came with the system is taken out, so the two quads added below account for
    // both recorded commands.
    b.batch->RemoveEmitter(b.emitter);
    ParticleRender_SetColorScale(1.0f);
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
    // The sprite program turns y over: y -0.5 lands in the top half.
    AddQuad(b.batch, -0.5f, -0.5f, red);
    AddQuad(b.batch, 0.5f, 0.5f, green);
    // The emitters were added by hand, so the system's counts are brought up to date before it is
    // registered.
    b.system->CountParticles();
    ParticleSystem_Register(b.system);

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0));
    // With depth test and blending off, each quad replaces the white below it and its exact colour
    // can be compared.
    cache->SetZEnable(false);
    cache->SetAlphaBlendEnable(false);
    CFixedProgram* sprite = GetFixedProgram(FIXED_SPRITE);
    cache->SetShaderProgram(sprite->program, sprite->hasVertex, sprite->hasPixel);
    cache->SetTexture(0, WhiteTexture());
    // The quads are recorded on the worker, so the command count and the pass may be used only
    // after the wait.
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    EXPECT_EQ(ParticleRender_CommandCount(), 2);
    ParticleSystem_RenderPass(5);
    // The pass leaves culling on; the quad's caller sets its own states.
    cache->SetCullMode(1);
    ParticleRender_DrawQuad(0, 0, 0.5f, 0.125f);
    ParticleSystem_EndFrame();
    cache->EndScene();
    device->Present();
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    ASSERT_EQ(w, 64u);
    // Clip position -0.5 maps to pixel (-0.5 + 1) * 32 = 16 and 0.5 maps to 48. The two white
    // corners at (16, 48) and (48, 16) would be coloured if y were turned the wrong way.
    EXPECT_EQ(Rgb(16, 16), 0xFF0000u);
    EXPECT_EQ(Rgb(48, 48), 0x00FF00u);
    EXPECT_EQ(Rgb(32, 32), 0x000000u);
    EXPECT_EQ(Rgb(2, 2), 0xFFFFFFu);
    EXPECT_EQ(Rgb(16, 48), 0xFFFFFFu);
    EXPECT_EQ(Rgb(48, 16), 0xFFFFFFu);
    // Ten pixels above the centre is past the small black quad, so this checks its size as well as
    // its place.
    EXPECT_EQ(Rgb(32, 22), 0xFFFFFFu);
}

TEST_F(ParticleGL, AWorkerFlushDrawsWhatNoFlushDraws) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    Built b = MakeSystem("d", 5, true, 2);
    systems.push_back(b.system);
    b.batch->RemoveEmitter(b.emitter);
    ParticleRender_SetColorScale(1.0f);
    const float red[3] = {1, 0, 0}, green[3] = {0, 1, 0};
    // The red quad's runs overflow on the worker; with "ps_flush" the green
    // one goes to the other pair.
    AddQuad(b.batch, -0.5f, -0.5f, red)->onSubmit = [] { ParticleRender_HandleOverflow(); };
    AddQuad(b.batch, 0.5f, 0.5f, green);
    b.system->CountParticles();
    ParticleSystem_Register(b.system);
    std::vector<uint32_t> seen[2];
    // The same system is drawn in two frames that differ only in this setting, so the pixels of
    // both can be compared directly.
    for (int flush : {0, 1}) {
        SCOPED_TRACE(flush);
        GetParticleVars().ps_flush = flush;
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1, 0));
        cache->SetZEnable(false);
        cache->SetAlphaBlendEnable(false);
        CFixedProgram* sprite = GetFixedProgram(FIXED_SPRITE);
        cache->SetShaderProgram(sprite->program, sprite->hasVertex, sprite->hasPixel);
        cache->SetTexture(0, WhiteTexture());
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        // An ASSERT, because the next line reads commands 0 and 1.
        ASSERT_EQ(ParticleRender_CommandCount(), 2);
        // Without the flush both commands share one vertex buffer; with it the second command must
        // use another.
        EXPECT_EQ(ParticleRender_CommandAt(0).vertexBuffer != ParticleRender_CommandAt(1).vertexBuffer, flush == 1);
        ParticleSystem_RenderPass(5);
        ParticleSystem_EndFrame();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        // Rows are the outer loop, so the order is top left, top right, bottom left, bottom right:
        // red, white, white, green.
        for (int y : {16, 48})
            for (int x : {16, 48})
                seen[flush].push_back(Rgb(x, y));
    }
    EXPECT_EQ(seen[0], (std::vector<uint32_t>{0xFF0000u, 0xFFFFFFu, 0xFFFFFFu, 0x00FF00u}));
    EXPECT_EQ(seen[1], seen[0]);
}

// A corona at the centre, 0.5 deep, seen through a frame whose depth holds a
// nearer square (covered) or nothing: its alpha after the second frame.
float ParticleGL::CoronaAlphaAfterTwoFrames(bool covered) {
    // The corona stands alone, outside any system, so it is submitted by hand below instead of by
    // a pass. Its particle belongs to it and is read before it goes out of scope.
    PS::CParticleEmitterCorona corona;
    corona.SetOcclusionQuery(true);
    corona.OcclusionScreenSize = 0.25f;
    corona.Alpha = 0.8f;
    PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(corona.NewParticle());
    p->Color = V4D(1, 1, 1, 1);
    M4D placement;
    placement.SetTranslation(V3D(0, 0, 0.5f));
    TestRender render;
    // One frame is not enough: the query made in the first gives its result to the second.
    for (int frame = 0; frame < 2; ++frame) {
        // The value -1 lies outside both ranges the test accepts, so a scene that does not start
        // shows up as a failure.
        if (!cache->BeginScene())
            return -1;
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        // Depth is cleared along with colour, since a square left from an earlier frame would hide
        // the corona in the uncovered case.
        ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1, 0);
        CFixedProgram* sprite = GetFixedProgram(FIXED_SPRITE);
        cache->SetShaderProgram(sprite->program, sprite->hasVertex, sprite->hasPixel);
        cache->SetTexture(0, WhiteTexture());
        cache->SetCullMode(1);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        // The square is drawn before the corona, because the query tests against the depth present
        // at that moment. At 0.2 it is nearer than the corona at 0.5.
        if (covered) {
            cache->SetZEnable(true);
            cache->SetZWriteEnable(true);
            cache->SetZFunc(4);
            ParticleRender_DrawQuad(0, 0, 0.2f, 0.5f);
        }
        corona.SubmitToRender(0, &render, &placement);
        ParticleSystem_EndFrame();
        cache->EndScene();
        device->Present();
    }
    return p->Color.w;
}

TEST_F(ParticleGL, CoronaBehindANearerSquareFadesOneFrameLater) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // The positions are given directly in clip space, so any other camera would move the corona
    // away from the square and make the alphas meaningless.
    ASSERT_TRUE(IsIdentity(ParticleRender_Camera().viewProjection)) << "the test places the corona in clip space";
    EXPECT_NEAR(CoronaAlphaAfterTwoFrames(true), 0.0f, 0.05f);
    // Unhidden, the corona reaches its full Alpha of 0.8, which shows that the zero above comes
    // from the square and not from a query that never answers.
    EXPECT_NEAR(CoronaAlphaAfterTwoFrames(false), 0.8f, 0.05f);
}

} // namespace
