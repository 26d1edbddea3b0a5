/*
 * Steers particles from live game objects: the player's distance to a named entity sets an
 * emitter's fade, the whip's end points place a line of particles, and a ring gives particles
 * their size and position. Each effect leaves the common work to CEffectParticles and adds its own
 * step around it. Handles fetched from the particle system are owned and deleted here, while the
 * ring is only borrowed. The free functions at the end reach the ring effect by name, and binding
 * must follow Begin, which clears the ring.
 */
#include "Fx/Engine/Effects/EffectHookDummy.h"

#include "AI/Specific/ArchfiendRing.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Effects {
namespace {
typedef std::unique_ptr<CParticleEmitterHandle> EmitterPtr;
typedef std::unique_ptr<CParticleInstanceHandle> InstancePtr;
} // namespace

// The hook dummy.

float CEffectHookDummy::Fade(float distance, float bodyRadius, float sightRadius) {
    // With a body radius of 100 and a sight radius of 500, a distance of 300 gives u = 0.5 and a
    // fade of 0.5. From 500 outwards u is held at 1, so the fade stays 0.
    const float span = sightRadius - bodyRadius;
    if (!(span != 0))
        return 1.0f; // a sight radius on the body: shown whole rather than divided by zero
    float u = (distance - bodyRadius) / span;
    if (u > 1)
        u = 1;
    return 1 - u;
}

float CEffectHookDummy::GetAlphaFade() const {
    return accurateEmitter ? accurateEmitter->GetAlphaFade() : 0.0f;
}

bool CEffectHookDummy::Begin(const char* params) {
    // The name is cleared so that a second run does not keep following the hook of the last one.
    // The emitter handle of that run is freed before a new one is fetched.
    hook[0] = 0;
    delete accurateEmitter;
    accurateEmitter = particles ? particles->GetDynamicEmitter(0, 0) : nullptr;
    return CEffectParticles::Begin(params);
}

bool CEffectHookDummy::UpdateFrame(float dt) {
    cEntity* hookEntity = FindLiveEntity(hook);
    cEntity* player = GetPlayerEntity();
    // Without the hook or the player the fade stays as it was.
    if (hookEntity && player && accurateEmitter) {
        V3D a, b;
        hookEntity->GetPosition(&a);
        player->GetPosition(&b);
        const auto* body = dynamic_cast<cObjEntity*>(hookEntity);
        // An entity that is not a cObjEntity counts as a point, so its fade is measured from its
        // position.
        const float r = body ? body->GetRadius() : 0.0f;
        accurateEmitter->SetAlphaFade(Fade((a - b).Length(), r, WithLifeConfig().SelSightRadiusOn));
    }
    return CEffectParticles::UpdateFrame(dt);
}

bool CEffectHookDummy::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    // The limit is one less than the buffer's size, leaving room for the terminator. The command
    // still goes on to the base class below.
    if (SplitEffectCommand(command, &wl, &arg) && arg && EffectCommandIs(command, wl, "HookName"))
        CopyBounded(hook, kNameLimit, arg, std::strlen(arg));
    return CEffectParticles::SetParam(command);
}

// The dynamic line.

CEffectDynamicLine::~CEffectDynamicLine() {
    delete line;
}

void CEffectDynamicLine::LayAlong(const V3D& p0, const V3D& p3) {
    const float length = (p3 - p0).Length();
    EmitterPtr emitter(particles ? particles->GetDynamicEmitter(0, 0) : nullptr);
    if (emitter) {
        // The rate grows with the length, so a long whip is as densely covered as a short one: 300
        // units give 90.
        emitter->SetBirthRate(0.3f * length);
        delete line;
        line = emitter->GetLineDistribution();
        if (line) {
            // The points lie on the z axis of the instance's own space, 80 units in from each end:
            // a length of 300 gives z from 80 to 220. The translation and rotation below carry
            // them onto the whip.
            line->SetPoint(0, V3D(0, 0, 80));
            line->SetPoint(1, V3D(0, 0, length - 80));
        }
    }
    if (InstancePtr h = InstancePtr(particles ? particles->GetInstance(0) : nullptr)) {
        V3D angles;
        V3DToAngles(&angles, (p3 - p0).Normalized());
        h->SetTranslation(p0);
        h->SetRotation(angles.x, angles.y, angles.z);
    }
}

bool CEffectDynamicLine::Begin(const char* params) {
    const bool ok = CEffectParticles::Begin(params);
    // The base has already begun here, so a false result does not mean that nothing was started.
    auto* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    if (!player) {
        DebugPrintf("Effects EFFECT_DYNAMICLINE::Begin - no player with a whip\n");
        return false;
    }
    const V3D* points = player->GetWhip().GetAdapted();
    LayAlong(points[0], points[3]);
    return ok;
}

