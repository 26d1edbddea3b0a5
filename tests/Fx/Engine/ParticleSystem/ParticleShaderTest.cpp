// The particle shaders and the renderer base's Begin and End on the
// recording device: the table and its switch, the define lists, the
// constants Apply writes per variant, the soft variants without a G-buffer,
// the nearest light and the projector, the colour scale, the recording context against immediate binding, and
// the frame effects the blobs, reduction and god-rays passes begin.
#include "ParticleKit.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"

using namespace ptest;

namespace {

// The type and the defer answer are plain fields, so one test can pose as a point or a beam
// renderer and another can have its draws recorded. Begin, End and the material come from the base
// class.
struct ShaderRender : PS::CParticleRender {
    int type = 903;
    bool defer = false;
    int GetType() const override { return type; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_SHADERTEST"; }
    bool CanDefer() const override { return defer; }
};

// Ignores the renderer it is asked about. A result of 250 therefore shows that the source was
// consulted, and any other value that it was not.
bool SoftZ250(const PS::CParticleRender*, float* d) {
    *d = 250;
    return true;
}

// Gives an empty vector for a constant that was not written, so that comparing it with expected
// values fails. Index the result only where the constant is known to be written. n must not exceed
// the constant's size: 4 for a vector, 16 for a matrix.
std::vector<float> Written(PS::CParticleShader* s, int handle, int n = 4) {
    if (!s->WasWritten(handle))
        return {};
    return std::vector<float>(s->LastWritten(handle), s->LastWritten(handle) + n);
}

// The lights are static and outlive the test that enables them, so TearDown has to switch them off
// or they would count as active in the next test.
CLuz* ShaderLights() {
    static CLuz lights[2];
    return lights;
}

struct ParticleShaderTest : RenderCoreTest {
    std::string log;
    float savedMult = 1;
    // Read when the fixture is constructed, before the test body runs. A test can therefore change
    // the setting ahead of Start and TearDown still restores the earlier value.
    int savedGBuffer = GetRenderPipelineVars().RT_GBuffer;
    // Sets up in order: passes, log and settings, device, open scene, camera, then the particle
    // system and its render side. The log is attached early because the shader start-up writes to
    // it. Start returns void because the ASSERT macros need that; a failure in one ends Start, not
    // the test that called it.
    void Start(bool passes = false) {
        // The frame the game makes, with its G-buffer, whose depth the soft
        // variants read: a test must not lean on an earlier one's registry.
        InstallRenderPasses();
        if (passes) {
            GetSceneSettingVars().RT_HDRPostFX = 1;
            EngineAppState().lastMenuFrame = RenderFrameCounter() + 1000;
        }
        SetDebugSink(LogSink, &log);
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        PS::GetParticleShaderVars() = PS::ParticleShaderVars();
        UseRecording(320, 240);
        Restore();
        ASSERT_TRUE(cache->BeginScene());
        // The view stays the identity, so the camera is at the origin looking along +z. The
        // frame-effect test relies on this for what lies ahead and what lies behind.
        M4D view, proj;
        ASSERT_TRUE(proj.SetPerspective(1.2f, 1, 1, 10000));
        ASSERT_TRUE(SetCameraMatrices(view, proj));
        // Taken before a test sets its own multiplier. If Start ends before this point, TearDown
        // puts back the initial 1.
        savedMult = RenderMultiplier;
        RegisterTestKinds();
        ASSERT_TRUE(ParticleSystem_Init());
        ASSERT_TRUE(ParticleSystem_InitRender());
    }
    void TearDown() override {
        for (int i = 0; i < 2; ++i)
            ShaderLights()[i].SetEnabled(3, false);
        // SoftZ250 must not stay installed past its test; the next render start puts its own
        // source in place.
        PS::SetParticleSoftZSource(nullptr);
        // The frame's camera copy too: the tests after these read it.
        SetCameraMatrices(M4D(), M4D());
        // Beginning a frame clears per-frame state such as the begun blobs, which a test may leave
        // set, and the matching end closes that frame again.
        ParticleRender_BeginFrame();
        ParticleRender_EndFrame();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        // Closes the scene that Start opened. The cache can be null when the set-up did not get
        // that far.
        if (cache)
            cache->EndScene();
        RenderMultiplier = savedMult;
        // The particle tests after these place things with identity matrices.
        SetCameraMatrices(M4D(), M4D());
        GetParticleVars() = ParticleVars();
        PS::GetParticleShaderVars() = PS::ParticleShaderVars();
        GetRenderPipelineVars().RT_GBuffer = savedGBuffer;
        SetDebugSink(nullptr, nullptr);
        // The base class goes last, since the steps above still use what it holds.
        RenderCoreTest::TearDown();
    }
};

} // namespace

// Valid kinds run from 1 to 20, with 0 and 21 as the null answers on either side. A handle's stage
// tells where a constant lives: World and ColorMult are in stage 1, the soft distance, projector
// and split matrices in stage 2, and 0 means that the variant has no such constant, as with
// LightPos in kind 1.
TEST_F(ParticleShaderTest, TableDefinesAndTheShaderSwitch) {
    Start();
    EXPECT_NE(log.find("ParticleShader_Init\n"), std::string::npos);
    for (int i = 1; i <= 20; ++i) {
        PS::CParticleShader* s = PS::GetParticleShader(i);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->GetKind(), i);
        EXPECT_NE(s->GetProgram()->GetVertexShader(), nullptr) << i;
        EXPECT_NE(s->GetProgram()->GetPixelShader(), nullptr) << i;
        EXPECT_EQ(s->Handle(PS::PSC_World).stage, 1) << i;
        EXPECT_EQ(s->Handle(PS::PSC_ColorMult).stage, 1) << i;
    }
    EXPECT_EQ(log.find("did not compile"), std::string::npos) << log;
    EXPECT_STREQ(PS::GetParticleShader(1)->GetDefineList(), "SPLIT_SHADOWMAP_3;");
    EXPECT_STREQ(PS::GetParticleShader(3)->GetDefineList(), "SCORER;SCORER_Z;SPLIT_SHADOWMAP_3;");
    EXPECT_EQ(PS::GetParticleShader(6)->Handle(PS::PSC_SoftZDistance).stage, 2);
    EXPECT_EQ(PS::GetParticleShader(9)->Handle(PS::PSC_matProjector).stage, 2);
    EXPECT_EQ(PS::GetParticleShader(15)->Handle(PS::PSC_ShadowMap_MatSplit).stage, 2);
    EXPECT_EQ(PS::GetParticleShader(1)->Handle(PS::PSC_LightPos).stage, 0);
    EXPECT_EQ(PS::GetParticleShader(0), nullptr);
    EXPECT_EQ(PS::GetParticleShader(21), nullptr);
    // The switch is looked at on each request, so variants that are already built are withheld at
    // once.
    PS::GetParticleShaderVars().ps_shaders = 0;
    EXPECT_EQ(PS::GetParticleShader(1), nullptr);

