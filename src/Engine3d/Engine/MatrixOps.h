// Matrix and plane operations of the scene graph.
//
// Matrices are row-vector M4D (translation in the fourth row): a point p
// transforms as p × M. Planes are (a, b, c, d) with a·x + b·y + c·z + d = 0.
// Each operation writes through its first argument and, where it returns a
// matrix, returns that argument.
#pragma once

#include "Engine3d/Render/RenderMath.h" // TransformCoordProjective, shared with the render modules
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"

// Affine: the fourth column is not used.
V3D* TransformCoord(V3D* out, const V3D& point, const M4D& matrix);
// Upper 3×3 only.
V3D* TransformNormal(V3D* out, const V3D& vector, const M4D& matrix);
// Adds v to the translation row.
M4D* MatrixTranslate(M4D* matrix, const V3D& v);
// MatrixMultiply (out = a × b) comes with the render math.
// out = a × b through a temporary, so out may be a or b.
M4D* MatrixMultiplyInto(M4D* out, const M4D& a, const M4D& b);
M4D* MatrixTranspose(M4D* out, const M4D& m);
M4D* MatrixFromTranslation(M4D* out, const V3D& v);
// False, with all four values 0, when the points are collinear.
bool PlaneFromPoints(Plane* out, const V3D& p0, const V3D& p1, const V3D& p2);
// −1 without writing when b is 0, else 0.
int PlaneHeightAt(float* height, float x, float z, const Plane& plane);
