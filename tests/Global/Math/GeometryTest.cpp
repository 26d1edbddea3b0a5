// Boxes, planes, point/segment/triangle/sphere/box tests, solvers, curves and
// the smoothed random signal.
#include "Global/Math/Geometry.h"
#include "Global/Math/Random.h"
#include "Global/Math/SmoothRandomValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
void ExpectV3DNear(const V3D& got, const V3D& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}
} // namespace

TEST(Box, CornersExtendAndCopy) {
    BBox3D box;
    box.min = V3D(-1, -2, -3);
    box.max = V3D(1, 2, 3);
    EXPECT_EQ(box.GetCorner(0), box.min);
    EXPECT_EQ(box.GetCorner(7), box.max);
    // 5 is binary 101: the two outer bits take x and z from max, the clear middle bit leaves y at
    // min. An index outside 0 to 7, such as 9 or -1, gives the zero vector.
    EXPECT_EQ(box.GetCorner(5), V3D(1, -2, 3));
    EXPECT_EQ(box.GetCorner(9), V3D(0, 0, 0));
    EXPECT_EQ(box.GetCorner(-1), V3D(0, 0, 0));

    BBox3D other;
    other.min = V3D(0, -5, 0);
    other.max = V3D(4, 0, 1);
    BBox3D grown = box;
    // With false the box grows component by component: min y goes from -2 to -5 and max x from 1
    // to 4, the rest stays. With true the old box is overwritten, even where that makes it
    // smaller.
    BBox3D::CopyOrExtend(&grown, other, false);
    EXPECT_EQ(grown.GetMin(), V3D(-1, -5, -3));
    EXPECT_EQ(grown.GetMax(), V3D(4, 2, 3));
    BBox3D::CopyOrExtend(&grown, other, true);
    EXPECT_EQ(grown.GetMin(), other.min);
    BBox3D::CopyOrExtend(nullptr, other, true); // ignored
}

TEST(PlaneTest, FromPointsDistanceAndCollinear) {
    Plane p;
    // The order of the points sets the side: (0, 0, 1) x (1, 0, 0) = (0, 1, 0), and swapping the
    // last two would flip the normal and the sign of the distance. The point at y = 7 lies 5 above
    // the plane y = 2.
    ASSERT_TRUE(p.FromPoints(V3D(0, 2, 0), V3D(0, 2, 1), V3D(1, 2, 0)));
    ExpectV3DNear(p.Normal(), V3D(0, 1, 0));
    EXPECT_NEAR(p.Distance(V3D(5, 7, -3)), 5.0f, 1e-5f);
    // A long edge must still yield a unit normal and a true distance.
    ASSERT_TRUE(p.FromPoints(V3D(0, 0, 10), V3D(100, 0, 10), V3D(0, 100, 10)));
    EXPECT_NEAR(p.Normal().Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(p.Distance(V3D(3, 4, 13))), 3.0f, 1e-4f);
    p.SetPoint(V3D(0, 0, 0));
    EXPECT_NEAR(p.Distance(V3D(3, 4, 0)), 0.0f, 1e-6f);

    Plane q(0, 0, 1, 42);
    // Points on one line have no normal. The call returns false and zeroes the normal but leaves d
    // at 42, so the plane is of no use after a failure.
    EXPECT_FALSE(q.FromPoints(V3D(0, 0, 0), V3D(1, 1, 1), V3D(2, 2, 2)));
    EXPECT_EQ(q.Normal(), V3D(0, 0, 0));
    EXPECT_EQ(q.d, 42.0f);
}

