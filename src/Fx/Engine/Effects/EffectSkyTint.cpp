/*
 * Shows one particle in a colour and re-emits it each time that colour changes. Init loads the
 * system and finds the emitter and seed; Begin activates it, and Color or FadeTo then choose a
 * target. Apply is the only place that writes a colour into the seed, called at once by Color and
 * once per frame by UpdateFrame while a fade runs. Without a seed the effect still runs but draws
 * no tint.
 */
#include "Fx/Engine/Effects/EffectSkyTint.h"

#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

// A particle keeps its colour as whole bytes (an ARGB word, alpha 0).
uint32_t PackColour(const float rgb[3]) {
    // Red lands in bits 16 to 23, green in 8 to 15, blue in 0 to 7: (1, 0.5, 0) gives 255, 127 and
    // 0, so 0x00FF7F00.
    uint32_t word = 0;
    for (int i = 0; i < 3; ++i) {
        const float v = rgb[i] * 255.0f;
        // The clamp comes before the conversion because turning a negative or too large float into
        // an unsigned integer is undefined.
        const uint32_t byte = v <= 0 ? 0u : v >= 255.0f ? 255u : uint32_t(v);
        word |= byte << (16 - 8 * i);
    }
    return word;
}

} // namespace

// Fails only when no file is named. A system without a usable emitter still counts as initialised,
// and the later calls test for the missing seed.
bool CEffectSkyTint::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* file = Pool ? Pool->InitText.c_str() : "";
    if (!*file) {
        DebugPrintf("Effects CEffectSkyTint::Init - no particle system named\n");
        return false;
    }
    particles = new IParticleSystem;
    // A missing file loads the default system; one that does not parse does too.
    if (!particles->ParseFromXML(file) && !particles->ParseFromXML(IParticleSystem::kFallbackFile))
        DebugPrintf("Effects CEffectSkyTint::Init - %s could not be loaded\n", file);
    PS::CParticleEmitter* first = particles->FindEmitter(0, 0);
    if (first && first->IsType(PS::PARTICLE_EMITTER_DYNAMIC)) {
        emitter = static_cast<PS::CParticleEmitterDynamic*>(first);
        // The seed may be of another particle kind, in which case the cast gives null and the tint
        // stays off.
        seed = dynamic_cast<PS::CParticlePoint*>(emitter->GetSeedParticle());
    }
    if (!seed)
        DebugPrintf("Effects CEffectSkyTint::Init - %s has no dynamic emitter; the tint shows nothing\n", file);
    return true;
}

PS::CParticleSystem* CEffectSkyTint::GetSystem() const {
    return particles ? particles->GetSystem() : nullptr;
}

// The instances follow no node; the emitter keeps its own placement above the level.
void CEffectSkyTint::DetachInstances() {
    PS::CParticleSystem* system = GetSystem();
    if (!system)
        return;
    for (int i = 0; i < system->instances.Count(); ++i)
        static_cast<PS::CParticleInstance*>(system->instances.At(i))->SetNode(nullptr);
}

// Clears any fade left from an earlier run. The particle emitted here takes the colour the seed
// already holds, since Apply is not called.
bool CEffectSkyTint::Begin(const char* params) {
    CEffectBase::Begin(params);
    remaining = 0;
    duration = 0;
    for (int i = 0; i < 3; ++i)
        start[i] = target[i] = 0;
    if (particles) {
        DetachInstances();
        particles->ResetDynamicEmitters();
        particles->SetActive(true);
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
        // The small addend keeps a stored byte such as 127 from dropping to 126 when 127 / 255 *
        // 255 comes out just under 127.
        rgb[i] = float(v <= 0 ? 0 : int(v + 0.0001f)) / 255.0f;
    }
}

void CEffectSkyTint::Apply(const float rgb[3]) {
    if (!seed)
        return;
    // Going through bytes makes 0.5 come back as 127 / 255, about 0.498. The alpha channel becomes
    // 0 because the word's top byte is empty.
    const uint32_t word = PackColour(rgb);
    seed->SetColor(V4D(float((word >> 16) & 0xFF) / 255.0f, float((word >> 8) & 0xFF) / 255.0f,
                       float(word & 0xFF) / 255.0f, float(word >> 24) / 255.0f));
    particles->ResetDynamicEmitters();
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
            // Starting from the colour now shown lets a new fade take over from a running one
            // without a jump.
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
            // Stops a running fade, which would otherwise overwrite this colour on the next frame.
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
            // The weight is taken before the time is subtracted, so a 2 second fade at dt 0.5 uses
            // 1, 0.75 and 0.5 and then the exact target. The duration cannot be zero here, as
            // remaining starts equal to it and only falls.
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

// Keeps the loaded system for another Begin; Release is what deletes it.
bool CEffectSkyTint::End() {
    CEffectBase::End();
    if (particles) {
        particles->ResetDynamicEmitters();
        DetachInstances();
        particles->SetActive(false);
    }
    return true;
}

void CEffectSkyTint::Release() {
    // The emitter and seed belong to the system.
    delete particles;
    particles = nullptr;
    emitter = nullptr;
    seed = nullptr;
}

} // namespace Effects
