// CModelCamera: the camera object of a camera entity.
//
// Minimal until the scene graph is built: a position, a unit direction and a
// field of view, set by its owner.
#pragma once

#include "Global/Math/Vector.h"

class CModelCamera {
public:
    V3D position;
    V3D direction{0.0f, 0.0f, 1.0f};
    float fov = 1.0f;
    // The placement a viewer camera saves: Euler angles (radians) and a
    // third vector the camera copies unchanged.
    V3D angles;
    V3D extra;
};
