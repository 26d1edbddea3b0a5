// The post effects through OpenGL on EGL (surfaceless): FXAA softens a hard
// diagonal edge; the fog ramps from its distance over its range; the depth of
// field blurs a far checkerboard and keeps a near one sharp. Skipped where no
// context starts.
#include "PostEffectsGLKit.h"

TEST_F(PostEffectsGL, FxaaSoftensAHardDiagonalEdge) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* a = static_cast<CAntialias*>(g_pRenderFrame->GetEffect(36));
    ASSERT_NE(a, nullptr);
    // The game's short program, then the menu's searching one.
    for (int rp : {1, 2}) {
        GetRenderVars().RP_Antialias = rp;
        Scene(Diagonal);
        ASSERT_TRUE(a->IsActive());
        EXPECT_EQ(a->UsesMenuProgram(), rp == 2);
        a->Render();
        Show(a->destination);
        int between = 0;
        for (int i = 4; i < 60; ++i)
            for (int d = -1; d <= 1; ++d) {
                const int g = Green(i + d, i);
                if (g > 10 && g < 245)
                    ++between;
            }
        EXPECT_GT(between, 20) << rp;
        // Far from the edge the picture is untouched.
        EXPECT_EQ(Green(50, 10), 255) << rp;
        EXPECT_EQ(Green(10, 50), 0) << rp;
    }
    GetRenderVars().RP_Antialias = 1;
    EXPECT_FALSE(Logged("does not build"));
}

// The fog starts at its distance and is whole a range further on, its whole
// twice the density at most 1; the sky takes it whole.
TEST_F(PostEffectsGL, FogRampsFromItsDistanceOverItsRange) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* f = static_cast<CFog*>(g_pRenderFrame->GetEffect(38));
    if (!f || !GetGBuffer())
        GTEST_SKIP() << "no G-buffer";
    PostEffectVars& v = GetPostEffectVars();
    v.RT_VFogDistance = 500;
    v.RT_VFogRange = 100;
    v.RT_VFogHorizon = -100000;
    v.RT_VFogOffset = 0;
    const float blue[4] = {0, 0, 1, 1};
    // The view distance of the middle pixel for a depth (z/w) of the test's planes.
    auto depthAt = [](float distance) { return 10000.0f / 9999 * (1 - 1 / distance); };
    const struct {
        float z, density, fog;
        const char* what;
    } cases[] = {
        {0.0f, 1, 0, "at the near plane"},
        {depthAt(450), 1, 0, "short of the distance"},
        {depthAt(550), 1, 0.5f, "half-way along the range"},
        {depthAt(700), 1, 1, "past the range"},
        {depthAt(700), 0.25f, 0.5f, "past the range, thin"},
        {1.0f, 1, 1, "the sky"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v.RT_VFogValue = c.density;
        std::copy(blue, blue + 4, v.RT_VFogColor);
        Scene([](int, int) { return 0xFF00FF00u; });
        ASSERT_TRUE(Depth(c.z));
        g_pRenderFrame->GetTarget(8)->Activate();
        ASSERT_TRUE(f->IsActive());
        f->Render();
        Show(f->destination);
        EXPECT_NEAR(Blue(32, 32), 255 * c.fog, 12);
        EXPECT_NEAR(Green(32, 32), 255 * (1 - c.fog), 12);
        EXPECT_EQ(v.RT_VFogColor[3], 0);
    }
}

TEST_F(PostEffectsGL, DepthOfFieldBlursAFarCheckerboardOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* d = static_cast<CDepthOfField*>(g_pRenderFrame->GetEffect(39));
    CSceneBlur* b = GetSceneBlur();
    if (!d || !b || !GetGBuffer())
        GTEST_SKIP() << "no G-buffer";
    PostEffectVars& v = GetPostEffectVars();
    v.RT_DOFValue = 1;
    v.RT_DOFNearDist = 0;
    v.RT_DOFFarDist = 100;
    v.RT_DOFFarRange = 100;
    for (float z : {1.0f, 0.0f}) {
        Scene(Checker);
        ASSERT_TRUE(Depth(z));
        g_pRenderFrame->GetTarget(8)->Activate();
        ASSERT_TRUE(b->IsActive());
        b->Render();
        ASSERT_TRUE(d->IsActive());
        d->Render();
        Show(d->destination);
        int mid = 0;
        for (int x = 8; x < 56; ++x) {
            const int g = Green(x, 32);
            if (g > 40 && g < 215)
                ++mid;
        }
        if (z == 1.0f)
            EXPECT_GT(mid, 40);
        else
            EXPECT_EQ(mid, 0);
    }
}

namespace {

struct FillVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

} // namespace

// The sun left of the view behind a dark occluder with one bright gap right
// of centre: the rays smear the gap along the line through the sun, so the
// pixels past the gap on that line brighten well above the pixels beside the
// line and those between the sun and the gap (which only the blur reaches).
TEST_F(PostEffectsGL, GodRaysBrightenTheLineThroughTheGapFromTheSun) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* g = static_cast<CGodRays*>(g_pRenderFrame->GetEffect(48));
    ASSERT_NE(g, nullptr);
    Scene([](int, int) { return 0xFF000000u; });
    ASSERT_TRUE(CGodRays::BeginOcclusion(-5, 0, 10, 1, 1, false));
    EXPECT_NEAR(g->sunX, -5 / (10 * std::tan(0.6f)), 1e-3f);
    // The gap: a quad 10 ahead, x 0.5..2, y -1..1, drawn by the fill program.
    const float x0 = 0.5f, x1 = 2, y0 = -1, y1 = 1, z = 10;
    const FillVertex quad[6] = {{x0, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, {x1, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                {x0, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, {x0, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                {x1, y0, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}, {x1, y1, z, 0, 0, -1, 0xFFFFFFFFu, 0, 0}};
    SetWorldMatrix(M4D());
    GetRenderPipeline()->SetMaterial(nullptr);
    GetRenderPipeline()->ApplyTransforms();
    cache->SetCullMode(D3DCULL_NONE);
    cache->SetZEnable(false);
    DrawUserPrimitives(2, quad, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, sizeof(FillVertex), 2);
    FlushQueuedDraws();
    ASSERT_TRUE(CGodRays::Compose(0, 0, 1, 1));
    ASSERT_NE(g->destination, nullptr);
    Show(g->destination);
    EXPECT_FALSE(Logged("does not build"));
    const int past = Green(52, 32);
    EXPECT_GT(past, 24) << "past the gap on the sun's line";
    EXPECT_LT(Green(52, 6) * 4, past) << "beside the line";
    EXPECT_LT(Green(20, 32) * 4, past) << "between the sun and the gap";
}
