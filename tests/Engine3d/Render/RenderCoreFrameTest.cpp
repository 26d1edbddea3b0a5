// The render core's restore order, filters, viewports and frame counter, and
// the render frame's slots in each HDR mode.
#include "Engine3d/Render/RenderDevice.h"
#include "RenderCoreKit.h"

#include <string>
#include <vector>

namespace {

// A function-local static, because the trace hooks are lambdas without captures and can only reach
// static storage. The list outlives a test, so each recording starts with clear().
std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

// An effect whose Create answers what the test says; counts its objects.
struct FakeEffect : RT::CRenderEffect {
    // Counts constructed minus destroyed fakes. An effect whose Create failed counts too until it
    // is deleted, so zero at the end means that failed ones were freed as well.
    static int& Live() {
        static int n = 0;
        return n;
    }
    // Shared by all fakes and kept between tests, so a test that sets it to false must set it
    // back.
    static bool& CreateResult() {
        static bool r = true;
        return r;
    }
    FakeEffect() { ++Live(); }
    ~FakeEffect() override { --Live(); }
    bool Create() override { return CreateResult(); }
    bool Release() override { return true; }
    bool IsActive() override { return true; }
    bool Render() override { return true; }
    void Hook() override {}
};

// Hands out a plain new object. The test never deletes one itself and checks through Live() that
// the clean-up did.
RT::CRenderEffect* MakeFake() {
    return new FakeEffect;
}

} // namespace

TEST_F(RenderCoreTest, RestoreRunsItsStepsInOrderAndClampsAnisotropy) {
    UseRecording();
    Steps().clear();
    GetRenderModuleHooks().trace = [](const char* step) { Steps().push_back(step); };
    // Both requests lie above what the device ends up with: 64 and 32 each come back as 16.
    GetRenderCoreVars().R_MaxAnisotropy = 64;
    GetRenderCoreVars().R_Anisotropy = 32;
    // A running counter moves on by one in a restore, 100 to 101. Zero is the special case checked
    // at the end, where it stays 0.
    RenderFrameCounter() = 100;
    Restore();
    GetRenderModuleHooks().trace = nullptr;
    const std::vector<std::string> order = {
        "caps",          "static materials", "adapter",         "viewport",          "anisotropy",
        "gamma ramp",    "shader versions",  "fixed programs",  "video lock",        "shader tables",
        "device flag",   "vertex batches",   "2D shaders",      "particles",         "stencil check",
        "light queries", "render frame",     "occlusion slots", "default materials", "start video decoding"};
    // Comparing the whole list catches a missing, added or swapped step alike.
    EXPECT_EQ(Steps(), order);
    EXPECT_EQ(GetRenderCoreVars().R_MaxAnisotropy, 16);
    EXPECT_EQ(GetRenderCoreVars().R_Anisotropy, 16);
    EXPECT_EQ(GetTextureFilterSettings().filter, 3u);
    EXPECT_EQ(GetTextureFilterSettings().anisotropy, 16u);
    EXPECT_EQ(RenderFrameCounter(), 101u);
    EXPECT_NE(GetDefaultMaterial(0), nullptr);
    EXPECT_STREQ(GetDefaultMaterial(0)->GetName(), "Material_RGB_White");
    EXPECT_TRUE(RenderCoreRestored());

    // With anisotropy at 0 the filter value drops from 3 to 2. UpdateTextureFilters takes the new
    // setting without another restore.
    GetRenderCoreVars().R_Anisotropy = 0;
    UpdateTextureFilters();
    EXPECT_EQ(GetTextureFilterSettings().filter, 2u);

    Steps().clear();
    GetRenderModuleHooks().trace = [](const char* step) { Steps().push_back(step); };
    ResetDeviceState();
    // The state was reset by hand here, so the flag keeps TearDown from doing it a second time.
    restored = false;
    GetRenderModuleHooks().trace = nullptr;
    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps().front(), "unbind");
    EXPECT_EQ(g_pRenderFrame, nullptr);
    EXPECT_EQ(GetDefaultMaterial(0), nullptr);

    RenderFrameCounter() = 0;
    Restore();
    EXPECT_EQ(RenderFrameCounter(), 0u);
}

