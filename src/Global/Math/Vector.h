// Three- and four-component float vectors and the scalar helpers around them.
//
// All values are f32; intermediate results may be wider but every stored
// result is a float. Free functions write through an out pointer given first
// and return it; the out value may alias an input. Degenerate inputs (a zero
// vector to normalise, a division by zero) give a defined result, never NaN.
#pragma once

#include <cstdint>

struct V3D {
    float x, y, z;

    V3D() : x(0.0f), y(0.0f), z(0.0f) {}
    V3D(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void Set(float s) { x = y = z = s; }
    void Set(float ax, float ay, float az) {
        x = ax;
        y = ay;
        z = az;
    }
    void Add(const V3D& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    float Length() const;
    float LengthSq() const { return x * x + y * y + z * z; }
    // A zero vector is returned unchanged.
    V3D Normalized() const;

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline V3D operator+(const V3D& a, const V3D& b) {
    return V3D(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline V3D operator-(const V3D& a, const V3D& b) {
    return V3D(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline V3D operator-(const V3D& a) {
    return V3D(-a.x, -a.y, -a.z);
}
inline V3D operator*(float s, const V3D& v) {
    return V3D(s * v.x, s * v.y, s * v.z);
}
inline V3D operator*(const V3D& v, float s) {
    return V3D(s * v.x, s * v.y, s * v.z);
}
inline bool operator==(const V3D& a, const V3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const V3D& a, const V3D& b) {
    return !(a == b);
}

struct V4D {
    float x, y, z, w;

    V4D() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    V4D(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
    V4D(const V3D& v, float aw) : x(v.x), y(v.y), z(v.z), w(aw) {}

    V3D XYZ() const { return V3D(x, y, z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

V3D* V3DMin(V3D* out, const V3D& a, const V3D& b);
V3D* V3DMax(V3D* out, const V3D& a, const V3D& b);
V3D* V3DSub(V3D* out, const V3D& a, const V3D& b);
V3D* V3DScale(V3D* out, float s, const V3D& v);
// v·(1/s); a zero divisor gives the zero vector.
V3D* V3DDivide(V3D* out, const V3D& v, float s);
V3D* V3DNegate(V3D* out, const V3D& v);
float V3DDot(const V3D& a, const V3D& b);
V3D* V3DCross(V3D* out, const V3D& a, const V3D& b);
// 2·(n·v)·n − v: v mirrored about the unit direction n.
V3D* V3DReflect(V3D* out, const V3D& n, const V3D& v);

// A normal number or zero; denormals, infinities and NaN are not valid.
bool IsValidFloat(float f);
bool V3DIsValid(const V3D& v);
// Every component strictly inside ±3.4028235e38 (NaN fails).
bool V3DIsFinite(const V3D& v);

// Float components (1.0 = full) to 0xAARRGGBB, each truncated and clamped to 0..255.
uint32_t PackColorARGB(float r, float g, float b, float a);

// Single-value functions. FSqrt of a negative number is 0 and FACos clamps its
// argument to [−1, 1], so rounding in a dot product never yields NaN.
float FSqrt(float v);
float FSin(float a);
float FCos(float a);
float FACos(float v);
float FATan(float v);
float FATan2(float y, float x);
float FPow(float base, float exponent);
float FFloor(float v);
void FSinCos(float a, float* sine, float* cosine);

// Moves *value toward target by at most step.
void ApproachValue(float* value, float target, float step);
// Moves v toward target, each component stepping by its share of the direction.
void V3DApproach(V3D* v, const V3D& target, float step);
