// The HDR chain on the recording device: the luminance chain, its program
// choice and debug column; the bloom's sizes, kernels, debug displays and
// kept programs; the final pass's variants and stages.
#include "../RenderCoreKit.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/Passes/HDR.h"
#include "Engine3d/Render/Passes/RenderPasses.h"

#include <cmath>

using namespace RT;

namespace {

// Checks the HDR effects by the source texture of each recorded draw and by the effects' own
// fields, not by pixels. Start puts the settings and clocks back to known values before the frame
// is made, because the switches at that moment decide which effects exist. Scene then makes target
// 9 current, and the effects take the current target as their source. The luminance tests move the
// elapsed time and the frame counter by hand, since the choice between direct and adapted
// measurement rests on both. The settings are global, so TearDown restores them for the next test.
struct HDRTest : RenderCoreTest {
    // The settings come before UseRecording and Restore, as an effect switched off when the frame
    // is made has no object at all. A failed ASSERT here leaves Start but not the calling test, so
    // the tests check their effect pointers again.
    void Start(uint32_t w, uint32_t h) {
        InstallRenderPasses();
        GetHDRVars() = HDRVars();
        GetSceneSettingVars().RT_HDRPostFX = 1;
        EngineAppState().lastMenuFrame = 0;
        RenderClock().elapsed = 0;
        UseRecording(w, h);
        Restore();
        ASSERT_NE(g_pRenderFrame, nullptr);
        ASSERT_TRUE(cache->BeginScene());
    }
    // Null when luminance was switched off as the frame was made. The cast is unchecked, so the
    // slot number and the type have to agree.
    CHDRLuminance* Lum() { return static_cast<CHDRLuminance*>(g_pRenderFrame->GetEffect(45)); }
    CHDRPostProcessing* Post() { return static_cast<CHDRPostProcessing*>(g_pRenderFrame->GetEffect(46)); }
    CHDRFinalPass* Final() { return static_cast<CHDRFinalPass*>(g_pRenderFrame->GetEffect(47)); }
    CRenderTarget* Scene() {
        CRenderTarget* t = g_pRenderFrame->GetTarget(9);
        t->Activate();
        return t;
    }
    // The scene is closed while the device still exists, before the base class takes it down.
    // BloomSizes also calls this in mid-test, so it has to leave a state from which SetUp can
    // start again.
    void TearDown() override {
        if (cache)
            cache->EndScene();
        GetHDRVars() = HDRVars();
        RenderCoreTest::TearDown();
    }
};

} // namespace

TEST_F(HDRTest, LuminanceChainAndOffsetsForA1280x720Source) {
    Start(1280, 720);
    CHDRLuminance* l = Lum();
    ASSERT_NE(l, nullptr);
    uint32_t size = 1;
    // Index 0 is the 1 x 1 end and each level is three times as wide as the one before: 1, 3, 9,
    // 27, 81, 243. Index 5 is therefore the first and largest reduction.
    for (CRenderTarget* t : l->chain) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetFormat(), RTF_R_32F);
        EXPECT_EQ(t->GetWidth(), size);
        EXPECT_EQ(t->GetHeight(), size);
        size *= 3;
    }
    for (CRenderTarget* t : l->adapted)
        EXPECT_EQ(t->GetWidth() * t->GetHeight(), 1u);
    float lum[16];
    HDRLuminanceOffsets(1280, 720, lum);
    // Half a source texel, 1/2560 across and 1/1440 down, so the four taps sit at the corners
    // around the pixel centre. Each tap fills four floats, of which the last two stay zero.
    const float x = 0.5f / 1280, y = 0.5f / 720;
    const float expectLum[16] = {-x, y, 0, 0, x, y, 0, 0, -x, -y, 0, 0, x, -y, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(lum[i], expectLum[i]) << i;
    float ds[36];
    // Nine taps of four floats make the 36. Tap n starts at 4 * n: ds[12] is tap 3 and ds[32] is
    // tap 8, the (1, 1) corner.
    HDRDownSampleOffsets(243, 243, ds);
    // i outer, j inner: the fourth tap is (0, -1).
    EXPECT_FLOAT_EQ(ds[0], -1.0f / 243);
    EXPECT_FLOAT_EQ(ds[1], -1.0f / 243);
    EXPECT_FLOAT_EQ(ds[12], 0);
    EXPECT_FLOAT_EQ(ds[13], -1.0f / 243);
    EXPECT_FLOAT_EQ(ds[32], 1.0f / 243);
    EXPECT_FLOAT_EQ(ds[33], 1.0f / 243);
}