    // Off at device start: no variant until the next start.
    ParticleSystem_CleanUpRender();
    // Starting with the switch off counts as success although nothing is built. Turning it on
    // afterwards does not build the table either, so each kind stays null.
    EXPECT_TRUE(PS::ParticleShader_Init());
    PS::GetParticleShaderVars().ps_shaders = 1;
    for (int i = 0; i <= 21; ++i)
        EXPECT_EQ(PS::GetParticleShader(i), nullptr) << i;
}

// A frame without a G-buffer has no depth for the soft variants to read.
TEST_F(ParticleShaderTest, SoftVariantsDrawPlainWithoutAGBuffer) {
    // Set ahead of Start, which installs the render passes and with them the G-buffer.
    GetRenderPipelineVars().RT_GBuffer = 0;
    Start();
    ASSERT_EQ(RT::GetGBuffer(), nullptr);
    // Both soft kinds must give the very same object as DEFAULT, not a soft variant with a missing
    // input. The decal kind is not replaced and keeps its own program.
    for (int kind : {PS::PARTICLE_SHADER_SOFTZ, PS::PARTICLE_SHADER_SOFTZSHADOW})
        EXPECT_EQ(PS::GetParticleShader(kind), PS::GetParticleShader(PS::PARTICLE_SHADER_DEFAULT)) << kind;
    EXPECT_EQ(PS::GetParticleShader(PS::PARTICLE_SHADER_DECAL)->GetKind(), PS::PARTICLE_SHADER_DECAL);
}

