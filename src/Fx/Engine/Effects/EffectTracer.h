// Lines of particles rebuilt every frame: the bullet tracer, a bright streak
// flying from start to end (straight or curved) with a fading glow behind
// it, and the shaped guide, a dotted curve whose dots grow along it.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;

namespace Effects {

enum TracerEffectType {
    EFFECT_BULLETTRACER = 16,
};

// A system, its dynamic emitter 0 of a batch and that emitter's seed.
struct LineEmitter {
    CParticleEmitterHandle* emitter = nullptr;
    CParticleHandle* seed = nullptr;
    void Take(IParticleSystem* system, int batch);
    void Free();
    void Reset();
    // One particle at p of the colour (the seed's own when keepColour).
    void Emit(const V3D& p, uint32_t argb, bool keepColour = false);
};

class CEffectBulletTracer : public CEffectBase {
public:
    ~CEffectBulletTracer() override;
    int GetType() const override { return EFFECT_BULLETTRACER; }
    const char* GetTypeName() const override { return "EFFECT_BULLETTRACER"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetGlow() const { return glow.emitter; }
    CParticleEmitterHandle* GetStreak() const { return streak.emitter; }
    float GetDelay() const { return delay; }
    // The point at parameter t: clamped on the curve, not on the straight line.
    V3D PointAt(float t) const;

private:
    void GlowLine(float to, float g, int a, int b);

    IParticleSystem* particles = nullptr;
    LineEmitter glow, streak;
    float speed = 0, length = 0;
    V3D start, span;
    float distance = 0;
    bool curved = false;
    float delay = 0;
    V3D curve[5];
};

class CEffectShapedGuide : public CEffectBase {
public:
    ~CEffectShapedGuide() override;
    int GetType() const override { return EFFECT_SHAPEDGUIDE; }
    const char* GetTypeName() const override { return "EFFECT_SHAPEDGUIDE"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    CParticleEmitterHandle* GetEmitter() const { return dots.emitter; }
    float GetStep() const { return step; }
    uint32_t GetColor() const { return colour; }

private:
    IParticleSystem* particles = nullptr;
    LineEmitter dots;
    V3D curve[5];
    float step = 0;
    uint32_t colour = 0;
};

} // namespace Effects
