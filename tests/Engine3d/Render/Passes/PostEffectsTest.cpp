// The post effects on the recording device: the antialias switch and its
// ping-pong, the god rays' projection, facing test and parameters, the depth
// of field's interpolators and floors, the fog's gate and colours, the scene
// blur's sizes and gate, the radial pivots, the focus point and jitter and
// the focus mask's models.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/ScreenEffectValues.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"

#include <cmath>

using namespace RT;

namespace {

// Runs the post effects without drawing a picture and checks their state instead: the targets they
// pick, the target left bound and the numbers they compute. Start installs the passes, opens a
// scene and sets a camera at the origin looking along +z. Bind then picks the current target,
// which an effect's IsActive takes as its source, pairing it with a partner as destination, and
// Render leaves that destination bound where the effect ping-pongs. Settings, menu frame and
// frame-rate flag are global, so Start and TearDown reset them between tests.
struct PostEffectsTest : RenderCoreTest {
    void Start(uint32_t w = 640, uint32_t h = 480) {
        InstallRenderPasses();
        GetPostEffectVars() = PostEffectVars();
        GetScreenEffectValues() = ScreenEffectValues();
        GetSceneSettingVars().RT_HDRPostFX = 1;
        NotMenu();
        RenderClock().measuredFps = 60;
        AntialiasLowFrameRate() = false;
        UseRecording(w, h);
        Restore();
        ASSERT_NE(g_pRenderFrame, nullptr);
        ASSERT_TRUE(cache->BeginScene());
        M4D view, proj;
        ASSERT_TRUE(proj.SetPerspective(1.2f, 1, 1, 10000));
        ASSERT_TRUE(SetCameraMatrices(view, proj));
    }
    // The menu is recognised by how the last menu frame compares with the frame counter: 1000
    // ahead counts as outside it, equal counts as inside.
    void NotMenu() { EngineAppState().lastMenuFrame = RenderFrameCounter() + 1000; }
    void Menu() { EngineAppState().lastMenuFrame = RenderFrameCounter(); }
    CRenderTarget* Bind(int slot) {
        CRenderTarget* t = g_pRenderFrame->GetTarget(slot);
        t->Activate();
        return t;
    }
    void TearDown() override {
        // The cache can still be null if a test ended before Start made the device. The scene has
        // to be closed before the base class takes the device down.
        if (cache)
            cache->EndScene();
        GetPostEffectVars() = PostEffectVars();
        GetScreenEffectValues() = ScreenEffectValues();
        GetRenderVars().RP_Antialias = 1;
        LoadingScreenActive() = false;
        RenderCoreTest::TearDown();
    }
};

} // namespace

// The other tests cast the effects in these slots with static_cast, which checks nothing at run
// time, so a wrong type has to show up here.
TEST_F(PostEffectsTest, EveryEffectIsMadeInItsSlot) {
    Start();
    const struct {
        int slot, type;
    } cases[] = {{36, RENDEREFFECT_ANTIALIAS},  {37, RENDEREFFECT_SCENEBLUR}, {38, RENDEREFFECT_FOG},
                 {39, RENDEREFFECT_DOF},        {48, RENDEREFFECT_GODRAYS},   {49, RENDEREFFECT_FOCUS},
                 {51, RENDEREFFECT_RADIALBLUR}, {54, RENDEREFFECT_EAGLEVIEW}};
    for (const auto& c : cases) {
        CRenderEffect* e = g_pRenderFrame->GetEffect(c.slot);
        ASSERT_NE(e, nullptr) << c.slot;
        EXPECT_EQ(e->GetType(), c.type);
    }
}

// The frames reach an effect through its type: a wrong slot ran the depth of
// field in the scene blur's place and the HDR chain one step off.
TEST_F(PostEffectsTest, EveryMadeEffectIsFoundThroughItsType) {
    Start();
    int found = 0;
    for (int slot = 24; slot <= 66; ++slot) {
        CRenderEffect* e = g_pRenderFrame->GetEffect(slot);
        // Slots may be empty; the count after the loop keeps the test from passing when none of
        // them holds an effect.
        if (!e)
            continue;
        ++found;
        EXPECT_EQ(RenderEffectSlot(e->GetType()), slot) << e->GetTypeName();
    }
    EXPECT_GT(found, 10);
    EXPECT_EQ(RenderEffectSlot(RENDEREFFECT_NONE), -1);
}