TEST_F(RenderCoreTest, ViewportRectanglesAndDepthFormats) {
    UseRecording();
    RenderViewport vp{0, 0, 640, 480, 0, 1};
    PixelRect r;
    // Left equals right, so the rectangle has no width and the call returns false. It still fills
    // r, collapsed onto the top-left corner: 0.5 * 640 = 320 and 0.5 * 480 = 240, with bottom at
    // 240 rather than 0.9 * 480 = 432.
    NormRect line{0.5f, 0.5f, 0.5f, 0.9f};
    EXPECT_FALSE(ComputeViewportRect(&r, vp, &line));
    EXPECT_EQ(r.left, 320);
    EXPECT_EQ(r.top, 240);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    // Right is 0.75 * 640 = 480. Bottom would be 2 * 480 = 960 and is cut to the viewport's 480.
    NormRect part{0.25f, 0, 0.75f, 2};
    ASSERT_TRUE(ComputeViewportRect(&r, vp, &part));
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, 480); // clamped
    EXPECT_EQ(GetDepthBits(), 24);
    EXPECT_EQ(GetDepthStencilBits(), 8);
    // The text comes from the low word, 0x0300: major 3, minor 0. The high word does not show in
    // it.
    EXPECT_STREQ(FormatShaderVersion(0xFFFF0300u), "3.0");
}

TEST_F(RenderCoreTest, FrameSlotsFollowTheHdrMode) {
    UseRecording(1280, 720);
    // generic is the expected number of filled slots among 0 to 5, and hdrTargets whether the
    // chain's slots exist. Only RT_HDR 2 with RT on fills generic slots: six for generation 9, two
    // for generation 2. RT 0 overrides the HDR setting.
    struct Case {
        int rt, hdr, gen;
        int generic;
        bool hdrTargets;
    } cases[] = {{0, 2, 6, 0, false}, {1, 0, 6, 0, false}, {1, 2, 9, 6, true}, {1, 2, 2, 2, true}, {1, 1, 6, 0, true}};
    for (const Case& k : cases) {
        // The settings go in before Restore, which builds the frame from them.
        GetRenderFrameVars().RT = k.rt;
        GetRenderFrameVars().RT_HDR = k.hdr;
        GetRenderFrameVars().RT_HDRGen = k.gen;
        Restore();
        CRenderFrame* f = g_pRenderFrame;
        ASSERT_NE(f, nullptr);
        int generic = 0;
        for (int i = 0; i <= 5; ++i)
            generic += f->GetTarget(i) != nullptr;
        EXPECT_EQ(generic, k.generic) << k.rt << k.hdr << k.gen;
        // Without the HDR chain the pictures the frame reads back stay, at
        // 8 bits (7: the menu layer's copy for a book drawn into 8); the
        // chain's own (6, 9) go.
        const bool ldr = k.rt != 0 && k.hdr == 0;
        for (int slot : {6, 7, 8, 9, 10, 11, 23})
            EXPECT_EQ(f->GetTarget(slot) != nullptr, k.hdrTargets || (ldr && slot != 6 && slot != 9))
                << "slot " << slot << " hdr " << k.hdr;
        // Program 12 depends on RT alone, so it is there without HDR too.
        EXPECT_EQ(f->GetProgram(12) != nullptr, k.rt != 0);
        if (ldr) {
            EXPECT_EQ(f->GetTarget(8)->GetFormat(), RTF_ARGB_8);
            EXPECT_EQ(f->GetTarget(23)->GetWidth(), 472u);
        }
        if (k.hdrTargets) {
            EXPECT_EQ(f->GetTarget(23)->GetWidth(), 472u);
            EXPECT_EQ(f->GetTarget(23)->GetHeight(), 544u);
        }
        if (k.hdr == 2 && k.hdrTargets) {
            // These pairs are one and the same target object under two slot numbers, whereas the
            // checks below compare textures.
            EXPECT_EQ(f->GetTarget(6), f->GetTarget(8));
            EXPECT_EQ(f->GetTarget(7), f->GetTarget(9));
            // 8, 9, 10 share the textures of 4, 1, 5 where those exist.
            EXPECT_EQ(f->GetTarget(9)->GetTexture(), f->GetTarget(1)->GetTexture());
            bool six = k.gen >= 6;
            // For generation 9 the textures must be equal. For generation 2 the conditional avoids
            // touching slot 4 and compares with nullptr instead; expecting false then means that
            // slot 8 has a texture of its own. Slot 10 is checked against slot 5 in the same way.
            EXPECT_EQ(f->GetTarget(8)->GetTexture() == (six ? f->GetTarget(4)->GetTexture() : nullptr), six);
            EXPECT_EQ(f->GetTarget(10)->GetTexture() == (six ? f->GetTarget(5)->GetTexture() : nullptr), six);
        }
        if (k.hdr == 1 && k.hdrTargets) {
            EXPECT_EQ(f->GetTarget(8)->GetFormat(), RTF_ARGB_16F);
        }
        // The aliased slots are cleared, not destroyed twice (the sanitizer tree would say).
        ResetDeviceState();
        restored = false;
        // Direct3D 9 refuses to reset a device while default-pool resources are alive, so each
        // mode must leave none behind.
        EXPECT_EQ(Control()->LiveDefaultPoolObjects(), 0) << k.rt << k.hdr << k.gen;
    }
}

