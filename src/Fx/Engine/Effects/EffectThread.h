// Particle sets scripts build by hand: the dynamic thread, two particles a
// frame at two linked nodes that its render joins, faded and sized at each
// end; and the blood puzzle, single particles born and removed on command or
// at a steady rate, with a script call each time its emitter runs empty.
#pragma once

#include "Fx/Engine/EffectBase.h"

#include <string>

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleHandle;

namespace Effects {

enum ThreadEffectType {
    EFFECT_BLOOD_PUZZLE = 43,
    EFFECT_DYNAMICTHREAD = 44,
};

class CEffectDynamicThread : public CEffectBase {
public:
    enum { kNameLimit = 255 };
    struct Link {
        char entity[kNameLimit + 1] = "";
        int node = -1;
    };

    ~CEffectDynamicThread() override;
    int GetType() const override { return EFFECT_DYNAMICTHREAD; }
    const char* GetTypeName() const override { return "EFFECT_DYNAMICTHREAD"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter() const { return emitter; }
    float GetAlpha() const { return alpha; }
    float GetBaseSize() const { return baseSize; }
    const Link& GetLink(int end) const { return end ? finish : start; }

private:
    bool LinkTo(Link* link, const char* value);

    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* emitter = nullptr;
    CParticleHandle* seed = nullptr;
    Link start, finish;
    float alpha = 1, fadeStart = 1, fadeTarget = 1, fadeDuration = 0, fadeRemaining = 0;
    float baseSize = 0, startFactor = 1, endFactor = 1;
};

class CEffectBloodPuzzle : public CEffectBase {
public:
    ~CEffectBloodPuzzle() override;
    int GetType() const override { return EFFECT_BLOOD_PUZZLE; }
    const char* GetTypeName() const override { return "EFFECT_BLOOD_PUZZLE"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    CParticleEmitterHandle* GetEmitter() const { return emitter; }
    float GetRemoveFirstPeriod() const { return removeFirst; }
    float GetRemoveFirstCarry() const { return removeFirstAccumulator; }
    const std::string& GetOnEmpty() const { return onEmpty; }
    bool IsSeen() const { return seen; }

private:
    IParticleSystem* particles = nullptr;
    CParticleEmitterHandle* emitter = nullptr;
    bool seen = false;
    float removeFirst = 0, removeFirstAccumulator = 0, removeLast = 0;
    std::string onEmpty;
    bool emptyReported = true;
};

} // namespace Effects
