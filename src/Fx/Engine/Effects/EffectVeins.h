// Particles scattered along curves of random control points when they
// begin: the veins, a half-second crackle between two points that grows from
// the start to the end and fades out, and the explosion, five or six curved
// streaks of smoke fired outward and upward from a centre all at once.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;
class CParticleInstanceHandle;

namespace Effects {

enum VeinsEffectType {
    EFFECT_VEINS = 21,
    EFFECT_EXPLOSION = 31,
};

class CEffectVeins : public CEffectBase {
public:
    enum { kSlots = 128, kMinPoints = 2, kMaxPoints = 125 };
    ~CEffectVeins() override;
    int GetType() const override { return EFFECT_VEINS; }
    const char* GetTypeName() const override { return "EFFECT_VEINS"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter() const { return emitter; }
    int GetPointCount() const { return pointCount; }
    const V3D& GetPoint(int i) const { return points[i]; }
    float GetAmplitude(int i) const { return amplitudes[i]; }
    float GetAngularSpeed(int i) const { return speeds[i]; }
    float GetLength() const { return length; }

private:
    IParticleSystem* particles = nullptr;
    CParticleInstanceHandle* instance = nullptr;
    CParticleEmitterHandle* emitter = nullptr;
    CParticleHandle* seed = nullptr;
    V3D start, end;
    V3D points[kSlots];
    float angles[kSlots] = {}, amplitudes[kSlots] = {}, speeds[kSlots] = {};
    V3D direction;
    float length = 0;
    int pointCount = 0;
    float size = 0;
};

class CEffectExplosion : public CEffectBase {
public:
    enum { kBatches = 9, kStreakParticles = 60 };
    static constexpr const char* kFile = "FX/Explosion/Explosion.PS.xml";
    ~CEffectExplosion() override;
    int GetType() const override { return EFFECT_EXPLOSION; }
    const char* GetTypeName() const override { return "EFFECT_EXPLOSION"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool End() override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter(int batch) const { return emitters[batch]; }
    int GetStreakCount() const { return streaks; }
    V3D GetCentre() const { return centre; }

private:
    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* emitters[kBatches] = {};
    CParticleHandle* seed = nullptr;
    V3D centre;
    int streaks = 0;
};

} // namespace Effects
