// The render modules' math at its edges.
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Feeds the matrix, rotation, plane, box and kernel helpers inputs where they switch formula or
// refuse to answer, and compares the results with values that can be worked out by hand. The
// helpers write through an out pointer and, where they can fail, report it in the return value, so
// the return value is asserted before the output is read. The last test differs: its kernels are
// kept between calls, so it depends on the order of the requests and takes its expected values
// from a direct build.
TEST(RenderMath, MatrixEdgeCases) {
    M4D m;
    m.m[11] = 0.002f; // m[2][3]
    M4D out;
    EXPECT_EQ(MatrixInverseAffine(&out, m), E_INVALIDARG);
    // The last column may be slightly off: 0.002 is refused and 0.0005 passes. The inverse then
    // gets a clean 0 and 1 there instead of carrying the error on.
    m.m[11] = 0.0005f;
    m.SetTranslation(V3D(1, 2, 3));
    ASSERT_EQ(MatrixInverseAffine(&out, m), D3D_OK);
    EXPECT_FLOAT_EQ(out.m[11], 0);
    EXPECT_FLOAT_EQ(out.m[15], 1);
    EXPECT_FLOAT_EQ(out.m[12], -1);
    EXPECT_FLOAT_EQ(out.m[14], -3);
    // A singular 3 x 3 part is refused instead of dividing by zero.
    M4D flat;
    // A new M4D is the identity, so clearing the y scale alone makes the determinant 0.
    flat.m[5] = 0;
    EXPECT_EQ(MatrixInverseAffine(&out, flat), E_INVALIDARG);

    // Near and far planes only 0.005 apart are refused, since the depth scale divides by their
    // difference.
    EXPECT_EQ(MatrixPerspectiveFov(&out, 1.0f, 1.0f, 1.0f, 1.005f), E_INVALIDARG);
    // Half the angle is 45 degrees with cotangent 1, and the 2.0 multiplies it to give m[0] = 2.
    // Depth scale is 11 / (11 - 1) = 1.1, and the offset is -1 * 1.1.
    ASSERT_EQ(MatrixPerspectiveFov(&out, 1.5707964f, 2.0f, 1.0f, 11.0f), D3D_OK);
    EXPECT_NEAR(out.m[0], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(out.m[10], 1.1f);
    EXPECT_FLOAT_EQ(out.m[11], 1);
    EXPECT_FLOAT_EQ(out.m[14], -1.1f);

    // Looking straight up takes the other roll formula and stays finite.
    M4D up;
    MatrixRotationX(&up, -1.5707964f);
    V3D e;
    MatrixToEuler(&e, up);
    EXPECT_TRUE(std::isfinite(e.z));
    // The tolerance is wide because an angle taken from a sine near 1 is imprecise: an error of
    // 6e-8 in the sine moves it by about 3.5e-4.
    EXPECT_NEAR(e.x, -1.5707964f, 1e-3f);
}

TEST(RenderMath, QuaternionAndRotationRecords) {
    // The two are almost parallel, where the spherical weights would divide by a sine close to 0.
    V4D a(0, 0, 0, 1), b(0, 0, 0.0001f, 1), out;
    QuaternionSlerp(&out, a, b, 0.5f);
    EXPECT_FLOAT_EQ(out.z, 0.00005f);
    EXPECT_FLOAT_EQ(out.w, 1); // linear, not renormalised

    // A quarter turn has a half angle of 45 degrees. The z part is expected negative, so this
    // record turns the opposite way to the usual quaternion formula.
    const float s = std::sin(0.7853982f), c = std::cos(0.7853982f);
    for (int mode : {0, 1}) {
        EulerRotation r;
        r.mode = mode;
        r.SetAngles(0, 0, 1.5707964f);
        V4D q;
        r.GetQuaternion(&q);
        EXPECT_NEAR(q.z, -s, 1e-6f) << mode;
        EXPECT_NEAR(q.w, c, 1e-6f) << mode;
    }
    // Zero angles give the identity, and so does zero2, which never had angles set. Composing q
    // between them must return it bit for bit, hence the exact comparisons.
    EulerRotation zero, zero2;
    zero.SetAngles(0, 0, 0);
    V4D q(0.1f, 0.2f, 0.3f, 0.9f), composed;
    ComposeAroundEulerRotations(&composed, zero, q, zero2);
    EXPECT_EQ(composed.x, q.x);
    EXPECT_EQ(composed.w, q.w);
    zero.GetQuaternion(&composed);
    EXPECT_EQ(composed.w, 1);
    // A record that is not out of date answers its cache without recomputing.
    EulerRotation cached;
    cached.SetAngles(1, 0, 0);
    cached.GetQuaternion(&composed);
    // Writing x directly does not mark the record out of date; SetAngles does. Code that changes
    // an angle must go through SetAngles or it keeps getting the old quaternion.
    cached.x = 2;
    V4D again;
    cached.GetQuaternion(&again);
    EXPECT_EQ(again.x, composed.x);
}

TEST(RenderMath, ScalarsPlanesAndBoxes) {
    // With padding, 16 bits take one 4-byte word, but 32 bits take two: an exact multiple still
    // gets an extra word. Without padding, 17 bits round up to 3 bytes.
    const struct {
        uint32_t bits;
        bool pad;
        uint32_t bytes;
    } counts[] = {{16, true, 4}, {32, true, 8}, {17, false, 3}};
    for (auto& k : counts)
        EXPECT_EQ(BitSetByteCount(k.bits, k.pad), k.bytes) << k.bits;

    // Points on one line have a zero cross product. The result is a zero plane rather than NaN
    // from normalising it.
    V4D plane;
    PlaneFromPointsUnchecked(&plane, V3D(0, 0, 0), V3D(1, 1, 1), V3D(2, 2, 2));
    EXPECT_EQ(plane.x, 0);
    EXPECT_EQ(plane.w, 0);

    V4D ground(0, 1, 0, 0);
    // The 9s show that a miss leaves the output as it was.
    V3D hit(9, 9, 9);
    EXPECT_FALSE(IntersectSegmentPlane(&hit, V3D(0, 1, 0), V3D(0, 2, 0), ground));
    EXPECT_FALSE(IntersectSegmentPlane(&hit, V3D(0, 0, 0), V3D(0, 2, 0), ground)); // touches at one end only
    EXPECT_EQ(hit.x, 9);
    // The segment runs from 1 below the plane to 3 above, so it crosses after 1 / 4 of its length.
    ASSERT_TRUE(IntersectSegmentPlane(&hit, V3D(0, -1, 0), V3D(0, 3, 0), ground));
    EXPECT_FLOAT_EQ(hit.y, 0);
    EXPECT_FLOAT_EQ(SegmentPlaneFraction(V3D(0, -1, 0), V3D(0, 3, 0), ground), 0.25f);

    // Seen from above, the triangle holds points with x + z up to 1: 0.2 + 0.2 is inside and 1 + 1
    // is not.
    EXPECT_TRUE(PointInTriangleXZ(0.2f, 0.2f, V3D(0, 0, 0), V3D(1, 0, 0), V3D(0, 0, 1)));
    EXPECT_FALSE(PointInTriangleXZ(1, 1, V3D(0, 0, 0), V3D(1, 0, 0), V3D(0, 0, 1)));

    BBox3D box;
    // Reset empties the box, so the first point becomes both corners. The second stretches it to
    // (-1, 0, 3) and (1, 2, 3), whose diagonal is sqrt(4 + 4 + 0).
    box.Reset();
    box.AddPoint(V3D(1, 2, 3));
    box.AddPoint(V3D(-1, 0, 3));
    EXPECT_EQ(box.min.x, -1);
    EXPECT_EQ(box.max.y, 2);
    EXPECT_FLOAT_EQ(box.GetRadius(), std::sqrt(8.0f) / 2);
    M4D turn;
    // The quarter turn carries z onto x, so the box that was flat at z = 3 ends at x = 3.
    MatrixRotationY(&turn, 1.5707964f);
    BBox3D turned;
    TransformAABB(&turned, box, turn);
    EXPECT_NEAR(turned.max.x, 3, 1e-5f);
    EXPECT_NEAR(ExpF(1), 2.7182817f, 1e-5f);
}

// The named kernels are kept between calls: each answer must equal a fresh
// build for its own size and spread, whichever kernels were asked before it
// and however many pushed it out.
TEST(RenderMath, KeptGaussianKernelsEqualFreshBuilds) {
    // The kept kernel is asked for by taps, while the direct build needs radius and maxDistance.
    // The counts fit a square cut by |x| + |y|: radius 4 gives 81 points, and a limit of 7 drops
    // the four corners, leaving 77.
    struct Ask {
        int taps, radius, maxDistance;
        float width, height, scale, s;
    };
    // The first four asks share their taps and differ in size, scale or s, so a lookup that
    // ignored one of these would hand back the wrong kernel.
    std::vector<Ask> asks = {{25, 2, 4, 64, 32, 1, 0.5f}, {25, 2, 4, 32, 64, 1, 0.5f}, {25, 2, 4, 64, 32, 2, 0.5f},
                             {25, 2, 4, 64, 32, 1, 0.7f}, {13, 2, 2, 64, 32, 1, 0.5f}, {77, 4, 7, 16, 16, 1, 1},
                             {169, 6, 12, 8, 8, 1, 2}};
    for (int i = 0; i < 12; ++i) // more sizes than are kept
        asks.push_back({25, 2, 4, float(100 + i), 50, 1, 0.5f});
    // By the second round the twelve extra sizes have pushed earlier kernels out, so those must be
    // rebuilt correctly.
    for (int round = 0; round < 2; ++round)
        for (const Ask& a : asks) {
            // Room for the full square at four floats a point, 5 * 5 * 4 = 100 for radius 2.
            // Unused entries keep their -9, so comparing whole vectors also catches writes past
            // the end of a smaller kernel.
            const size_t most = size_t(2 * a.radius + 1) * (2 * a.radius + 1) * 4;
            std::vector<float> wantO(most, -9), wantW(most, -9), gotO(most, -9), gotW(most, -9);
            const int want = BuildGaussianKernel(a.radius, 0, a.maxDistance, a.width, a.height, wantO.data(),
                                                 wantW.data(), a.scale, a.s);
            ASSERT_EQ(GetGaussianKernel(a.taps, a.width, a.height, gotO.data(), gotW.data(), a.scale, a.s), want);
            EXPECT_EQ(gotO, wantO) << a.taps << " " << a.width << "x" << a.height;
            EXPECT_EQ(gotW, wantW) << a.taps << " " << a.width << "x" << a.height;
            // One of the two tables alone leaves the other untouched.
            std::vector<float> onlyO(most, -9), untouched(most, -9);
            // A null table is simply not filled, and the returned count stays the same.
            EXPECT_EQ(GetGaussianKernel(a.taps, a.width, a.height, onlyO.data(), nullptr, a.scale, a.s), want);
            EXPECT_EQ(onlyO, wantO);
            EXPECT_EQ(GetGaussianKernel(a.taps, a.width, a.height, nullptr, untouched.data(), a.scale, a.s), want);
            EXPECT_EQ(untouched, wantW);
        }
}
