// The motion of a physics body as the world's services see it: linear
// velocity, sleep and wake, and whether the body has an actor.
//
// A rigid body answers from its actor. An entity that only answers to the
// body type (a stand-in without an actor) gets a record, made on first use
// and forgotten by ForgetBodyMotion; its velocity is kept unless kinematic.
#pragma once

#include "Global/Math/Vector.h"

class cEntity;

struct sBodyMotion {
    V3D velocity;
    bool asleep = false;
    bool hasActor = true;
    bool kinematic = false;
    int wakes = 0;
};
sBodyMotion& BodyMotion(const cEntity* body);
void ForgetBodyMotion(const cEntity* body);

// Enters the body services into the world's services.
void InstallBodyMotionServices();
