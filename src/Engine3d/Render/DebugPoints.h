// Debug points: marks that gameplay and query code leave at a position for
// the frame's debug view (a colour 0xRRGGBB and a size; a negative size asks
// for a flat mark).
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

struct sDebugPoint {
    V3D position;
    uint32_t colour;
    float size;
};

void DebugAddPoint(const V3D& position, uint32_t colour, float size);
// The points added since the last clear (at most 4096 are kept).
const std::vector<sDebugPoint>& DebugPoints();
void ClearDebugPoints();
