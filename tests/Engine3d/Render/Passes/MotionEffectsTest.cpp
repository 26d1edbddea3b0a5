// The motion and overlay effects on the recording device: the motion blur's
// velocity scale, its last matrix across frame gaps and camera skips, the
// refused model, the deformation terms, the motion counter and the menu's
// render request; the canvases' sizes, offset and kernel; the silhouette's
// depth modes, material filter and colour; the aberration's frames and its
// missing strip; the ghost trail made and never drawn.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/SceneFrameState.h"

#include <cmath>

using namespace RT;

namespace {

// Runs the effects on a device that records calls, so the tests check bound targets, cached states
// and the values the effects remember from their last run, not pixels.
struct MotionEffectsTest : RenderCoreTest {
    bool menuRequest = false;

    // The motion effect variables are left as they are, so a test can switch optional effects on
    // before the call. The scene opened here stays open through the test and is closed by
    // TearDown.
    void Start(uint32_t w = 640, uint32_t h = 480) {
        InstallRenderPasses();
        GetSceneSettingVars().RT_HDRPostFX = 1;
        GetSceneSettingVars().RT_Deformation = 1;
        GetRenderVars().RT_PixelMotionBlur = 1;
        EngineAppState().lastMenuFrame = 0;
        // The hook points into the fixture itself, so a test raises the menu's request by setting
        // menuRequest. TearDown has to take the pointer back before the fixture is destroyed.
        GetEngineSceneHooks().menuCaptureRequest = &menuRequest;
        UseRecording(w, h);
        Restore();
        ASSERT_NE(g_pRenderFrame, nullptr);
        ASSERT_TRUE(cache->BeginScene());
        M4D view, proj;
        ASSERT_TRUE(proj.SetPerspective(1.2f, 1, 1, 10000));
        ASSERT_TRUE(SetCameraMatrices(view, proj));
        // A menu frame is recognised by its number matching the frame counter, and lastMenuFrame
        // was just set to 0. A counter of 0 would make the first frame look like one of the
        // menu's.
        if (GlobalFrameCounter() == 0)
            GlobalFrameCounter() = 100;
    }
    // The effects take the bound target as their source, so a test binds one before each IsActive
    // that is expected to succeed.
    CRenderTarget* Bind(int slot) {
        CRenderTarget* t = g_pRenderFrame->GetTarget(slot);
        t->Activate();
        return t;
    }
    CPixelMotionBlur* Blur() { return static_cast<CPixelMotionBlur*>(g_pRenderFrame->GetEffect(43)); }
    void TearDown() override {
        // The cache may not exist if the start failed, so it is checked before the scene is
        // closed.
        if (cache)
            cache->EndScene();
        // These settings are global and outlive the fixture. Putting them back keeps one test's
        // switches out of the next.
        GetMotionEffectVars() = MotionEffectVars();
        GetRenderVars().RT_PixelMotionBlur = 1;
        GetSceneSettingVars().RT_Deformation = 1;
        GetEngineSceneHooks().menuCaptureRequest = nullptr;
        SetMenuFadeWeightHook(nullptr);
        g_pCurrentModelRecord = nullptr;
        g_pCurrentMeshNode = nullptr;
        RenderClock() = sRenderClock();
        RenderCoreTest::TearDown();
    }
};

} // namespace

TEST_F(MotionEffectsTest, EveryEffectSlotHoldsItsClassAndTheOffSlotsStayEmpty) {
    // Both are optional and must be on before Start, or slots 63 and 64 would hold no effect.
    GetMotionEffectVars().RT_Silhouette = 1;
    GetMotionEffectVars().RT_GhostTrail = 1;
    Start();
    const struct {
        int slot, type;
    } cases[] = {{40, RENDEREFFECT_DEFORMATION}, {41, RENDEREFFECT_BLOBS},      {43, RENDEREFFECT_PIXELMOTIONBLUR},
                 {59, RENDEREFFECT_ABERRATION},  {63, RENDEREFFECT_GHOSTTRAIL}, {64, RENDEREFFECT_SILHOUETTE}};
    for (const auto& c : cases) {
        CRenderEffect* e = g_pRenderFrame->GetEffect(c.slot);
        ASSERT_NE(e, nullptr) << c.slot;
        EXPECT_EQ(e->GetType(), c.type);
    }
    // The reduction buffer is off by default: slot 42 stays empty.
    EXPECT_EQ(g_pRenderFrame->GetEffect(42), nullptr);
    // The ghost trail holds its two half-width squares and is never active.
    auto* ghost = static_cast<CGhostTrail*>(g_pRenderFrame->GetEffect(63));
    ASSERT_NE(ghost->targets[0], nullptr);
    // Half of the 640 pixel width gives 320, and the height is also 320, not half of 480.
    EXPECT_EQ(ghost->targets[0]->GetWidth(), 320u);
    EXPECT_EQ(ghost->targets[1]->GetHeight(), 320u);
    ASSERT_NE(ghost->material, nullptr);
    EXPECT_STREQ(ghost->material->GetName(), "GhostTrail");
    EXPECT_FLOAT_EQ(ghost->stamps[0], -100);
    EXPECT_FALSE(ghost->IsActive());
    g_pRenderFrame->RenderLatePasses();
    EXPECT_EQ(ghost->index, 0);
}

