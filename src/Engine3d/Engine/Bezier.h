// Bezier curves in three dimensions: a control polygon weighted once by its
// binomial coefficients, evaluated in Bernstein form at any parameter, and a
// smoothed point on a long polyline from a local curve of seven of its points.
// Any count of at least 1 works; a count below 1 writes nothing.
#pragma once

#include "Global/Math/Vector.h"

void BezierPrepare(int count, const V3D* points, V3D* weighted);
void BezierEvaluate(int count, const V3D* weighted, V3D* out, float t);
void BezierWindowEvaluate(int count, const V3D* points, V3D* out, float t);
