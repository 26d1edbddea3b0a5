// A model's sector membership and portal test state, and the alternative
// visibility sets that light slots switch to.
//
// Minimal until sectors and portal visibility are built: a model is in no
// sector, which counts as visible; no alternative set is ever active (set 0,
// stamp 0).
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class CSectorPos {
public:
    // Some sector listed in the record is visible.
    bool IsVisible(const V3D& position, const char* name);
    // A position outside every sector passes.
    bool IsBaseLayerEnabled(const V3D& position);
    bool IsSphereVisibleOrAlt(const V3D& position, const V3D& centre, float radius, const char* name);
    // Updates the record from a position; the sector, −2 outside every sector.
    int Update(const V3D& position, const char* name);

    int32_t sector = -2;
};

// The active alternative visibility set (0: the plain view) and its stamp.
int AltSectorVisibilitySet();
uint32_t AltSectorVisibilityStamp();
