// Matrix products, inversion, projection, rotations and the Euler convention.
#include "Global/Math/Matrix.h"
#include "Global/Math/VectorInline.h"

#include <cmath>
#include <cstring>

// Builds, combines, inverts and applies 4×4 matrices, and turns vectors by angles without a
// matrix. The rotation setters start from the identity and fill in their own elements, while
// Translate and Scale change what is already there. M4DFromEuler chains Z, X and Y turns through
// M4DMultiply, TurnZ, TurnX and TurnY do the same to a bare vector, and GetEuler reads the angles
// back, so the signs in these three places must agree. Results are mostly gathered in a temporary
// before out is written, which lets out be one of the inputs.
void M4D::SetIdentity() {
    // A copy of the constant: every matrix made starts here, and the compiler
    // turned the diagonal test into a vector loop of its own.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, kIdentity, sizeof(kIdentity));
}

void M4D::Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
              float m10, float m11, float m12, float m13, float m14, float m15) {
    const float v[16] = {m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
    for (int i = 0; i < 16; ++i)
        m[i] = v[i];
}

// For an affine matrix this equals a translation multiplied on the right: the move comes after the
// rotation, along the axes of the target space.
void M4D::Translate(const V3D& v) {
    m[12] += v.x;
    m[13] += v.y;
    m[14] += v.z;
}

void M4D::Scale(const V3D& v) {
    for (int r = 0; r < 4; ++r) {
        m[r * 4 + 0] *= v.x;
        m[r * 4 + 1] *= v.y;
        m[r * 4 + 2] *= v.z;
    }
}

bool M4D::SetPerspective(float fov, float ratio, float nearPlane, float farPlane) {
    float s = std::sin(fov * 0.5f);
    // Tested before the matrix is cleared, so a refused call leaves the old contents in place.
    if (std::fabs(farPlane - nearPlane) < 0.01f || std::fabs(s) < 0.01f)
        return false;
    for (float& e : m)
        e = 0.0f;
    // Cotangent of half the vertical angle. The ratio multiplies the x scale, so it is height over
    // width.
    float k = std::cos(fov * 0.5f) / s;
    m[0] = k * ratio;
    m[5] = k;
    m[10] = farPlane / (farPlane - nearPlane);
    m[11] = 1.0f;
    // With m[11] = 1 the divisor w is z itself. For near 1 and far 101, m[10] is 1.01 and m[14] is
    // -1.01: z = 1 gives 0 / 1 = 0 and z = 101 gives 101 / 101 = 1.
    m[14] = -nearPlane * farPlane / (farPlane - nearPlane);
    return true;
}

// A positive angle turns +y towards +z: by 90 degrees (0, 1, 0) becomes (0, 0, 1), the same as
// TurnX.
void M4D::SetRotationX(float angle) {
    SetIdentity();
    float c = std::cos(angle), s = std::sin(angle);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void M4D::SetRotationY(float angle) {
    SetIdentity();
    float c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

void M4D::SetRotationZ(float angle) {
    SetIdentity();
    float c = std::cos(angle), s = std::sin(angle);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

// The sine terms have the opposite sign to SetRotationX/Y/Z: about (0, 0, 1) m[1] is -sin(angle),
// so the result equals SetRotationZ(-angle).
void M4D::SetAxisAngle(const V3D& axis, float angle) {
    V3D n = axis.Normalized();
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float x = n.x, y = n.y, z = n.z;
    SetIdentity();
    m[0] = c + t * x * x;
    m[1] = t * x * y - z * s;
    m[2] = t * x * z + y * s;
    m[4] = t * x * y + z * s;
    m[5] = c + t * y * y;
    m[6] = t * y * z - x * s;
    m[8] = t * x * z - y * s;
    m[9] = t * y * z + x * s;
    m[10] = c + t * z * z;
}

void M4D::SetPositionAndEuler(const V3D& position, const V3D& angles) {
    M4D r;
    // M4DFromEuler multiplies onto what its target holds, so it is given a fresh identity rather
    // than this matrix.
    M4DFromEuler(&r, angles);
    *this = r;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = position.x;
    m[13] = position.y;
    m[14] = position.z;
    m[15] = 1.0f;
}

V3D M4D::GetEuler() const {
    V3D out;
    out.y = std::atan2(m[8], m[10]);
    // The third row of Rz·Rx·Ry is (cos x · sin y, -sin x, cos x · cos y). So e is |cos x|, and
    // pitch comes out between -90 and 90 degrees.
    float e = std::sqrt(m[10] * m[10] + m[8] * m[8]);
    out.x = std::atan2(-m[9], e);
    if (e < 0.0001f) {
        // Looking straight up or down: yaw and roll share an axis, so take roll
        // from the first row with pitch and yaw undone.
        V3D v;
        V3DRotateEulerInverse(&v, V3D(m[0], m[1], m[2]), V3D(out.x, out.y, 0.0f));
        out.z = std::atan2(v.y, v.x);
    } else {
        // Undoes yaw and then pitch on the first row, which leaves (cos z, sin z) as (cx, sy). The
        // divisions by e are why a vertical view takes the other branch.
        float len = std::sqrt(m[9] * m[9] + e * e);
        float sy = e * m[1] / len - ((m[10] * m[2] + m[8] * m[0]) / e) * m[9] / len;
        float cx = (m[10] * m[0] - m[8] * m[2]) / e;
        out.z = std::atan2(sy, cx);
    }
    return out;
}

V3D M4D::GetDirectionAngles() const {
    V3D out;
    V3DToAngles(&out, V3D(m[8], m[9], m[10]));
    return out;
}

M4D* M4DMultiply(const M4D& a, M4D* out, const M4D& b) {
    // M4DFromEuler passes one matrix as both a and out; summing straight into out would overwrite
    // elements that later sums still read.
    M4D r;
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; i < 4; ++i) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row * 4 + k] * b.m[k * 4 + i];
            r.m[row * 4 + i] = sum;
        }
    }
    *out = r;
    return out;
}

