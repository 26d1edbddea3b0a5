// Minimal physics scene and surface table (see PhysicsScene.h).
#include "PhysX/PhysicsScene.h"
#include "PhysX/StaticActor.h"

#include "Entities/Entity.h"
#include "World/World.h"

#include <cstring>
#include <strings.h>

namespace {

// Connects the physics scene to the world through a table of function pointers, and keeps the hit
// sounds and names of the surfaces. InstallPhysicsWorldServices stores the small adapters below in
// WorldServices(), where the engine side finds them. A step walks the world's entity list and lets
// active physics entities update themselves, while the begin and contact adapters just count their
// calls. The hit-sound array is shared by its setter and getter.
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

} // namespace

void cPhysicsScene::Step(float step) {
    ++steps;
    cWorld* world = GetWorld();
    // Without a world the loop is skipped, though the step has been counted. The next pointer is
    // read after UpdatePhysics returns, so an entity has to outlive its own update.
    for (cEntity* e = world ? world->GetFirstEntity() : nullptr; e; e = e->GetNextEntity()) {
        if (e->IsActive() && TakesPhysics(e))
            e->UpdatePhysics(step);
    }
}

// A bad surface or kind is dropped silently here, whereas the getter maps a bad surface to row 0.
void SetSurfaceHitSound(int surface, int kind, const sHitSoundInfo& info) {
    if (surface >= 0 && surface < SURFACE_COUNT && kind >= 0 && kind < HIT_SOUND_KINDS)
        g_hitSounds[surface][kind] = info;
}

bool GetSurfaceHitSound(int surface, int kind, sHitSoundInfo* out) {
    if (surface < 0 || surface >= SURFACE_COUNT)
        surface = 0;
    // A bad kind has no fallback row: the result is false and *out stays untouched.
    if (kind < 0 || kind >= HIT_SOUND_KINDS)
        return false;
    *out = g_hitSounds[surface][kind];
    return true;
}

const char* const kSurfaceNames[SURFACE_COUNT] = {"NONE",       "STONE",    "WOOD",    "METAL",    "GROUND",   "MUD",
                                                  "QUICKSANDS", "DRYGRASS", "GRASS",   "GLASS",    "WATER",    "CARPET",
                                                  "ICE",        "SNOW",     "LEAVES",  "WETSTONE", "NIGHTMUD", "BOOK",
                                                  "MUDFOG",     "ASHES",    "WOOD_EQ", "WEB_EQ"};

const char* GetSurfaceName(int surface) {
    return surface < 0 || surface >= SURFACE_COUNT ? "NONE" : kSurfaceNames[surface];
}

int FindSurfaceIndex(const char* name) {
    // A null name ends the loop before the first compare and gives -1. Case is ignored, so "wood"
    // gives 2.
    for (int i = 0; name && i < SURFACE_COUNT; ++i)
        if (!strcasecmp(name, kSurfaceNames[i]))
            return i;
    return -1;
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
    InstallStaticActorServices();
}
