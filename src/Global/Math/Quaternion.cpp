// Quaternion products, conversions, slerp and matrix interpolation.
#include "Global/Math/Quaternion.h"

#include <cmath>

// Multiplies, converts and blends rotations held as quaternions. The conversions expect unit
// length and nothing here renormalises, so callers must keep their inputs at unit length.
// M4DInterpolate ties the parts together: matrix to Euler angles, to quaternions, through
// QuatSlerp, and back to a matrix.
V4D* QuatMultiply(V4D* out, const V4D& a, const V4D& b) {
    V4D r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    *out = r;
    return out;
}

// A unit axis gives a unit quaternion; an axis of length 2 turned by π gives one of length 2.
V4D* QuatFromAxisAngle(V4D* out, const V3D& axis, float angle) {
    float s = std::sin(angle * 0.5f);
    *out = V4D(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    return out;
}

void QuatToAxisAngle(V3D* axis, float* angle, const V4D& q) {
    // The half angle lies in 0..π, so the angle returned lies in 0..2π. q and -q come back as
    // different pairs for the same rotation, such as 120 degrees about an axis and 240 about its
    // opposite.
    float h = FACos(q.w);
    float s = std::sin(h);
    if (h > 1e-20f && s != 0.0f)
        *axis = V3D(q.x / s, q.y / s, q.z / s);
    else
        *axis = V3D();
    *angle = 2.0f * h;
}

// The expanded product qz·qx·qy of the three single-axis quaternions, in QuatMultiply's order.
// Changing that order breaks the pairing with GetEuler.
V4D* QuatFromEuler(V4D* out, float x, float y, float z) {
    float cx = std::cos(x * 0.5f), sx = std::sin(x * 0.5f);
    float cy = std::cos(y * 0.5f), sy = std::sin(y * 0.5f);
    float cz = std::cos(z * 0.5f), sz = std::sin(z * 0.5f);
    *out = V4D(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, sx * sy * cz + cx * cy * sz,
               cx * cy * cz - sx * sy * sz);
    return out;
}

M4D* QuatToMatrix(M4D* out, const V4D& q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    out->SetIdentity();
    float* m = out->m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - z * w);
    m[2] = 2.0f * (x * z + y * w);
    m[4] = 2.0f * (x * y + z * w);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - x * w);
    m[8] = 2.0f * (x * z - y * w);
    m[9] = 2.0f * (y * z + x * w);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

V4D* QuatFromMatrix(V4D* out, const M4D& M) {
    const float* m = M.m;
    float trace = m[0] + m[5] + m[10];
    V4D q;
    // For a rotation the trace is 4w² - 1, so here w is above 0.5 and the division by s is well
    // conditioned.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m[6] - m[9]) * s;
        q.y = (m[8] - m[2]) * s;
        q.z = (m[1] - m[4]) * s;
    } else {
        // Otherwise solve for the largest of x, y and z, so the divisor stays away from zero. A
        // half turn about Z has diagonal (-1, -1, 1): i = 2, the argument is 4, and z comes out as
        // 1.
        int i = m[5] > m[0] ? 1 : 0;
        if (m[10] > M(i, i))
            i = 2;
        int j = (i + 1) % 3, k = (j + 1) % 3;
        float arg = M(i, i) - (M(j, j) + M(k, k)) + 1.0f;
        // A matrix that is not a rotation can push the argument below zero.
        float s = arg > 0.0f ? std::sqrt(arg) : 0.0f;
        q[i] = s * 0.5f;
        float s2 = s != 0.0f ? 0.5f / s : 0.0f;
        q.w = (M(j, k) - M(k, j)) * s2;
        q[j] = (M(j, i) + M(i, j)) * s2;
        q[k] = (M(k, i) + M(i, k)) * s2;
    }
    *out = q;
    return out;
}

V4D* QuatSlerp(V4D* out, const V4D& a, const V4D& b, float t) {
    V4D e = b;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; negating b when the dot product is negative picks the nearer
    // of the two.
    if (d < 0.0f) {
        e = V4D(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    float ka, kb;
    // Near d = 1 the sine in the divisor vanishes, and rounding could push d past 1, where acos
    // has no result.
    if (1.0f - d > 0.001f) {
        float theta = std::acos(d);
        float st = std::sin(theta);
        ka = std::sin((1.0f - t) * theta) / st;
        kb = std::sin(t * theta) / st;
    } else {
        ka = 1.0f - t;
        kb = t;
    }
    *out = V4D(ka * a.x + kb * e.x, ka * a.y + kb * e.y, ka * a.z + kb * e.z, ka * a.w + kb * e.w);
    return out;
}

M4D* M4DInterpolate(M4D* out, const M4D& a, const M4D& b, float t) {
    V3D ea = a.GetEuler(), eb = b.GetEuler();
    V4D qa, qb, q;
    QuatFromEuler(&qa, ea.x, ea.y, ea.z);
    QuatFromEuler(&qb, eb.x, eb.y, eb.z);
    QuatSlerp(&q, qa, qb, t);
    M4D r;
    QuatToMatrix(&r, q);
    // QuatToMatrix writes the transposed form, so the angles read back are negated; without the
    // minus, t = 0 would not reproduce a.
    V3D angles = -r.GetEuler();
    // M4DFromEuler multiplies onto r, so the transposed rotation must be cleared first. The result
    // holds no scale from a or b.
    r.SetIdentity();
    M4DFromEuler(&r, angles);
    V3D ta = a.GetTranslation(), tb = b.GetTranslation();
    r.SetTranslation(ta + t * (tb - ta));
    *out = r;
    return out;
}