TEST_F(ParticleShaderTest, ApplyWritesEachVariantsConstants) {
    Start();
    ShaderRender r;
    r.SetAlpha(0.5f);
    PS::CParticleShader* def = PS::GetParticleShader(PS::PARTICLE_SHADER_DEFAULT);
    def->Apply(&r, nullptr);
    // Red, green and blue carry "ps_colormod", 2 by default, and the fourth value is the
    // renderer's alpha. With the setting at 1 and full alpha the result below is four ones.
    EXPECT_EQ(Written(def, PS::PSC_ColorMult), (std::vector<float>{2, 2, 2, 0.5f}));
    EXPECT_EQ(cache->GetVertexProgram(), def->GetProgram());
    EXPECT_EQ(cache->GetPixelProgram(), def->GetProgram());
    EXPECT_FALSE(def->WasWritten(PS::PSC_WorldView));
    GetParticleVars().ps_colormod = 1;
    r.SetAlpha(1);
    def->Apply(&r, nullptr);
    EXPECT_EQ(Written(def, PS::PSC_ColorMult), (std::vector<float>{1, 1, 1, 1}));

    // SOFTZ: the point renderer's own distance through the source the
    // render start installs, 100 for any other.
    PS::CParticleShader* soft = PS::GetParticleShader(PS::PARTICLE_SHADER_SOFTZ);
    PS::CParticleShader* softShadow = PS::GetParticleShader(PS::PARTICLE_SHADER_SOFTZSHADOW);
    ASSERT_EQ(soft->GetKind(), PS::PARTICLE_SHADER_SOFTZ);
    ASSERT_EQ(softShadow->GetKind(), PS::PARTICLE_SHADER_SOFTZSHADOW);
    // Two distances go through the same shaders, so the second must replace the first. Neither
    // equals the general 100, which would otherwise hide a source that was not asked.
    for (float distance : {250.0f, 40.0f}) {
        PS::CParticleRenderPoint point;
        point.SoftZDistance = distance;
        soft->Apply(&point, nullptr);
        EXPECT_FLOAT_EQ(Written(soft, PS::PSC_SoftZDistance)[0], distance);
        softShadow->Apply(&point, nullptr);
        EXPECT_FLOAT_EQ(Written(softShadow, PS::PSC_SoftZDistance)[0], distance);
    }
    PS::SetParticleSoftZSource(SoftZ250);
    r.type = PS::PARTICLE_RENDER_POINT;
    soft->Apply(&r, nullptr);
    EXPECT_FLOAT_EQ(Written(soft, PS::PSC_SoftZDistance)[0], 250);
    // The source installed above would still answer 250. Getting 100 shows that it is not used for
    // a beam renderer.
    r.type = PS::PARTICLE_RENDER_BEAM;
    soft->Apply(&r, nullptr);
    EXPECT_FLOAT_EQ(Written(soft, PS::PSC_SoftZDistance)[0], 100);

    // The alpha-test switch is written every time.
    const struct {
        int setting;
        bool flag;
        uint32_t enabled;
    } cases[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}};
    // The test is on only when both the setting and the renderer's flag are. The first case leaves
    // it on, so the zeros that follow prove that the off state is written too and not merely left
    // out.
    for (const auto& c : cases) {
        PS::GetParticleShaderVars().ps_alphatest = c.setting;
        r.SetAlphaTest(c.flag);
        r.SetAlphaTestCmp(PS::CMP_GREATEREQUAL);
        def->Apply(&r, nullptr);
        EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ALPHATEST), c.enabled) << c.setting << c.flag;
    }

    // No sky light: the sun comes from straight above.
    PS::CParticleShader* fake = PS::GetParticleShader(PS::PARTICLE_SHADER_FAKELIGHT);
    fake->Apply(&r, nullptr);
    // The fourth value 0 marks a direction; the point lights in the next test carry 1 there.
    EXPECT_EQ(Written(fake, PS::PSC_LightPos), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_TRUE(fake->WasWritten(PS::PSC_matViewProjectionInv));

    PS::CParticleShader* decal = PS::GetParticleShader(PS::PARTICLE_SHADER_DECAL);
    decal->Apply(&r, nullptr);
    EXPECT_TRUE(decal->WasWritten(PS::PSC_WorldView));
    EXPECT_TRUE(decal->WasWritten(PS::PSC_matViewProjectionInv));
}