TEST_F(PostEffectsTest, AntialiasFrameRateSwitchHasHysteresis) {
    Start();
    auto* a = static_cast<CAntialias*>(g_pRenderFrame->GetEffect(36));
    Bind(8);
    const struct {
        float fps;
        bool active;
    } steps[] = {{60, true}, {20, true}, {19.9f, false}, {22, false}, {25, false}, {25.1f, true}, {20, true}};
    // Below 20 switches off, above 25 switches on, and anything between keeps the last state. So
    // 22 and 25 stay off after 19.9, while the closing 20 stays on because 25.1 came before it.
    for (const auto& s : steps) {
        RenderClock().measuredFps = s.fps;
        Bind(8);
        EXPECT_EQ(a->IsActive(), s.active) << s.fps;
    }
    // The menu pre-pass clears the state and is never switched off.
    RenderClock().measuredFps = 5;
    // At 5 frames a second the low-rate flag is set, which gives the menu step below something to
    // clear.
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(AntialiasLowFrameRate());
    Menu();
    Bind(8);
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(AntialiasLowFrameRate());
}

TEST_F(PostEffectsTest, AntialiasPingPongProgramChoiceAndLoadingGate) {
    Start();
    auto* a = static_cast<CAntialias*>(g_pRenderFrame->GetEffect(36));
    // Targets 8 and 9 form a pair: with 8 bound the effect writes to 9, and once Render has left 9
    // bound the next run goes back to 8.
    CRenderTarget* t8 = Bind(8);
    ASSERT_TRUE(a->IsActive());
    EXPECT_EQ(a->source, t8);
    EXPECT_EQ(a->destination, g_pRenderFrame->GetTarget(9));
    EXPECT_TRUE(a->Render());
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(9));
    ASSERT_TRUE(a->IsActive());
    EXPECT_EQ(a->source, g_pRenderFrame->GetTarget(9));
    EXPECT_EQ(a->destination, t8);

    EXPECT_FALSE(a->UsesMenuProgram());
    GetRenderVars().RP_Antialias = 2;
    EXPECT_TRUE(a->UsesMenuProgram());
    GetRenderVars().RP_Antialias = 1;
    // RP_Antialias is back at 1, so the menu alone must bring in the longer program.
    Menu();
    ASSERT_TRUE(a->IsActive());
    EXPECT_TRUE(a->UsesMenuProgram());

    cGvar* power = FindGvar("VideoCardPower");
    // This part is skipped if the variable is missing or not an integer, as the cast below relies
    // on its type.
    if (power && power->GetType() == GVAR_TYPE_INT) {
        auto* p = static_cast<cIGvar*>(power);
        const int kept = p->GetValue();
        // With this value the loading screen turns the effect off, and it comes back once the
        // screen is gone. The old value is put back because the variable outlives the test.
        p->SetValue(2);
        LoadingScreenActive() = true;
        EXPECT_FALSE(a->IsActive());
        LoadingScreenActive() = false;
        EXPECT_TRUE(a->IsActive());
        p->SetValue(kept);
    }
}