TEST(Triangle, PointInTriangle) {
    const V3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    // The border counts as inside: (2, 2) lies exactly on the edge bc, where x + y = 4, and (0, 0)
    // is a corner.
    struct Case {
        V3D p;
        bool inside;
    } cases[] = {
        {V3D(1, 1, 0), true},  {V3D(2, 0, 0), true},   {V3D(0, 0, 0), true},      {V3D(2, 2, 0), true},
        {V3D(3, 3, 0), false}, {V3D(-1, 1, 0), false}, {V3D(1, -0.1f, 0), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PointInTriangle(k.p, a, b, c), k.inside) << k.p.x << "," << k.p.y;
}

TEST(Segment, DistancesAndClosestPoints) {
    // The foot of the perpendicular is clamped to the segment: for x = -3 it stops at a, which
    // leaves the offset (-3, 4) and length 5. With a = b there is no direction to project on, and
    // a itself is the closest point.
    struct Case {
        V3D a, b, p, closest;
        float dist;
    } cases[] = {
        {V3D(0, 0, 0), V3D(10, 0, 0), V3D(5, 3, 0), V3D(5, 0, 0), 3},
        {V3D(0, 0, 0), V3D(10, 0, 0), V3D(-3, 4, 0), V3D(0, 0, 0), 5},
        {V3D(0, 0, 0), V3D(10, 0, 0), V3D(13, 0, 4), V3D(10, 0, 0), 5},
        {V3D(1, 1, 1), V3D(1, 1, 1), V3D(1, 4, 5), V3D(1, 1, 1), 5}, // a = b
    };
    for (const Case& k : cases) {
        V3D q1(9, 9, 9), q2(9, 9, 9);
        EXPECT_NEAR(PointToSegmentDistance(k.a, k.b, k.p, &q1), k.dist, 1e-5f);
        EXPECT_NEAR(PointToSegmentDistanceSq(k.a, k.b, k.p, &q2), k.dist * k.dist, 1e-4f);
        ExpectV3DNear(q1, k.closest);
        ExpectV3DNear(q2, k.closest);
    }
    EXPECT_NEAR(PointToSegmentDistance(V3D(0, 0, 0), V3D(1, 0, 0), V3D(0, 2, 0), nullptr), 2.0f, 1e-6f);
}

TEST(Triangle, BarycentricReconstructsThePoint) {
    const V3D a(1, 0, 2), b(5, 1, 2), c(2, 4, 3);
    // The last pair lies outside the triangle and must come back as it is, so neither value is
    // clamped to the range 0 to 1.
    const float uv[][2] = {{0.2f, 0.3f}, {0, 0}, {1, 0}, {0, 1}, {-0.5f, 2}};
    for (const auto& k : uv) {
        V3D p = a + k[0] * (b - a) + k[1] * (c - a);
        float u = -1, v = -1;
        TriangleBarycentric(a, b, c, p, &u, &v);
        EXPECT_NEAR(u, k[0], 1e-5f);
        EXPECT_NEAR(v, k[1], 1e-5f);
    }
    float u = 7, v = 7;
    TriangleBarycentric(V3D(0, 0, 0), V3D(1, 1, 1), V3D(2, 2, 2), V3D(1, 0, 0), &u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(Triangle, SphereContact) {
    // Contact over the interior includes the exact radius, distance 2 against radius 2, while at a
    // corner the distance must be smaller than the radius.
    const V3D a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    V3D hit;
    // Just touching the plane over the interior.
    EXPECT_TRUE(SphereTriangleContact(V3D(1, 1, 2), 2.0f, a, b, c, &hit));
    ExpectV3DNear(hit, V3D(1, 1, 0));
    EXPECT_FALSE(SphereTriangleContact(V3D(1, 1, 2.01f), 2.0f, a, b, c, &hit));
    // The extra radius counts.
    EXPECT_TRUE(SphereTriangleContact(V3D(1, 1, 2.5f), 2.0f, a, b, c, &hit, 0.5f));
    // Touching only a vertex at exactly the radius: the edge test is strict.
    EXPECT_FALSE(SphereTriangleContact(V3D(-3, -4, 0), 5.0f, a, b, c, &hit));
    EXPECT_TRUE(SphereTriangleContact(V3D(-3, -4, 0), 5.01f, a, b, c, &hit));
    ExpectV3DNear(hit, a);
    // Beside an edge: the closest point on bc.
    EXPECT_TRUE(SphereTriangleContact(V3D(3, 3, 0), 1.5f, a, b, c, &hit));
    ExpectV3DNear(hit, V3D(2, 2, 0));
    EXPECT_TRUE(SphereTriangleContact(V3D(3, 3, 0), 1.5f, a, b, c, nullptr));
}

TEST(Overlap, SphereBox) {
    const V3D lo(0, 0, 0), hi(2, 2, 2);
    EXPECT_TRUE(SphereBoxOverlap(V3D(1, 1, 1), 0.1f, lo, hi));
    EXPECT_TRUE(SphereBoxOverlap(V3D(3, 1, 1), 1.01f, lo, hi));
    EXPECT_FALSE(SphereBoxOverlap(V3D(3, 1, 1), 1.0f, lo, hi));
    // The nearest point is the corner (2, 2, 2), √3 or about 1.732 away. A check of one axis at a
    // time would see a gap of 1 and accept 1.7.
    EXPECT_FALSE(SphereBoxOverlap(V3D(3, 3, 3), 1.7f, lo, hi));
    EXPECT_TRUE(SphereBoxOverlap(V3D(3, 3, 3), 1.74f, lo, hi));
}

TEST(Overlap, PlaneBox) {
    // The box is centred on the origin, so the plane meets it while |d| is no more than the box's
    // reach along the normal: 1 on an axis, (1 + 1 + 1) / √3 = √3 on the diagonal. Touching
    // counts.
    const V3D h(1, 1, 1);
    EXPECT_TRUE(PlaneBoxOverlap(V3D(0, 1, 0), 0.5f, h));
    EXPECT_TRUE(PlaneBoxOverlap(V3D(0, 1, 0), -1.0f, h));
    EXPECT_FALSE(PlaneBoxOverlap(V3D(0, 1, 0), -1.5f, h));
    EXPECT_FALSE(PlaneBoxOverlap(V3D(0, -1, 0), 1.5f, h));
    // Diagonal plane reaches the corner at √3.
    V3D n = V3D(1, 1, 1).Normalized();
    EXPECT_TRUE(PlaneBoxOverlap(n, -1.7f, h));
    EXPECT_FALSE(PlaneBoxOverlap(n, -1.75f, h));
}

TEST(Overlap, TriangleBox) {
    const V3D centre(10, 10, 10), half(1, 1, 1);
    // For the two edge rows compare x + y: the box reaches 11 + 11 = 22, so the edge at 11.5 +
    // 10.6 = 22.1 just misses it and the one at 11.4 + 10.5 = 21.9 cuts in.
    struct Case {
        V3D t[3];
        bool hit;
        const char* what;
    } cases[] = {
        {{V3D(9.5f, 9.5f, 10), V3D(10.5f, 9.5f, 10), V3D(10, 10.5f, 10)}, true, "inside"},
        {{V3D(0, 0, 10), V3D(20, 0, 10), V3D(10, 20, 10)}, true, "larger than the box, through it"},
        {{V3D(0, 0, 12), V3D(20, 0, 12), V3D(10, 20, 12)}, false, "parallel above"},
        {{V3D(12, 9, 10), V3D(13, 9, 10), V3D(12, 11, 10)}, false, "beside on x"},
        // Bounds and plane overlap the box; only the axis z × edge, (1, 1, 0), separates.
        {{V3D(11.5f, 10.6f, 10), V3D(10.6f, 11.5f, 10), V3D(12, 12, 10)}, false, "past the vertical edge"},
        {{V3D(11.4f, 10.5f, 10), V3D(10.5f, 11.4f, 10), V3D(12, 12, 10)}, true, "cutting the vertical edge"},
        {{V3D(11, 11, 11), V3D(15, 11, 11), V3D(11, 15, 11)}, true, "touching a corner"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TriangleBoxOverlap(centre, half, k.t), k.hit) << k.what;
}

TEST(Solver, Quadratic) {
    // The roots come in rising order even for a negative a, where the plain formula would swap
    // them. With a = 0 the equation is linear, 2x - 6 = 0, and its single root 3 fills both.
    struct Case {
        float a, b, c;
        bool ok;
        float r1, r2;
    } cases[] = {
        {1, 0, -4, true, -2, 2},  {1, 0, 4, false, 0, 0}, {-1, 0, 4, true, -2, 2}, {1, -2, 1, true, 1, 1},
        {2, -10, 12, true, 2, 3}, {0, 2, -6, true, 3, 3}, {0, 0, 1, false, 0, 0},
    };
    for (const Case& k : cases) {
        float r1 = 99, r2 = 99;
        ASSERT_EQ(SolveQuadratic(k.a, k.b, k.c, &r1, &r2), k.ok) << k.a << " " << k.b << " " << k.c;
        if (k.ok) {
            EXPECT_NEAR(r1, k.r1, 1e-5f);
            EXPECT_NEAR(r2, k.r2, 1e-5f);
        }
    }
}

TEST(Solver, BallisticAnglesHitTheTarget) {
    const float speed = 20, g = 9.81f;
    // On level ground the furthest reach is speed² / g = 400 / 9.81, about 40.8, so 30 can be hit
    // and 100 cannot.
    struct Case {
        float distance, height;
        bool ok;
    } cases[] = {{30, 0, true}, {25, 5, true}, {20, -10, true}, {100, 0, false}, {10, 0.0f, true}};
    for (const Case& k : cases) {
        float low = 5, high = 5;
        ASSERT_EQ(BallisticAngles(speed, g, k.distance, k.height, &low, &high), k.ok) << k.distance;
        if (!k.ok)
            continue;
        EXPECT_LE(low, high);
        for (float angle : {low, high}) {
            // Height of the trajectory at the target's distance.
            float t = k.distance / (speed * std::cos(angle));
            float y = speed * std::sin(angle) * t - 0.5f * g * t * t;
            EXPECT_NEAR(y, k.height, 1e-2f) << k.distance << " angle " << angle;
        }
    }
    float low = 5, high = 5;
    // A target straight above is refused, and low is overwritten with 0 instead of keeping its 5.
    EXPECT_FALSE(BallisticAngles(speed, g, 0, 3, &low, &high));
    EXPECT_EQ(low, 0.0f);
    EXPECT_FALSE(BallisticAngles(speed, 0, 10, 3, &low, &high));
}

TEST(Solver, ElasticCollision) {
    // Equal masses head-on swap their normal velocities; tangential parts stay.
    V3D v1(2, 1, 0), v2(-1, 0, 3);
    ElasticCollision(V3D(1, 0, 0), 1, 1, &v1, &v2);
    ExpectV3DNear(v1, V3D(-1, 1, 0));
    ExpectV3DNear(v2, V3D(2, 0, 3));

    // Unequal masses conserve momentum and kinetic energy.
    V3D n = V3D(1, 2, -1).Normalized();
    V3D a(3, -1, 2), b(-2, 4, 1);
    const float m1 = 2, m2 = 5;
    // Taken before the call, which changes both vectors in place. The factor one half is left out
    // on both sides of the comparison, so e0 is twice the energy: 2 * 14 + 5 * 21 = 133.
    V3D p0 = m1 * a + m2 * b;
    float e0 = m1 * a.LengthSq() + m2 * b.LengthSq();
    ElasticCollision(n, m1, m2, &a, &b);
    ExpectV3DNear(m1 * a + m2 * b, p0, 1e-4f);
    EXPECT_NEAR(m1 * a.LengthSq() + m2 * b.LengthSq(), e0, 1e-3f);

    V3D z1(1, 2, 3), z2(4, 5, 6);
    ElasticCollision(n, 0, 0, &z1, &z2);
    EXPECT_EQ(z1, V3D(1, 2, 3));
}

TEST(Curve, EndpointsAndMidpoints) {
    const V3D p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 1), p3(4, 0, 1);
    V3D out;
    ExpectV3DNear(*V3DBezierQuadratic(&out, p0, p1, p2, 0), p0);
    ExpectV3DNear(*V3DBezierQuadratic(&out, p0, p1, p2, 1), p2);
    ExpectV3DNear(*V3DBezierQuadratic(&out, p0, p1, p2, 0.5f), 0.25f * p0 + 0.5f * p1 + 0.25f * p2);
    ExpectV3DNear(*V3DBezierCubicPoints(&out, p0, p1, p2, p3, 0), p0);
    ExpectV3DNear(*V3DBezierCubicPoints(&out, p0, p1, p2, p3, 1), p3);
    ExpectV3DNear(*V3DBezierCubicPoints(&out, p0, p1, p2, p3, 0.5f), 0.125f * (p0 + 3.0f * p1 + 3.0f * p2 + p3));
    ExpectV3DNear(*V3DSmoothBlend(&out, p0, p1, p2, p3, 0), p0);
    ExpectV3DNear(*V3DSmoothBlend(&out, p0, p1, p2, p3, 1), p3);
    // At the ends the slope is the plain difference of the two neighbouring points, (1, 2, 0) at
    // the start, where a cubic Bezier over the same points would have three times that.
    ExpectV3DNear(*V3DSmoothBlendTangent(&out, p0, p1, p2, p3, 0), p1 - p0);
    ExpectV3DNear(*V3DSmoothBlendTangent(&out, p0, p1, p2, p3, 1), p3 - p2);
}

TEST(Curve, SmoothBlendTangentIsTheDerivative) {
    const V3D p0(0, 0, 0), p1(1, 2, 0), p2(3, -2, 1), p3(4, 0, 5);
    for (float t : {0.1f, 0.37f, 0.5f, 0.8f}) {
        const float h = 1e-3f;
        V3D a, b, d;
        V3DSmoothBlend(&a, p0, p1, p2, p3, t - h);
        V3DSmoothBlend(&b, p0, p1, p2, p3, t + h);
        V3DSmoothBlendTangent(&d, p0, p1, p2, p3, t);
        // Slope from two points h to either side. A much smaller h would drown in float rounding,
        // since the difference is already multiplied by 500; hence the wide tolerance.
        ExpectV3DNear(d, (1.0f / (2 * h)) * (b - a), 2e-2f);
    }
}

TEST(SmoothRandom, StaysInRangeAndRepeatsFromTheSameSeed) {
    SmoothRandomValue s;
    EXPECT_EQ(s.Get(), 0.0f);
    SRand(99);
    std::vector<float> first;
    for (int i = 0; i < 500; ++i) {
        s.Update(0.016f);
        ASSERT_GE(s.Get(), -1.0f);
        ASSERT_LE(s.Get(), 1.0f);
        first.push_back(s.Get());
    }
    // The output glides: no jump between frames larger than the whole range allows.
    for (size_t i = 1; i < first.size(); ++i)
        ASSERT_LT(std::fabs(first[i] - first[i - 1]), 0.5f);
    // The output depends on the object's own state and on the shared generator, so both are reset.
    // The seed is set after Init, just as it was set after construction in the first run, and then
    // the values must match exactly.
    s.Init();
    SRand(99);
    for (int i = 0; i < 500; ++i) {
        s.Update(0.016f);
        ASSERT_EQ(s.Get(), first[i]);
    }
    // A step far longer than any duration leaves a finite value at the new mean.
    s.Update(100.0f);
    EXPECT_TRUE(std::isfinite(s.Get()));
}