bool CEffectDynamicLine::End() {
    // The handle goes before the base ends the particles, and the null keeps the destructor from
    // deleting it again.
    delete line;
    line = nullptr;
    return CEffectParticles::End();
}

bool CEffectDynamicLine::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (SplitEffectCommand(command, &wl, &arg) && arg && EffectCommandIs(command, wl, "SetPoints")) {
        V3D a, b;
        // All six numbers are needed, and they replace the points in the instance's space. The
        // birth rate and the placement stay as LayAlong left them.
        if (line && std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f)", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z) == 6) {
            line->SetPoint(0, a);
            line->SetPoint(1, b);
        }
    }
    return CEffectParticles::SetParam(command);
}

// The final boss's ring.

bool CEffectArchfiendRing::Begin(const char* params) {
    CEffectParticles::Begin(params);
    // Success rests on this handle alone, since UpdateFrame moves the particles through it. The
    // base's own result is not used.
    RenewInstanceHandle();
    ring = nullptr;
    return instance0 != nullptr;
}

bool CEffectArchfiendRing::UpdateFrame(float) {
    // The ring is read through a borrowed pointer every frame, so it must stay alive until
    // ReleaseRing or End clears it. Returning true throughout means the effect never finishes by
    // itself.
    if (ring && instance0)
        instance0->SetTranslation(ring->centre);
    return true;
}

bool CEffectArchfiendRing::End() {
    delete instance0;
    instance0 = nullptr;
    CEffectParticles::End();
    ring = nullptr;
    return true;
}

bool CEffectArchfiendRing::SetParam(const char* command) {
    CEffectParticles::SetParam(command);
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !particles)
        return true;
    if (!arg && std::strncmp(command, "ActivateRing", wl) == 0) {
        if (EmitterPtr e = EmitterPtr(particles->GetDynamicEmitter(1, 0))) {
            // Batch 1 is the one SetRingSize switched off, so the ring's second part waits for
            // this command.
            e->Reset();
            e->SetActive(true);
        }
    } else if (arg && EffectCommandIs(command, wl, "FadeOut")) {
        float speed = 0;
        if (std::sscanf(arg, "%f", &speed) == 1)
            for (int batch = 0; batch < 2; ++batch)
                if (EmitterPtr e = EmitterPtr(particles->GetDynamicEmitter(batch, 0)))
                    e->SetAlphaFadeOutEmitterSpeed(speed);
    }
    return true;
}

void CEffectArchfiendRing::SetRingSize(CArchfiendRing* r) {
    if (!r)
        return;
    // The size is a diameter: a target radius of 150 gives 300. Each seed is sized before batch 0
    // emits, so that its particles do not start from the old size.
    for (int batch = 0; batch < 2 && particles; ++batch) {
        EmitterPtr e(particles->GetDynamicEmitter(batch, 0));
        if (!e)
            continue;
        std::unique_ptr<CParticleHandle> seed(e->GetSeedParticle());
        if (seed)
            seed->SetSize(2 * r->targetRadius);
        if (batch == 0)
            e->Emit(0);
        else
            e->SetActive(false);
    }
    // Set even when an emitter was not found; from here on UpdateFrame follows the ring's centre.
    ring = r;
}

bool BindArchfiendRingToEffect(const char* effectName, CArchfiendRing* ring) {
    CEffectSystem* fx = CEffectSystem::GetInstance();
    auto* effect = fx ? dynamic_cast<CEffectArchfiendRing*>(fx->FindByName(effectName)) : nullptr;
    if (!effect)
        return false;
    // The true result tells that a ring effect of that name was found; a null ring also gives true
    // but leaves the earlier binding alone.
    effect->SetRingSize(ring);
    return true;
}

bool BeginArchfiendRingEffect(const char* poolKey, const char* effectName) {
    CEffectSystem* fx = CEffectSystem::GetInstance();
    return fx && fx->BeginEffect(poolKey, effectName);
}

void EndArchfiendRingEffect(const char* poolKey, const char* effectName, CArchfiendRing* ring) {
    CEffectSystem* fx = CEffectSystem::GetInstance();
    if (!fx)
        return;
    if (auto* effect = dynamic_cast<CEffectArchfiendRing*>(fx->FindByName(effectName)))
        if (effect->GetRing() == ring)
            effect->ReleaseRing();
    fx->EndEffect(poolKey, effectName);
}

} // namespace Effects