TEST_F(RenderCoreTest, FailedAmbientOcclusionEndsTheFrameBuild) {
    UseRecording();
    for (int slot : {24, 35, 48})
        RegisterRenderEffect(slot, RenderEffectEntry{MakeFake, nullptr});
    FakeEffect::CreateResult() = true;
    Restore();
    EXPECT_NE(g_pRenderFrame->GetEffect(24), nullptr);
    EXPECT_NE(g_pRenderFrame->GetEffect(48), nullptr);
    EXPECT_TRUE(g_pRenderFrame->RenderSlot(48));
    EXPECT_FALSE(g_pRenderFrame->RenderSlot(50)); // empty slots are skipped
    // While the device keeps its objects the kept effects (24) survive the clean-up.
    DeviceKeepsObjects() = true;
    RT::CRenderEffect* kept = g_pRenderFrame->GetEffect(24);
    ASSERT_TRUE(RenderFrame_CleanUp());
    // Compares with the old pointer, not just with null, to show that the effect was kept and not
    // made anew.
    EXPECT_EQ(g_pRenderFrame->GetEffect(24), kept);
    EXPECT_EQ(g_pRenderFrame->GetEffect(35), nullptr);
    DeviceKeepsObjects() = false;
    ASSERT_TRUE(RenderFrame_CleanUp());
    EXPECT_EQ(FakeEffect::Live(), 0);

    FakeEffect::CreateResult() = false;
    // Called directly rather than through Restore so that the test sees its result.
    EXPECT_FALSE(RenderFrame_Init());
    EXPECT_EQ(g_pRenderFrame->GetEffect(35), nullptr);
    EXPECT_EQ(g_pRenderFrame->GetTarget(8), nullptr); // nothing after the failure
    EXPECT_EQ(g_pRenderFrame->GetEffect(48), nullptr);
    FakeEffect::CreateResult() = true;
    // The registrations are global: left in place, they would give later tests fake effects. Only
    // then does the last clean-up free what the failed build left.
    for (int slot : {24, 35, 48})
        RegisterRenderEffect(slot, RenderEffectEntry());
    RenderFrame_CleanUp();
    EXPECT_EQ(FakeEffect::Live(), 0);
}

TEST_F(RenderCoreTest, FinalCopyChoosesItsProgramAndKernelsAreNormalised) {
    UseRecording();
    Restore();
    CRenderFrame* f = g_pRenderFrame;
    ASSERT_TRUE(cache->BeginScene());
    f->GetTarget(8)->Activate();
    f->GetTarget(8)->Resolve();
    // Drops the draws recorded so far, so that the count below belongs to FinalCopy alone.
    Control()->ClearDraws();
    // The plain copy of a target the back buffer's size is the device's copy, not a draw.
    f->FinalCopy();
    EXPECT_EQ(Control()->Draws().size(), 0u);
    // A ramp value of 0.5 rules out the device's copy: the same call now makes one draw with
    // program 15 into the back buffer.
    GetRenderFrameVars().RT_CopyRamp = 0.5f;
    Control()->ClearDraws();
    f->FinalCopy();
    // An ASSERT, since the lines below index the first draw.
    ASSERT_EQ(Control()->Draws().size(), 1u);
    EXPECT_EQ(Control()->Draws()[0].pixelShader, f->GetProgram(15)->GetPixelShader());
    EXPECT_FLOAT_EQ(Control()->Draws()[0].pixelConstant0[2], 0); // sharpening strength
    EXPECT_EQ(Control()->Draws()[0].renderTarget0, cache->GetBackBufferSurface());
    cache->EndScene();

    // Each sample takes four floats, hence 25 * 4 and the step of 4 in the sum. Only the first
    // float of each weight is added up.
    float offsets[25 * 4], weights[25 * 4];
    EXPECT_EQ(GetGaussianKernel(25, 64, 32, offsets, weights, 1, 0.5f), 25);
    float sum = 0;
    for (int i = 0; i < 25; ++i)
        sum += weights[4 * i];
    EXPECT_NEAR(sum, 1, 1e-5f);
    // Null arrays are allowed when only the sample count is wanted.
    EXPECT_EQ(GetGaussianKernel(13, 1, 1, nullptr, nullptr, 1, 1), 13);
    EXPECT_EQ(GetGaussianKernel(169, 1, 1, nullptr, nullptr, 1, 1), 169);
    // The 25 samples form a 5 x 5 grid, so the first lies two texels left of the centre: -2 / 64
    // for a width of 64.
    EXPECT_FLOAT_EQ(offsets[0], -2.0f / 64);
}