TEST_F(MotionEffectsTest, VelocityScaleFollowsTheFrameRate) {
    Start();
    const float scale = GetMotionEffectVars().RT_PixelMotionBlurVelScale;
    // The values fit min(rate / 55, 1.5) - 0.33, never below 0, times the setting. At 55 frames a
    // second that is 0.67, at 82.5 it reaches 1.17 and stays there at 200, and at 18 it falls to
    // 0. A time of 0.0001 or 0 also gives 0, so a stalled clock causes no blur.
    const struct {
        float frameTime, expected;
    } cases[] = {{1.0f / 55, 0.67f * scale},  {1.0f / 82.5f, 1.17f * scale}, {1.0f / 200, 1.17f * scale},
                 {1.0f / 18, 0.0f},        {1.0f / 10, 0.0f},             {0.0001f, 0.0f},
                 {0.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(PixelMotionBlurVelocityScale(c.frameTime), c.expected, 1e-3f) << c.frameTime;
}

TEST_F(MotionEffectsTest, LastMatrixSurvivesOneFrameAndAGapOrSkipDropsIt) {
    Start();
    CPixelMotionBlur* b = Blur();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->velocity, nullptr);
    EXPECT_EQ(b->velocity->GetFormat(), RTF_ARGB_8);
    Bind(8);
    // IsActive installs the blur as the current pipeline and Render takes it out again. The two
    // calls belong together in each frame that is active.
    ASSERT_TRUE(b->IsActive());
    EXPECT_EQ(GetRenderPipeline(), static_cast<CRenderPipeline*>(b));
    b->Render();
    EXPECT_NE(GetRenderPipeline(), static_cast<CRenderPipeline*>(b));
    EXPECT_EQ(b->lastFrame, int32_t(GlobalFrameCounter()));
    // Element 12 of the view-projection carries the camera's sideways shift, so this one number is
    // enough to tell the stored matrices apart.
    const float stored = b->lastViewProj[12];

    // The camera moves: the next frame compares with the stored matrix.
    M4D view, proj;
    view.m[12] = 50;
    ASSERT_TRUE(proj.SetPerspective(1.2f, 1, 1, 10000));
    ASSERT_TRUE(SetCameraMatrices(view, proj));
    ++GlobalFrameCounter();
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    b->Render();
    // lastComposedLast is the matrix the composite compared with, while lastViewProj has by now
    // been replaced by this frame's. The first must still equal the value stored one frame
    // earlier.
    EXPECT_FLOAT_EQ(b->lastComposedLast[12], stored);
    EXPECT_TRUE(b->lastCameraMoved);

    // Two frames later the last matrix is the current one.
    GlobalFrameCounter() += 2;
    view.m[12] = 90;
    ASSERT_TRUE(SetCameraMatrices(view, proj));
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    b->Render();
    EXPECT_FLOAT_EQ(b->lastComposedLast[12], b->lastViewProj[12]);
    EXPECT_NE(b->lastComposedLast[12], stored);
    EXPECT_FALSE(b->lastCameraMoved);

    // A camera skip of one frame drops the last matrix once, and counts down.
    GetMotionEffectVars().RT_PixelMotionBlurSkipCamera = 1;
    // The counter moves by one only, so the gap rule does not apply and the skip alone is what
    // drops the matrix.
    ++GlobalFrameCounter();
    view.m[12] = 10;
    ASSERT_TRUE(SetCameraMatrices(view, proj));
    // Taken before Render, which overwrites the stored matrix with the current one.
    const float before = b->lastViewProj[12];
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    // The count goes down in IsActive, before anything is composed.
    EXPECT_EQ(GetMotionEffectVars().RT_PixelMotionBlurSkipCamera, 0);
    b->Render();
    EXPECT_NE(b->lastComposedLast[12], before);
    EXPECT_FLOAT_EQ(b->lastComposedLast[12], b->lastViewProj[12]);
    EXPECT_FALSE(b->lastCameraMoved);
}

TEST_F(MotionEffectsTest, MotionCounterAdvancesEveryFrameWhetherOrNotTheBlurRuns) {
    Start();
    CPixelMotionBlur* b = Blur();
    const uint32_t start = MotionBlurFrameCounter;
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    b->Render();
    EXPECT_EQ(MotionBlurFrameCounter, start + 1);
    // Switched off, skipped for the menu's request, or without post effects: still counted.
    GetRenderVars().RT_PixelMotionBlur = 0;
    // The refused calls never reach Render, so the counter has to advance inside IsActive, before
    // the reasons to refuse are looked at.
    EXPECT_FALSE(b->IsActive());
    GetRenderVars().RT_PixelMotionBlur = 1;
    menuRequest = true;
    EXPECT_FALSE(b->IsActive());
    GetSceneSettingVars().RT_HDRPostFX = 0;
    EXPECT_FALSE(b->IsActive());
    GetSceneSettingVars().RT_HDRPostFX = 1;
    // One active frame and three refusals: switched off, menu request, no post effects.
    EXPECT_EQ(MotionBlurFrameCounter, start + 4);
    // The menu's request stops the deformation; in the pre-pass the blur still runs.
    auto* d = static_cast<CDeformation*>(g_pRenderFrame->GetEffect(40));
    Bind(8);
    EXPECT_FALSE(d->IsActive());
    // With the last menu frame equal to the current one, the blur runs even though menuRequest is
    // still true.
    EngineAppState().lastMenuFrame = GlobalFrameCounter();
    SetMenuFadeWeightHook([] { return 0.25f; });
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    b->Render();
    // A fade weight of 0.25 leaves 1 - 0.25 = 0.75 of the velocity power.
    EXPECT_NEAR(b->lastVelocityPower, 0.75f * GetMotionEffectVars().RT_PixelMotionBlurVelPower, 1e-6f);
    EXPECT_FLOAT_EQ(b->lastDeformationScale, 0);
}

TEST_F(MotionEffectsTest, DeformationTermsAndTarget) {
    Start();
    CPixelMotionBlur* b = Blur();
    auto* d = static_cast<CDeformation*>(g_pRenderFrame->GetEffect(40));
    ASSERT_NE(d, nullptr);
    GetMotionEffectVars().RT_PixelMotionBlurValue = 2;
    // A frame whose particles draw a distortion, then one whose draw none:
    // that one's target keeps another pass's picture, which the composite
    // must not read as a distortion.
    for (bool drawn : {true, false}) {
        // Each round is a frame of its own. Without the step, the draw of the first round could
        // still count for the second.
        ++GlobalFrameCounter();
        CRenderTarget* t8 = Bind(8);
        ASSERT_TRUE(d->IsActive());
        // 8-bit scene targets: the distortion goes to frame target 10.
        EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(10));
        if (drawn) {
            // Three zero vertices are enough, because what matters is that a draw was issued
            // between IsActive and Render, not what it covers.
            Vertex2D v[3] = {};
            DrawUserPrimitives(2, v, kVertex2DFVF, sizeof(Vertex2D), 1);
        }
        d->Render();
        // Render puts the scene target back, so the passes after it go on with the picture the
        // deformation started from.
        EXPECT_EQ(g_pCurrentRenderTarget, t8);
        // The deformation has to finish before the blur starts, since the blur's composite is what
        // applies the distortion.
        t8->Activate();
        ASSERT_TRUE(b->IsActive());
        b->Render();
        EXPECT_FLOAT_EQ(b->lastDeformationScale, drawn ? 0.5f : 0.0f) << drawn;
        EXPECT_FLOAT_EQ(b->lastDeformationVelScale, drawn ? 0.04f : 0.0f) << drawn;
        EXPECT_FLOAT_EQ(b->lastVelocityPower, 0.01f);
    }
    // Off: the terms are 0, the deformation does not run, the composite still runs.
    GetSceneSettingVars().RT_Deformation = 0;
    // The scene target is bound again before each effect is asked, so that both start from the
    // same target even after a refusal.
    Bind(8);
    EXPECT_FALSE(d->IsActive());
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    b->Render();
    EXPECT_FLOAT_EQ(b->lastDeformationScale, 0);
    EXPECT_FLOAT_EQ(b->lastDeformationVelScale, 0);
    // The composite key.
    GetMotionEffectVars().RT_PixelMotionBlurHQ = 1;
    GetRenderVars().RT_PixelMotionBlur = 2;
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    b->Render();
    // The quality switch and the setting's value 2 are both folded into this one key, and together
    // they give 3.
    EXPECT_EQ(b->lastCompositeKey, 3);
}

