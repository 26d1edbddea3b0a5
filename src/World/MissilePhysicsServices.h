// What the missiles reach in the physics layer above the world: the
// kinematic capsule actor a missile carries while it flies, the restitution
// of a surface's material and the model node a ragdoll body hangs from.
//
// The physics layer installs them with its other world services
// (InstallPhysicsWorldServices, or a test). A service left null answers
// "nothing there": no actor is made, restitution 0, no node.
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>

class cEntity;
class cPhysicsScene;
class cEmbeddedActor;

// Actor flag that sends the actor's contacts through the contact-modify callback.
enum { ACTOR_FLAG_CONTACT_MODIFICATION = 16 };

struct sMissilePhysicsServices {
    // A kinematic body with one capsule shape (local orientation as Euler
    // angles) in the scene; null when none could be made.
    cEmbeddedActor* (*createKinematicCapsule)(cPhysicsScene* scene, const char* userData, const char* name,
                                              float radius, float height, const V3D& localAngles, float density,
                                              uint32_t actorFlags);
    void (*releaseActor)(cPhysicsScene* scene, cEmbeddedActor* actor);
    void (*setGlobalPose)(cEmbeddedActor* actor, const V3D& position, const V3D& angles);
    float (*capsuleRadius)(const cEmbeddedActor* actor);
    float (*capsuleHeight)(const cEmbeddedActor* actor);
    void (*setCapsuleRadius)(cEmbeddedActor* actor, float radius);
    void (*setCapsuleHeight)(cEmbeddedActor* actor, float height);
    // The capsule shape's world orientation as Euler angles.
    V3D (*capsuleWorldAngles)(const cEmbeddedActor* actor);
    float (*surfaceRestitution)(int surface);
    // The model node of a ragdoll body and the body's offset matrix from it.
    bool (*bodyModelNode)(cEntity* body, const char** node, M4D* offset);
};

sMissilePhysicsServices& MissilePhysicsServices();
