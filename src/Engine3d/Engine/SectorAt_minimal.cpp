// Minimal sector look-up by point (see SectorTable.h): no sector table, so no
// point has a floor with a sector below it.
#include "Engine3d/Engine/SectorTable.h"

int GetSectorAt(const V3D&) {
    return -2;
}