TEST_F(HDRTest, LuminanceProgramChoice) {
    Start(320, 240);
    CHDRLuminance* l = Lum();
    ASSERT_NE(l, nullptr);
    Scene();
    // The first measurement after Create is direct, whatever the factor.
    RenderClock().elapsed = 0.01f;
    ++GlobalFrameCounter();
    ASSERT_TRUE(l->IsActive());
    EXPECT_TRUE(l->lastDirect);
    // The factor is elapsed over exposure time: 0.01 / 0.4 = 0.025. At 0.2 / 0.4 = 0.5 the pass
    // still adapts, and at 0.525 it measures directly. An exposure time of 0 gives factor 0
    // instead of a division by zero, and 1e-9 / 0.4 is raised to the floor of 0.0001.
    const struct {
        float exposureTime, elapsed;
        int skipFrames, skipInterp;
        bool direct;
        float factor;
    } cases[] = {
        {0.4f, 0.01f, 0, 0, false, 0.025f}, {0, 0.01f, 0, 0, false, 0},    {0.4f, 0.2f, 0, 0, false, 0.5f},
        {0.4f, 0.21f, 0, 0, true, 0.525f},  {0.4f, 0.01f, 1, 0, true, 0.025f}, {0.4f, 1e-9f, 0, 0, false, 0.0001f},
    };
    for (const auto& c : cases) {
        GetHDRVars().RT_HDRExposureTime = c.exposureTime;
        RenderClock().elapsed = c.elapsed;
        // A step of one is a consecutive frame. A step of two leaves a gap, and the value from
        // before a gap is not adapted from, so that case is direct although its factor is just
        // 0.025.
        GlobalFrameCounter() += 1 + c.skipFrames;
        const int before = l->currentAdapted;
        ASSERT_TRUE(l->IsActive());
        EXPECT_EQ(l->lastDirect, c.direct) << c.exposureTime << " " << c.elapsed;
        EXPECT_NEAR(l->lastFactor, c.factor, 1e-6f);
        // The two adapted targets take turns: the new value goes into one while the previous value
        // is read from the other. The index must therefore flip on direct frames too.
        EXPECT_NE(l->currentAdapted, before);
        EXPECT_EQ(g_pCurrentRenderTarget, g_pRenderFrame->GetTarget(9));
    }
    // Three skipped interpolations, then adaptation resumes.
    GetHDRVars().RT_HDRExposureTime = 0.4f;
    RenderClock().elapsed = 0.01f;
    // Each measured frame takes one off this setting, so it ends at 0 and the fourth frame
    // interpolates.
    GetHDRVars().RT_HDRLuminanceSkipInterp = 3;
    bool direct[4];
    for (bool& d : direct) {
        ++GlobalFrameCounter();
        ASSERT_TRUE(l->IsActive());
        d = l->lastDirect;
    }
    EXPECT_TRUE(direct[0] && direct[1] && direct[2]);
    EXPECT_FALSE(direct[3]);
    EXPECT_EQ(GetHDRVars().RT_HDRLuminanceSkipInterp, 0);
    // Frames whose pixels the device drops measure nothing: the first drawn
    // frame after two of them takes the view's own value again.
    for (bool drawn : {false, false, true}) {
        cache->GetDevice()->SetPixelsDrawn(drawn);
        ++GlobalFrameCounter();
        ASSERT_TRUE(l->IsActive());
    }
    EXPECT_TRUE(l->lastDirect);
    // One drawn frame is enough to have a previous value again, so the frame straight after it
    // adapts.
    ++GlobalFrameCounter();
    ASSERT_TRUE(l->IsActive());
    EXPECT_FALSE(l->lastDirect);
    // Without tone mapping nothing is measured or drawn.
    GetHDRVars().RT_HDRToneMap = 0;
    Control()->ClearDraws();
    EXPECT_FALSE(l->IsActive());
    EXPECT_TRUE(Control()->Draws().empty());
}

TEST_F(HDRTest, LuminanceDrawsChainThenDebugColumn) {
    Start(320, 240);
    CHDRLuminance* l = Lum();
    CRenderTarget* scene = Scene();
    Control()->ClearDraws();
    ASSERT_TRUE(l->IsActive());
    // A reference to the live list: it empties with ClearDraws and fills with later draws, which
    // is why the debug check below can go on using it.
    const auto& d = Control()->Draws();
    // The first reduction, five down-samples and the adaptation.
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0].texture0, scene->GetTexture());
    // Draw 1 reads chain[5] and draw 5 reads chain[1], from large to small. The adaptation comes
    // last and has the previous adapted value, index currentAdapted ^ 1, in its first texture.
    for (int k = 5; k >= 1; --k)
        EXPECT_EQ(d[6 - k].texture0, l->chain[k]->GetTexture());
    EXPECT_EQ(d[6].texture0, l->adapted[l->currentAdapted ^ 1]->GetTexture());
    Control()->ClearDraws();
    // The measuring is done in IsActive, so Render adds no draws until the setting is 2. It then
    // shows the six levels, largest first.
    l->Render();
    EXPECT_TRUE(Control()->Draws().empty());
    GetHDRVars().RT_HDRLuminance = 2;
    l->Render();
    ASSERT_EQ(d.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d[i].texture0, l->chain[5 - i]->GetTexture());
}

