// Quaternions: products, conversions both ways, slerp and matrix interpolation.
#include "Global/Math/Quaternion.h"
#include "Global/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Checks the quaternion code, with components in the order x, y, z, w and w as the scalar part.
// Two matrix senses meet here: QuatFromMatrix reads the row-vector form, while QuatToMatrix writes
// its transpose, so the round trips need Conjugate or Transposed to compare like with like. Where
// the sign of a quaternion is free, the comparison goes through ExpectSameRotation. The random
// tests seed the shared generator before drawing.
void ExpectV4DNear(const V4D& got, const V4D& want, float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], eps) << "component " << i;
}

void ExpectQuatM4DNear(const M4D& got, const M4D& want, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], eps) << "element " << i;
}

M4D Transposed(const M4D& m) {
    M4D t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t(r, c) = m(c, r);
    return t;
}

// For a unit quaternion the conjugate is the inverse rotation, just as the transpose is for a
// rotation matrix.
V4D Conjugate(const V4D& q) {
    return V4D(-q.x, -q.y, -q.z, q.w);
}

// Quaternions q and −q are the same rotation.
void ExpectSameRotation(const V4D& got, const V4D& want, float eps = 1e-5f) {
    // A negative dot product means the two lie on opposite sides, so got is negated before the
    // components are compared.
    float d = got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w;
    ExpectV4DNear(d < 0 ? V4D(-got.x, -got.y, -got.z, -got.w) : got, want, eps);
}

V4D RandomUnitQuat() {
    V4D q(RandRange(-1, 1), RandRange(-1, 1), RandRange(-1, 1), RandRange(-1, 1));
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return V4D(q.x / n, q.y / n, q.z / n, q.w / n);
}
} // namespace

TEST(Quaternion, FromMatrixReadsTheRowVectorRotations) {
    struct Case {
        V3D axis;
        float angle;
    } cases[] = {{V3D(1, 0, 0), 0.6f}, {V3D(0, 1, 0), -2.0f}, {V3D(0, 0, 1), 3.0f}, {V3D(0, 0, 1), 3.14159265f}};
    // The last case turns by π, where w is close to 0; a conversion that always divided by w would
    // lose its accuracy there.
    for (const Case& c : cases) {
        M4D m;
        if (c.axis.x != 0)
            m.SetRotationX(c.angle);
        else if (c.axis.y != 0)
            m.SetRotationY(c.angle);
        else
            m.SetRotationZ(c.angle);
        V4D got, want;
        QuatFromMatrix(&got, m);
        QuatFromAxisAngle(&want, c.axis, c.angle);
        ExpectSameRotation(got, want);
    }
}

TEST(Quaternion, MatrixRoundTrips) {
    // QuatToMatrix writes the transposed form, so the trip through a matrix
    // returns the conjugate, and the trip from a matrix returns its transpose.
    SRand(31337);
    for (int i = 0; i < 200; ++i) {
        V4D q = RandomUnitQuat(), back;
        M4D m, again;
        QuatToMatrix(&m, q);
        QuatFromMatrix(&back, m);
        ExpectSameRotation(back, Conjugate(q), 2e-5f);
        ExpectQuatM4DNear(*QuatToMatrix(&again, back), Transposed(m), 2e-5f);

        // An engine rotation (row-vector form) through a quaternion and back.
        M4D r, rb;
        M4DFromEuler(&r, V3D(RandRange(-3, 3), RandRange(-3, 3), RandRange(-3, 3)));
        // The conjugate cancels the transposition done by QuatToMatrix, so r itself comes back.
        ExpectQuatM4DNear(*QuatToMatrix(&rb, Conjugate(*QuatFromMatrix(&back, r))), r, 2e-5f);
    }
}

TEST(Quaternion, ProductComposesMatrices) {
    SRand(7);
    for (int i = 0; i < 50; ++i) {
        V4D a = RandomUnitQuat(), b = RandomUnitQuat(), ab;
        M4D ma, mb, mab, prod;
        QuatToMatrix(&ma, a);
        QuatToMatrix(&mb, b);
        QuatToMatrix(&mab, *QuatMultiply(&ab, a, b));
        // The quaternion product keeps the order of the matrix product: a times b matches ma times
        // mb.
        ExpectQuatM4DNear(*M4DMultiply(ma, &prod, mb), mab, 2e-5f);
    }
    // q has unit length: 0.01 + 0.04 + 0.09 = 0.14, and the square root of 0.86 is 0.927362.
    V4D id(0, 0, 0, 1), q = V4D(0.1f, 0.2f, 0.3f, 0.927362f), out;
    ExpectV4DNear(*QuatMultiply(&out, id, q), q);
    ExpectV4DNear(*QuatMultiply(&out, q, id), q);
}

