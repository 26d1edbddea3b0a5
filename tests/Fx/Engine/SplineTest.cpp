// The shared curve and geometry helpers of the effects.
#include "Fx/Engine/Spline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const V3D& a, const V3D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// A square with sides of 10, so that lengths and points can be checked by hand.
const V3D kSquare[4] = {V3D(0, 0, 0), V3D(10, 0, 0), V3D(10, 10, 0), V3D(0, 10, 0)};

// The span starts at 5; a value below 0.25 is raised to it, and a larger one such as 0.33 is kept
// as given.
TEST(Spline, TimeSpanKeepsAQuarterSecondFloor) {
    CSpline s;
    EXPECT_FLOAT_EQ(s.GetTimeSpan(), 5.0f);
    s.SetTimeSpan(0.1f);
    EXPECT_FLOAT_EQ(s.GetTimeSpan(), 0.25f);
    s.SetTimeSpan(0.33f);
    EXPECT_FLOAT_EQ(s.GetTimeSpan(), 0.33f);
}

// The time span belongs to one record, so point i is reached at i * 0.33. An open curve over 4
// points still has 4 records, and the parameter wraps at 4 * 0.33 = 1.32.
TEST(Spline, AnOpenCurvePassesItsPointsAndItsLastRecordReturnsToTheLastPoint) {
    CSpline s;
    s.Reserve(4);
    s.Build(kSquare, 4, false, 0, 0, 0);
    s.SetTimeSpan(0.33f);
    EXPECT_FLOAT_EQ(s.GetLength(), 30.0f) << "the open curve's last chord is empty";
    ExpectNear(s.Evaluate(0), kSquare[0], "s 0");
    ExpectNear(s.Evaluate(0.33f), kSquare[1], "s 0.33");
    ExpectNear(s.Evaluate(0.99f), kSquare[3], "s 0.99");
    // Half-way through the last record: it left point 3 along half of P3 - P2
    // and comes back along half of P1 - P0.
    const V3D t0 = 0.5f * (kSquare[3] - kSquare[2]), t1 = 0.5f * (kSquare[1] - kSquare[0]);
    // The Hermite form at u = 0.5 with both ends at point 3, hence the factors 0.5, 0.25 and
    // 0.125. The tangents are (-5,0,0) and (5,0,0), so the curve swings out to (-1.25,10,0).
    const V3D mid = kSquare[3] + 0.5f * t0 + 0.25f * (-2.0f * t0 - t1) + 0.125f * (t0 + t1);
    ExpectNear(s.Evaluate(1.155f), mid, "inside the last record");
    ExpectNear(s.Evaluate(1.32f), kSquare[0], "wraps");
}

TEST(Spline, AClosedCurveMeasuresItsPolygonAndComesBackToItsStart) {
    CSpline s;
    s.Reserve(4);
    s.Build(kSquare, 4, true, 0, 0, 0);
    s.SetTimeSpan(2);
    // The length is the sum of the straight chords, 4 * 10, and not the arc length of the curve.
    EXPECT_FLOAT_EQ(s.GetLength(), 40.0f);
    ExpectNear(s.Evaluate(8), kSquare[0], "4 x the time span");
    ExpectNear(s.Evaluate(4), kSquare[2], "half-way");
}

// Evaluate must give the zero vector while there is nothing to read, both before Reserve and after
// reserving 0.
TEST(Spline, WithoutRecordsOrForANegativeParameterItStaysDefined) {
    CSpline s;
    ExpectNear(s.Evaluate(1), V3D(), "no array");
    s.Reserve(0);
    ExpectNear(s.Evaluate(1), V3D(), "count 0");
    s.Reserve(4);
    s.Build(kSquare, 4, true, 0, 0, 0);
    ExpectNear(s.Evaluate(-3), kSquare[0], "negative s counts as 0");
}

