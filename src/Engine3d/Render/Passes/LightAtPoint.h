// The light that reaches one point, summed on the processor for what the
// light passes do not draw: particles, water and the world's baked lighting.
#pragma once

#include "Global/Math/Vector.h"

class CLuz;

// Clears the first three components of colour and adds every light's share to
// all four; the fourth is left for the caller to clear. With useActiveLights
// the active-light table is summed, else the lights of the world's models.
// shadowTest asks the map whether a light is hidden; useSegmentQuery picks the
// map collision's masked segment query over its visibility ray.
void AccumulateLightsAtPoint(float colour[4], float x, float y, float z, bool useActiveLights, bool shadowTest,
                             bool useSegmentQuery);
void AddLightAtPoint(float colour[4], const CLuz* light, const V3D& point, bool shadowTest, bool useSegmentQuery);

// The map build's light sample: the world's lights with the shadow test.
V3D SampleWorldLightAtPoint(const V3D& point);