TEST_F(ParticleShaderTest, NearestLightAndProjector) {
    Start();
    PS::CParticleShader* light = PS::GetParticleShader(PS::PARTICLE_SHADER_LIGHT);
    // With no active light nothing is written, so the constants stay untouched instead of
    // receiving a zero light.
    light->SetNearestLight(V3D(0, 0, 0));
    EXPECT_FALSE(light->WasWritten(PS::PSC_LightPos));
    EXPECT_FALSE(light->WasWritten(PS::PSC_LightColor));

    RenderMultiplier = 2;
    CLuz* l = ShaderLights();
    const V3D at[2] = {V3D(10, 0, 0), V3D(-10, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        l[i].device.position = at[i];
        // The ranges 40 and 41 tell the two lights apart. The diffuse 0.5 times the multiplier 2
        // gives the colour 1 expected below.
        l[i].range = 40.0f + float(i);
        l[i].device.diffuse[0] = 0.5f;
        l[i].SetEnabled(3, true);
    }
    ASSERT_EQ(GetActiveLightCount(), 2);
    // The point (0, 5, 0) is equally far from both lights, and the first active one wins the tie.
    // Its place in the active list is looked up, not assumed. From (-9, 0, 0) the distances are 19
    // and 1, so the second light is chosen.
    const int first = GetActiveLight(0) == &l[0] ? 0 : 1;
    light->SetNearestLight(V3D(0, 5, 0));
    EXPECT_EQ(Written(light, PS::PSC_LightPos), (std::vector<float>{at[first].x, 0, 0, 1}));
    EXPECT_FLOAT_EQ(Written(light, PS::PSC_LightRange)[0], 40.0f + float(first));
    EXPECT_FLOAT_EQ(Written(light, PS::PSC_LightColor)[0], 1.0f);
    light->SetNearestLight(V3D(-9, 0, 0));
    EXPECT_FLOAT_EQ(Written(light, PS::PSC_LightPos)[0], -10);

    PS::CParticleShader* decal = PS::GetParticleShader(PS::PARTICLE_SHADER_DECAL);
    M4D projector;
    projector.SetTranslation(V3D(1, 2, 3));
    const float a[2] = {0.25f, 0.5f}, b[2] = {0.75f, 1.0f};
    // The two corner pairs share one constant, a first and then b. With the last argument true the
    // transform is the identity and depth testing is off; with false both return to normal, which
    // the second call checks.
    decal->SetProjector(projector, a, b, true);
    EXPECT_EQ(Written(decal, PS::PSC_TexCoord), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    const M4D identity;
    const std::vector<float> identityValues(identity.m, identity.m + 16);
    EXPECT_EQ(Written(decal, PS::PSC_WorldViewProj, 16), identityValues);
    // Element 12 is the x translation, here the 1 of (1, 2, 3).
    EXPECT_FLOAT_EQ(Written(decal, PS::PSC_matProjector, 16)[12], 1);
    EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZENABLE), 0u);
    decal->SetProjector(projector, a, b, false);
    EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZENABLE), 1u);
    EXPECT_NE(Written(decal, PS::PSC_WorldViewProj, 16), identityValues);
}

TEST_F(ParticleShaderTest, BeginSetsTheColourScaleAndBindsAtOnce) {
    Start();
    RenderMultiplier = 1.5f;
    ShaderRender r;
    r.SetShaderType(PS::PARTICLE_SHADER_DEFAULT);
    ASSERT_TRUE(r.Begin(nullptr));
    // The scale is the multiplier divided by "ps_colormod": 1.5 / 2 = 0.75. With the blend pair
    // set below the multiplier drops out and 0.5 is left, and the DUDV pass uses 1 without either
    // factor.
    EXPECT_FLOAT_EQ(ParticleRender_GetColorScale(), 0.5f * 1.5f);
    EXPECT_EQ(cache->GetPixelProgram(), PS::GetParticleShader(1)->GetProgram());
    r.End();

    r.SetMaterialProperty("BlendSrc", "8");
    r.SetMaterialProperty("BlendDest", "2");
    ASSERT_TRUE(r.Begin(nullptr));
    EXPECT_FLOAT_EQ(ParticleRender_GetColorScale(), 0.5f);
    r.End();
    r.SetPass(PSI::PARTICLE_PASS_DUDV);
    ASSERT_TRUE(r.Begin(nullptr));
    EXPECT_FLOAT_EQ(ParticleRender_GetColorScale(), 1.0f);
    r.End();

    // 0 or less would make the scale infinite: used as 1, logged once.
    r.SetPass(PSI::PARTICLE_PASS_MODELS);
    GetParticleVars().ps_colormod = 0;
    ASSERT_TRUE(r.Begin(nullptr));
    // The blend pair set earlier is still in force, so the multiplier of 1.5 stays out and the
    // scale is 1 / 1.
    EXPECT_FLOAT_EQ(ParticleRender_GetColorScale(), 1.0f);
    r.End();
    ASSERT_TRUE(r.Begin(nullptr));
    r.End();
    EXPECT_NE(log.find("PS: ps_colormod 0.000000 used as 1\n"), std::string::npos) << log;
    // The first and last match are the same, so two Begin calls left one line in the log.
    EXPECT_EQ(log.find("used as 1"), log.rfind("used as 1"));

    // Shaders off: the material alone.
    PS::GetParticleShaderVars().ps_shaders = 0;
    // Unbound first, so that a null program afterwards shows that Begin bound none.
    cache->SetShaderProgram(nullptr, true, true);
    ASSERT_TRUE(r.Begin(nullptr));
    EXPECT_EQ(cache->GetPixelProgram(), nullptr);
    r.End();
}

