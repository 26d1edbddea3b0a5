// How the actors of an imported physics model become engine names and
// rotations: the ragdoll part rule ("RD_<parts>_<n>", optionally with "NC"
// before the number for a body whose jointed neighbours pass through it),
// the object part rule ("OF_<object>_<parts>_<n>", whose parts name a model
// under "Models/Physics/"), and the Euler decomposition of the exported
// rotations. The physics scene and the action classes' effect ragdolls
// share them.
#pragma once

#include "Global/Math/Matrix.h"
#include "platform/physx/NxPhysics.h"

#include <string>

struct sPartName {
    std::string name;      // joined parts, each followed by '_'
    std::string modelPath; // object parts only
    bool noCollision = false;
};

// False when the name does not follow the rule; out is then unspecified.
bool ParseRagdollPartName(const char* name, sPartName* out);
bool ParseObjectPartName(const char* name, sPartName* out);

// Angles (ax, ay, az) of a rotation, rows m0..m2; near the pole az is 0,
// and of the two solutions the one with |ax| or |az| within pi/2 is given.
NxVec3 RotationToEulerXYZ(const NxMat33& m);

// An exported rotation in the engine's axes: the rotations about x by -ax,
// about z by -ay and about y by -az, in this order.
M4D ExportRotationToEngine(const NxMat33& m);
