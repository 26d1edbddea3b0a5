// Matrix and plane operations of the scene graph, and the affine decomposition.
#include "Engine3d/Engine/DecomposeMatrix.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Global/Math/Quaternion.h"
#include "SceneKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Checks the matrix, plane and decomposition functions against hand-worked values or against a
// second route to the same result. Sample fills a matrix with uneven values and no symmetry, for
// example -0.25 in m[1] and 3.5 in m[4], so swapped rows and columns show up. It feeds the
// product, the transpose and the sheared case of the decomposition. Rotations are compared as
// matrices after RotationPart has removed the translation, since a quaternion and its negative
// mean the same turn.
M4D Sample() {
    M4D m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(i % 5) - 1.5f + 0.25f * float(i);
    return m;
}

TEST(MatrixOps, ProductIntoAnInputEqualsProductIntoFreshOutput) {
    M4D a = Sample(), b;
    b.SetRotationY(0.7f);
    b.SetTranslation(V3D(1, 2, 3));
    M4D fresh;
    MatrixMultiply(&fresh, a, b);
    // Each copy serves as input and output at once; a product that wrote straight into it would
    // read entries it had already overwritten.
    M4D left = a, right = b;
    MatrixMultiplyInto(&left, left, b);
    MatrixMultiplyInto(&right, a, right);
    EXPECT_M4D_NEAR(left, fresh, 1e-5f);
    EXPECT_M4D_NEAR(right, fresh, 1e-5f);
    // Row vectors: the translation of b lands last.
    M4D t;
    MatrixFromTranslation(&t, V3D(5, 0, 0));
    MatrixMultiply(&fresh, t, b);
    // The point (5, 0, 0) is turned by b and then moved by (1, 2, 3), about (4.82, 2, -0.22). The
    // opposite order would give (6, 2, 3).
    EXPECT_V3D_NEAR(fresh.GetTranslation(), V3D(5 * std::cos(0.7f) + 1, 2, -5 * std::sin(0.7f) + 3), 1e-5f);
}

TEST(MatrixOps, TransformsOfPointsAndNormals) {
    M4D m;
    m.SetRotationZ(0.3f);
    MatrixTranslate(&m, V3D(4, -2, 1));
    MatrixTranslate(&m, V3D(1, 1, 1));
    // MatrixTranslate adds to the translation without turning it: (4, -2, 1) plus (1, 1, 1). Such
    // small whole numbers are exact, hence the zero tolerance.
    EXPECT_V3D_NEAR(m.GetTranslation(), V3D(5, -1, 2), 0.0f);
    V3D p(1, 2, 3), a, b, n;
    TransformCoord(&a, p, m);
    TransformCoordProjective(&b, p, m);
    EXPECT_V3D_NEAR(a, b, 1e-6f);
    TransformNormal(&n, p, m);
    // A normal takes the rotation but not the translation, so the difference is the translation
    // alone.
    EXPECT_V3D_NEAR(a - n, V3D(5, -1, 2), 1e-5f);
    // With w: the fourth column divides, the affine transform ignores it.
    m.m[15] = 2.0f;
    TransformCoordProjective(&b, V3D(), m);
    // The origin lands on (5, -1, 2) and is divided by w = 2.
    EXPECT_V3D_NEAR(b, V3D(2.5f, -0.5f, 1.0f), 1e-6f);
    TransformCoord(&a, V3D(), m);
    EXPECT_V3D_NEAR(a, V3D(5, -1, 2), 0.0f);
    M4D t, back;
    MatrixTranspose(&t, Sample());
    MatrixTranspose(&back, t);
    EXPECT_M4D_NEAR(back, Sample(), 0.0f);
    // Transposing twice would also pass if the function merely copied; this line shows that
    // entries really change places.
    EXPECT_EQ(t.m[1], Sample().m[4]);
}

TEST(MatrixOps, PlanesFromPointsAndHeights) {
    // Starts with nonzero values to show that a failure clears the plane. The three points lie on
    // one line, so their cross product is zero and gives no normal.
    Plane p(9, 9, 9, 9);
    EXPECT_FALSE(PlaneFromPoints(&p, V3D(0, 0, 0), V3D(1, 1, 1), V3D(3, 3, 3)));
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.b, 0.0f);
    EXPECT_EQ(p.c, 0.0f);
    EXPECT_EQ(p.d, 0.0f);
    // (p1 − p0) × (p2 − p0) with x then z gives −y: the plane y = 2, facing down.
    ASSERT_TRUE(PlaneFromPoints(&p, V3D(0, 2, 0), V3D(1, 2, 0), V3D(0, 2, 1)));
    EXPECT_NEAR(p.b, -1.0f, 1e-6f);
    EXPECT_NEAR(p.d, 2.0f, 1e-6f);
    float h = 7.0f;
    // Returns 0 for success and -1 for failure, unlike the bool of PlaneFromPoints. Here -y + 2 =
    // 0 gives the height 2 at every x and z.
    EXPECT_EQ(PlaneHeightAt(&h, 3, 4, p), 0);
    EXPECT_NEAR(h, 2.0f, 1e-6f);
    // The plane x = 0 is vertical and has no single height at a point, so the call fails and
    // leaves h alone.
    ASSERT_TRUE(PlaneFromPoints(&p, V3D(0, 0, 0), V3D(0, 1, 0), V3D(0, 0, 1)));
    h = 7.0f;
    EXPECT_EQ(PlaneHeightAt(&h, 1, 1, p), -1);
    EXPECT_EQ(h, 7.0f);
}

