// Minimal sector records (see SectorPos.h).
#include "Engine3d/Engine/SectorPos.h"

bool CSectorPos::IsVisible(const V3D&, const char*) {
    return true;
}

bool CSectorPos::IsBaseLayerEnabled(const V3D&) {
    return true;
}

bool CSectorPos::IsSphereVisibleOrAlt(const V3D&, const V3D&, float, const char*) {
    return true;
}

int CSectorPos::Update(const V3D&, const char*) {
    // Stores -2 for any position and returns the same value, so a caller that reads sector later
    // agrees with one that uses the result.
    sector = -2;
    return sector;
}

int AltSectorVisibilitySet() {
    return 0;
}

uint32_t AltSectorVisibilityStamp() {
    return 0;
}
