// Impact sounds of rigid bodies. The heavier body of a contact sounds (the
// second on equal masses), louder with the impact speed: its own impact
// sound when it has one, else the sound of its surface, and for a ragdoll
// part against the level only the first hit of its ragdoll, with the death
// collision sound of the owner's action class. Variants are numbered from 1.
#include "Actions/ActClass.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "PhysX/SurfaceTable.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"

#include <algorithm>
#include <cstdio>

namespace {

const float kVolumePerSpeed = 0.0025f;
const float kSilentVolume = 0.01f;

cPxBodyPhysics* AsBody(cEntity* e) {
    return (e && e->IsTypeHash(EntityType::PxBodyPhysics)) ? static_cast<cPxBodyPhysics*>(e) : nullptr;
}

int Variant(int count) {
    return Rand() % count;
}

} // namespace

void PlayImpactSound(cEntity* firstEntity, cEntity* secondEntity, const V3D& point) {
    cPxBodyPhysics* first = AsBody(firstEntity);
    if (!first)
        return;
    cPxBodyPhysics* second = AsBody(secondEntity);
    V3D speed = first->GetVelocity();
    if (second)
        speed = speed - second->GetVelocity();
    cPxBodyPhysics* sounding = (second && second->GetMass() >= first->GetMass()) ? second : first;
    const float raw = speed.Length() * kVolumePerSpeed;

    const char* base = nullptr;
    float volume = 0.0f;
    int variant = 0;
    if (sounding->GetSurfaceHitSound()[0]) {
        const float end = sounding->GetDissolveSoundEnd();
        cWorld* world = GetWorld();
        if (end > 0.0f && world && world->GetTimer().GetTime() >= end)
            return;
        const int count = sounding->GetSurfaceHitSoundCount();
        if (count < 1)
            return;
        const float cap = sounding->GetSurfaceHitVolume();
        volume = std::min(raw * cap, cap);
        base = sounding->GetSurfaceHitSound();
        variant = Variant(count);
    } else if (!sounding->IsRagdollPart() || second) {
        tSurfaceData* surface = GetSurfaceData(sounding->GetSurfaceType());
        if (!surface || !surface->sound.c_str() || !surface->sound.c_str()[0] || surface->soundCount < 1)
            return;
        volume = std::min(raw * surface->volume, surface->volume);
        base = surface->sound.c_str();
        variant = Variant(surface->soundCount);
    } else {
        cPxRagdollContainer* ragdoll = sounding->GetRagdoll();
        if (ragdoll->deathSoundPlayed)
            return;
        ragdoll->deathSoundPlayed = true;
        const cActClass* cls = ragdoll->GetOwnerActClass();
        if (!cls)
            return;
        const char* className = cls->Name.c_str() ? cls->Name.c_str() : "";
        const char* sound = cls->RagDollDeathColSound.c_str();
        if (!sound || !*sound) {
            DebugPrintf("No ragdoll death collision sound defined for act class: %s\n", className);
            return;
        }
        if (cls->NumRagDollDeathColSounds < 1) {
            DebugPrintf("Invalid number of ragdoll death collision sounds defined for act class: %s\n", className);
            return;
        }
        volume = raw;
        base = sound;
        variant = Variant(cls->NumRagDollDeathColSounds);
    }
    if (volume < kSilentVolume)
        return;
    CSoundSys* sound = GetSoundSys();
    if (!sound)
        return;
    char name[128];
    std::snprintf(name, sizeof name, "%s%d", base, variant + 1);
    sSoundParams params;
    params.volume = volume;
    params.pitch = 1.0f;
    params.spatial = 1.0f;
    params.position = point;
    sound->PlayWithParams(name, params);
}
