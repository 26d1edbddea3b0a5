// Small vector, matrix, quaternion, plane and box operations of the render modules.
//
// Matrices are row-major and used with row vectors (p' = p x M), the
// translation in the fourth row; quaternions are (x, y, z, w); Euler angles
// (pitch about X, yaw about Y, roll about Z) in radians; a plane (a, b, c, d)
// measures a.p + d, positive outside. Everything is single precision. The
// frustum code relies on the cross-product order of PlaneFromPointsUnchecked.
#pragma once

#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Quaternion.h"
#include "Global/Math/Vector.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>


// A node's rotation as three angles with a lazily built quaternion.
struct EulerRotation {
    enum : uint32_t { kStale = 1, kZero = 2 };
    float x = 0, y = 0, z = 0;
    V4D quat{0, 0, 0, 1};
    uint32_t flags = kZero;
    int32_t mode = 0; // 0: one Euler conversion; else three single-axis turns
    void SetAngles(float ax, float ay, float az);
    V4D* GetQuaternion(V4D* out);
};

void MatrixIdentity(M4D* m);
void MatrixScaling(M4D* m, float x, float y, float z);
void MatrixScalingV(M4D* m, const V3D& v);
void MatrixPostScale(M4D* m, const V3D& s);
void MatrixRotationX(M4D* m, float angle);
void MatrixRotationY(M4D* m, float angle);
void MatrixRotationZ(M4D* m, float angle);
void MatrixRotateEuler(M4D* m, const V3D& angles);
void MatrixRotationAxis(M4D* m, const V3D& axis, float angle);
// E_INVALIDARG for a matrix that is not affine or whose 3 x 3 part is singular.
HRESULT MatrixInverseAffine(M4D* out, const M4D& m);
HRESULT MatrixPerspectiveFov(M4D* m, float fovY, float k, float nearZ, float farZ);
void MatrixToEuler(V3D* out, const M4D& m);
void MatrixToTransposed3x4(float out[12], const M4D& m);
void TransformCoordProjective(V3D* out, const V3D& p, const M4D& m);
// a x b (row vectors: a first).
M4D* MatrixMultiply(M4D* out, const M4D& a, const M4D& b);

void QuaternionFromAxisAngle(V4D* q, const V3D& axis, float angle);
void EulerToQuaternion(V4D* q, float a, float b, float c);
void QuaternionToMatrix(M4D* m, const V4D& q);
float QuaternionDotClamped(const V4D& a, const V4D& b);
void QuaternionSlerp(V4D* out, const V4D& a, const V4D& b, float t);
bool QuaternionSlerpLong(V4D* out, const V4D& a, const V4D& b, float t);
V4D* QuaternionConjugate(V4D* out, const V4D& q);
V4D* ComposeEulerRotations(V4D* out, EulerRotation& a, EulerRotation& b);
V4D* ComposeAroundEulerRotations(V4D* out, EulerRotation& a, const V4D& q, EulerRotation& b);

void V4DAdd(V4D* a, const V4D& b);
void V4DScale(V4D* a, float f);
void V4DDivide(V4D* a, float f);
void V4DNegate(V4D* out, const V4D& a);
void V4DScaled(V4D* out, const V4D& a, float f);
void V4DScaledTo(V4D* out, float f, const V4D& a);
void V3DMultiply(V3D* a, const V3D& b);
float ExpF(float x);
uint32_t BitSetByteCount(uint32_t bits, bool pad);

void PlaneFromPointsUnchecked(V4D* plane, const V3D& p0, const V3D& p1, const V3D& p2);
void PlaneSetDistance(V4D* plane, const V3D& p);
float PlaneDistance(const V4D& plane, const V3D& p);
float SegmentPlaneFraction(const V3D& p0, const V3D& p1, const V4D& plane);
bool IntersectSegmentPlane(V3D* out, const V3D& p0, const V3D& p1, const V4D& plane);
bool PointInTriangleXZ(float x, float z, const V3D& p0, const V3D& p1, const V3D& p2);
void BoxBoundsFromSize(BBox3D* out, const V3D& size, const M4D& m);
void TransformAABB(BBox3D* out, const BBox3D& box, const M4D& m);
// The eight corners of the box of half sizes `size` around `centre`; corner i
// takes +x with bit 0, +y with bit 1, +z with bit 2.
void BoxCornersFromCentre(V3D out[8], const V3D& centre, const V3D& size);
