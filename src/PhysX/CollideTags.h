// Collide tags in scene node names, and the cooked collision meshes the
// level's scene build writes beside the scene file, one per collide kind
// ("<scene>_<kind>.pxm", kinds 1 to 13), for the physics scene's level
// collision. Faces carry their surface number as their physics material.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class CEscena;
class CMallaTri;

// "(+collide)" gives 1; "(+collide:CODE)" gives the code's kind (case
// ignored): VIS 2, LOGIC 3, CHAR 4, WALL 5, AI 6, AI2D 7, AI3D 8, PLAYER 9.
int GetCollideTag(const char* name);

// Face tag of the gathered mesh: collide kind in bits 8-15, surface in 24-31.
inline uint32_t MakeCollideFaceTag(int kind, int surface) {
    return (uint32_t(kind & 0xFF) << 8) | (uint32_t(surface & 0xFF) << 24);
}

// Gathers the tagged faces of the scene in world space, fills the five kind
// boxes (minimum, maximum) and writes the cooked file of every kind that has
// faces (the files of the others are removed).
void SaveCookedCollisionMesh(CEscena* scene, bool forceCollide, V3D boxes[5][2]);
// 0 when the kind's faces were cooked into path, -1 when it has none or the
// cook failed (then no file is left).
int CookCollisionKind(const char* path, const CMallaTri* mesh, int kind);

// The data file beside a scene: its folder and base name followed by suffix
// ("_3.pxm", ".amc"). False, with a log line, for a scene path outside the
// data root or a name too long.
bool MapCollisionSidePath(const char* scenePath, const char* suffix, char* out, int outSize);
// Deletes a data file; only names inside the data root are touched.
void RemoveMapCollisionFile(const char* path);
