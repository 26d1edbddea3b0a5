// The kinematic capsule actors that flying missiles carry, the surface
// records' names and restitution, and the model node a ragdoll body hangs
// from.
//
// Minimal until the physics scene is built: an actor keeps what it was made
// with (user data, name, flags, capsule size and local orientation, density)
// and its last global pose as state; the surface table's names and
// restitution are those SetSurfaceRecord gives (surface 0 is "NONE"); a body
// hangs from the node SetBodyModelNode gives it.
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>
#include <string>

class cEntity;

class cEmbeddedActor {
public:
    std::string userData, name;
    bool kinematic = true;
    uint32_t flags = 0;
    float radius = 0.0f, height = 0.0f, density = 0.0f;
    V3D localAngles;
    V3D position, angles;
    int poses = 0;
};

// Live embedded actors (for tests).
int EmbeddedActorCount();
const cEmbeddedActor* GetEmbeddedActor(int index);

// Index 1..21; index 0 keeps "NONE". The name is cut to 31 characters.
void SetSurfaceRecord(int surface, const char* name, float restitution);
float GetSurfaceRestitution(int surface);
void ClearSurfaceRecords();

// Null name forgets the body.
void SetBodyModelNode(cEntity* body, const char* node, const M4D& offset);

// Enters the missile services (with InstallPhysicsWorldServices).
void InstallMissilePhysicsServices();