TEST_F(MotionEffectsTest, RefusedModelAndThePreviousWorldMatrix) {
    Start();
    CPixelMotionBlur* b = Blur();
    CModelo model;
    // A model without flags is accepted. The flag refuses it, and so does a null model, which
    // therefore needs no check by the caller.
    EXPECT_TRUE(b->AcceptModel(&model));
    model.renderFlags = MODEL_RENDER_NO_MOTION_BLUR;
    EXPECT_FALSE(b->AcceptModel(&model));
    EXPECT_FALSE(b->AcceptModel(nullptr));

    Bind(8);
    ASSERT_TRUE(b->IsActive());
    sModelRenderRecord record;
    record.model = &model;
    // Only the previous world matrix is moved. The expected product contains nothing else from the
    // record, so a mix-up with the current world matrix would show in the comparison.
    record.previousWorld.m[12] = 7;
    g_pCurrentModelRecord = &record;
    b->ApplyTransforms();
    // Without a stored frame, L is the current view-projection: P x L.
    M4D vp, expected;
    M4DMultiply(GetViewMatrix(), &vp, GetProjectionMatrix());
    // Vectors are rows here, so the world matrix stands on the left and the view-projection on the
    // right. Swapping them would give a different matrix.
    M4DMultiply(record.previousWorld, &expected, vp);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b->lastVelocityLast[i], expected.m[i], 1e-4f) << i;
    // A draw without a model takes the identity for P.
    g_pCurrentModelRecord = nullptr;
    b->ApplyTransforms();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(b->lastVelocityLast[i], vp.m[i], 1e-4f) << i;
    // Closes what IsActive opened, so the blur does not stay behind as the current pipeline.
    b->Render();
}

