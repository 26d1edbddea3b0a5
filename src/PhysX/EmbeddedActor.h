// The kinematic capsule actors that flying missiles carry and the model node
// a ragdoll body hangs from; the missiles read a surface's restitution from
// the surface table.
//
// An embedded actor is a kinematic body with one capsule shape in the world's
// physics scene (none without a scene); its user data and name texts live
// here, since the actor keeps only pointers to them, with what it was made
// with and its last pose. Still minimal: a body hangs from the node
// SetBodyModelNode gives it.
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>
#include <string>

class cEntity;
class NxActor;
class NxScene;

class cEmbeddedActor {
public:
    std::string userData, name;
    uint32_t flags = 0;
    float density = 0.0f;
    V3D localAngles;
    V3D position, angles;
    int poses = 0;
    NxActor* actor = nullptr;
    NxScene* scene = nullptr;
};

// Live embedded actors (for tests).
int EmbeddedActorCount();
const cEmbeddedActor* GetEmbeddedActor(int index);

// Null name forgets the body.
void SetBodyModelNode(cEntity* body, const char* node, const M4D& offset);

// Enters the missile services (with InstallPhysicsWorldServices).
void InstallMissilePhysicsServices();