TEST(Geometry, TrianglesRangesPlanesAndBezier) {
    // The outputs start with values no result here can have, so a function that leaves them
    // unwritten is caught.
    V3D n(9, 9, 9);
    float area = -1;
    int side = 0;
    TriangleNormalArea(V3D(0, 0, 0), V3D(1, 1, 1), V3D(2, 2, 2), &n, &area, &side);
    EXPECT_EQ(area, 0.0f);
    ExpectNear(n, V3D(), "collinear: zero normal");
    EXPECT_EQ(side, 1);
    TriangleNormalArea(V3D(0, 0, 0), V3D(0, 1, 0), V3D(1, 0, 0), &n, &area, &side);
    EXPECT_FLOAT_EQ(area, 0.5f);
    ExpectNear(n, V3D(0, 0, -1), "clockwise in x-y");
    // The normal points down the z axis and the side is -1; the triangle without area above counts
    // as side 1.
    EXPECT_EQ(side, -1);

    struct Case {
        float v, low, high, fraction;
        bool inside;
    } cases[] = {{5, 10, 10, 1, false}, {10, 10, 10, 1, true}, {15, 10, 20, 0.5f, true}, {30, 10, 20, 1, false},
                 {0, 10, 20, 0, false}};
    for (const Case& c : cases) {
        float f = -1;
        // The fraction is limited to 0..1 even when the value is outside. For the empty range
        // 10..10 it is 1 for both 5 and 10, so only the return value tells them apart.
        EXPECT_EQ(RangeFraction(c.v, c.low, c.high, &f), c.inside) << c.v;
        EXPECT_FLOAT_EQ(f, c.fraction) << c.v;
    }
    const float o[3] = {1, 1, 1}, normal[3] = {0, 2, 0}, p[3] = {5, 4, 5};
    // The offset (4,3,4) times the normal (0,2,0) is 6; a normal of unit length would give 3.
    EXPECT_FLOAT_EQ(PlaneDistance(o, normal, p), 6.0f) << "not normalised";
    // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x = (9 + 3) / 8 = 1.5 and y = (9 + 9) / 8 =
    // 2.25.
    ExpectNear(BezierCubicPoint(V3D(0, 0, 0), V3D(0, 3, 0), V3D(3, 3, 0), V3D(3, 0, 0), 0.5f), V3D(1.5f, 2.25f, 0),
               "bezier middle");
}

TEST(Geometry, TheOutlineWalksTheSquareAndAppendsTheCentreLastInBothOrders) {
    const V3D corners[5] = {V3D(0, 0, 0), V3D(1, 0, 0), V3D(1, 1, 0), V3D(0, 1, 0), V3D(0.5f, 0.5f, 0)};
    int idx[5] = {};
    float area = 0;
    V3D mid;
    ASSERT_EQ(ConvexOutline(corners, 5, idx, &area, &mid), 5);
    const int expected[5] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(idx[i], expected[i]) << i;

    const V3D centreFirst[5] = {corners[4], corners[0], corners[1], corners[2], corners[3]};
    // Area and middle are optional outputs and may be null. The indices refer to the input order,
    // so the centre, now at 0, still comes last.
    ASSERT_EQ(ConvexOutline(centreFirst, 5, idx, nullptr, nullptr), 5);
    const int shifted[5] = {1, 2, 3, 4, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(idx[i], shifted[i]) << i;

    ASSERT_EQ(ConvexOutline(corners, 4, idx, &area, &mid), 4);
    EXPECT_FLOAT_EQ(area, 1.0f) << "the square's area from its middle";
    EXPECT_EQ(ConvexOutline(corners, 0, idx, nullptr, nullptr), 0);
    // The array holds only 5 points, so a count of 257 has to be refused before a point is read.
    EXPECT_EQ(ConvexOutline(corners, 257, idx, nullptr, nullptr), 0);
}

TEST(Geometry, TheRandomDirectionTableIsFilledBeforeMain) {
    int filled = 0;
    // Turning (1,1,1) keeps its squared length of 3, while an entry still at zero would give 0 and
    // not be counted.
    for (const V3D& v : RandomDirectionTable)
        filled += std::abs(v.LengthSq() - 3.0f) < 1e-3f ? 1 : 0;
    EXPECT_EQ(filled, 64) << "each entry a turned (1,1,1)";
    const V3D& picked = PickRandomDirection();
    // The pick is returned by reference, so its address can be checked against the table's first
    // and last entry.
    EXPECT_GE(&picked, &RandomDirectionTable[0]);
    EXPECT_LE(&picked, &RandomDirectionTable[63]);
}

} // namespace
