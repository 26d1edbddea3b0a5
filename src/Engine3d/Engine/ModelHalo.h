// A model's halo: the flag that switches its outline drawing on or off. A
// model that carries the silhouette effect gets it switched with the flag,
// in the halo's red, and the silhouette pass outlines it.
#pragma once

#include <cstdint>

class CModeloHandle;

// 0xRRGGBB of the halo's outline.
constexpr uint32_t kModelHaloColour = 0xFF0000;

void SetModelHalo(CModeloHandle* model, bool on);
bool GetModelHalo(const CModeloHandle* model);