TEST_F(ParticleShaderTest, RecordedRunsCarryTheContextInsteadOfBinding) {
    Start();
    // The renderer and the emitter are handed to the batch, and the test deletes the system alone.
    // The counts are taken once everything is in place and before the system is registered.
    PS::CParticleSystem* s = new PS::CParticleSystem;
    PS::CParticleBatch* batch = s->AddBatch();
    ShaderRender* r = new ShaderRender;
    r->defer = true;
    r->SetShaderType(PS::PARTICLE_SHADER_SOFTZ);
    r->SetMaterialProperty("ZWrite", "1");
    batch->AddRender(r);
    TestEmitter* e = new TestEmitter;
    e->live = 1;
    e->quads = 1;
    e->hasBox = true;
    batch->AddEmitter(e);
    s->AddInstance();
    s->CountPassRenderers();
    s->CountParticles();
    ParticleSystem_Register(s);
    // "ps_draw" 0 still fills the buffers but records nothing.
    for (int draw : {1, 0}) {
        GetParticleVars().ps_draw = draw;
        // The first turn leaves the soft shader bound, so each turn starts from none and what is
        // found bound later belongs to its own frame.
        cache->SetShaderProgram(nullptr, true, true);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        // The draw-list job may still be filling the command list on the worker; the count is read
        // only after this wait.
        ParticleSystem_WaitWorker();
        if (draw) {
            ASSERT_EQ(ParticleRender_CommandCount(), 1);
            const ParticleCommand& c = ParticleRender_CommandAt(0);
            EXPECT_EQ(c.shader, PS::GetParticleShader(PS::PARTICLE_SHADER_SOFTZ));
            EXPECT_EQ(c.material, r->GetMaterial());
            EXPECT_EQ(c.renderer, r);
            // Recording touched no device state.
            EXPECT_EQ(cache->GetPixelProgram(), nullptr);
            // The pass replays the command, and only now does the program it carries get bound.
            ParticleSystem_RenderPass(5);
            EXPECT_EQ(cache->GetPixelProgram(), c.shader->GetProgram());
        } else {
            EXPECT_EQ(ParticleRender_CommandCount(), 0);
            // A quad takes 4 vertices of 24 bytes, 96 in all, so an empty buffer would have room
            // for the full quotient. Fewer means that the quad's vertices were written even though
            // no command was recorded.
            EXPECT_LT(ParticleRender_ItemsThatFit(4, 24, 6), int(kParticleVertexBufferBytes / 96));
        }
        ParticleSystem_EndFrame();
    }
    ParticleSystem_Unregister(s);
    delete s;
}

TEST_F(ParticleShaderTest, FrameEffectsBeginWithTheirPasses) {
    Start(true);
    g_pRenderFrame->GetTarget(8)->Activate();
    ShaderRender god;
    god.SetPass(PSI::PARTICLE_PASS_GODRAYS);
    M4D ahead;
    ahead.SetTranslation(V3D(0, 0, 100));
    // The effect is active from a successful Begin to End.
    ASSERT_TRUE(god.Begin(&ahead));
    EXPECT_NE(RT::ActiveGodRays(), nullptr);
    god.End();
    EXPECT_EQ(RT::ActiveGodRays(), nullptr);
    // Behind the camera the effect has nothing to draw: the renderer is skipped.
    M4D behind;
    behind.SetTranslation(V3D(0, 0, -100));
    // A refused Begin is not followed by End, so it must leave no effect active by itself.
    EXPECT_FALSE(god.Begin(&behind));
    EXPECT_EQ(RT::ActiveGodRays(), nullptr);

    // The reduction target is off by default: each renderer of the pass tries again.
    ShaderRender reduction;
    reduction.SetPass(PSI::PARTICLE_PASS_REDUCTION);
    EXPECT_FALSE(reduction.Begin(nullptr));
    EXPECT_FALSE(PS::ParticleReductionBegun());

    ShaderRender blobs;
    blobs.SetPass(PSI::PARTICLE_PASS_BLOBS);
    ASSERT_TRUE(blobs.Begin(nullptr));
    EXPECT_TRUE(PS::ParticleBlobsBegun());
    blobs.End();
    // Stays begun for the frame's other blob renderers, until the next frame.
    ASSERT_TRUE(blobs.Begin(nullptr));
    blobs.End();
    // The new frame clears the flag that End left set.
    ParticleRender_BeginFrame();
    EXPECT_FALSE(PS::ParticleBlobsBegun());
    ParticleRender_EndFrame();
}