TEST_F(HDRTest, BloomSizes) {
    // The bright pass keeps the source width, while the bloom targets shrink by a divisor that
    // depends on the source: 2560 / 8 = 320, but 800 / 4 = 200.
    const struct {
        uint32_t w, h, bw, bh;
    } cases[] = {{2560, 1440, 320, 180}, {800, 600, 200, 150}};
    for (const auto& c : cases) {
        Start(c.w, c.h);
        CHDRPostProcessing* p = Post();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->brightPass->GetWidth(), c.w);
        EXPECT_EQ(p->bloomA->GetWidth(), c.bw);
        EXPECT_EQ(p->bloomA->GetHeight(), c.bh);
        EXPECT_EQ(p->bloomB->GetWidth(), c.bw);
        EXPECT_EQ(p->bloomA->GetFormat(), RTF_ARGB_8);
        // Each size needs a new device and frame. The SetUp after the last case leaves the fixture
        // whole for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(HDRTest, BloomKernels) {
    float offsets[60] = {}, weights[60] = {};
    // Taps are four floats apart, so the weights are read at 4 * i. They add up to the multiplier
    // 1.5 and not to 1.
    ASSERT_EQ(GetGaussianKernel(13, 1280, 720, offsets, weights, 1.5f, 1), 13);
    float sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += weights[4 * i];
    EXPECT_NEAR(sum, 1.5f, 1e-5f);
    BuildGaussianLineKernel(320, offsets, weights, 4, 1);
    // A Gaussian of deviation 4: the variance is 16, so tap 3 weighs exp(-9 / 32) / norm, about
    // 0.075 against 0.1 at the centre. Tap 10 mirrors tap 3 on the negative side.
    const float norm = std::sqrt(2 * 3.14159265f * 16);
    EXPECT_NEAR(weights[0], 1 / norm, 1e-6f);
    EXPECT_NEAR(weights[4 * 3], std::exp(-9.0f / 32) / norm, 1e-6f);
    EXPECT_FLOAT_EQ(offsets[4 * 3], 3.0f / 320);
    EXPECT_FLOAT_EQ(offsets[4 * 10], -3.0f / 320);
    EXPECT_EQ(weights[4 * 10 + 3], 1);
}

TEST_F(HDRTest, BloomPassesAndDebugDisplays) {
    Start(640, 480);
    CHDRPostProcessing* p = Post();
    CRenderTarget* scene = Scene();
    Control()->ClearDraws();
    ASSERT_TRUE(p->IsActive());
    p->Render();
    const auto& d = Control()->Draws();
    // Each draw reads what an earlier one made: scene, bright pass, bloomA, bloomB. Afterwards the
    // scene target must be current again for the passes that follow.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].texture0, scene->GetTexture());
    EXPECT_EQ(d[1].texture0, p->brightPass->GetTexture());
    EXPECT_EQ(d[2].texture0, p->bloomA->GetTexture());
    EXPECT_EQ(d[3].texture0, p->bloomB->GetTexture());
    EXPECT_EQ(g_pCurrentRenderTarget, scene);
    const struct {
        int mode;
        std::vector<IDirect3DTexture9*> shown;
    } cases[] = {{2, {p->brightPass->GetTexture(), p->bloomA->GetTexture()}},
                 {3, {p->brightPass->GetTexture()}},
                 {4, {p->bloomA->GetTexture()}}};
    for (const auto& c : cases) {
        GetHDRVars().RT_HDRPostProcessing = c.mode;
        ASSERT_TRUE(p->IsActive());
        Control()->ClearDraws();
        p->Render();
        // The three draws that make the bloom still run in the debug modes. The display draws take
        // the place of the fourth, so mode 2 gives five draws and modes 3 and 4 give four.
        ASSERT_EQ(d.size(), 3 + c.shown.size()) << c.mode;
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(d[3 + i].texture0, c.shown[i]);
    }
    GetSceneSettingVars().RT_HDRPostFX = 0;
    EXPECT_FALSE(p->IsActive());
    GetSceneSettingVars().RT_HDRPostFX = 1;
}