TEST(Quaternion, AxisAngleRoundTrip) {
    V4D q;
    V3D axis;
    float angle;
    QuatToAxisAngle(&axis, &angle, *QuatFromAxisAngle(&q, V3D(0, 0.6f, 0.8f), 1.3f));
    EXPECT_NEAR(angle, 1.3f, 1e-5f);
    EXPECT_NEAR(axis.y, 0.6f, 1e-5f);
    EXPECT_NEAR(axis.z, 0.8f, 1e-5f);
    // The identity has no axis, so the zero vector and angle 0 are expected.
    QuatToAxisAngle(&axis, &angle, V4D(0, 0, 0, 1));
    EXPECT_EQ(axis, V3D(0, 0, 0));
    EXPECT_EQ(angle, 0.0f);
    // A slightly long quaternion must not give NaN.
    QuatToAxisAngle(&axis, &angle, V4D(0, 0, 0, 1.0000002f));
    EXPECT_EQ(angle, 0.0f);
}

TEST(Quaternion, EulerPairsWithToMatrix) {
    const V3D cases[] = {V3D(0.3f, -1.2f, 0.5f), V3D(1.0f, 2.0f, -2.5f), V3D(0, 0, 0)};
    for (const V3D& e : cases) {
        V4D q;
        M4D m;
        // Each angle comes back negated. Inverting a rotation also reverses the order of its
        // turns, so QuatFromEuler must combine the three turns in the opposite order to
        // M4DFromEuler; the two can't be swapped for each other.
        QuatToMatrix(&m, *QuatFromEuler(&q, e.x, e.y, e.z));
        V3D back = m.GetEuler();
        EXPECT_NEAR(back.x, -e.x, 1e-5f);
        EXPECT_NEAR(back.y, -e.y, 1e-5f);
        EXPECT_NEAR(back.z, -e.z, 1e-5f);
    }
}

TEST(Quaternion, Slerp) {
    V4D a, b, out;
    QuatFromAxisAngle(&a, V3D(0, 1, 0), 0.2f);
    QuatFromAxisAngle(&b, V3D(0, 1, 0), 1.4f);
    ExpectV4DNear(*QuatSlerp(&out, a, b, 0), a);
    ExpectV4DNear(*QuatSlerp(&out, a, b, 1), b);
    V4D mid;
    // Both ends turn about one axis, so the middle is the mean angle: (0.2 + 1.4) / 2 = 0.8.
    QuatFromAxisAngle(&mid, V3D(0, 1, 0), 0.8f);
    ExpectV4DNear(*QuatSlerp(&out, a, b, 0.5f), mid);
    // The shorter arc: b negated is the same rotation.
    ExpectV4DNear(*QuatSlerp(&out, a, V4D(-b.x, -b.y, -b.z, -b.w), 0.5f), mid);
    // q and −q: q for every t.
    V4D q = V4D(0.5f, -0.5f, 0.5f, 0.5f), nq(-0.5f, 0.5f, -0.5f, -0.5f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        ExpectV4DNear(*QuatSlerp(&out, q, nq, t), q);
}

TEST(Quaternion, InterpolateMatrices) {
    M4D a, b, out;
    a.SetPositionAndEuler(V3D(0, 0, 0), V3D(0, 0.2f, 0));
    b.SetPositionAndEuler(V3D(10, -4, 2), V3D(0, 1.4f, 0));
    ExpectQuatM4DNear(*M4DInterpolate(&out, a, b, 0), a);
    ExpectQuatM4DNear(*M4DInterpolate(&out, a, b, 1), b);
    M4D want;
    want.SetPositionAndEuler(V3D(5, -2, 1), V3D(0, 0.8f, 0));
    // Positions blend linearly, 10 to 5 for x, while the rotation follows the arc from 0.2 to 1.4
    // and reaches 0.8.
    ExpectQuatM4DNear(*M4DInterpolate(&out, a, b, 0.5f), want);

    // General rotations come back at the ends.
    M4D c, d;
    c.SetPositionAndEuler(V3D(1, 2, 3), V3D(0.3f, -1.2f, 0.5f));
    d.SetPositionAndEuler(V3D(-1, 0, 3), V3D(-0.4f, 2.0f, -1.0f));
    // Only the ends are checked, as the axes differ and the middle has no simple expected value.
    ExpectQuatM4DNear(*M4DInterpolate(&out, c, d, 0), c, 2e-5f);
    ExpectQuatM4DNear(*M4DInterpolate(&out, c, d, 1), d, 2e-5f);
}
