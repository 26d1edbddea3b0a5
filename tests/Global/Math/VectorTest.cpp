// Vectors, validity checks, colour packing, approach helpers.
#include "Global/Math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Checks the vector operations, the float helpers, colour packing and the approach helpers, mostly
// through tables of cases. The weight is on the edges: zero and extreme lengths, outputs that are
// also inputs, division by zero, and values that are not finite. Exact comparison is used where
// the result must be exact, and a tolerance elsewhere.
void ExpectV3DNear(const V3D& got, const V3D& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}
} // namespace

TEST(Vector, NormalizedAndLength) {
    struct Case {
        V3D v, want;
    } cases[] = {
        {V3D(0, 0, 0), V3D(0, 0, 0)},      {V3D(0, 3, 4), V3D(0, 0.6f, 0.8f)},         {V3D(-2, 0, 0), V3D(-1, 0, 0)},
        {V3D(1e-30f, 0, 0), V3D(1, 0, 0)}, {V3D(3e30f, 4e30f, 0), V3D(0.6f, 0.8f, 0)},
    };
    // The extreme cases rule out a plain float sum of squares: 1e-30 squared underflows to 0, and
    // 3e30 squared overflows to infinity. The zero vector must stay zero instead of becoming NaN.
    for (const Case& c : cases) {
        V3D n = c.v.Normalized();
        ExpectV3DNear(n, c.want);
        EXPECT_TRUE(V3DIsValid(n));
    }
    EXPECT_FLOAT_EQ(V3D(0, 3, 4).Length(), 5.0f);
    EXPECT_FLOAT_EQ(V3D(0, 3, 4).LengthSq(), 25.0f);
}

TEST(Vector, ComponentOperationsAllowAliasing) {
    V3D a(1, 5, -3), b(4, 2, -1), out;
    EXPECT_EQ(*V3DMin(&out, a, b), V3D(1, 2, -3));
    EXPECT_EQ(*V3DMax(&out, a, b), V3D(4, 5, -1));
    EXPECT_EQ(*V3DSub(&out, a, b), V3D(-3, 3, -2));
    EXPECT_EQ(*V3DScale(&out, 2, a), V3D(2, 10, -6));
    EXPECT_EQ(*V3DNegate(&out, a), V3D(-1, -5, 3));
    EXPECT_EQ(*V3DDivide(&out, V3D(2, 4, 8), 2), V3D(1, 2, 4));
    EXPECT_FLOAT_EQ(V3DDot(a, b), 4 + 10 + 3);
    // Cross product written back into one of its inputs.
    V3D x(1, 0, 0);
    V3DCross(&x, x, V3D(0, 1, 0));
    EXPECT_EQ(x, V3D(0, 0, 1));
    // Reflecting (1, 1, 0) about the y axis gives (−1, 1, 0).
    V3DReflect(&out, V3D(0, 1, 0), V3D(1, 1, 0));
    EXPECT_EQ(out, V3D(-1, 1, 0));
    a.Add(b);
    EXPECT_EQ(a, V3D(5, 7, -4));
    a.Set(2);
    EXPECT_EQ(a, V3D(2, 2, 2));
    V4D w(V3D(1, 2, 3), 4);
    EXPECT_EQ(w.w, 4.0f);
    EXPECT_EQ(w.XYZ(), V3D(1, 2, 3));
}

TEST(Vector, DegenerateScalarsGiveDefinedValues) {
    V3D out(9, 9, 9);
    // Division by zero gives the zero vector, not infinities or NaN.
    EXPECT_EQ(*V3DDivide(&out, V3D(1, 0, -1), 0.0f), V3D(0, 0, 0));
    EXPECT_EQ(FSqrt(-4.0f), 0.0f);
    EXPECT_EQ(FSqrt(9.0f), 3.0f);
    // Rounding can push a cosine just past 1 or -1, where the standard arc cosine gives NaN; the
    // argument is clamped instead.
    EXPECT_EQ(FACos(1.0000001f), 0.0f);
    EXPECT_NEAR(FACos(-1.0000001f), 3.14159265f, 1e-6f);
    EXPECT_NEAR(FACos(0.0f), 1.5707963f, 1e-6f);
    float s, c;
    FSinCos(0.5f, &s, &c);
    EXPECT_FLOAT_EQ(s, std::sin(0.5f));
    EXPECT_FLOAT_EQ(c, std::cos(0.5f));
}

TEST(Vector, Validity) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float f;
        bool valid;
    } cases[] = {{0.0f, true},    {-0.0f, true}, {1.0f, true},  {-3e38f, true},
                 {1e-40f, false}, {inf, false},  {-inf, false}, {nan, false}};
    // Denormals such as 1e-40 count as invalid along with infinities and NaN, while both zeros are
    // valid.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidFloat(c.f), c.valid) << c.f;
    EXPECT_TRUE(V3DIsValid(V3D(1, -0.0f, 2)));
    EXPECT_FALSE(V3DIsValid(V3D(1, 1e-40f, 2)));
    // V3DIsFinite draws its line elsewhere than V3DIsValid: it accepts a denormal, yet refuses the
    // largest float itself.
    EXPECT_TRUE(V3DIsFinite(V3D(1e38f, -1e38f, 1e-40f)));
    EXPECT_FALSE(V3DIsFinite(V3D(3.4028235e38f, 0, 0)));
    EXPECT_FALSE(V3DIsFinite(V3D(0, nan, 0)));
    EXPECT_FALSE(V3DIsFinite(V3D(0, 0, -inf)));
}

TEST(Vector, PackColorARGB) {
    // The result is laid out as 0xAARRGGBB. Components are clamped to 0 to 1, scaled by 255 and
    // truncated; NaN becomes 0.
    struct Case {
        float r, g, b, a;
        uint32_t want;
    } cases[] = {
        {1, 0, 0, 1, 0xFFFF0000u},
        {0, 1, 0, 0, 0x0000FF00u},
        {0, 0, 1, 0.5f, 0x7F0000FFu},    // 127.5 truncates to 127
        {2, -1, 0.999f, 1, 0xFFFF00FEu}, // clamped; 254.7 truncates to 254
        {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 1, 0xFF00FF00u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackColorARGB(c.r, c.g, c.b, c.a), c.want) << std::hex << c.want;
}

TEST(Vector, ApproachValue) {
    struct Case {
        // A step never passes the target: from 9 with step 3 the result is 10, not 12. The step is
        // positive in both directions.
        float value, target, step, want;
    } cases[] = {
        {0, 10, 3, 3}, {9, 10, 3, 10}, {10, 0, 3, 7}, {2, 0, 3, 0}, {5, 5, 3, 5}, {-1, -10, 4, -5},
    };
    for (const Case& c : cases) {
        float v = c.value;
        ApproachValue(&v, c.target, c.step);
        EXPECT_FLOAT_EQ(v, c.want) << c.value << " -> " << c.target;
    }
}

TEST(Vector, V3DApproachMovesAlongTheDirection) {
    V3D v(3, 4, 7);
    // The step is a distance along the line to the target, not an amount per axis: 5 away, so one
    // fifth of each difference is covered.
    V3DApproach(&v, V3D(0, 0, 7), 1.0f);
    // Steps of 0.6 and 0.8 along x and y; z already there.
    ExpectV3DNear(v, V3D(2.4f, 3.2f, 7));
    // A distance of 4 is left, so the later steps start at the target; the exact comparison shows
    // that the value lands there and stays.
    for (int i = 0; i < 10; ++i)
        V3DApproach(&v, V3D(0, 0, 7), 1.0f);
    EXPECT_EQ(v, V3D(0, 0, 7));
}
