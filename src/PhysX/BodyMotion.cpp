// Physics-body motion for the world's services (see BodyMotion.h): a rigid
// body answers from its actor; an entity that only answers to the body type
// without being one (a stand-in) keeps a plain record instead.
#include "PhysX/BodyMotion.h"

#include "PhysX/RigidBody.h"
#include "World/WorldServices.h"

#include <unordered_map>

namespace {

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed map.
std::unordered_map<const cEntity*, sBodyMotion>& Motions() {
    static std::unordered_map<const cEntity*, sBodyMotion> motions;
    return motions;
}
cPxBodyPhysics* Rigid(cEntity* body) {
    return dynamic_cast<cPxBodyPhysics*>(body);
}
V3D BodyVelocity(cEntity* body) {
    if (cPxBodyPhysics* b = Rigid(body))
        return b->GetLinearVelocity();
    return BodyMotion(body).velocity;
}
void BodySetVelocity(cEntity* body, const V3D& velocity) {
    if (cPxBodyPhysics* b = Rigid(body))
        return b->SetLinearVelocity(velocity);
    sBodyMotion& m = BodyMotion(body);
    // A kinematic record keeps its velocity; the request is silently ignored.
    if (!m.kinematic)
        m.velocity = velocity;
}
void BodyWake(cEntity* body) {
    if (cPxBodyPhysics* b = Rigid(body))
        return b->WakeUp();
    sBodyMotion& m = BodyMotion(body);
    m.asleep = false;
    ++m.wakes;
}
void BodySleep(cEntity* body) {
    if (cPxBodyPhysics* b = Rigid(body))
        return b->PutToSleep();
    BodyMotion(body).asleep = true;
}
bool BodyHasActor(cEntity* body) {
    if (cPxBodyPhysics* b = Rigid(body))
        return b->GetActor() != nullptr;
    return BodyMotion(body).hasActor;
}

void BodyAddStandingEntity(cEntity* body, cEntity* entity) {
    cPxBodyPhysics* b = Rigid(body);
    if (b && entity && entity->IsTypeHash(EntityType::WithLife))
        b->AddStandingEntity(static_cast<cWithLifeEntity*>(entity));
}

} // namespace

// Even a read creates the record, awake and with hasActor true. The reference survives later
// insertions but not ForgetBodyMotion for the same entity.
sBodyMotion& BodyMotion(const cEntity* body) {
    return Motions()[body];
}

// Records are keyed by address: without this call, a new entity allocated at the same address
// would inherit the old motion.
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
    s.bodyAddStandingEntity = &BodyAddStandingEntity;
}