TEST_F(MotionEffectsTest, ReductionBufferSizesAndOffset) {
    // The side is cut down to a whole number, not rounded: 1366 x 0.33 is 450.78 and gives 450,
    // and 768 x 0.33 is 253.44 and gives 253.
    EXPECT_EQ(ReducedSide(1280, 0.2f), 256u);
    EXPECT_EQ(ReducedSide(720, 0.2f), 144u);
    EXPECT_EQ(ReducedSide(1366, 0.33f), 450u);
    EXPECT_EQ(ReducedSide(768, 0.33f), 253u);
    // Outside 0 to 1: within one texel and the frame.
    EXPECT_EQ(ReducedSide(1280, 0.0f), 1u);
    EXPECT_EQ(ReducedSide(1280, -3.0f), 1u);
    EXPECT_EQ(ReducedSide(1280, 4.0f), 1280u);
    // Not-a-number fails ordinary comparisons, so a plain clamp could let it through. It must end
    // at one texel like the values below 0.
    EXPECT_EQ(ReducedSide(1280, std::nanf("")), 1u);

    GetMotionEffectVars().RT_ReductionBuffer = 1;
    Start(1280, 720);
    auto* r = static_cast<CReductionBuffer*>(g_pRenderFrame->GetEffect(42));
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->reduced, nullptr);
    EXPECT_EQ(r->reduced->GetWidth(), 256u);
    EXPECT_EQ(r->reduced->GetHeight(), 144u);
    CRenderTarget* t8 = Bind(8);
    // IsActive remembers the bound target as the source and switches drawing to the small one.
    // Compose then writes both into target 9.
    ASSERT_TRUE(r->IsActive());
    EXPECT_EQ(g_pCurrentRenderTarget, r->reduced);
    EXPECT_EQ(r->source, t8);
    EXPECT_EQ(r->destination, g_pRenderFrame->GetTarget(9));
    r->Compose();
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(9));
    // Half a texel of the small target minus half a texel of the full one: 0.5/256 - 0.5/1280 is
    // about 0.00156 across, and 0.5/144 - 0.5/720 about 0.00278 down. It lines up the texel
    // centres of two targets of different size.
    EXPECT_FLOAT_EQ(r->lastOffset[0], 0.5f / 256 - 0.5f / 1280);
    EXPECT_FLOAT_EQ(r->lastOffset[1], 0.5f / 144 - 0.5f / 720);
    EXPECT_FLOAT_EQ(r->lastOffset[2], 0);
}

