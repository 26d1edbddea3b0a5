// Colours packed the way scenes and lights store them: three bytes red,
// green, blue, a zero byte, then the intensity as a float (8 bytes).
#pragma once

#include <cstdint>

// colour: three floats 0..1, each rounded from value × 255 and kept within a byte.
void PackColorRGB8(uint8_t out[8], const float colour[3], float intensity);
