// Minimal physics-body motion records (see BodyMotion.h).
#include "PhysX/BodyMotion.h"

#include "World/WorldServices.h"

#include <unordered_map>

namespace {

std::unordered_map<const cEntity*, sBodyMotion>& Motions() {
    static std::unordered_map<const cEntity*, sBodyMotion> motions;
    return motions;
}
// No cast to a rigid body here: every entity answers from its record, so this returns the velocity
// last stored.
V3D BodyVelocity(cEntity* body) {
    return BodyMotion(body).velocity;
}
void BodySetVelocity(cEntity* body, const V3D& velocity) {
    sBodyMotion& m = BodyMotion(body);
    if (!m.kinematic)
        m.velocity = velocity;
}
void BodyWake(cEntity* body) {
    sBodyMotion& m = BodyMotion(body);
    m.asleep = false;
    // Counts every call, also when the body was already awake.
    ++m.wakes;
}
void BodySleep(cEntity* body) {
    BodyMotion(body).asleep = true;
}
bool BodyHasActor(cEntity* body) {
    return BodyMotion(body).hasActor;
}

} // namespace

// Looking up an unknown entity inserts a default record, so callers never need to register one
// first.
sBodyMotion& BodyMotion(const cEntity* body) {
    return Motions()[body];
}

// Call it when an entity goes away; the map holds bare pointers and cannot notice. An unknown
// entity is ignored.
void ForgetBodyMotion(const cEntity* body) {
    Motions().erase(body);
}

void InstallBodyMotionServices() {
    sWorldServices& s = WorldServices();
    s.bodyVelocity = &BodyVelocity;
    s.bodySetVelocity = &BodySetVelocity;
    s.bodyWake = &BodyWake;
    s.bodySleep = &BodySleep;
    s.bodyHasActor = &BodyHasActor;
}
