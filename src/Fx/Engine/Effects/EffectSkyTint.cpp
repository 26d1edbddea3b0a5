#include "Fx/Engine/Effects/EffectSkyTint.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

// A particle keeps its colour as whole bytes (an ARGB word, alpha 0).
uint32_t PackColour(const float rgb[3]) {
    uint32_t word = 0;
    for (int i = 0; i < 3; ++i) {
        const float v = rgb[i] * 255.0f;
        const uint32_t byte = v <= 0 ? 0u : v >= 255.0f ? 255u : uint32_t(v);
        word |= byte << (16 - 8 * i);
    }
    return word;
}

} // namespace

bool CEffectSkyTint::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* file = Pool ? Pool->InitText.c_str() : "";
    if (!*file) {
        DebugPrintf("Effects CEffectSkyTint::Init - no particle system named\n");
        return false;
    }
    system = new PS::CParticleSystem;
    if (!PS::ReadParticleSystemFile(file, system)) {
        // A missing file shows the default system rather than nothing.
        delete system;
        system = new PS::CParticleSystem;
        PS::ReadParticleSystemFile("FX/Unknown/Unknown.ps.xml", system);
    }
    PS::CParticleBatch* batch = system->batches.Count() > 0 ? static_cast<PS::CParticleBatch*>(system->batches.At(0)) : nullptr;
    PS::CParticleEmitter* first = batch && batch->GetEmitterCount() > 0 ? batch->GetEmitter(0) : nullptr;
    if (first && first->IsType(PS::PARTICLE_EMITTER_DYNAMIC)) {
        emitter = static_cast<PS::CParticleEmitterDynamic*>(first);
        seed = dynamic_cast<PS::CParticlePoint*>(emitter->GetSeedParticle());
    }
    if (!seed)
        DebugPrintf("Effects CEffectSkyTint::Init - %s has no dynamic emitter; the tint shows nothing\n", file);
    return true;
}

void CEffectSkyTint::ResetEmitters() {
    if (!system)
        return;
    for (int b = 0; b < system->batches.Count(); ++b) {
        auto* batch = static_cast<PS::CParticleBatch*>(system->batches.At(b));
        for (int e = 0; e < batch->GetEmitterCount(); ++e) {
            PS::CParticleEmitter* em = batch->GetEmitter(e);
            if (em && em->IsType(PS::PARTICLE_EMITTER_DYNAMIC))
                em->Reset();
        }
    }
    system->ResetParticleCount();
}

bool CEffectSkyTint::Begin(const char* params) {
    CEffectBase::Begin(params);
    remaining = 0;
    duration = 0;
    for (int i = 0; i < 3; ++i)
        start[i] = target[i] = 0;
    if (system) {
        for (int i = 0; i < system->instances.Count(); ++i)
            static_cast<PS::CParticleInstance*>(system->instances.At(i))->SetNode(nullptr);
        ResetEmitters();
        ParticleSystem_Register(system);
    }
    if (emitter)
        emitter->Emit(0);
    return true;
}

void CEffectSkyTint::GetColor(float rgb[3]) const {
    for (int i = 0; i < 3; ++i)
        rgb[i] = 0;
    if (!seed)
        return;
    const V4D& c = seed->GetColor();
    const float channels[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) {
        const float v = channels[i] * 255.0f;
        rgb[i] = float(v <= 0 ? 0 : int(v + 0.0001f)) / 255.0f;
    }
}

void CEffectSkyTint::Apply(const float rgb[3]) {
    if (!seed)
        return;
    const uint32_t word = PackColour(rgb);
    seed->SetColor(V4D(float((word >> 16) & 0xFF) / 255.0f, float((word >> 8) & 0xFF) / 255.0f,
                       float(word & 0xFF) / 255.0f, float(word >> 24) / 255.0f));
    ResetEmitters();
    emitter->Emit(0);
}

bool CEffectSkyTint::SetParam(const char* command) {
    if (!command)
        return true;
    const char* blank = std::strchr(command, ' ');
    if (!blank)
        return true;
    const size_t wordLength = size_t(blank - command);
    float d = 0, r = 0, g = 0, b = 0;
    if (EffectCommandIs(command, wordLength, "FadeTo")) {
        if (std::sscanf(blank + 1, "%f,(%f,%f,%f)", &d, &r, &g, &b) == 4) {
            GetColor(start);
            duration = d;
            target[0] = r;
            target[1] = g;
            target[2] = b;
            remaining = duration;
        }
    } else if (EffectCommandIs(command, wordLength, "Color")) {
        if (std::sscanf(blank + 1, "(%f,%f,%f)", &r, &g, &b) == 3) {
            target[0] = r;
            target[1] = g;
            target[2] = b;
            remaining = 0;
            Apply(target);
        }
    }
    return true;
}

bool CEffectSkyTint::UpdateFrame(float dt) {
    if (remaining > 0) {
        float colour[3];
        if (remaining > dt) {
            const float b = remaining / duration;
            for (int i = 0; i < 3; ++i)
                colour[i] = (1 - b) * target[i] + b * start[i];
            remaining -= dt;
        } else {
            remaining = 0;
            for (int i = 0; i < 3; ++i)
                colour[i] = target[i];
        }
        Apply(colour);
    }
    return true;
}

bool CEffectSkyTint::End() {
    CEffectBase::End();
    if (system) {
        ResetEmitters();
        for (int i = 0; i < system->instances.Count(); ++i)
            static_cast<PS::CParticleInstance*>(system->instances.At(i))->SetNode(nullptr);
        ParticleSystem_Unregister(system);
    }
    return true;
}

void CEffectSkyTint::Release() {
    // The emitter and seed belong to the system.
    delete system;
    system = nullptr;
    emitter = nullptr;
    seed = nullptr;
}

} // namespace Effects
