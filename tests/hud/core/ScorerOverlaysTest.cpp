// The layers' fade, cinema bars and pop-up, and the screen-effect
// transitions with the values they hand the post effects; the auto-save
// icon's places.
#include "../HudFixture.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/ScreenEffectValues.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "World/World.h"
#include "hud/items/LoadingScorer.h"

namespace {

struct ScorerOverlaysTest : HudFixture {
    void TearDown() override {
        ResetScreenEffects();
        GetScreenEffectValues() = ScreenEffectValues();
        GetRenderVars().PhysicalAspectRatio = 16.0f / 9.0f;
        HudFixture::TearDown();
    }
};

TEST_F(ScorerOverlaysTest, FadeToBlackStaysUntilTheNextFade) {
    sScorerFade fade;
    EXPECT_EQ(fade.Advance(0.1f), 0u); // initial: nothing drawn
    fade.Start(0x00000000u, 0xFF000000u, 0);
    EXPECT_EQ(fade.Advance(0.02f), 0xFF000000u);
    EXPECT_EQ(fade.Advance(5.0f), 0xFF000000u);
    fade.Start(0xFF000000u, 0x00000000u, 1);
    EXPECT_EQ(fade.Advance(0.5f) >> 24, 127u);
    EXPECT_EQ(fade.Advance(0.6f), 0u);
    // Colour channels blend too.
    fade.Start(0xFF0000FFu, 0xFFFF0000u, 2);
    EXPECT_EQ(fade.Advance(1.0f), 0xFF7F007Fu);
}

TEST_F(ScorerOverlaysTest, CinemaBarsJumpOrGlideAndReverseHalfWay) {
    sCinemaBars bars;
    EXPECT_FLOAT_EQ(bars.Advance(0.1f), 0); // off at rest
    bars.Set(true, 0);
    EXPECT_FLOAT_EQ(bars.Advance(0.02f), 60);
    bars.Set(true, 2); // already on: nothing
    EXPECT_FLOAT_EQ(bars.Advance(0.02f), 60);

    sCinemaBars glide;
    glide.Set(true, 2);
    EXPECT_FLOAT_EQ(glide.Advance(1.0f), 30); // half-way: smoothstep(0.5) = 0.5
    glide.Set(false, 1);
    EXPECT_FLOAT_EQ(glide.time, 0.5f);
    EXPECT_FLOAT_EQ(glide.duration, 1);
    EXPECT_FLOAT_EQ(glide.Advance(0), 30);
    EXPECT_FLOAT_EQ(glide.Advance(0.5f), 0);
}

TEST_F(ScorerOverlaysTest, PopUpOpensShowsLinesAndCloses) {
    cPopUpMessage& p = layer->popUp;
    EXPECT_FALSE(p.Showing());
    p.Show(320, 200, "Crypt\nThe lower halls", 1.0f);
    char a[64], b[64];
    p.Lines(a, sizeof(a), b, sizeof(b));
    EXPECT_STREQ(a, "Crypt");
    EXPECT_STREQ(b, "The lower halls");
    p.Update(0, 0.1f);
    EXPECT_NEAR(p.alpha, 0.6f, 1e-5);
    p.Update(0, 0.1f);
    EXPECT_FLOAT_EQ(p.alpha, 1);
    for (int i = 0; i < 9; ++i)
        p.Update(0, 0.1f);
    EXPECT_FLOAT_EQ(p.timeLeft, 0);
    EXPECT_LT(p.alpha, 1);
    p.Update(0, 0.2f);
    EXPECT_FALSE(p.Showing());
    p.Show(0, 0, "One line", 1);
    p.Lines(a, sizeof(a), b, sizeof(b));
    EXPECT_STREQ(a, "One line");
    EXPECT_STREQ(b, "");
}

// A pop-up still showing when the level ends stays on the loading screen;
// none leaves it two empty texts.
TEST_F(ScorerOverlaysTest, PopUpPassesItsLinesToTheLoadingScreen) {
    SetLoadingTexts("old", "old");
    layer->popUp.Show(320, 200, "Crypt\nLower halls", 2);
    ShutdownScorerSystem();
    EXPECT_STREQ(GetLoadingScorerState().title, "Crypt");
    EXPECT_STREQ(GetLoadingScorerState().message, "Lower halls");
    ASSERT_TRUE(InitScorerSystem());
    layer = GetScorerLayer(0);
    ShutdownScorerSystem();
    EXPECT_STREQ(GetLoadingScorerState().title, "");
    EXPECT_STREQ(GetLoadingScorerState().message, "");
    ASSERT_TRUE(InitScorerSystem());
    layer = GetScorerLayer(0);
}

TEST_F(ScorerOverlaysTest, NoiseTransitionAndSteadyLevel) {
    ScreenEffectVars& v = GetScreenEffectVars();
    v.NoiseFactor = 128;
    EXPECT_EQ(AdvanceNoise(0.1f), 128); // no transition: the end level holds
    v.NoiseFactorBegin = 0;
    v.NoiseEndTime = 1;
    EXPECT_EQ(AdvanceNoise(0.5f), 64); // smoothstep(0.5) of 128
    EXPECT_EQ(AdvanceNoise(0.6f), 128);
    EXPECT_EQ(v.NoiseEndTime, 0);
    EXPECT_EQ(v.NoiseTime, 0);
}

TEST_F(ScorerOverlaysTest, BlurAndEagleViewTransitionsRunPerLayerUpdate) {
    ScreenEffectVars& v = GetScreenEffectVars();
    ScreenEffectValues& rt = GetScreenEffectValues();
    v.RadialBlurFactorBegin = 2;
    v.RadialBlurFactorEnd = 0;
    v.RadialBlurEndTime = 1;
    v.EagleViewFactorEnd = 1;
    v.EagleViewEndTime = 2;
    rt.RT_RadialBlurPivot2D[0] = 0.5f;
    UpdateScreenEffects(0, 0.25f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurValue, 1.5f);
    EXPECT_FLOAT_EQ(rt.RT_EagleViewValue, 0.125f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurPivot2D[0], 0.5f);
    // Split screen: layer 1 advances the same transitions in the same frame.
    UpdateScreenEffects(1, 0.25f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurValue, 1.0f);
    EXPECT_FLOAT_EQ(rt.RT_EagleViewValue, 0.25f);
    UpdateScreenEffects(0, 0.5f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurValue, 0);
    EXPECT_EQ(v.RadialBlurEndTime, 0);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurPivot2D[0], -1); // value 0: the effect projects the world pivot
    // A pivot entity that does not exist leaves the pivot alone.
    SetRadialBlurPivotEntity("Nobody#Head");
    rt.RT_RadialBlurPivot[0] = 7;
    UpdateScreenEffects(0, 0.1f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurPivot[0], 7);
    // A new layer resets every effect variable.
    cScorer fresh;
    EXPECT_STREQ(RadialBlurPivotEntity(), "");
    EXPECT_EQ(v.EagleViewEndTime, 0);
    EXPECT_EQ(v.EagleViewFactorEnd, 0);
}

