// Minimal physics scene and surface table (see PhysicsScene.h).
#include "PhysX/PhysicsScene.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/StaticActor.h"

#include "Entities/Entity.h"
#include "World/World.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <strings.h>

namespace {

sHitSoundInfo g_hitSounds[SURFACE_COUNT][HIT_SOUND_KINDS];

bool TakesPhysics(const cEntity* e) {
    return e->IsTypeHash(EntityType::PxBodyPhysics) || e->IsTypeHash(EntityType::PxDynamicElement) ||
           e->IsTypeHash(EntityType::PxCloth) || e->IsTypeHash(EntityType::WalkChar);
}

cPhysicsScene* Create() {
    return new cPhysicsScene;
}
void Delete(cPhysicsScene* scene) {
    delete scene;
}
void Fetch(cPhysicsScene* scene) {
    scene->FetchSimulation();
}
void BeginStep(cPhysicsScene* scene) {
    ++scene->beginSteps;
}
void UpdateContacts(cPhysicsScene* scene) {
    ++scene->contactUpdates;
}
void Step(cPhysicsScene* scene, float step) {
    scene->Step(step);
}
void Simulate(cPhysicsScene* scene, float step) {
    scene->StartSimulation(step);
}

std::unordered_map<const cEntity*, sBodyMotion>& Motions() {
    static std::unordered_map<const cEntity*, sBodyMotion> motions;
    return motions;
}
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
    ++m.wakes;
}
void BodySleep(cEntity* body) {
    BodyMotion(body).asleep = true;
}
bool BodyHasActor(cEntity* body) {
    return BodyMotion(body).hasActor;
}
void AddTwister(cPhysicsScene* scene, cEntity* twister) {
    if (std::find(scene->twisters.begin(), scene->twisters.end(), twister) == scene->twisters.end())
        scene->twisters.push_back(twister);
}
void RemoveTwister(cPhysicsScene* scene, cEntity* twister) {
    auto& list = scene->twisters;
    list.erase(std::remove(list.begin(), list.end(), twister), list.end());
}

} // namespace

sBodyMotion& BodyMotion(const cEntity* body) {
    return Motions()[body];
}

void ForgetBodyMotion(const cEntity* body) {
    Motions().erase(body);
}

void cPhysicsScene::Step(float step) {
    ++steps;
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstEntity() : nullptr; e; e = e->GetNextEntity()) {
        if (e->IsActive() && TakesPhysics(e))
            e->UpdatePhysics(step);
    }
    // A twister's step may delete entities only through the world's queue, so the list holds.
    const std::vector<cEntity*> list = twisters;
    for (cEntity* t : list)
        t->UpdatePhysics(step);
}

void SetSurfaceHitSound(int surface, int kind, const sHitSoundInfo& info) {
    if (surface >= 0 && surface < SURFACE_COUNT && kind >= 0 && kind < HIT_SOUND_KINDS)
        g_hitSounds[surface][kind] = info;
}

bool GetSurfaceHitSound(int surface, int kind, sHitSoundInfo* out) {
    if (surface < 0 || surface >= SURFACE_COUNT)
        surface = 0;
    if (kind < 0 || kind >= HIT_SOUND_KINDS)
        return false;
    *out = g_hitSounds[surface][kind];
    return true;
}

void InstallPhysicsWorldServices() {
    sWorldServices& s = WorldServices();
    s.createPhysicsScene = &Create;
    s.deletePhysicsScene = &Delete;
    s.physicsFetch = &Fetch;
    s.physicsBeginStep = &BeginStep;
    s.physicsUpdateContacts = &UpdateContacts;
    s.physicsStep = &Step;
    s.physicsSimulate = &Simulate;
    s.surfaceHitSound = &GetSurfaceHitSound;
    s.surfaceName = &GetSurfaceName;
    s.findSurfaceIndex = &FindSurfaceIndex;
    s.bodyVelocity = &BodyVelocity;
    s.bodySetVelocity = &BodySetVelocity;
    s.bodyWake = &BodyWake;
    s.bodySleep = &BodySleep;
    s.bodyHasActor = &BodyHasActor;
    s.physicsAddTwister = &AddTwister;
    s.physicsRemoveTwister = &RemoveTwister;
    InstallStaticActorServices();
    InstallMissilePhysicsServices();
}