TEST_F(MotionEffectsTest, BlobsKernelAndEnvironmentStage) {
    Start(1280, 720);
    auto* b = static_cast<CBlobs*>(g_pRenderFrame->GetEffect(41));
    ASSERT_NE(b, nullptr);
    // The canvas is frame target 10, which the silhouette and the 8-bit deformation also draw to.
    // Its content holds only until the next of these effects runs.
    EXPECT_EQ(b->blobs, g_pRenderFrame->GetTarget(10));
    Bind(8);
    ASSERT_TRUE(b->IsActive());
    EXPECT_EQ(g_pCurrentRenderTarget, b->blobs);
    const float colour[4] = {1, 0, 0, 1}, env[4] = {0, 0, 1, 1};
    b->Compose(colour, env, nullptr);
    // The kernel reaches 3.5 pixels, given as a fraction of each side. On a frame that is not
    // square the two numbers differ, about 0.0027 and 0.0049 here.
    EXPECT_FLOAT_EQ(b->lastKernel[0], 3.5f / 1280);
    EXPECT_FLOAT_EQ(b->lastKernel[1], 3.5f / 720);
    // Without an environment texture stage 2 stays empty.
    EXPECT_EQ(cache->GetBoundTexture(2), nullptr);
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(9));
}

TEST_F(MotionEffectsTest, SilhouetteDepthModesFilterAndColour) {
    GetMotionEffectVars().RT_Silhouette = 1;
    Start();
    auto* s = static_cast<CSilhouette*>(g_pRenderFrame->GetEffect(64));
    ASSERT_NE(s, nullptr);
    // Mode 0 ignores depth. Mode 1 passes only where the model is the surface already in the depth
    // buffer, and so must not write. Mode 2 sorts the silhouette against itself, which needs
    // writes.
    const struct {
        int mode;
        bool zEnable, zWrite;
        uint32_t func;
    } modes[] = {{0, false, false, D3DCMP_ALWAYS}, {1, true, false, D3DCMP_EQUAL}, {2, true, true, D3DCMP_LESS}};
    for (const auto& m : modes) {
        GetMotionEffectVars().RT_SilhouetteUseZ = m.mode;
        // Sets a function that modes 1 and 2 do not use, so a match below proves that IsActive set
        // it and that it is not left over from the round before.
        cache->SetZFunc(D3DCMP_ALWAYS);
        Bind(8);
        ASSERT_TRUE(s->IsActive()) << m.mode;
        EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(10));
        EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZENABLE) != 0, m.zEnable) << m.mode;
        EXPECT_EQ(cache->GetEngineValue(CRenderStateCache::EV_ZWRITE) != 0, m.zWrite) << m.mode;
        // With the depth test off the compare function has no effect, so mode 0 is not held to
        // one.
        if (m.zEnable) {
            EXPECT_EQ(uint32_t(cache->GetEngineValue(CRenderStateCache::EV_ZFUNC)), m.func) << m.mode;
        }
        EXPECT_EQ(GetRenderPipeline(), static_cast<CRenderPipeline*>(s));
        s->Render();
        EXPECT_NE(GetRenderPipeline(), static_cast<CRenderPipeline*>(s));
        EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(9));
    }

    CModelo model;
    model.modelFX = new CModelFXSet;
    model.modelFX->Init(1u << MODELFX_SILHOUETTE);
    model.modelFX->SetEnabled(MODELFX_SILHOUETTE, true);
    auto* fx = static_cast<CModelFXSilhouette*>(model.modelFX->Get(MODELFX_SILHOUETTE));
    // The colour unpacks as RGB: 0xFF gives 1, 0x80 gives 128/255 or about 0.502, and 0 gives 0.
    // Alpha is not part of it and comes out as 1.
    fx->Color = 0xFF8000;
    CMaterial chosen, other;
    sModelRenderRecord record;
    record.model = &model;
    sMeshPieceDraw part;
    part.material = &other;
    g_pCurrentModelRecord = &record;
    g_pCurrentMeshNode = &part;
    Bind(8);
    ASSERT_TRUE(s->IsActive());
    // Without a material filter every material takes the colour.
    EXPECT_TRUE(s->AcceptMaterial());
    s->SetMaterial(&other);
    EXPECT_FLOAT_EQ(s->lastFill[0], 1);
    EXPECT_NEAR(s->lastFill[1], 128.0f / 255, 1e-6f);
    EXPECT_FLOAT_EQ(s->lastFill[2], 0);
    EXPECT_FLOAT_EQ(s->lastFill[3], 1);
    // With one, only that material's parts.
    fx->Material = &chosen;
    // The current mesh part still carries the other material, so the filter refuses it. Changing
    // the part's material below is enough to have it accepted.
    EXPECT_FALSE(s->AcceptMaterial());
    part.material = &chosen;
    EXPECT_TRUE(s->AcceptMaterial());
    // The fill follows the material passed in, not the current part's, which is the chosen one by
    // now. A material outside the filter gets a fill of 0.
    s->SetMaterial(&other);
    EXPECT_FLOAT_EQ(s->lastFill[0], 0);
    s->Render();
    g_pCurrentModelRecord = nullptr;
    g_pCurrentMeshNode = nullptr;
    for (float w : kSilhouetteSampleWeights)
        EXPECT_FLOAT_EQ(w, 0.25f);
}

