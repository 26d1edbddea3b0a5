// A bounded set of decals, the traces weapons leave where they hit, kept as
// the particles of one system loaded when the effect is begun, with an
// optional burst at each. Each "DoFLW" leaves one at the world's last hit.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;
class CParticleStaticEmitterHandle;
class CParticleStaticHandle;

namespace Effects {

enum DecalEffectType {
    EFFECT_DECALSYSTEM = 12,
};

class CEffectDecalSystem : public CEffectBase {
public:
    // The oldest decal goes when one more than this would be made.
    enum { kMaxDecals = 51 };

    ~CEffectDecalSystem() override;
    int GetType() const override { return EFFECT_DECALSYSTEM; }
    const char* GetTypeName() const override { return "EFFECT_DECALSYSTEM"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    // One decal (and burst) at P facing V.
    void PlaceDecal(const V3D& point, const V3D& vector);

    IParticleSystem* GetParticles() const { return particles; }
    CParticleStaticEmitterHandle* GetDecalEmitter() const { return decals; }
    CParticleEmitterHandle* GetBurstEmitter() const { return burst; }

private:
    IParticleSystem* particles = nullptr;
    CParticleStaticEmitterHandle* decals = nullptr;
    CParticleStaticHandle* decalSeed = nullptr;
    CParticleEmitterHandle* burst = nullptr;
    CParticleHandle* burstSeed = nullptr;
};

} // namespace Effects