TEST_F(HDRTest, ExtendedResetKeepsBloomPrograms) {
    Start(640, 480);
    CHDRPostProcessing* p = Post();
    CShaderProgram* bright = p->bright;
    CRenderTarget* brightTarget = p->brightPass;
    // While this is set, Release drops the size-dependent targets and keeps the programs, and
    // Create must reuse the same program pointer. With it cleared, Release lets both go.
    DeviceKeepsObjects() = true;
    p->Release();
    EXPECT_EQ(p->brightPass, nullptr);
    EXPECT_TRUE(p->Create());
    DeviceKeepsObjects() = false;
    EXPECT_EQ(p->bright, bright);
    EXPECT_NE(p->brightPass, nullptr);
    (void)brightTarget;
    p->Release();
    EXPECT_EQ(p->bright, nullptr);
    EXPECT_TRUE(p->Create());
    EXPECT_NE(p->bright, nullptr);
}

TEST_F(HDRTest, FinalPassVariantsAndStages) {
    Start(640, 480);
    CHDRFinalPass* f = Final();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CHDRFinalPass::Defines(0), "USE_LUMINANCE;USE_LEVELS;");
    EXPECT_EQ(CHDRFinalPass::Defines(1), "USE_LUMINANCE;USE_LEVELS;TONEMAP;");
    CRenderTarget* scene = Scene();
    ++GlobalFrameCounter();
    ASSERT_TRUE(f->IsActive());
    // IsActive chooses target 8 as the destination and Render leaves it current, so the scene has
    // to be activated again before each further run or it would not be the source.
    EXPECT_EQ(f->destination, g_pRenderFrame->GetTarget(8));
    Control()->ClearDraws();
    f->Render();
    EXPECT_EQ(f->lastVariant, 1);
    ASSERT_EQ(Control()->Draws().size(), 1u);
    EXPECT_EQ(Control()->Draws()[0].texture0, scene->GetTexture());
    EXPECT_EQ(g_pCurrentRenderTarget, f->destination);
    EXPECT_EQ(cache->GetPixelProgram(), nullptr);
    // The menu frame: variant 0.
    scene->Activate();
    // The menu frame is marked with the present counter value, so the counter is left alone until
    // the draw is done.
    EngineAppState().lastMenuFrame = GlobalFrameCounter();
    EXPECT_TRUE(HDRMenuFrame());
    ASSERT_TRUE(f->IsActive());
    f->Render();
    EXPECT_EQ(f->lastVariant, 0);
    EngineAppState().lastMenuFrame = 0;
    // Tone mapping off: variant 0 as well.
    GetHDRVars().RT_HDRToneMap = 0;
    scene->Activate();
    ASSERT_TRUE(f->IsActive());
    f->Render();
    EXPECT_EQ(f->lastVariant, 0);
}

TEST_F(HDRTest, FinalPassWithoutLuminanceOrBloom) {
    // Start is not used here because it would put the default settings back, and with them the
    // luminance and bloom effects would be made.
    InstallRenderPasses();
    GetHDRVars() = HDRVars();
    GetHDRVars().RT_HDRLuminance = 0;
    GetHDRVars().RT_HDRPostProcessing = 0;
    GetHDRVars().RT_HDRLevels = 0;
    UseRecording(320, 240);
    Restore();
    ASSERT_TRUE(cache->BeginScene());
    EXPECT_EQ(Lum(), nullptr);
    EXPECT_EQ(Post(), nullptr);
    EXPECT_EQ(CHDRFinalPass::Defines(1), "TONEMAP;");
    CHDRFinalPass* f = Final();
    Scene();
    ASSERT_TRUE(f->IsActive());
    Control()->ClearDraws();
    f->Render();
    EXPECT_EQ(f->lastVariant, 0);
    EXPECT_EQ(Control()->Draws().size(), 1u);
}

TEST_F(HDRTest, RenderMultOfZeroOrLessFallsBackToOne) {
    // The result is the reciprocal of R_Mult: 0.5 gives 2. For 0 the reciprocal would be infinite
    // and for -2 negative, so both give 1.
    const struct {
        float rMult, expected;
    } cases[] = {{0.5f, 2}, {0, 1}, {-2, 1}};
    for (const auto& c : cases) {
        GetRenderCoreVars().R_Mult = c.rMult;
        EXPECT_FLOAT_EQ(HDRRenderMult(), c.expected);
        EXPECT_TRUE(std::isfinite(HDRRenderMult()));
    }
}
