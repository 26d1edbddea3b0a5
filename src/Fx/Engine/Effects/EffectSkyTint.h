// One sky tint layer: a particle system whose single particle takes a colour
// that scripts set at once ("Color (r,g,b)") or fade to ("FadeTo s,(r,g,b)").
#pragma once

#include "Fx/Engine/EffectBase.h"

class IParticleSystem;

namespace PS {
class CParticleSystem;
class CParticleEmitterDynamic;
class CParticlePoint;
} // namespace PS

namespace Effects {

class CEffectSkyTint : public CEffectBase {
public:
    int GetType() const override { return EFFECT_SKYTINT; }
    const char* GetTypeName() const override { return "EFFECT_SKYTINT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool SetParam(const char* command) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    void Release() override;

    // The seed's colour as the particle holds it (each channel a byte / 255).
    void GetColor(float rgb[3]) const;
    PS::CParticleSystem* GetSystem() const;
    PS::CParticleEmitterDynamic* GetEmitter() const { return emitter; }

    IParticleSystem* particles = nullptr; // owns the loaded system
    PS::CParticleEmitterDynamic* emitter = nullptr;
    PS::CParticlePoint* seed = nullptr; // the emitter's seed, a point particle
    float remaining = 0;
    float duration = 0;
    float start[3] = {};
    float target[3] = {};

private:
    void Apply(const float rgb[3]);
    void DetachInstances();
};

} // namespace Effects
