// Three particle effects on the general one: the hook dummy that fades its
// first emitter in as the player nears a hook, the line of particles laid
// along the player's whip, and the final boss's ring, sized from the ring and
// kept at its centre.
#pragma once

#include "Fx/Engine/Effects/EffectParticles.h"

class CArchfiendRing;
class CParticleLineDistributionHandle;

namespace Effects {

class CEffectHookDummy : public CEffectParticles {
public:
    enum { kNameLimit = 127 };
    int GetType() const override { return EFFECT_HOOKDUMMY; }
    const char* GetTypeName() const override { return "EFFECT_HOOKDUMMY"; }
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool SetParam(const char* command) override;

    // The first emitter's alpha fade: 1 at the hook's surface, 0 at the sight radius.
    static float Fade(float distance, float bodyRadius, float sightRadius);
    float GetAlphaFade() const;
    const char* GetHookName() const { return hook; }

private:
    char hook[kNameLimit + 1] = "";
};

class CEffectDynamicLine : public CEffectParticles {
public:
    ~CEffectDynamicLine() override;
    int GetType() const override { return EFFECT_DYNAMICLINE; }
    const char* GetTypeName() const override { return "EFFECT_DYNAMICLINE"; }
    bool Begin(const char* params) override;
    bool End() override;
    bool SetParam(const char* command) override;

    // Lays the line along a whip running from p0 to p3.
    void LayAlong(const V3D& p0, const V3D& p3);
    CParticleLineDistributionHandle* GetLine() const { return line; }

private:
    CParticleLineDistributionHandle* line = nullptr;
};

class CEffectArchfiendRing : public CEffectParticles {
public:
    int GetType() const override { return EFFECT_ARCHFIEND_RING; }
    const char* GetTypeName() const override { return "EFFECT_ARCHFIEND_RING"; }
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;

    void SetRingSize(CArchfiendRing* ring);
    CArchfiendRing* GetRing() const { return ring; }
    void ReleaseRing() { ring = nullptr; }

private:
    CArchfiendRing* ring = nullptr;
};

// For the program's wiring: the ring effect live under the name takes the ring.
bool BindArchfiendRingToEffect(const char* effectName, CArchfiendRing* ring);
// Begins the ring's live effect from the pool; false when the pool has none waiting.
bool BeginArchfiendRingEffect(const char* poolKey, const char* effectName);
// Ends it; any live ring effect still bound to the ring lets it go first.
void EndArchfiendRingEffect(const char* poolKey, const char* effectName, CArchfiendRing* ring);

} // namespace Effects
