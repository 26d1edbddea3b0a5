// Placement of shadow maps: the parallel splits of the sky light's cascades,
// the crop of one split of the camera frustum and the crop of a light's
// projection to a set of points, snapped to whole texels so that the shadow
// does not shimmer while the camera moves.
//
// Matrices are row-major and used with row vectors (see RenderMath.h).
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

// Radius of a split's bounding cube as a share of its farthest corner.
float ShadowRadiusFactor();
void SetShadowRadiusFactor(float factor);

// out receives n + 1 distances from near to far; lambda blends the
// logarithmic (1) and the uniform (0) split and is clamped to [0, 1].
void ComputeSplitDistances(float* out, float lambda, int n, float nearDist, float farDist);

// Crops the light (view, projection) to the cube around one slice of the
// camera frustum; false when the light cannot see it.
bool FitSplitCrop(const V3D& position, const V3D& right, const V3D& up, const V3D& look, float sliceNear,
                  float sliceFar, float fovY, float aspect, const M4D& view, const M4D& projection, M4D* out,
                  float size, bool orthographic, bool square);

// Crops the light's projection to the points and snaps it to texels of a map
// `size` texels wide; false (out untouched) when no crop can be formed.
bool FitShadowCrop(const V3D* points, int count, const M4D& view, const M4D& projection, M4D* out, float size,
                   bool orthographic, bool square);
