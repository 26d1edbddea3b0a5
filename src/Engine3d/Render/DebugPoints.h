// Debug points: coloured points, segments and boxes that query code and tools
// leave for the game frame, which draws them as debug lines after the scene.
// A record's value says what it is: 0 or more an axis marker of that half
// size; from -1 up to 0 a line to the next record (two-coloured when their
// colours differ); below -1 a box with the next record as its other corner.
// The list keeps 4000 records: the next one empties it and starts again.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

struct sDebugPoint {
    V3D position;
    uint32_t colour;
    float value;
};

constexpr int kMaxDebugPoints = 4000;

void AddDebugPoint(const V3D& point, uint32_t colour, float value);
void AddDebugSegment(const V3D& a, const V3D& b, uint32_t colourA, uint32_t colourB);
// Prints "puntos: %d" and draws the records; nothing until the first point.
void DrawDebugPoints();
// Before a device reset and at exit.
void ClearDebugPoints();
int GetDebugPointCount();
const sDebugPoint* GetDebugPoints();
