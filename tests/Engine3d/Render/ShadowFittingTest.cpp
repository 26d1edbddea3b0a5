// Split distances and crop fitting of shadow maps.
#include "Engine3d/Render/ShadowFitting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A light looking along +z with an orthographic projection 200 units wide
// whose depth is positive in front of it.
M4D OrthoLight() {
    M4D p;
    p.m[0] = 0.01f;
    p.m[5] = 0.01f;
    p.m[10] = 0.001f;
    p.m[14] = 0.5f;
    return p;
}

float TexelX(const M4D& m, const V3D& p, float size) {
    float x = p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12];
    return size * (x + 1) * 0.5f;
}

} // namespace

TEST(ShadowFitting, SplitDistancesBlendLogAndUniform) {
    struct Case {
        float lambda;
        float expected[4];
    };
    const float logOnly1 = 10 * std::pow(1700.0f, 1.0f / 3), logOnly2 = 10 * std::pow(1700.0f, 2.0f / 3);
    const Case cases[] = {
        {0.7f, {10, 1785.5f, 4398.1f, 17000}},
        {1.5f, {10, logOnly1, logOnly2, 17000}},               // clamped to logarithmic
        {-1.0f, {10, 10 + 16990.0f / 3, 10 + 33980.0f / 3, 17000}}, // clamped to uniform
    };
    for (const Case& c : cases) {
        float out[4] = {};
        ComputeSplitDistances(out, c.lambda, 3, 10, 17000);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 0.1f) << "lambda " << c.lambda << " split " << i;
    }
}

TEST(ShadowFitting, CropFailsWhereTheLightCannotSeeThePoints) {
    M4D view, proj = OrthoLight(), out, untouched;
    out.m[0] = 42;
    untouched = out;
    const V3D behind[] = {{0, 0, -600}, {10, 10, -700}}; // depth below zero
    const V3D left[] = {{-150, 0, 10}, {-100, 20, 10}};  // all at x <= -1
    const V3D narrow[] = {{5, -20, 10}, {5, 30, 10}};    // zero width
    EXPECT_FALSE(FitShadowCrop(behind, 2, view, proj, &out, 512, true, false));
    EXPECT_FALSE(FitShadowCrop(left, 2, view, proj, &out, 512, true, false));
    EXPECT_FALSE(FitShadowCrop(narrow, 2, view, proj, &out, 512, true, false));
    EXPECT_FALSE(FitShadowCrop(narrow, 0, view, proj, &out, 512, true, false));
    // A perspective light with a point on its own plane (w = 0).
    M4D persp;
    persp.m[11] = 1;
    persp.m[15] = 0;
    const V3D onPlane[] = {{1, 1, 0}, {2, 2, 5}};
    EXPECT_FALSE(FitShadowCrop(onPlane, 2, view, persp, &out, 512, false, false));
    EXPECT_EQ(out.m[0], untouched.m[0]);
}

TEST(ShadowFitting, SquareCropWidensTheNarrowAxis) {
    M4D view, proj, out;
    // Width 0.4 around x 0.1, height 1.0 around y 0.
    const V3D pts[] = {{-0.1f, -0.5f, 0.5f}, {0.3f, 0.5f, 0.5f}};
    ASSERT_TRUE(FitShadowCrop(pts, 2, view, proj, &out, 64, true, false));
    EXPECT_NEAR(out.m[0], 5, 1e-4f);
    ASSERT_TRUE(FitShadowCrop(pts, 2, view, proj, &out, 64, true, true));
    EXPECT_NEAR(out.m[0], 2, 1e-4f);
    EXPECT_NEAR(out.m[5], 2, 1e-4f);
    // Centre kept: x 0.1 maps to the middle within a texel of the snap.
    EXPECT_NEAR(0.1f * out.m[0] + out.m[12], 0, 2.0f / 64);
}

TEST(ShadowFitting, SnappedSplitCropMovesByWholeTexels) {
    const float size = 512;
    M4D view, proj = OrthoLight(), a, b;
    const V3D right(0, 0, -1), up(0, 1, 0), look(1, 0, 0);
    ASSERT_TRUE(FitSplitCrop(V3D(0, 0, 50), right, up, look, 1, 20, 1.0f, 1.0f, view, proj, &a, size, true, true));
    ASSERT_TRUE(
        FitSplitCrop(V3D(0.37f, 0.21f, 50), right, up, look, 1, 20, 1.0f, 1.0f, view, proj, &b, size, true, true));
    EXPECT_FLOAT_EQ(a.m[0], b.m[0]);
    // A fixed world point lands on the same spot inside its texel.
    for (const V3D& p : {V3D(3, 2, 50), V3D(12, -5, 47)}) {
        float moved = TexelX(b, p, size) - TexelX(a, p, size);
        EXPECT_GT(std::fabs(moved), 1.0f);
        EXPECT_NEAR(moved, std::round(moved), 0.02f);
    }
    // The cube's radius follows the factor.
    float saved = ShadowRadiusFactor();
    SetShadowRadiusFactor(0.5f);
    M4D c;
    ASSERT_TRUE(FitSplitCrop(V3D(0, 0, 50), right, up, look, 1, 20, 1.0f, 1.0f, view, proj, &c, size, true, true));
    EXPECT_NEAR(c.m[0] / a.m[0], 0.85f / 0.5f, 1e-3f);
    SetShadowRadiusFactor(saved);
}
