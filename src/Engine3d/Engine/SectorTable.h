// The world's sectors as the scene graph asks about them.
//
// Minimal until sectors and portal visibility are built: there is no sector
// table, so every sector counts as shown this frame.
#pragma once

#include "Global/Gvar/Gvar.h"
#include "Global/Math/Vector.h"

bool IsSectorVisible(int sector);
// The sector of a point, -2 when no floor lies below (minimal: always -2).
int GetSectorAt(const V3D& point);

// "R_ShowPortals": the portal debug display level.
extern cIGvar R_ShowPortals;