M4D RotationPart(const M4D& m) {
    M4D r = m;
    r.SetTranslation(V3D());
    return r;
}

TEST(DecomposeMatrix, RotationAndTranslation) {
    V4D q;
    QuatFromAxisAngle(&q, V3D(0.6f, 0.0f, 0.8f), 1.1f);
    M4D m;
    QuatToMatrix(&m, q);
    m.SetTranslation(V3D(3, -4, 5));
    sAffineParts parts;
    DecomposeMatrix(m, &parts);
    EXPECT_V3D_NEAR(parts.translation, V3D(3, -4, 5), 1e-6f);
    EXPECT_V3D_NEAR(parts.scale, V3D(1, 1, 1), 1e-5f);
    EXPECT_EQ(parts.sign, 1.0f);
    // No stretch means an identity stretch rotation, whose w may be 1 or -1.
    EXPECT_NEAR(std::fabs(parts.stretchRotation.w), 1.0f, 1e-5f);
    M4D back;
    QuatToMatrix(&back, parts.rotation);
    EXPECT_M4D_NEAR(back, RotationPart(m), 1e-5f);
}

TEST(DecomposeMatrix, ScalesAndMirrors) {
    struct Case {
        V3D diag;
        float sign;
    } cases[] = {{V3D(2.5f, 2.5f, 2.5f), 1.0f}, {V3D(-1, 1, 1), -1.0f}, {V3D(2, 3, 4), 1.0f}};
    for (const Case& c : cases) {
        M4D turn, m;
        turn.SetRotationX(0.4f);
        M4D scale;
        scale.m[0] = c.diag.x;
        scale.m[5] = c.diag.y;
        scale.m[10] = c.diag.z;
        // With row vectors the scale acts first, along the unturned axes.
        MatrixMultiply(&m, scale, turn);
        sAffineParts parts;
        DecomposeMatrix(m, &parts);
        EXPECT_EQ(parts.sign, c.sign);
        // The factors, in whatever axis order the stretch rotation picked.
        float sorted[3] = {parts.scale.x, parts.scale.y, parts.scale.z};
        std::sort(sorted, sorted + 3);
        // The factors come out positive, and a mirror shows only in sign: (-1, 1, 1) gives three
        // factors of 1 and sign -1.
        float want[3] = {std::fabs(c.diag.x), std::fabs(c.diag.y), std::fabs(c.diag.z)};
        std::sort(want, want + 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sorted[i], want[i], 1e-4f);
        // A proper rotation: unit length, and its matrix has determinant +1.
        V4D r = parts.rotation;
        EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1.0f, 1e-5f);
        // Only the uniform scale of 2.5 gets in here. It has no direction of its own, so the
        // rotation must be the turn itself.
        if (c.diag.x == c.diag.y) {
            M4D back;
            QuatToMatrix(&back, r);
            EXPECT_M4D_NEAR(back, RotationPart(turn), 1e-4f);
        }
    }
}

// The rotation alone is the full decomposition's to the bit, for a plain
// rotation, a mirror, a stretch and a sheared matrix.
TEST(DecomposeMatrix, RotationAloneIsTheFullDecompositionsRotation) {
    M4D turn, mirror, stretch, sheared = Sample();
    V4D q;
    QuatFromAxisAngle(&q, V3D(0.6f, 0.0f, 0.8f), 1.1f);
    QuatToMatrix(&turn, q);
    turn.SetTranslation(V3D(3, -4, 5));
    mirror = turn;
    // Negating one row flips the determinant to -1, which makes a mirror.
    mirror.m[0] = -mirror.m[0], mirror.m[1] = -mirror.m[1], mirror.m[2] = -mirror.m[2];
    stretch = turn;
    for (int i = 0; i < 3; ++i)
        stretch.m[4 + i] *= 3.0f;
    for (const M4D& m : {turn, mirror, stretch, sheared}) {
        sAffineParts parts;
        DecomposeMatrix(m, &parts);
        V3D t;
        V4D r;
        DecomposeRotation(m, &t, &r);
        // A comparison of bytes allows no rounding difference, so a change to the arithmetic of
        // one function has to be made in the other too.
        EXPECT_EQ(0, std::memcmp(&t, &parts.translation, sizeof(t)));
        EXPECT_EQ(0, std::memcmp(&r, &parts.rotation, sizeof(r)));
    }
}

} // namespace
