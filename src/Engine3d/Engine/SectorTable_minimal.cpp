// Minimal sector visibility (see SectorTable.h).
#include "Engine3d/Engine/SectorTable.h"

cIGvar R_ShowPortals("R_ShowPortals", 0, 0, "Show portals (0/1/2/3)");

bool IsSectorVisible(int) {
    return true;
}
