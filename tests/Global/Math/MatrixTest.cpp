// Matrices: products, transforms, inversion, projection, rotations, Euler
// angles and angle wrapping.
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Checks the 4x4 matrix code against hand-computed values, against the direct vector turns, and
// against matrices rebuilt after a round trip. Vectors are rows, so in M4DMultiply(a, &out, b) the
// transform a acts first and the translation sits in the last row. Many of the functions return
// their output pointer, which is why calls are nested inside the comparisons. The random matrices
// draw on the shared generator, so the test that uses them seeds it first to make its cases
// repeatable.
void ExpectMatrixV3DNear(const V3D& got, const V3D& want, float eps = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

void ExpectM4DNear(const M4D& got, const M4D& want, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], eps) << "element " << i;
}

M4D EulerMatrix(const V3D& angles) {
    M4D m;
    return *M4DFromEuler(&m, angles);
}

// Builds rotation, scale, shear and translation in that order. C++ leaves the evaluation order of
// the RandRange arguments open, so one seed can give different matrices under different compilers;
// tests must hold for whatever comes out, not for particular values.
M4D RandomAffine() {
    M4D m = EulerMatrix(V3D(RandRange(-3, 3), RandRange(-3, 3), RandRange(-3, 3)));
    // The factors stay at 0.2 or above because a zero factor would flatten the matrix, and
    // M4DInverseAffine refuses such input.
    m.Scale(V3D(RandRange(0.2f, 3), RandRange(0.2f, 3), RandRange(0.2f, 3)));
    // Shear too, so the inverse is not just a transpose.
    m.m[1] += RandRange(-0.5f, 0.5f);
    // Translation comes last because Scale also multiplies a translation already present; done
    // earlier, the offset would leave the range of -50 to 50.
    m.Translate(V3D(RandRange(-50, 50), RandRange(-50, 50), RandRange(-50, 50)));
    return m;
}
} // namespace

TEST(Matrix, MultiplyIsRowByColumnAndAliasSafe) {
    M4D a, b, want;
    a.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    b.Set(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1);
    // First row of a times the columns of b: 1*2 + 4*1 = 6, 2*3 + 4*2 = 14, 3*4 + 4*3 = 24, 4*1 =
    // 4.
    want.Set(6, 14, 24, 4, 18, 34, 52, 8, 30, 54, 80, 12, 42, 74, 108, 16);
    M4D out;
    ExpectM4DNear(*M4DMultiply(a, &out, b), want);
    // The output is also the left operand, so a product that stored elements before reading the
    // whole row would give wrong sums.
    M4DMultiply(a, &a, b);
    ExpectM4DNear(a, want);
}

TEST(Matrix, TranslationScaleAndTransforms) {
    M4D m;
    m.SetRotationZ(1.5707964f);
    m.Translate(V3D(10, 0, 0));
    EXPECT_EQ(m.GetTranslation(), V3D(10, 0, 0));
    V3D p;
    ASSERT_TRUE(M4DTransformPoint(&p, V3D(1, 0, 0), m));
    // Row vectors: (1, 0, 0)·Rz(90°) = (0, 1, 0), then the translation.
    ExpectMatrixV3DNear(p, V3D(10, 1, 0));
    ExpectMatrixV3DNear(*M4DTransformVector(&p, V3D(1, 0, 0), m), V3D(0, 1, 0));
    float x, y, w;
    // A null output pointer skips that component; here z is not asked for. The w of an affine
    // matrix is exactly 1, hence the exact comparison below.
    M4DTransformPointComponents(&x, &y, nullptr, &w, V3D(1, 0, 0), m);
    EXPECT_NEAR(x, 10, 1e-5f);
    EXPECT_NEAR(y, 1, 1e-5f);
    EXPECT_EQ(w, 1.0f);
    // Scale acts after what the matrix already does, so the translation is scaled too: 10 * 2 =
    // 20.
    m.Scale(V3D(2, 3, 4));
    EXPECT_EQ(m.GetTranslation(), V3D(20, 0, 0));

    // A point whose w is 0 is refused and the output left alone.
    M4D proj;
    ASSERT_TRUE(proj.SetPerspective(1.0f, 1.0f, 1.0f, 100.0f));
    V3D untouched(7, 8, 9);
    // The projection takes w from the point's z, so z = 0 gives w = 0 and there is nothing to
    // divide by.
    EXPECT_FALSE(M4DTransformPoint(&untouched, V3D(3, 4, 0), proj));
    EXPECT_EQ(untouched, V3D(7, 8, 9));
}

