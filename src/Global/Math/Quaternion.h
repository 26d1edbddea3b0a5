// Quaternions (x, y, z, w in a V4D), spherical interpolation and matrix blending.
//
// QuatFromMatrix reads a matrix of the row-vector convention (the one
// SetRotationX/Y/Z build), while QuatToMatrix writes the transposed
// (column-vector) form, as SetAxisAngle does: QuatFromMatrix(QuatToMatrix(q))
// is the conjugate of q. QuatFromEuler pairs with QuatToMatrix so that the
// Euler angles of QuatToMatrix(QuatFromEuler(e)) are −e; M4DInterpolate relies
// on exactly that pairing.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

V4D* QuatMultiply(V4D* out, const V4D& a, const V4D& b);
// The axis is used as given, not normalised.
V4D* QuatFromAxisAngle(V4D* out, const V3D& axis, float angle);
// A rotation by nothing gives the zero axis; w outside [−1, 1] is clamped.
void QuatToAxisAngle(V3D* axis, float* angle, const V4D& q);
V4D* QuatFromEuler(V4D* out, float x, float y, float z);
M4D* QuatToMatrix(M4D* out, const V4D& q);
V4D* QuatFromMatrix(V4D* out, const M4D& M);
// Along the shorter arc; nearly equal ends blend linearly.
V4D* QuatSlerp(V4D* out, const V4D& a, const V4D& b, float t);

// Rotation slerped through the Euler angles of a and b, translation blended linearly.
M4D* M4DInterpolate(M4D* out, const M4D& a, const M4D& b, float t);
