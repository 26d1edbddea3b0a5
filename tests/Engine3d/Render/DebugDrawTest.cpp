// Debug drawing: the line ring buffer, the wire and solid spheres, the 2D bar
// and the colour blend, observed through the debug sinks.
#include "Engine3d/Render/DebugDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One call of a sink: two points are a line, three a triangle.
struct Prim {
    std::vector<V3D> points;
    uint32_t colour;
};
std::vector<Prim> g_prims;
std::vector<Prim> g_prims2D;

// Copies the points, since the array belongs to the caller of the sink.
void Sink(const V3D* p, int n, uint32_t colour) {
    g_prims.push_back({std::vector<V3D>(p, p + n), colour});
}
// One colour arrives per vertex, but the first is kept, which is enough for bars of one colour.
void Sink2D(const V3D* p, int n, const uint32_t* colours) {
    g_prims2D.push_back({std::vector<V3D>(p, p + n), colours[0]});
}

class DebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_prims.clear();
        g_prims2D.clear();
        SetDebugPrimitiveSink(Sink);
        SetDebug2DSink(Sink2D);
    }
    // The sinks and the line buffer are global, so they are removed for the next test.
    void TearDown() override {
        SetDebugPrimitiveSink(nullptr);
        SetDebug2DSink(nullptr);
        DestroyDebugLinesBuffer();
    }
    // Counts the 3D primitives of exactly n points, so Count(2) gives lines and Count(3)
    // triangles.
    static int Count(int n) {
        int c = 0;
        for (const Prim& p : g_prims)
            c += int(p.points.size()) == n;
        return c;
    }
};

TEST_F(DebugDrawTest, LineBufferWrapsPastCapacityAndSkipsCoincidentEnds) {
    DebugLinesBuffer* b = GetDebugLinesBuffer();
    b->AddLine(V3D(0, 0, 0), V3D(1, 0, 0), 1); // before Init: ignored
    EXPECT_EQ(b->Records(), nullptr);
    b->Init(3);
    for (int i = 1; i <= 5; ++i)
        b->AddLine(V3D(0, 0, 0), V3D(float(i), 0, 0), uint32_t(i));
    const DebugLineRecord* r = b->Records();
    EXPECT_EQ(r[0].colour, 4u);
    EXPECT_EQ(r[1].colour, 5u); // the fifth overwrote the first
    EXPECT_EQ(r[2].colour, 2u);
    EXPECT_EQ(r[3].colour, 3u);
    EXPECT_EQ(b->WritePosition(), 1);

    b->Init(2);
    // Both ends are equal, so this line must leave no trace in the drawing.
    b->AddLine(V3D(1, 2, 3), V3D(1, 2, 3), 0x800000);
    b->AddLine(V3D(0, 0, 0), V3D(0, 10, 0), 0x800000);
    b->Draw();
    // one drawn record: the end's star and sphere of 3 meridians x 2 segments, then the line
    ASSERT_FALSE(g_prims.empty());
    EXPECT_EQ(g_prims.back().colour, 0x800000u);
    int lines = 0;
    for (const Prim& p : g_prims)
        lines += p.colour == 0x800000u;
    // The star and the sphere at the end have another colour, so just the line itself matches.
    EXPECT_EQ(lines, 1);
    // 3 star lines, 3 x 3 sphere lines and the line itself make 13.
    EXPECT_EQ(Count(2), 3 + 3 * (2 * 1 + 1) + 1);
}

TEST_F(DebugDrawTest, SpheresDrawNothingAtRadiusZeroAndClampSegments) {
    DrawDebugSphere(V3D(0, 0, 0), 0.0f, 0xFF, 8, 8);
    DebugDrawSphere(V3D(0, 0, 0), -1.0f, 0xFF, 8, -1);
    DrawDebugSolidSphere(V3D(0, 0, 0), 0.0f, 0xFF, 8, 8);
    EXPECT_TRUE(g_prims.empty());

    // m meridians of n segments: 3 star lines, m (2(n - 1) + 1) sphere lines
    DrawDebugSphere(V3D(0, 0, 0), 1.0f, 0xFF, 4, 0);
    // Zero segments are drawn as 4 here: 3 + 4 x 7 = 31 lines.
    EXPECT_EQ(Count(2), 3 + 4 * (2 * 3 + 1));
    g_prims.clear();
    DebugDrawSphere(V3D(0, 0, 0), 1.0f, 0xFF, 2, 100);
    // 100 segments are cut to 31, which gives 3 + 2 x 61 = 125 lines.
    EXPECT_EQ(Count(2), 3 + 2 * (2 * 30 + 1));
}