TEST_F(PostEffectsTest, GodRaysTargetsParamsAndComposeWithoutBegin) {
    Start(640, 480);
    auto* g = static_cast<CGodRays*>(g_pRenderFrame->GetEffect(48));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->occlusion->GetWidth(), 640u);
    // The sizes are smaller than the member names suggest: 160 is a quarter of the width 640, and
    // 60 is an eighth of the height 480.
    EXPECT_EQ(g->half->GetWidth(), 160u);
    EXPECT_EQ(g->quarter->GetHeight(), 60u);
    // Without a BeginOcclusion there is no occlusion picture to compose, so both calls must
    // refuse.
    EXPECT_FALSE(CGodRays::Compose(0, 0, 1, 1));
    EXPECT_FALSE(g->Render());

    // Sun coordinates run from -1 to 1 with y up, texture coordinates from 0 to 1 with y down: 0.5
    // * 0.5 + 0.5 = 0.75 across and 0.5 + 0.5 * 0.5 = 0.75 down.
    g->sunX = 0.5f;
    g->sunY = -0.5f;
    g->value = 2;
    g->extrude = 0.7f;
    GetRenderCoreVars().R_GlobalMult = 4;
    const struct {
        int hq;
        bool menu;
        float z, w;
    } cases[] = {{0, false, 0.5f, 0.7f * 0.05f}, {1, false, 0.5f, 0.7f * 0.0125f}, {0, true, 2, 0.7f * 0.05f}};
    // The strength is value / R_GlobalMult, 2 / 4 = 0.5, but stays 2 in the menu. The last
    // parameter is extrude times 0.05, or times 0.0125, a quarter of that, with RT_GodRaysHQ on.
    for (const auto& c : cases) {
        GetPostEffectVars().RT_GodRaysHQ = c.hq;
        float p[4];
        g->RadialParams(c.menu, p);
        EXPECT_FLOAT_EQ(p[0], 0.75f);
        EXPECT_FLOAT_EQ(p[1], 0.75f);
        EXPECT_FLOAT_EQ(p[2], c.z);
        EXPECT_FLOAT_EQ(p[3], c.w);
    }
    // Put back by hand, since this fixture's TearDown does not touch it.
    GetRenderCoreVars().R_GlobalMult = 1;
}

TEST_F(PostEffectsTest, GodRaysValueAndFacingTest) {
    Start();
    auto* g = static_cast<CGodRays*>(g_pRenderFrame->GetEffect(48));
    Bind(8);
    // Value 0: nothing to draw.
    EXPECT_FALSE(CGodRays::BeginOcclusion(0, 0, 100, 0, 0.7f, true));
    // 60 degrees off the forward axis: the facing factor is 0.
    const float a = 3.14159265f / 3 + 0.001f;
    EXPECT_FALSE(CGodRays::BeginOcclusion(100 * std::sin(a), 0, 100 * std::cos(a), 1, 0.7f, true));
    // Straight ahead: the full value, the sun at the centre.
    ASSERT_TRUE(CGodRays::BeginOcclusion(0, 0, 100, 1, 0.7f, true));
    EXPECT_FLOAT_EQ(g->value, 1);
    EXPECT_NEAR(g->sunX, 0, 1e-5f);
    // The effect is the active one from a successful BeginOcclusion until Compose, which clears
    // it; each begin here is therefore matched by a compose.
    EXPECT_EQ(ActiveGodRays(), g);
    EXPECT_TRUE(CGodRays::Compose(0, 0, 1, 1));
    EXPECT_EQ(ActiveGodRays(), nullptr);
    // A sun on the camera plane stays a finite point.
    ASSERT_TRUE(CGodRays::BeginOcclusion(10, 0, 0, 1, 0.7f, false));
    EXPECT_TRUE(std::isfinite(g->sunX));
    EXPECT_TRUE(CGodRays::Compose(0, 0, 1, 1));
}

TEST_F(PostEffectsTest, DepthOfFieldInterpolatorsSnapToTheirTargets) {
    Start();
    PostEffectVars& v = GetPostEffectVars();
    v.RT_DOFNearDistTo = 800;
    v.RT_DOFNearDistStep = 200;
    v.RT_DOFFarDistTo = 1000;
    v.RT_DOFFarDistStep = 100; // a target below the value
    // After 1.9 seconds the near distance has climbed 380 from its default 400 to 780, and the far
    // one has dropped 190 from 1200 to 1010. The step is a positive speed; the target decides the
    // direction.
    for (int i = 0; i < 19; ++i)
        StepDOFInterpolators(0.1f);
    EXPECT_NEAR(v.RT_DOFNearDist, 780, 1e-2f);
    EXPECT_NEAR(v.RT_DOFFarDist, 1010, 1e-2f);
    StepDOFInterpolators(0.1f);
    // Twenty steps of 0.1 may fall a hair short in floating point, so one more makes sure the
    // target is reached. It then snaps to the exact value, and -1 marks that no target is left.
    StepDOFInterpolators(0.1f);
    EXPECT_FLOAT_EQ(v.RT_DOFNearDist, 800);
    EXPECT_FLOAT_EQ(v.RT_DOFNearDistTo, -1);
    EXPECT_FLOAT_EQ(v.RT_DOFNearDistStep, 0);
    EXPECT_FLOAT_EQ(v.RT_DOFFarDist, 1000);
    EXPECT_FLOAT_EQ(v.RT_DOFFarDistTo, -1);
    // A frame time above a second counts as one second.
    v.RT_DOFNearRangeTo = 1000;
    v.RT_DOFNearRangeStep = 100;
    StepDOFInterpolators(5);
    EXPECT_FLOAT_EQ(v.RT_DOFNearRange, 300);
}

