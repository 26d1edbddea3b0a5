// The light-map tools' occlusion sampler: rays cast around a direction from
// a point through the collision-query workers, answering how open the point
// is (1 = nothing in the way).
//
// Minimal until the light-map tools are built: every point is fully open.
#pragma once

#include "Global/Math/Vector.h"

float SampleOcclusion(const V3D& point, const V3D& direction, float distance, int rays, float distance2);