TEST(Matrix, PerspectiveDepthRange) {
    M4D proj;
    // Arguments are the vertical field in radians, the height to width ratio, and the near and far
    // distances, which must map to depths 0 and 1.
    ASSERT_TRUE(proj.SetPerspective(1.2f, 0.75f, 2.0f, 500.0f));
    V3D p;
    ASSERT_TRUE(M4DTransformPoint(&p, V3D(0, 0, 2), proj));
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    ASSERT_TRUE(M4DTransformPoint(&p, V3D(0, 0, 500), proj));
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    // A point on the edge of the vertical field lands at y = 1.
    ASSERT_TRUE(M4DTransformPoint(&p, V3D(0, 10 * std::tan(0.6f), 10), proj));
    // Half of the 1.2 field is 0.6, so at depth 10 the edge lies at 10 * tan(0.6), about 6.84.
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    EXPECT_NEAR(proj.m[0], 0.75f * proj.m[5], 1e-6f);

    M4D keep;
    // A depth range of only 0.005 and, next, a field of only 0.001 are refused, and keep must
    // still be the identity it was constructed as.
    EXPECT_FALSE(keep.SetPerspective(1.0f, 1.0f, 5.0f, 5.005f));
    EXPECT_FALSE(keep.SetPerspective(0.001f, 1.0f, 1.0f, 10.0f));
    ExpectM4DNear(keep, M4D());
}

TEST(Matrix, InverseAffine) {
    M4D m, inv;
    // The last column must be close to (0, 0, 0, 1): an error of 0.01 in m[15] is refused, one of
    // 0.0005 passes.
    m.m[15] = 1.01f;
    EXPECT_FALSE(M4DInverseAffine(&inv, m));
    m.m[15] = 1.0005f;
    EXPECT_TRUE(M4DInverseAffine(&inv, m));
    m.SetIdentity();
    // m[7] belongs to the last column as well, and 0.002 is already too far from 0.
    m.m[7] = 0.002f;
    EXPECT_FALSE(M4DInverseAffine(&inv, m));

    SRand(4242);
    for (int i = 0; i < 50; ++i) {
        M4D a = RandomAffine(), prod;
        ASSERT_TRUE(M4DInverseAffine(&inv, a));
        // Both orders are checked. The tolerance is wider than the default because translations of
        // up to 50 enlarge the rounding errors.
        ExpectM4DNear(*M4DMultiply(inv, &prod, a), M4D(), 1e-4f);
        ExpectM4DNear(*M4DMultiply(a, &prod, inv), M4D(), 1e-4f);
    }

    // A flattened matrix has no inverse: refused, output untouched.
    M4D flat;
    flat.Scale(V3D(1, 0, 1));
    M4D out;
    // Marks the output, so that a write by the refused call would show.
    out.m[0] = 5;
    EXPECT_FALSE(M4DInverseAffine(&out, flat));
    EXPECT_EQ(out.m[0], 5.0f);
}

TEST(Matrix, ElementaryRotationsMatchTheEulerTurns) {
    const float a = 0.7f;
    M4D rx, ry, rz;
    M4DRotationX(&rx, a);
    M4DRotationY(&ry, a);
    M4DRotationZ(&rz, a);
    const V3D v(0.3f, -1.2f, 2.5f);
    V3D got, want;
    M4DTransformVector(&got, v, rx);
    ExpectMatrixV3DNear(got, *V3DRotateEuler(&want, v, V3D(a, 0, 0)));
    M4DTransformVector(&got, v, ry);
    ExpectMatrixV3DNear(got, *V3DRotateEuler(&want, v, V3D(0, a, 0)));
    ExpectMatrixV3DNear(got, *RotateAroundY(&want, v, a));
    M4DTransformVector(&got, v, rz);
    ExpectMatrixV3DNear(got, *V3DRotateEuler(&want, v, V3D(0, 0, a)));
    ExpectMatrixV3DNear(got, *Rotate2D(&want, v, a));
}

TEST(Matrix, AxisAngleIsTheTransposedForm) {
    // SetAxisAngle builds the column-vector rotation: about X it equals Rx(−α).
    M4D aa, rx;
    // The axis has length 2, so the match with a plain X rotation also shows that the axis is
    // normalized.
    aa.SetAxisAngle(V3D(2, 0, 0), 0.4f);
    rx.SetRotationX(-0.4f);
    ExpectM4DNear(aa, rx);
    // A zero axis has no direction; the test asks only for finite elements, not for a particular
    // matrix.
    aa.SetAxisAngle(V3D(0, 0, 0), 0.4f);
    for (float e : aa.m)
        EXPECT_TRUE(std::isfinite(e));
}

TEST(Euler, RoundTrips) {
    const V3D cases[] = {
        V3D(0.3f, -1.2f, 0.5f), V3D(0, 0, 0),           V3D(-1.5f, 3.0f, -3.0f),     V3D(1.0f, -0.1f, 2.9f),
        V3D(0.0f, 3.1f, 0.0f),  V3D(-0.7f, 0.0f, 1.2f), V3D(1.5707964f, 0.4f, 0.0f),
    };
    for (const V3D& e : cases) {
        M4D m = EulerMatrix(e);
        V3D back = m.GetEuler();
        // Matrices are compared first because different angle triples can describe one rotation.
        ExpectM4DNear(EulerMatrix(back), m, 2e-5f);
        // Near a pitch of 90° yaw and roll can't be told apart, so the last case, with pitch
        // 1.5707964, skips the comparison of angles.
        if (std::fabs(e.x) < 1.55f)
            ExpectMatrixV3DNear(back, e, 2e-5f);
        // The matrix and the direct turn agree.
        V3D v(1, 2, 3), a, b;
        M4DTransformVector(&a, v, m);
        ExpectMatrixV3DNear(a, *V3DRotateEuler(&b, v, e), 1e-4f);
        ExpectMatrixV3DNear(*V3DRotateEulerInverse(&b, a, e), v, 1e-4f);
    }
}