TEST_F(PostEffectsTest, DepthOfFieldRangeFloors) {
    Start();
    PostEffectVars& v = GetPostEffectVars();
    // The near range is cut to the near distance, so 500 becomes 100, and both ranges are kept at
    // 0.001 or more. The reciprocals in r[1] and r[3] would otherwise divide by zero.
    const struct {
        float nearDist, nearRange, farRange;
        float far, near;
    } cases[] = {{400, 200, 2000, 2000, 200}, {100, 500, 0, 0.001f, 100}, {0, 200, -5, 0.001f, 0.001f}};
    for (const auto& c : cases) {
        v.RT_DOFNearDist = c.nearDist;
        v.RT_DOFNearRange = c.nearRange;
        v.RT_DOFFarRange = c.farRange;
        float r[4];
        DOFRanges(r);
        EXPECT_FLOAT_EQ(r[0], c.far);
        EXPECT_FLOAT_EQ(r[1], 1 / c.far);
        EXPECT_FLOAT_EQ(r[2], c.near);
        EXPECT_FLOAT_EQ(r[3], 1 / c.near);
    }
}

TEST_F(PostEffectsTest, FogGateAndColoursFourthComponent) {
    Start();
    auto* f = static_cast<CFog*>(g_pRenderFrame->GetEffect(38));
    ASSERT_NE(f, nullptr);
    if (!g_pRenderFrame->GetEffect(25))
        GTEST_SKIP() << "no G-buffer";
    CRenderTarget* t8 = Bind(8);
    GetPostEffectVars().RT_VFogValue = 0;
    EXPECT_FALSE(f->IsActive());
    // Not copied: the scene stays the bound target.
    EXPECT_EQ(g_pCurrentRenderTarget, t8);
    // The fourth components start at values other than 0, so the zeros found after Render show
    // that the pass wrote to the shared settings themselves.
    GetPostEffectVars().RT_VFogValue = 0.5f;
    GetPostEffectVars().RT_VFogColor[3] = 0.7f;
    GetPostEffectVars().RT_VFogHorizonColor[3] = 3;
    ASSERT_TRUE(f->IsActive());
    EXPECT_TRUE(f->Render());
    EXPECT_EQ(GetPostEffectVars().RT_VFogColor[3], 0);
    EXPECT_EQ(GetPostEffectVars().RT_VFogHorizonColor[3], 0);
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(9));
}

TEST_F(PostEffectsTest, SceneBlurSizesAndGate) {
    const struct {
        // The base size is held to 1280 x 720 and rounded down to multiples of 8: 100 x 50 gives
        // 96 x 48, while 1000 x 600 already fits.
        int w, h, bw, bh;
    } cases[] = {{1366, 768, 1280, 720}, {1000, 600, 1000, 600}, {1283, 725, 1280, 720}, {100, 50, 96, 48}};
    for (const auto& c : cases) {
        int w, h;
        SceneBlurBase(c.w, c.h, &w, &h);
        EXPECT_EQ(w, c.bw) << c.w;
        EXPECT_EQ(h, c.bh) << c.h;
    }
    // At this size the base equals the screen, so the targets are a plain half, 1000 / 2 = 500,
    // and a plain quarter, 600 / 4 = 150.
    Start(1000, 600);
    CSceneBlur* b = GetSceneBlur();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->half->GetWidth(), 500u);
    EXPECT_EQ(b->quarter->GetHeight(), 150u);
    Bind(8);
    PostEffectVars& v = GetPostEffectVars();
    // Depth of field and focus both use the blur, so either value alone must switch it on and only
    // both at 0 switch it off.
    v.RT_DOFValue = 0;
    v.RT_FocusValue = 0;
    EXPECT_FALSE(b->IsActive());
    v.RT_FocusValue = 1;
    EXPECT_TRUE(b->IsActive());
    v.RT_FocusValue = 0;
    v.RT_DOFValue = 0.25f;
    ASSERT_TRUE(b->IsActive());
    EXPECT_TRUE(b->Render());
    // The scene stays the current target for the depth of field.
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(8));
}

