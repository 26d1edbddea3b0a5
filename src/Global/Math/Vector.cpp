// Vector arithmetic, validity checks, colour packing and approach helpers.
#include "Global/Math/Vector.h"
#include "Global/Math/VectorInline.h"

#include <cfloat>
#include <cmath>

// In double, so that neither very small nor very large vectors lose their length.
float V3D::Length() const {
    return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
}

V3D V3D::Normalized() const {
    return V3DNormalizedInline(*this);
}

V3D* V3DMin(V3D* out, const V3D& a, const V3D& b) {
    out->Set(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
    return out;
}

V3D* V3DMax(V3D* out, const V3D& a, const V3D& b) {
    out->Set(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
    return out;
}

V3D* V3DSub(V3D* out, const V3D& a, const V3D& b) {
    *out = a - b;
    return out;
}

V3D* V3DScale(V3D* out, float s, const V3D& v) {
    *out = s * v;
    return out;
}

V3D* V3DDivide(V3D* out, const V3D& v, float s) {
    // Division by zero gives the zero vector instead of infinities.
    if (s == 0.0f) {
        out->Set(0.0f);
        return out;
    }
    *out = (1.0f / s) * v;
    return out;
}

V3D* V3DNegate(V3D* out, const V3D& v) {
    *out = -v;
    return out;
}

float V3DDot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

V3D* V3DCross(V3D* out, const V3D& a, const V3D& b) {
    *out = V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return out;
}

// Mirrors v about the unit normal n, with v pointing away from the surface: n = (0, 1, 0) and v =
// (1, 1, 0) give (-1, 1, 0). An incoming direction gives the negative of its bounce.
V3D* V3DReflect(V3D* out, const V3D& n, const V3D& v) {
    float d = 2.0f * V3DDot(n, v);
    *out = d * n - v;
    return out;
}

bool IsValidFloat(float f) {
    // Refuses subnormal values as well as infinities and NaN.
    int c = std::fpclassify(f);
    return c == FP_NORMAL || c == FP_ZERO;
}

bool V3DIsValid(const V3D& v) {
    return IsValidFloat(v.x) && IsValidFloat(v.y) && IsValidFloat(v.z);
}

bool V3DIsFinite(const V3D& v) {
    for (int i = 0; i < 3; ++i) {
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. Subnormals pass here, unlike in V3DIsValid.
        if (!(v[i] > -FLT_MAX && v[i] < FLT_MAX))
            return false;
    }
    return true;
}

namespace {
uint32_t ColorByte(float c) {
    float v = c * 255.0f;
    // Clamp before converting: a float outside the int range (or NaN) must not reach the cast.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    // Truncates: 0.5 becomes 127.5 and is stored as 127.
    return static_cast<uint32_t>(v);
}
} // namespace

uint32_t PackColorARGB(float r, float g, float b, float a) {
    return (ColorByte(a) << 24) | (ColorByte(r) << 16) | (ColorByte(g) << 8) | ColorByte(b);
}

float FSqrt(float v) {
    // Negative input and NaN both give 0.
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}
float FSin(float a) {
    return std::sin(a);
}
float FCos(float a) {
    return std::cos(a);
}

float FACos(float v) {
    // Rounding can leave a cosine just outside -1..1, where acos would return NaN.
    if (v >= 1.0f)
        return 0.0f;
    if (v <= -1.0f)
        return 3.14159265358979f;
    return std::acos(v);
}

float FATan(float v) {
    return std::atan(v);
}
float FATan2(float y, float x) {
    return std::atan2(y, x);
}
float FPow(float base, float exponent) {
    return std::pow(base, exponent);
}
float FFloor(float v) {
    return std::floor(v);
}

void FSinCos(float a, float* sine, float* cosine) {
    *sine = std::sin(a);
    *cosine = std::cos(a);
}

// Moves by at most step, which must not be negative, and lands on the target without overshooting.
// From 1 towards 0 by 0.3 it goes 0.7, 0.4, 0.1, 0.
void ApproachValue(float* value, float target, float step) {
    if (*value == target)
        return;
    if (target < *value - step) {
        *value -= step;
        return;
    }
    float up = *value + step;
    *value = target < up ? target : up;
}

void V3DApproach(V3D* v, const V3D& target, float step) {
    // Taken before the loop, which changes v. Sharing step out by direction keeps the path
    // straight: from (3, 4, 0) to the origin with step 1, u is (0.6, 0.8, 0) and v becomes (2.4,
    // 3.2, 0).
    V3D u = (*v - target).Normalized();
    for (int i = 0; i < 3; ++i) {
        if ((*v)[i] == target[i])
            continue;
        ApproachValue(&(*v)[i], target[i], std::fabs(step * u[i]));
    }
}
