/*
 * Leaves marks where weapons hit, with an optional particle burst. Begin loads the file named in
 * its parameters and takes the first static emitter of batch 0 for the marks and the first dynamic
 * one of batch 1 for the burst. A command then fetches the world's last weapon hit and passes it
 * to PlaceDecal, which fills in the seed particles and emits from them.
 */
#include "Fx/Engine/Effects/EffectDecalSystem.h"

#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstring>

namespace Effects {

CEffectDecalSystem::~CEffectDecalSystem() {
    CEffectDecalSystem::Release();
}

bool CEffectDecalSystem::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    return true;
}

bool CEffectDecalSystem::Begin(const char* params) {
    CEffectBase::Begin(params);
    // A pooled instance begun again starts from its new file alone.
    Release();
    const char* file = params ? params : "";
    particles = new IParticleSystem;
    if (!*file || !particles->ParseFromXML(file)) {
        DebugPrintf("Effects %s::Begin - %s could not be loaded\n", GetTypeName(), file);
        // A failed load still counts as begun; with no decal emitter, PlaceDecal then does
        // nothing.
        return true;
    }
    EnsureInstance(particles);
    decals = particles->GetStaticEmitter(0, 0);
    if (decals)
        decalSeed = decals->GetSeedParticle();
    else
        DebugPrintf("Effects %s::Begin - %s holds no static emitter in its first batch: no decals\n", GetTypeName(),
                    file);
    burst = particles->GetDynamicEmitter(1, 0);
    if (burst)
        burstSeed = burst->GetSeedParticle();
    particles->SetActive(true);
    return true;
}

bool CEffectDecalSystem::End() {
    // The system and its handles stay allocated until the next Begin or Release.
    CEffectBase::End();
    if (particles)
        particles->SetActive(false);
    return true;
}

bool CEffectDecalSystem::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    // The word compares over its own length: "", "Do" and "DoFLW x" all leave a decal.
    if (wl > 0 && !EffectCommandIs(command, wl, "DoFLW"))
        return true;
    cWorld* world = GetWorld();
    V3D point, vector;
    const char* name = "";
    int surface = 0, flag = 0;
    // No hit held, or a surface that takes no marks.
    if (!world || world->GetLastWeaponHitInfo(&point, &vector, &name, &surface, &flag) == 0 || flag)
        return true;
    PlaceDecal(point + vector, vector);
    return true;
}

void CEffectDecalSystem::PlaceDecal(const V3D& point, const V3D& vector) {
    if (!decals || !decalSeed)
        return;
    const V3D n = vector.Normalized();
    // The mask keeps the draw in 0 to 32767, so the turn lies between 0 and pi.
    const float r = float(Rand() & 0x7FFF) / 32767.0f * 3.1415927f;
    // Room is made before emitting, so the count stays within kMaxDecals.
    if (decals->GetParticleCount() > kMaxDecals - 1)
        decals->DeleteFirstParticle();
    // The seed is the pattern for the next particle and must be set before the emit. The burst
    // starts at 0.2 along the normal, just in front of the mark at 0.1.
    decalSeed->SetPosition(point + n * 0.1f);
    decalSeed->SetOrientation(n);
    decalSeed->SetRotation(r);
    decals->EmitParticle();
    if (burst && burstSeed) {
        burstSeed->SetPosition(point + n * 0.2f);
        burstSeed->SetOrientation(n);
        burstSeed->SetRotation(r);
        burst->Emit(0);
    }
}

void CEffectDecalSystem::Release() {
    // Seeds go before their emitters and the system goes last; the nulls let Begin, Init and the
    // destructor all call this.
    delete decalSeed;
    delete decals;
    delete burstSeed;
    delete burst;
    delete particles;
    decalSeed = nullptr;
    decals = nullptr;
    burstSeed = nullptr;
    burst = nullptr;
    particles = nullptr;
}

} // namespace Effects