TEST_F(PostEffectsTest, RadialBlurPivots) {
    Start();
    ScreenEffectValues& s = GetScreenEffectValues();
    float p[2];
    // The screen pivot is set, so it wins over the world point, which is given an x of 500 to show
    // that it is ignored.
    s.RT_RadialBlurPivot2D[0] = 0.5f;
    s.RT_RadialBlurPivot2D[1] = 0.5f;
    s.RT_RadialBlurPivot[0] = 500;
    RadialBlurPivot(p);
    EXPECT_FLOAT_EQ(p[0], 0.5f);
    EXPECT_FLOAT_EQ(p[1], 0.5f);
    // The world point straight ahead lands in the centre.
    s.RT_RadialBlurPivot2D[0] = -1;
    s.RT_RadialBlurPivot[0] = 0;
    s.RT_RadialBlurPivot[2] = 100;
    RadialBlurPivot(p);
    EXPECT_NEAR(p[0], 0.5f, 1e-5f);
    EXPECT_NEAR(p[1], 0.5f, 1e-5f);
    // Behind the camera or on its plane: a clamped screen point.
    for (float z : {-100.0f, 0.0f}) {
        s.RT_RadialBlurPivot[0] = 30;
        s.RT_RadialBlurPivot[1] = -20;
        s.RT_RadialBlurPivot[2] = z;
        RadialBlurPivot(p);
        EXPECT_TRUE(p[0] >= 0 && p[0] <= 1) << z;
        EXPECT_TRUE(p[1] >= 0 && p[1] <= 1) << z;
    }
}

TEST_F(PostEffectsTest, RadialBlurAndEagleViewRunOnlyWithAValue) {
    Start();
    auto* r = static_cast<CRadialBlur*>(g_pRenderFrame->GetEffect(51));
    auto* e = static_cast<CEagleView*>(g_pRenderFrame->GetEffect(54));
    // These late effects swap between targets 6 and 7. With both values at 0 the late passes must
    // leave 6 bound, as no effect has written to 7.
    CRenderTarget* t6 = Bind(6);
    EXPECT_FALSE(r->IsActive());
    EXPECT_FALSE(e->IsActive());
    g_pRenderFrame->RenderLatePasses();
    EXPECT_EQ(g_pCurrentRenderTarget, t6);
    GetScreenEffectValues().RT_RadialBlurValue = 0.5f;
    GetScreenEffectValues().RT_RadialBlurPivot2D[0] = 0.25f;
    GetScreenEffectValues().RT_RadialBlurPivot2D[1] = 0.75f;
    ASSERT_TRUE(r->IsActive());
    EXPECT_EQ(r->destination, g_pRenderFrame->GetTarget(7));
    EXPECT_TRUE(r->Render());
    EXPECT_FLOAT_EQ(r->screenPivot[0], 0.25f);
    EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(7));
    // The radial blur has left its result in 7, so the eagle view must read from there and write
    // back to 6, or the blur would be lost.
    GetScreenEffectValues().RT_EagleViewValue = 1;
    ASSERT_TRUE(e->IsActive());
    EXPECT_EQ(e->source, g_pRenderFrame->GetTarget(7));
    EXPECT_EQ(e->destination, t6);
}

