// Sound's questions to the world (see SoundWorld.h).
#include "Sound/World/SoundWorld.h"

#include "Sound/SoundWorldHooks.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

// Walking characters carry no faction yet: every one counts as faction 0,
// which is hostile (the friendly and ambient set-up writes 2).
bool Hostile(const cWalkCharEntity*) {
    return true;
}

bool ObjectEntityPosition(const char* name, V3D* out) {
    cWorld* world = GetWorld();
    cEntity* e = world && name && *name ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::Obj))
        return false;
    e->GetPosition(out);
    return true;
}

float WorldTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

} // namespace

bool SoundWorldFightDetected() {
    cWorld* world = GetWorld();
    if (!world)
        return false;
    cEntity* player = world->GetPlayer(0);
    if (player && player->IsTypeHash(EntityType::WalkChar)) {
        const char* cls = static_cast<cWalkCharEntity*>(player)->GetActClassName();
        if (!cls || std::strcmp(cls, "Kestrel") != 0)
            return true;
    }
    for (cEntity* e = world->GetFirstWalkCharEntity(); e;) {
        cWalkCharEntity* w = static_cast<cWalkCharEntity*>(e);
        if (w->IsActive() && w->GetAIChar() && w->GetLife() > 0 && Hostile(w))
            return true;
        e = w->GetNextWalkCharEntity();
    }
    return false;
}

void InstallSoundWorldHooks() {
    SoundWorldHooks& h = GetSoundWorldHooks();
    h.fightDetected = SoundWorldFightDetected;
    h.objectEntityPosition = ObjectEntityPosition;
    h.worldTime = WorldTime;
}
