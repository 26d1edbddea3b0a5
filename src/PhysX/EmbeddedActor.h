// The kinematic capsule actors that flying missiles carry and the model node
// a ragdoll body hangs from; the missiles read a surface's restitution from
// the surface table.
//
// Minimal until the living entities' physics is built: an actor keeps what
// it was made with (user data, name, flags, capsule size and local
// orientation, density) and its last global pose as state; a body hangs from
// the node SetBodyModelNode gives it.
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

// Null name forgets the body.
void SetBodyModelNode(cEntity* body, const char* node, const M4D& offset);

// Enters the missile services (with InstallPhysicsWorldServices).
void InstallMissilePhysicsServices();
