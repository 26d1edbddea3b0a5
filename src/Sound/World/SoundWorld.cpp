// Sound's questions to the world (see SoundWorld.h).
#include "Sound/World/SoundWorld.h"

#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundWorldHooks.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>
#include <string>

namespace {

// The side the character fights on: enemies are group 0 (4 for the later
// enemy kinds); friends, fairies and the companion set group 2.
bool Hostile(const cWalkCharEntity* w) {
    const int group = w->GetGroupIndex();
    return group == 0 || group == 4;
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

// Who makes the fight: "" for none, the player's class, or the first hostile
// character. Logged when it changes.
std::string FightCause(cWorld* world) {
    cEntity* player = world->GetPlayer(0);
    if (player && player->IsTypeHash(EntityType::WalkChar)) {
        // Playing as another class than Kestrel is a fight; a figure with
        // no action class at all is no such change.
        const char* cls = static_cast<cWalkCharEntity*>(player)->GetActClassName();
        if (cls && *cls && std::strcmp(cls, "Kestrel") != 0)
            return std::string("the player ") + player->GetName() + " of class " + cls;
    }
    int (*playerIndex)(cEntity*) = WorldServices().playerIndex;
    for (cEntity* e = world->GetFirstWalkCharEntity(); e;) {
        cWalkCharEntity* w = static_cast<cWalkCharEntity*>(e);
        // A player's own character is no enemy of the player, whatever its group.
        const bool played = e == player || (playerIndex && playerIndex(e) >= 0);
        if (!played && w->IsActive() && w->GetAIChar() && w->GetLife() > 0 && Hostile(w))
            return *w->GetName() ? w->GetName() : "an unnamed character";
        e = w->GetNextWalkCharEntity();
    }
    return std::string();
}

} // namespace

bool SoundWorldFightDetected() {
    static std::string last;
    cWorld* world = GetWorld();
    const std::string cause = world ? FightCause(world) : std::string();
    if (cause != last) {
        if (cause.empty())
            DebugPrintfCh(DEBUG_CH_DETAIL, "Combat music: no fight\n");
        else
            DebugPrintfCh(DEBUG_CH_DETAIL, "Combat music: fight with %s\n", cause.c_str());
        last = cause;
    }
    return !cause.empty();
}

void InstallSoundWorldHooks() {
    SoundWorldHooks& h = GetSoundWorldHooks();
    h.fightDetected = SoundWorldFightDetected;
    h.objectEntityPosition = ObjectEntityPosition;
    h.worldTime = WorldTime;
}
