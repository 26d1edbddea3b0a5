// 4×4 float matrices, rotations, Euler angles and angle wrapping.
//
// Vectors are rows multiplied on the left (p′ = p·M); a matrix is sixteen
// floats row after row, element i of row r at 4r + i, with the translation in
// the fourth row (12..14) and 1 in element 15 when affine. Euler angles are
// (x pitch, y yaw, z roll) in radians and turn about Z first, then X, then Y:
// the matrix Rz·Rx·Ry. Angles are wrapped into (−π, π].
#pragma once

#include "Global/Math/Vector.h"

struct M4D {
    float m[16];

    M4D() { SetIdentity(); }

    void SetIdentity();
    void Set(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9,
             float m10, float m11, float m12, float m13, float m14, float m15);
    V3D GetTranslation() const { return V3D(m[12], m[13], m[14]); }
    void SetTranslation(const V3D& v) {
        m[12] = v.x;
        m[13] = v.y;
        m[14] = v.z;
    }
    void Translate(const V3D& v);
    // Scales the first three columns, translation row included.
    void Scale(const V3D& v);
    // Left-handed projection, depth 0 at near and 1 at far; false on a degenerate range or angle.
    bool SetPerspective(float fov, float ratio, float nearPlane, float farPlane);
    void SetRotationX(float angle);
    void SetRotationY(float angle);
    void SetRotationZ(float angle);
    void SetAxisAngle(const V3D& axis, float angle);
    void SetPositionAndEuler(const V3D& position, const V3D& angles);
    V3D GetEuler() const;
    // Pitch and yaw of the forward axis (third row); roll 0.
    V3D GetDirectionAngles() const;

    float& operator()(int row, int col) { return m[row * 4 + col]; }
    float operator()(int row, int col) const { return m[row * 4 + col]; }
};

// out = a·b; out may alias a or b.
M4D* M4DMultiply(const M4D& a, M4D* out, const M4D& b);
// Projective transform of a point; false (out untouched) when |w| < 0.00001.
bool M4DTransformPoint(V3D* out, const V3D& p, const M4D& M);
V3D* M4DTransformVector(V3D* out, const V3D& v, const M4D& M);
// The undivided components of (p, 1)·M; each out may be null.
void M4DTransformPointComponents(float* x, float* y, float* z, float* w, const V3D& p, const M4D& M);
// False for a non-affine matrix or a singular rotation part (out untouched).
bool M4DInverseAffine(M4D* out, const M4D& M);
M4D* M4DRotationX(M4D* out, float angle);
M4D* M4DRotationY(M4D* out, float angle);
M4D* M4DRotationZ(M4D* out, float angle);
// M = M·Rz(angles.z)·Rx(angles.x)·Ry(angles.y), in place.
M4D* M4DFromEuler(M4D* M, const V3D& angles);

V3D* V3DToAngles(V3D* out, const V3D& d);
// v·M4DFromEuler(identity, angles) without building the matrix.
V3D* V3DRotateEuler(V3D* out, const V3D& v, const V3D& angles);
V3D* V3DRotateXY(V3D* out, const V3D& v, float pitch, float yaw);
V3D* V3DRotateEulerInverse(V3D* out, const V3D& v, const V3D& angles);
// About Y, then X, then Z, by angles given as their cosines and sines.
V3D* V3DRotateByCosSin(V3D* out, const V3D& v, const V3D& cosines, const V3D& sines);
// Turns x and y by angle (z is kept).
V3D* Rotate2D(V3D* out, const V3D& v, float angle);
V3D* RotateAroundY(V3D* out, const V3D& v, float angle);

// Into (−π, π]; a non-finite angle gives 0.
float WrapAngleOutOfRange(float angle);
// Inline for the common case: most angles are in range already and come
// back as they are. π rounded to float: against the double value a float π
// would count as greater and wrap to −π.
inline float WrapAngle(float angle) {
    const float pi = 3.14159265358979f;
    if (angle > -pi && angle <= pi)
        return angle;
    return WrapAngleOutOfRange(angle);
}
V3D* V3DWrapAngles(V3D* out, const V3D& v);