// The blur's pivot follows an object entity named "entity#node": without the
// node (here: without a model) its position; entities of other kinds and
// missing ones leave it alone.
TEST_F(ScorerOverlaysTest, BlurPivotFollowsAnObjectEntity) {
    struct Plain : cEntity {
        using cEntity::cEntity;
    };
    struct Object : cEntity {
        using cEntity::cEntity;
        bool IsTypeHash(uint32_t hash) const override {
            return hash == EntityType::Obj || cEntity::IsTypeHash(hash);
        }
    };
    cWorld* world = new cWorld;
    SetWorld(world);
    new Object("Statue", 10, 20, 30);
    new Plain("Rock", 1, 2, 3);
    ScreenEffectValues& rt = GetScreenEffectValues();
    SetRadialBlurPivotEntity("Statue#Head");
    UpdateScreenEffects(0, 0.02f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurPivot[0], 10);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurPivot[2], 30);
    SetRadialBlurPivotEntity("Rock");
    UpdateScreenEffects(0, 0.02f);
    EXPECT_FLOAT_EQ(rt.RT_RadialBlurPivot[0], 10);
    SetWorld(nullptr);
    delete world;
}

TEST_F(ScorerOverlaysTest, SaveIconPlaces) {
    float x = 0, y = 0;
    EXPECT_FALSE(SaveIconPlace(&x, &y));
    GetScorerVars().ForceShowSaveIcon = true;
    EXPECT_FALSE(SaveIconPlace(&x, &y)); // no menu page
    HasMenu() = true;
    Menu().page = 6;
    ASSERT_TRUE(SaveIconPlace(&x, &y));
    EXPECT_FLOAT_EQ(x, 170);
    EXPECT_FLOAT_EQ(y, 110);
    GetRenderVars().PhysicalAspectRatio = 4.0f / 3.0f;
    ASSERT_TRUE(SaveIconPlace(&x, &y));
    EXPECT_NEAR(x, 200, 0.5); // d is about 1 on a 4:3 display
    EXPECT_NEAR(y, 135, 0.5);
    SetSaveDLCWarning("DLC");
    EXPECT_FALSE(SaveIconPlace(&x, &y));
    SetSaveDLCWarning("");
}

} // namespace