TEST(Euler, LookingStraightDownKeepsTheRotation) {
    // Pitch ±90°: yaw and roll share an axis; the matrix must survive the trip.
    for (float pitch : {1.5707964f, -1.5707964f}) {
        M4D m = EulerMatrix(V3D(pitch, 0.8f, 0.3f));
        ExpectM4DNear(EulerMatrix(m.GetEuler()), m, 1e-4f);
    }
}

TEST(Euler, PositionAndDirectionAngles) {
    M4D m;
    m.SetPositionAndEuler(V3D(1, 2, 3), V3D(0.2f, -0.9f, 0.4f));
    EXPECT_EQ(m.GetTranslation(), V3D(1, 2, 3));
    EXPECT_EQ(m.m[15], 1.0f);
    EXPECT_EQ(m.m[3], 0.0f);
    V3D dir = m.GetDirectionAngles();
    // The forward axis carries pitch and yaw, not roll.
    ExpectMatrixV3DNear(dir, V3D(0.2f, -0.9f, 0.0f));
    V3D a;
    // These three fix the convention: zero angles look along +Z, a yaw of +90° along +X, and
    // positive pitch looks down.
    ExpectMatrixV3DNear(*V3DToAngles(&a, V3D(0, 0, 1)), V3D(0, 0, 0));
    ExpectMatrixV3DNear(*V3DToAngles(&a, V3D(1, 0, 0)), V3D(0, 1.5707964f, 0));
    ExpectMatrixV3DNear(*V3DToAngles(&a, V3D(0, -1, 0)), V3D(1.5707964f, 0, 0));
}

TEST(Euler, RotateXYAndCosSin) {
    const V3D v(0.5f, -2, 1.5f);
    V3D a, b;
    ExpectMatrixV3DNear(*V3DRotateXY(&a, v, 0.3f, -1.1f), *V3DRotateEuler(&b, v, V3D(0.3f, -1.1f, 0)));
    ExpectMatrixV3DNear(*V3DRotateXY(&a, v, 0.0f, -1.1f), *RotateAroundY(&b, v, -1.1f));
    // Cosines and sines turn about Y, then X, then Z.
    const V3D ang(0.4f, 1.1f, -0.6f);
    V3DRotateByCosSin(&a, v, V3D(std::cos(ang.x), std::cos(ang.y), std::cos(ang.z)),
                      V3D(std::sin(ang.x), std::sin(ang.y), std::sin(ang.z)));
    M4D ry, rx, rz, m;
    M4DMultiply(*M4DRotationY(&ry, ang.y), &m, *M4DRotationX(&rx, ang.x));
    // The output is again the left operand; m holds Y then X before this call and gains Z last.
    M4DMultiply(m, &m, *M4DRotationZ(&rz, ang.z));
    ExpectMatrixV3DNear(a, *M4DTransformVector(&b, v, m));
}

TEST(Angle, Wrap) {
    const float pi = 3.14159265358979f;
    // The result lies in the half-open range (-π, π], so -π becomes π. For 20 three turns come
    // off, leaving about 1.15; two would leave 7.43, still out of range.
    struct Case {
        float in, want;
    } cases[] = {
        {pi, pi},
        {-pi, pi},
        {7.0f, 7.0f - 6.2831855f},
        {0.0f, 0.0f},
        {-0.5f, -0.5f},
        {3.2f, 3.2f - 6.2831855f},
        {-3.2f, -3.2f + 6.2831855f},
        {20.0f, 20.0f - 3 * 6.2831855f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WrapAngle(c.in), c.want, 1e-5f) << c.in;
    EXPECT_EQ(WrapAngle(pi), pi);
    EXPECT_EQ(WrapAngle(-pi), pi);
    // An angle in range comes back exactly, not off by the rounding of a turn.
    EXPECT_EQ(WrapAngle(-0.1f), -0.1f);
    // NaN and infinity have no meaningful angle and give 0.
    EXPECT_EQ(WrapAngle(std::nanf("")), 0.0f);
    EXPECT_EQ(WrapAngle(INFINITY), 0.0f);
    // Sweeps more than six turns to each side, so a wrap that removed just one turn would fail.
    for (float a = -40.0f; a < 40.0f; a += 0.0137f) {
        float w = WrapAngle(a);
        ASSERT_GT(w, -pi) << a;
        ASSERT_LE(w, pi) << a;
    }
    V3D out;
    ExpectMatrixV3DNear(*V3DWrapAngles(&out, V3D(7, -pi, 1)), V3D(7 - 6.2831855f, pi, 1));
}