bool M4DTransformPoint(V3D* out, const V3D& p, const M4D& M) {
    const float* m = M.m;
    // w is 1 for an affine matrix and z for one from SetPerspective. The test below looks at its
    // size, not its sign, so points behind the eye also return true.
    float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    if (std::fabs(w) < 0.00001f)
        return false;
    V3D r(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
          p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
    *out = (1.0f / w) * r;
    return true;
}

// The fourth row is left out, so a direction is turned and scaled but not moved.
V3D* M4DTransformVector(V3D* out, const V3D& v, const M4D& M) {
    const float* m = M.m;
    *out = V3D(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
               v.x * m[2] + v.y * m[6] + v.z * m[10]);
    return out;
}

void M4DTransformPointComponents(float* x, float* y, float* z, float* w, const V3D& p, const M4D& M) {
    const float* m = M.m;
    float* outs[4] = {x, y, z, w};
    // Values are stored one at a time, so an out pointer into p would change the input of later
    // components.
    for (int i = 0; i < 4; ++i) {
        if (outs[i])
            *outs[i] = p.x * m[i] + p.y * m[4 + i] + p.z * m[8 + i] + m[12 + i];
    }
}

bool M4DInverseAffine(M4D* out, const M4D& M) {
    const float* m = M.m;
    if (std::fabs(m[15] - 1.0f) > 0.001f || std::fabs(m[3]) > 0.001f || std::fabs(m[7]) > 0.001f ||
        std::fabs(m[11]) > 0.001f)
        return false;
    // Cofactors of the upper 3×3 part.
    float c00 = m[5] * m[10] - m[6] * m[9];
    float c01 = m[6] * m[8] - m[4] * m[10];
    float c02 = m[4] * m[9] - m[5] * m[8];
    // Expansion along the first row. The validity test also refuses subnormal values: a uniform
    // scale of 1e-13 has a determinant near 1e-39 and is rejected, while 0.01 gives 1e-6 and
    // passes.
    float det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    // A singular (or denormal) determinant would fill the result with infinities.
    if (det == 0.0f || !IsValidFloat(det))
        return false;
    float inv = 1.0f / det;
    M4D r;
    r.m[0] = c00 * inv;
    r.m[1] = (m[2] * m[9] - m[1] * m[10]) * inv;
    r.m[2] = (m[1] * m[6] - m[2] * m[5]) * inv;
    r.m[4] = c01 * inv;
    r.m[5] = (m[0] * m[10] - m[2] * m[8]) * inv;
    r.m[6] = (m[2] * m[4] - m[0] * m[6]) * inv;
    r.m[8] = c02 * inv;
    r.m[9] = (m[1] * m[8] - m[0] * m[9]) * inv;
    r.m[10] = (m[0] * m[5] - m[1] * m[4]) * inv;
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    V3D t;
    // From p = q·R + t follows q = p·R⁻¹ - t·R⁻¹, so the old translation goes through the new 3×3
    // part and is negated. Scale 2 with translation 6 inverts to scale 0.5 with translation -3.
    M4DTransformVector(&t, M.GetTranslation(), r);
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    *out = r;
    return true;
}

M4D* M4DRotationX(M4D* out, float angle) {
    out->SetRotationX(angle);
    return out;
}

M4D* M4DRotationY(M4D* out, float angle) {
    out->SetRotationY(angle);
    return out;
}

M4D* M4DRotationZ(M4D* out, float angle) {
    out->SetRotationZ(angle);
    return out;
}

// Whatever M holds already acts before the three turns; pass an identity for a pure rotation. r
// can be reused because each M4DRotation call resets it first.
M4D* M4DFromEuler(M4D* M, const V3D& angles) {
    M4D r;
    M4DMultiply(*M, M, *M4DRotationZ(&r, angles.z));
    M4DMultiply(*M, M, *M4DRotationX(&r, angles.x));
    M4DMultiply(*M, M, *M4DRotationY(&r, angles.y));
    return M;
}

V3D* V3DToAngles(V3D* out, const V3D& d) {
    *out = V3DToAnglesInline(d);
    return out;
}

namespace {
// The three per-axis turns shared by every Euler rotation below.
void TurnZ(V3D& v, float c, float s) {
    // The old x must survive until y has been computed from it.
    float x = v.x * c - v.y * s;
    v.y = v.y * c + v.x * s;
    v.x = x;
}
void TurnX(V3D& v, float c, float s) {
    float y = v.y * c - v.z * s;
    v.z = v.z * c + v.y * s;
    v.y = y;
}
void TurnY(V3D& v, float c, float s) {
    float x = v.x * c + v.z * s;
    v.z = v.z * c - v.x * s;
    v.x = x;
}
} // namespace

V3D* V3DRotateXY(V3D* out, const V3D& v, float pitch, float yaw) {
    V3D r = v;
    if (pitch != 0.0f)
        TurnX(r, std::cos(pitch), std::sin(pitch));
    TurnY(r, std::cos(yaw), std::sin(yaw));
    *out = r;
    return out;
}

V3D* V3DRotateEuler(V3D* out, const V3D& v, const V3D& angles) {
    if (angles.z == 0.0f)
        return V3DRotateXY(out, v, angles.x, angles.y);
    V3D r = v;
    TurnZ(r, std::cos(angles.z), std::sin(angles.z));
    TurnX(r, std::cos(angles.x), std::sin(angles.x));
    TurnY(r, std::cos(angles.y), std::sin(angles.y));
    *out = r;
    return out;
}

// Undoes V3DRotateEuler by taking the turns in reverse order with negated angles.
V3D* V3DRotateEulerInverse(V3D* out, const V3D& v, const V3D& angles) {
    V3D r = v;
    TurnY(r, std::cos(-angles.y), std::sin(-angles.y));
    TurnX(r, std::cos(-angles.x), std::sin(-angles.x));
    TurnZ(r, std::cos(-angles.z), std::sin(-angles.z));
    *out = r;
    return out;
}

// With the cosines and negated sines of a set of angles this equals V3DRotateEulerInverse, without
// computing them again for each vector.
V3D* V3DRotateByCosSin(V3D* out, const V3D& v, const V3D& cosines, const V3D& sines) {
    V3D r = v;
    TurnY(r, cosines.y, sines.y);
    TurnX(r, cosines.x, sines.x);
    TurnZ(r, cosines.z, sines.z);
    *out = r;
    return out;
}

V3D* Rotate2D(V3D* out, const V3D& v, float angle) {
    V3D r = v;
    TurnZ(r, std::cos(angle), std::sin(angle));
    *out = r;
    return out;
}

V3D* RotateAroundY(V3D* out, const V3D& v, float angle) {
    V3D r = v;
    TurnY(r, std::cos(angle), std::sin(angle));
    *out = r;
    return out;
}

float WrapAngleOutOfRange(float angle) {
    // Must come first: NaN fails both range comparisons and would run through the arithmetic
    // below.
    if (!std::isfinite(angle))
        return 0.0f;
    const float twoPi = 6.2831855f;
    const float pi = 3.14159265358979f;
    // An angle in range comes back as it is, without the rounding of a turn
    // added and taken off.
    if (angle > -pi && angle <= pi)
        return angle;
    // Takes off whole turns, leaving 0 up to a full turn; the upper half then moves down by one
    // turn. An angle of 4 has no whole turn and becomes 4 - 6.283 = -2.283.
    float r = angle - std::floor(angle * 0.15915494f) * twoPi;
    if (r > pi)
        r -= twoPi;
    return r;
}

V3D* V3DWrapAngles(V3D* out, const V3D& v) {
    *out = V3D(WrapAngle(v.x), WrapAngle(v.y), WrapAngle(v.z));
    return out;
}