// Each of the 10 x 10 cells gives two triangles, also at the poles, where two corners of a cell
// coincide. With the centre at y = 5 and radius 2, the poles lie at y = 7 and y = 3.
TEST_F(DebugDrawTest, SolidSphereOfTenByTenIsClosedWith200Triangles) {
    DrawDebugSolidSphere(V3D(0, 5, 0), 2.0f, 0x112233, 10, 10);
    ASSERT_EQ(Count(3), 200);
    int atTop = 0, atBottom = 0;
    for (const Prim& p : g_prims)
        for (const V3D& v : p.points) {
            atTop += std::abs(v.y - 7.0f) < 1e-4f;
            atBottom += std::abs(v.y - 3.0f) < 1e-4f;
            EXPECT_NEAR((v - V3D(0, 5, 0)).Length(), 2.0f, 1e-4f);
        }
    // each of the 10 rows meets both poles
    EXPECT_EQ(atTop, 10 * 3);
    EXPECT_EQ(atBottom, 10 * 3);
    g_prims.clear();
    DrawDebugSolidSphere(V3D(0, 0, 0), 1.0f, 0x1, 40, 40);
    // Both counts are cut from 40 to 31, so 31 x 31 x 2 = 1922 triangles remain.
    EXPECT_EQ(Count(3), 31 * 31 * 2);
}

// The top byte of these colours is inverted on the way to the sink: 00 arrives as FF and 20 as DF.
// A full opaque bar hides the background, so one quad is drawn.
TEST_F(DebugDrawTest, ScreenRectDrawsBackOnlyWhenTheFillLeavesItVisible) {
    DrawScreenRect(10, 20, 100, 50, 1, 1, 0x00FF0000, 0x00000000);
    ASSERT_EQ(g_prims2D.size(), 1u);
    EXPECT_EQ(g_prims2D[0].colour, 0xFFFF0000u);

    g_prims2D.clear();
    DrawScreenRect(10, 20, 100, 50, 0.5f, 0.25f, 0x00FF0000, 0x20000000);
    ASSERT_EQ(g_prims2D.size(), 2u);
    EXPECT_EQ(g_prims2D[0].colour, 0xDF000000u);
    // fill from the left and from the bottom
    EXPECT_FLOAT_EQ(g_prims2D[1].points[0].x, 10);
    EXPECT_FLOAT_EQ(g_prims2D[1].points[0].y, 20 + 50 * 0.75f);
    // Half of the width gives 10 + 50 = 60. The quarter height is measured from the bottom edge at
    // 70, so the fill starts at 57.5.
    EXPECT_FLOAT_EQ(g_prims2D[1].points[2].x, 60);
    EXPECT_FLOAT_EQ(g_prims2D[1].points[2].y, 70);

    g_prims2D.clear();
    DrawScreenRect(0, 0, 10, 10, 0, 1, 0xFF000000, 0xFF000000);
    // A top byte of FF turns into zero opacity, so neither part is visible.
    EXPECT_TRUE(g_prims2D.empty());
}

TEST_F(DebugDrawTest, GradientQuadExtrapolatesTheFourthCornerClamped) {
    DrawGradientQuad(0, 0, 0, 10, 1, 2, 3);
    // The width is 0, so nothing is drawn.
    EXPECT_TRUE(g_prims2D.empty());
    DrawGradientQuad(0, 0, 10, 10, 0x10808080, 0x10FF0000, 0x1000FF00);
    ASSERT_EQ(g_prims2D.size(), 1u);
    ASSERT_EQ(g_prims2D[0].points.size(), 6u);
    EXPECT_EQ(g_prims2D[0].points[5].x, 10);
    EXPECT_EQ(g_prims2D[0].points[5].y, 10);
}

// Halfway between 00 and FF is 127.5, cut to 7F. At t = 1.5 the blend would run past the end, so
// rising channels stop at FF and falling ones at 00, without wrapping.
TEST(ColorLerp, BlendsTruncatesAndClamps) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t expected;
    } cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF7F7F7F}, {0x12345678, 0x9ABCDEF0, 1.0f, 0x9ABCDEF0},
        {0x12345678, 0x9ABCDEF0, 0.0f, 0x12345678}, {0xFF000000, 0xFFFFFFFF, 1.5f, 0xFFFFFFFF},
        {0xFFFFFFFF, 0x00000000, 1.5f, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorLerp(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

TEST_F(DebugDrawTest, ShapesFollowTheGivenMatrix) {
    M4D m;
    m.SetIdentity();
    m.SetTranslation(V3D(100, 0, 0));
    // The angle is 90 degrees, so at distance 10 the half width is 10 x tan 45 = 10. The
    // translation puts the tip at x = 100 and the base at x = 110.
    DrawWirePyramid(m, 10, 1.5707964f, 0xAB);
    ASSERT_EQ(Count(2), 8);
    EXPECT_NEAR(g_prims[0].points[0].x, 100, 1e-4f);
    EXPECT_NEAR(g_prims[0].points[1].y, -10, 1e-4f);
    EXPECT_NEAR(g_prims[0].points[1].x, 110, 1e-3f);
    g_prims.clear();
    DebugDrawCylinder(V3D(0, 0, 0), 1, -1, 2, 0x1);
    EXPECT_EQ(Count(2), 11 + 32);
    g_prims.clear();
    DrawWireCapsule(m, 4, 1, 0x2);
    EXPECT_EQ(Count(2), 13 + 13 * 3 * 2);
}

} // namespace
