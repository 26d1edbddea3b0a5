// The render modules' math: the formulas are fixed because the camera state,
// visibility tests, skinning and shadow maps depend on their exact conventions
// (the D3DX row-vector forms, and the transposed forms where noted).
#include "Engine3d/Render/RenderMath.h"

#include <cfloat>
#include <cmath>

namespace {

float& At(M4D* m, int r, int c) {
    return m->m[r * 4 + c];
}
float At(const M4D& m, int r, int c) {
    return m.m[r * 4 + c];
}
float Dot4(const V4D& a, const V4D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
void Zero(M4D* m) {
    for (float& v : m->m)
        v = 0;
}

} // namespace

// Just records the angles; GetQuaternion rebuilds the quaternion on its next call. kZero needs all
// three to be exactly 0 and lets the compose functions skip a multiplication.
void EulerRotation::SetAngles(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
    flags |= kStale;
    if (ax == 0 && ay == 0 && az == 0)
        flags |= kZero;
    else
        flags &= ~uint32_t(kZero);
}

V4D* EulerRotation::GetQuaternion(V4D* out) {
    if (flags & kStale) {
        flags &= ~uint32_t(kStale);
        if (flags & kZero) {
            quat = V4D(0, 0, 0, 1);
        } else if (mode == 0) {
            // The angles are negated because QuaternionToMatrix uses the transposed form: a roll a
            // becomes z = sin(-a/2), whose matrix element (0, 1) is -2zw = sin a, as in
            // MatrixRotationZ. The result matches the rotation MatrixRotateEuler applies.
            EulerToQuaternion(&quat, -x, -y, -z);
        } else {
            // Here the turns are combined as X, Z, Y instead of the Z, X, Y of the Euler formula,
            // so with several angles set the two modes can give different rotations.
            V4D qx, qz, qy, t;
            QuaternionFromAxisAngle(&qx, V3D(1, 0, 0), -x);
            QuaternionFromAxisAngle(&qz, V3D(0, 0, 1), -z);
            QuaternionFromAxisAngle(&qy, V3D(0, 1, 0), -y);
            QuatMultiply(&t, qx, qz);
            QuatMultiply(&quat, t, qy);
        }
    }
    *out = quat;
    return out;
}

void MatrixIdentity(M4D* m) {
    m->SetIdentity();
}

void MatrixScaling(M4D* m, float x, float y, float z) {
    Zero(m);
    At(m, 0, 0) = x;
    At(m, 1, 1) = y;
    At(m, 2, 2) = z;
    At(m, 3, 3) = 1;
}

void MatrixScalingV(M4D* m, const V3D& v) {
    MatrixScaling(m, v.x, v.y, v.z);
}

// Equals m x Scale(s): it scales columns, so the translation row is scaled as well. A translation
// x of 10 with s.x = 2 becomes 20; the fourth column is left alone.
void MatrixPostScale(M4D* m, const V3D& s) {
    for (int r = 0; r < 4; ++r) {
        At(m, r, 0) *= s.x;
        At(m, r, 1) *= s.y;
        At(m, r, 2) *= s.z;
    }
}

// With row vectors a positive angle turns +Y towards +Z; the Y version turns +Z towards +X and the
// Z version +X towards +Y.
void MatrixRotationX(M4D* m, float a) {
    m->SetIdentity();
    float c = std::cos(a), s = std::sin(a);
    At(m, 1, 1) = c;
    At(m, 1, 2) = s;
    At(m, 2, 1) = -s;
    At(m, 2, 2) = c;
}

void MatrixRotationY(M4D* m, float a) {
    m->SetIdentity();
    float c = std::cos(a), s = std::sin(a);
    At(m, 0, 0) = c;
    At(m, 0, 2) = -s;
    At(m, 2, 0) = s;
    At(m, 2, 2) = c;
}

void MatrixRotationZ(M4D* m, float a) {
    m->SetIdentity();
    float c = std::cos(a), s = std::sin(a);
    At(m, 0, 0) = c;
    At(m, 0, 1) = s;
    At(m, 1, 0) = -s;
    At(m, 1, 1) = c;
}

M4D* MatrixMultiply(M4D* out, const M4D& a, const M4D& b) {
    // The product is built in a local, so out may be the same matrix as a or b; MatrixRotateEuler
    // relies on this.
    M4D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = At(a, i, 0) * At(b, 0, j) + At(a, i, 1) * At(b, 1, j) + At(a, i, 2) * At(b, 2, j) +
                             At(a, i, 3) * At(b, 3, j);
    *out = r;
    return out;
}

void MatrixRotateEuler(M4D* m, const V3D& angles) {
    // Roll, then pitch, then yaw.
    M4D rz, rx, ry, t, r;
    MatrixRotationZ(&rz, angles.z);
    MatrixRotationX(&rx, angles.x);
    MatrixRotationY(&ry, angles.y);
    MatrixMultiply(&t, rz, rx);
    MatrixMultiply(&r, t, ry);
    MatrixMultiply(m, *m, r);
}

// The axis may have any non-zero length. The signs are the transpose of the single-axis functions:
// about +Z, element (0, 1) is -sin(angle), so the result equals MatrixRotationZ(-angle).
void MatrixRotationAxis(M4D* m, const V3D& axisIn, float angle) {
    V3D a = axisIn.Normalized();
    float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    float x = a.x, y = a.y, z = a.z;
    m->Set(c + t * x * x, t * x * y - z * s, t * x * z + y * s, 0, t * x * y + z * s, c + t * y * y, t * y * z - x * s,
           0, t * x * z - y * s, t * y * z + x * s, c + t * z * z, 0, 0, 0, 0, 1);
}

HRESULT MatrixInverseAffine(M4D* out, const M4D& m) {
    // The fourth column must be (0, 0, 0, 1) within 0.001, since the formula below ignores it; a
    // projection matrix is refused and out stays untouched.
    if (std::fabs(At(m, 3, 3) - 1) > 0.001f || std::fabs(At(m, 0, 3)) > 0.001f || std::fabs(At(m, 1, 3)) > 0.001f ||
        std::fabs(At(m, 2, 3)) > 0.001f)
        return E_INVALIDARG;
    float a = At(m, 0, 0), b = At(m, 0, 1), c = At(m, 0, 2);
    float d = At(m, 1, 0), e = At(m, 1, 1), f = At(m, 1, 2);
    float g = At(m, 2, 0), h = At(m, 2, 1), i = At(m, 2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A singular 3 x 3 part has no inverse: refuse instead of dividing by zero.
    if (!std::isfinite(det) || std::fabs(det) < 1e-20f)
        return E_INVALIDARG;
    float k = 1.0f / det;
    M4D r;
    r.Set(A * k, -(b * i - c * h) * k, (b * f - c * e) * k, 0, B * k, (a * i - c * g) * k, -(a * f - c * d) * k, 0,
          C * k, -(a * h - b * g) * k, (a * e - b * d) * k, 0, 0, 0, 0, 1);
    // From p = (p' - t) x R^-1, the fourth row is -t times the inverse 3 x 3 part: with scale 2
    // and tx = 6 it starts with -6 x 0.5 = -3.
    float tx = At(m, 3, 0), ty = At(m, 3, 1), tz = At(m, 3, 2);
    for (int col = 0; col < 3; ++col)
        At(&r, 3, col) = -(tx * At(r, 0, col) + ty * At(r, 1, col) + tz * At(r, 2, col));
    *out = r;
    return D3D_OK;
}

HRESULT MatrixPerspectiveFov(M4D* m, float fovY, float k, float nearZ, float farZ) {
    float s = std::sin(fovY * 0.5f);
    if (std::fabs(farZ - nearZ) < 0.01f || std::fabs(s) < 0.01f)
        return E_INVALIDARG;
    float cot = std::cos(fovY * 0.5f) / s;
    Zero(m);
    At(m, 0, 0) = cot * k;
    At(m, 1, 1) = cot;
    // Depth after the division by w = z runs from 0 at nearZ to 1 at farZ. With planes at 1 and
    // 101 the terms are 1.01 and -1.01: z = 1 gives 0, z = 101 gives 101 / 101 = 1.
    At(m, 2, 2) = farZ / (farZ - nearZ);
    At(m, 2, 3) = 1;
    At(m, 3, 2) = -nearZ * farZ / (farZ - nearZ);
    return D3D_OK;
}

// Undoes the roll, pitch, yaw order of MatrixRotateEuler. The third row of such a matrix is (cos p
// sin y, -sin p, cos p cos y), which yields yaw and pitch directly; pitch stays within a quarter
// turn either way.
void MatrixToEuler(V3D* out, const M4D& m) {
    float yaw = std::atan2(At(m, 2, 0), At(m, 2, 2));
    float e = std::sqrt(At(m, 2, 0) * At(m, 2, 0) + At(m, 2, 2) * At(m, 2, 2));
    float pitch = std::atan2(-At(m, 2, 1), e);
    float roll;
    // At a pitch of a quarter turn e is near 0 and the other branch would divide by it. The roll
    // is worked out for whatever yaw was found, so the three angles together still describe the
    // matrix.
    if (e < 0.0001f) {
        float P = -pitch, Y = -yaw;
        roll = std::atan2(At(m, 0, 1) * std::cos(P) -
                              std::sin(P) * (At(m, 0, 2) * std::cos(Y) - At(m, 0, 0) * std::sin(Y)),
                          At(m, 0, 2) * std::sin(Y) + At(m, 0, 0) * std::cos(Y));
    } else {
        float h = 1.0f / std::sqrt(At(m, 2, 1) * At(m, 2, 1) + e * e);
        roll = std::atan2(e * h * At(m, 0, 1) -
                              (At(m, 2, 2) * At(m, 0, 2) + At(m, 2, 0) * At(m, 0, 0)) / e * At(m, 2, 1) * h,
                          (At(m, 2, 2) * At(m, 0, 0) - At(m, 2, 0) * At(m, 0, 2)) / e);
    }
    out->Set(pitch, yaw, roll);
}

// Column i becomes register i, so the translation lands in out[3], out[7] and out[11]. The fourth
// column is dropped: the matrix must be affine.
void MatrixToTransposed3x4(float out[12], const M4D& m) {
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 4; ++r)
            out[i * 4 + r] = At(m, r, i);
}

// The point must not map to w = 0, where the division has no finite result.
void TransformCoordProjective(V3D* out, const V3D& p, const M4D& m) {
    float v[4];
    for (int c = 0; c < 4; ++c)
        v[c] = p.x * At(m, 0, c) + p.y * At(m, 1, c) + p.z * At(m, 2, c) + At(m, 3, c);
    out->Set(v[0] / v[3], v[1] / v[3], v[2] / v[3]);
}

void QuaternionFromAxisAngle(V4D* q, const V3D& axis, float angle) {
    float s = std::sin(angle * 0.5f);
    *q = V4D(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

void EulerToQuaternion(V4D* q, float a, float b, float c) {
    float sa = std::sin(a * 0.5f), ca = std::cos(a * 0.5f);
    float sb = std::sin(b * 0.5f), cb = std::cos(b * 0.5f);
    float sc = std::sin(c * 0.5f), cc = std::cos(c * 0.5f);
    *q = V4D(sa * cb * cc - ca * sb * sc, ca * sb * cc + sa * cb * sc, sa * sb * cc + ca * cb * sc,
             ca * cb * cc - sa * sb * sc);
}

void QuaternionToMatrix(M4D* m, const V4D& q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    m->Set(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0, 2 * (x * y + z * w),
           1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0, 2 * (x * z - y * w), 2 * (y * z + x * w),
           1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1);
}

float QuaternionDotClamped(const V4D& a, const V4D& b) {
    // q and -q are the same rotation, hence the absolute value; the limit of 1 keeps rounding from
    // pushing a later acos out of range.
    float d = std::fabs(Dot4(a, b));
    return d < 1 ? d : 1;
}

namespace {

void Blend(V4D* out, const V4D& a, const V4D& b, float d, float t, bool absTest) {
    // Near d = 1 sin(theta) approaches 0, so linear weights take over above d = 0.999, about 2.6
    // degrees of theta. absTest does the same near d = -1, as QuaternionSlerpLong can pass a
    // negative d.
    float gap = absTest ? 1 - std::fabs(d) : 1 - d;
    float wa, wb;
    if (gap > 0.001f) {
        float theta = std::acos(d);
        float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    } else {
        wa = 1 - t;
        wb = t;
    }
    *out = V4D(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb);
}

} // namespace

void QuaternionSlerp(V4D* out, const V4D& a, const V4D& bIn, float t) {
    V4D b = bIn;
    float d = Dot4(a, b);
    // Negating b keeps its rotation but picks the shorter of the two arcs.
    if (d < 0) {
        b = V4D(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    Blend(out, a, b, d, t, false);
}

bool QuaternionSlerpLong(V4D* out, const V4D& a, const V4D& bIn, float t) {
    const float toDeg = 180.0f / 3.14159265f;
    V4D b = bIn;
    float d = Dot4(a, b);
    if (d < 0) {
        b = V4D(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    bool longArc = false;
    // Goes back to the long arc when the scalar parts differ in sign, the two turns add up to over
    // 180 degrees and they lie over 80 apart. From +100 to -100 degrees about X the short arc is
    // 160 degrees, but the sum is 200, so the blend travels 200 degrees through the identity.
    if (a.w * b.w < 0 &&
        2 * std::acos(std::fmin(std::fabs(b.w), 1.0f)) * toDeg +
                2 * std::acos(std::fmin(std::fabs(a.w), 1.0f)) * toDeg >
            180 &&
        2 * std::acos(std::fmin(d, 1.0f)) * toDeg > 80) {
        b = V4D(-b.x, -b.y, -b.z, -b.w);
        d = -d;
        longArc = true;
    }
    Blend(out, a, b, d, t, true);
    return longArc;
}

V4D* QuaternionConjugate(V4D* out, const V4D& q) {
    *out = V4D(-q.x, -q.y, -q.z, q.w);
    return out;
}

// A zero rotation is the identity, so it is left out of the product. The arguments are not const
// because GetQuaternion may refresh their cached quaternions.
V4D* ComposeEulerRotations(V4D* out, EulerRotation& a, EulerRotation& b) {
    bool skipA = a.flags & EulerRotation::kZero, skipB = b.flags & EulerRotation::kZero;
    V4D qa, qb;
    if (skipA && skipB)
        *out = V4D(0, 0, 0, 1);
    else if (skipA)
        b.GetQuaternion(out);
    else if (skipB)
        a.GetQuaternion(out);
    else
        QuatMultiply(out, *a.GetQuaternion(&qa), *b.GetQuaternion(&qb));
    return out;
}

V4D* ComposeAroundEulerRotations(V4D* out, EulerRotation& a, const V4D& q, EulerRotation& b) {
    bool skipA = a.flags & EulerRotation::kZero, skipB = b.flags & EulerRotation::kZero;
    V4D qa, qb, t;
    if (skipA && skipB) {
        *out = q;
    } else if (skipA) {
        QuatMultiply(out, q, *b.GetQuaternion(&qb));
    } else if (skipB) {
        QuatMultiply(out, *a.GetQuaternion(&qa), q);
    } else {
        QuatMultiply(&t, *a.GetQuaternion(&qa), q);
        QuatMultiply(out, t, *b.GetQuaternion(&qb));
    }
    return out;
}

void V4DAdd(V4D* a, const V4D& b) {
    *a = V4D(a->x + b.x, a->y + b.y, a->z + b.z, a->w + b.w);
}
void V4DScale(V4D* a, float f) {
    *a = V4D(a->x * f, a->y * f, a->z * f, a->w * f);
}
void V4DDivide(V4D* a, float f) {
    V4DScale(a, 1.0f / f);
}
void V4DNegate(V4D* out, const V4D& a) {
    *out = V4D(-a.x, -a.y, -a.z, -a.w);
}
void V4DScaled(V4D* out, const V4D& a, float f) {
    *out = V4D(a.x * f, a.y * f, a.z * f, a.w * f);
}
void V4DScaledTo(V4D* out, float f, const V4D& a) {
    V4DScaled(out, a, f);
}
void V3DMultiply(V3D* a, const V3D& b) {
    a->Set(a->x * b.x, a->y * b.y, a->z * b.z);
}

float ExpF(float x) {
    return std::exp2(x * 1.44269504f);
}

uint32_t BitSetByteCount(uint32_t bits, bool pad) {
    uint32_t n = (bits + 7) / 8;
    if (pad)
        n += 4 - n % 4;
    return n;
}

// Collinear points give a zero cross product and no usable normal, so the caller must rule them
// out. Swapping p1 and p2 swaps the plane's sides.
void PlaneFromPointsUnchecked(V4D* plane, const V3D& p0, const V3D& p1, const V3D& p2) {
    V3D n;
    V3DCross(&n, p1 - p0, p2 - p0);
    n = n.Normalized();
    *plane = V4D(n.x, n.y, n.z, -V3DDot(n, p0));
}

void PlaneSetDistance(V4D* plane, const V3D& p) {
    plane->w = -(plane->x * p.x + plane->y * p.y + plane->z * p.z);
}

float PlaneDistance(const V4D& plane, const V3D& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// 0 at p0, 1 at p1: distances 3 and -1 give 3 / 4. It is not clamped, and a segment parallel to
// the plane must not be passed, as dA - dB is then 0.
float SegmentPlaneFraction(const V3D& p0, const V3D& p1, const V4D& plane) {
    float dA = PlaneDistance(plane, p0), dB = PlaneDistance(plane, p1);
    return dA / (dA - dB);
}

bool IntersectSegmentPlane(V3D* out, const V3D& p0, const V3D& p1, const V4D& plane) {
    float dA = PlaneDistance(plane, p0), dB = PlaneDistance(plane, p1);
    // A distance of 0 counts as the positive side, so a segment from 0 to 5 misses while one from
    // 0 to -5 hits at p0. Different sides also guarantee that dA - dB is not 0.
    if ((dA < 0) == (dB < 0))
        return false;
    float f = dA / (dA - dB);
    out->Set(p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f, p0.z + (p1.z - p0.z) * f);
    return true;
}

bool PointInTriangleXZ(float x, float z, const V3D& p0, const V3D& p1, const V3D& p2) {
    float c0 = (p1.x - p0.x) * (z - p0.z) - (p1.z - p0.z) * (x - p0.x);
    float c1 = (p2.x - p1.x) * (z - p1.z) - (p2.z - p1.z) * (x - p1.x);
    float c2 = (p0.x - p2.x) * (z - p2.z) - (p0.z - p2.z) * (x - p2.x);
    // All three edge products must share a sign, so either winding works; a point exactly on an
    // edge is outside.
    return (c0 > 0 && c1 > 0 && c2 > 0) || (c0 < 0 && c1 < 0 && c2 < 0);
}

void BoxBoundsFromSize(BBox3D* out, const V3D& size, const M4D& m) {
    out->Reset();
    V3D r0(At(m, 0, 0), At(m, 0, 1), At(m, 0, 2)), r1(At(m, 1, 0), At(m, 1, 1), At(m, 1, 2)),
        r2(At(m, 2, 0), At(m, 2, 1), At(m, 2, 2));
    V3D t(At(m, 3, 0), At(m, 3, 1), At(m, 3, 2));
    for (int i = 0; i < 8; ++i) {
        // size is the full extent, hence the halves; BoxCornersFromCentre takes half sizes
        // instead.
        float sx = (i & 1) ? 0.5f : -0.5f, sy = (i & 2) ? 0.5f : -0.5f, sz = (i & 4) ? 0.5f : -0.5f;
        out->AddPoint(t + r0 * (sx * size.x) + r1 * (sy * size.y) + r2 * (sz * size.z));
    }
}

void TransformAABB(BBox3D* out, const BBox3D& box, const M4D& m) {
    // Collected in a local so that out may be the same box as the input.
    BBox3D r;
    r.Reset();
    for (int i = 0; i < 8; ++i) {
        V3D c((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
        V3D p(c.x * At(m, 0, 0) + c.y * At(m, 1, 0) + c.z * At(m, 2, 0) + At(m, 3, 0),
              c.x * At(m, 0, 1) + c.y * At(m, 1, 1) + c.z * At(m, 2, 1) + At(m, 3, 1),
              c.x * At(m, 0, 2) + c.y * At(m, 1, 2) + c.z * At(m, 2, 2) + At(m, 3, 2));
        r.AddPoint(p);
    }
    *out = r;
}

void BoxCornersFromCentre(V3D out[8], const V3D& c, const V3D& s) {
    for (int i = 0; i < 8; ++i)
        out[i] = V3D(c.x + (i & 1 ? s.x : -s.x), c.y + (i & 2 ? s.y : -s.y), c.z + (i & 4 ? s.z : -s.z));
}
