// The particle effects scripts place and steer with text commands: the
// general one (a system loaded once per pooled object, placed, linked to
// nodes, cameras or entities, periodic, ended when it runs empty), the one
// whose first emitter flickers in transparency, and the light one whose file
// is named at each begin.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectLinks.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;
struct sSoundEmitter;

namespace Effects {

enum ParticleEffectType {
    EFFECT_PARTICLES = 2,
    EFFECT_ALPHA_RANDOM = 3,
    EFFECT_PARTICLESYSTEM = 4,
    EFFECT_HOOKDUMMY = 25,
    EFFECT_FOLLOWER = 26,
    EFFECT_DYNAMICLINE = 27,
    EFFECT_ARCHFIEND_RING = 45,
    EFFECT_ATTRACTOR = 46,
};

// The command word is the text up to the first blank; a word matches every
// name it begins. Sets *argument to what follows the blank (null without one).
bool SplitEffectCommand(const char* text, size_t* wordLength, const char** argument);

class CEffectParticles : public CEffectBase {
public:
    ~CEffectParticles() override;
    int GetType() const override { return EFFECT_PARTICLES; }
    const char* GetTypeName() const override { return "EFFECT_PARTICLES"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    bool GetParam(const char* query, char* answer) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }
    const char* GetWatchedEntity() const { return watched; }
    bool IsStarted() const { return started; }
    float GetOnRemaining() const { return onRemaining; }
    float GetOffRemaining() const { return offRemaining; }
    int GetEmitterLinkCount() const { return emitterLinks; }
    float GetDisableDistance() const { return disableDistance; }
    bool IsCameraLinked() const { return cameraLink; }

protected:
    // The handle on instance 0, made anew.
    void RenewInstanceHandle();
    void SetBirthsAll(bool on);
    void Watch(const char* entity);
    void FreeCallbacks();

    IParticleSystem* particles = nullptr;
    bool endWhenEmpty = false;
    bool accurateLink = false;
    CModeloHandle* linkedModel = nullptr;
    int linkedNode = -1;
    CParticleEmitterHandle* accurateEmitter = nullptr;
    int emitterLinks = 0;
    bool started = false;
    CParticleInstanceHandle* instance0 = nullptr;
    bool positionLink = false, cameraLink = false;
    char watched[kEntityNameLimit + 1] = "";
    float onBase = 0, onSpread = 0, onRemaining = 0, offBase = 0, offSpread = 0, offRemaining = 0;
    float disableDistance = 0;
    float initialLifeTime = kEffectForever;
    char* onCallback = nullptr;
    char* offCallback = nullptr;
    bool resetEmittersOnPeriodicEnd = false;
    bool entityLink = false;
};

class CEffectAlphaRandom : public CEffectParticles {
public:
    enum { kSoundSlots = 3 };
    ~CEffectAlphaRandom() override;
    int GetType() const override { return EFFECT_ALPHA_RANDOM; }
    const char* GetTypeName() const override { return "EFFECT_ALPHA_RANDOM"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    int GetState() const { return state; }
    int GetSoundCount() const { return soundCount; }
    const sSoundEmitter* GetSound(int i) const { return i >= 0 && i < soundCount ? sounds[i] : nullptr; }
    float GetAlphaTo() const { return alphaTo; }

private:
    void DeleteSounds();

    float alphaMin = 0, alphaMax = 0;
    bool enabled = false;
    float fadePeriod = 0, fadeClock = 0;
    float alphaFrom = 0, alphaTo = 0;
    float waitTime = 0, waitClock = 0;
    float holdTime = 0, holdClock = 0;
    int state = 0;
    bool randomBirth = false;
    sSoundEmitter* sounds[kSoundSlots] = {};
    float soundVolumes[kSoundSlots] = {};
    int soundCount = 0;
    bool soundActive = false;
};

class CEffectParticleSystem : public CEffectBase {
public:
    ~CEffectParticleSystem() override;
    int GetType() const override { return EFFECT_PARTICLESYSTEM; }
    const char* GetTypeName() const override { return "EFFECT_PARTICLESYSTEM"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateStep(float) override { return true; }
    bool UpdateFrame(float) override { return true; }
    bool End() override;
    bool SetParam(const char* command) override;
    bool GetParam(const char* query, char* answer) override;
    void Release() override;

    IParticleSystem* GetParticles() const { return particles; }

private:
    IParticleSystem* particles = nullptr;
};

} // namespace Effects