TEST_F(PostEffectsTest, FocusPointFallbackAndJitter) {
    Start();
    float* player = GetSceneSettingVars().VegetationCharPos;
    player[0] = 10;
    player[1] = 20;
    player[2] = 30;
    PostEffectVars& v = GetPostEffectVars();
    // The fourth component is taken from the setting even when the position falls back to the
    // player's.
    v.RT_FocusPoint[3] = 50;
    float p[4];
    FocusPoint(p);
    EXPECT_FLOAT_EQ(p[0], 10);
    EXPECT_FLOAT_EQ(p[2], 30);
    EXPECT_FLOAT_EQ(p[3], 50);
    // Within 0.01 of the origin the point is still the player's.
    v.RT_FocusPoint[0] = 0.005f;
    v.RT_FocusPoint[2] = -0.009f;
    FocusPoint(p);
    EXPECT_FLOAT_EQ(p[0], 10);
    // With x at 1 the point counts as given and is used whole: y is its own 0, not the player's
    // 20.
    v.RT_FocusPoint[2] = 0;
    v.RT_FocusPoint[0] = 1;
    FocusPoint(p);
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], 0);
    // The player's position is a shared setting that TearDown does not reset.
    player[0] = player[1] = player[2] = 0;

    auto* f = static_cast<CFocus*>(g_pRenderFrame->GetEffect(49));
    ASSERT_NE(f, nullptr);
    Bind(8);
    v.RT_FocusValue = 1;
    // Without jitter the view kept from the last render must equal the current one in all 16
    // elements; the run below then changes it through jitter alone.
    v.RT_FocusMovRand = 0;
    ASSERT_TRUE(f->IsActive());
    EXPECT_TRUE(f->Render());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(f->lastView[i], f->currentView[i]) << i;
    // The jitter comes from the pass's own draws: the game's shared ones come
    // out as without the pass, or a seeded fight played another way in a
    // frame drawn without it.
    v.RT_FocusMovRand = 2;
    SRand(7);
    // Braces evaluate their items from left to right, so the array holds the first three draws in
    // order. Seeding again with 7 before the pass lets the same three be expected after it.
    const int game[3] = {Rand(), Rand(), Rand()};
    SRand(7);
    Bind(8);
    ASSERT_TRUE(f->IsActive());
    f->Render();
    EXPECT_NE(f->lastView[12], f->currentView[12]);
    for (int draw : game)
        EXPECT_EQ(Rand(), draw);
}

// The mask pass takes only models whose focus effect is switched on, and
// counts them from the pass's start.
TEST_F(PostEffectsTest, FocusMaskTakesOnlyFocusedModels) {
    Start();
    auto* f = static_cast<CFocus*>(g_pRenderFrame->GetEffect(49));
    ASSERT_NE(f, nullptr);
    GetPostEffectVars().RT_FocusValue = 1;
    Bind(8);
    ASSERT_TRUE(f->IsActive());
    // IsActive puts the effect in place as the current pipeline for the mask pass, and Render
    // takes it out again. A test that stops between the two would leave it installed.
    EXPECT_EQ(GetRenderPipeline(), static_cast<CRenderPipeline*>(f));
    CModelo plain, focusable;
    focusable.modelFX = new CModelFXSet;
    focusable.modelFX->Init(1u << MODELFX_FOCUS);
    sModelRenderRecord record;
    const struct {
        CModelo* model;
        bool on, accepted;
    } cases[] = {{nullptr, false, false}, {&plain, false, false}, {&focusable, false, false}, {&focusable, true, true}};
    // The four cases are no model record, a model without an effect set, one with the focus effect
    // switched off and one with it on. The last alone is accepted, so the count after the loop is
    // 1.
    for (const auto& c : cases) {
        record.model = c.model;
        g_pCurrentModelRecord = c.model ? &record : nullptr;
        if (c.model == &focusable)
            focusable.SetModelFXEnabled(MODELFX_FOCUS, c.on);
        EXPECT_EQ(f->AcceptMaterial(), c.accepted) << c.on;
    }
    // The record is a local, so the global pointer is cleared before it goes out of scope.
    g_pCurrentModelRecord = nullptr;
    EXPECT_EQ(f->maskParts, 1);
    EXPECT_TRUE(f->Render());
    EXPECT_NE(GetRenderPipeline(), static_cast<CRenderPipeline*>(f));
    ASSERT_TRUE(f->IsActive());
    EXPECT_EQ(f->maskParts, 0);
    // The second IsActive installed the pipeline again, so a closing Render is needed to take it
    // out before the test ends.
    f->Render();
}