TEST_F(MotionEffectsTest, AberrationFramesAndItsMissingStrip) {
    int a = -1, b = -1;
    float phase = -1;
    // 1.25 x 2 = 2.5, so frame 2 is shown with frame 3 half mixed in. At 1.75 the product is 3.5,
    // and the frame after 3 wraps round to 0 in a strip of four.
    AberrationFrames(1.25, 2, 4, &a, &b, &phase);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_FLOAT_EQ(phase, 0.5f);
    AberrationFrames(1.75, 2, 4, &a, &b, &phase);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    // A strip without frames must give frame 0 twice and not divide by the count.
    AberrationFrames(3.0, 2, 0, &a, &b, &phase);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    Start();
    auto* e = static_cast<CAberration*>(g_pRenderFrame->GetEffect(59));
    ASSERT_NE(e, nullptr);
    Bind(6);
    // No value, or no light texture 93 in the level: never runs.
    EXPECT_FALSE(e->IsActive());
    GetMotionEffectVars().RT_AberrationValue = 1;
    // Another test may have left light textures loaded, so the level's are dropped before checking
    // that the effect refuses without its strip.
    CleanUpLightTextures(LIGHTS_LEVEL);
    EXPECT_FALSE(e->IsActive());
    g_pRenderFrame->RenderLatePasses();
    // Still the starting value, which shows that the late passes did not render the effect.
    EXPECT_EQ(e->lastFrames[0], -1);

    // The level's entry 43 (section 94): a four-frame strip.
    WriteText("ab.000.tga", "");
    WriteText("lights.ini", "[Light94]\nTexture=ab.000.tga\n");
    // The level's entries start at 50, so entry 43 is light texture 93. The sections count from 1,
    // which makes it Light94 in the file.
    ASSERT_TRUE(LoadLightTextures(LIGHTS_LEVEL, "lights.ini", "", 50));
    CMaterial* strip = GetLightTexture(93);
    ASSERT_NE(strip, nullptr);
    CMapaMat* layer = strip->maps[MAT_SLOT_DIFFUSE];
    ASSERT_NE(layer, nullptr);
    // The image file is empty, so the four frames are put in by hand. frameCount is kept equal to
    // the vector's size, since frames are picked by index.
    layer->frames.assign(4, MaterialTexturePair());
    layer->frameCount = 4;
    // The same time as in the direct call above, so the same frames 2 and 3 and the phase 0.5 are
    // expected from the effect.
    RenderClock().gameTime = 1.25;
    Bind(6);
    ASSERT_TRUE(e->IsActive());
    EXPECT_EQ(e->destination, g_pRenderFrame->GetTarget(7));
    e->Render();
    EXPECT_EQ(e->lastFrames[0], 2);
    EXPECT_EQ(e->lastFrames[1], 3);
    EXPECT_FLOAT_EQ(e->lastPhase, 0.5f);
    // The layer keeps the second frame as its current one.
    EXPECT_EQ(layer->current, &layer->frames[3]);
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(7));
    layer->frames.clear();
    // Render left current pointing into the frames just cleared. It goes back to the layer's own
    // texture before the clean-up can follow the old pointer.
    layer->current = &layer->own;
    CleanUpLightTextures(LIGHTS_LEVEL);
}
