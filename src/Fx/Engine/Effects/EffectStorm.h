// Lightning over a level: endless cycles of a lightning phase and a quiet
// phase of random lengths. While it lightens, light 0 of one of the storm
// entities "Storm1".."Storm4" flickers, a thunder plays, and the global and
// sky lighting darken while the sky multiplier follows the flicker; the
// quiet phase fades the lighting back. End puts the three lighting values
// back as they were at Begin.
#pragma once

#include "Fx/Engine/EffectBase.h"

class cObjEntity;
struct sSoundEmitter;

namespace Effects {

enum StormEffectType {
    EFFECT_STORM = 42,
};

// A ramp of one value; a duration of 0 gives the target at once.
struct ValueBlend {
    float from = 0, to = 0, duration = 0, time = 0;
    void Set(float f, float t, float d, float start) {
        from = f;
        to = t;
        duration = d;
        time = start;
    }
    float Value() const;
};

struct LightningFlicker {
    ValueBlend blend;
    float minimum = 1, maximum = 8, step = 0.1f, remaining = 0;
};

struct StormCycle {
    float lightMin = 0, lightRange = 0, quietMin = 0, quietRange = 0;
    float time = 0, lightEnd = 0, cycleEnd = 0;
    int state = 0; // 0 not started, 1 lightning, 2 quiet
};

class CEffectStorm : public CEffectBase {
public:
    enum { kStorms = 4, kSoundSlots = 8, kSounds = 7 };

    ~CEffectStorm() override;
    int GetType() const override { return EFFECT_STORM; }
    const char* GetTypeName() const override { return "EFFECT_STORM"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    // "AmbientChange n": the effect drives the lighting only while n > 0.
    bool SetParam(const char* command) override;
    void Release() override;

    const StormCycle& GetCycle() const { return cycle; }
    const LightningFlicker& GetFlicker() const { return flicker; }
    int GetStormNumber() const { return storm; }
    int GetLastSound() const { return lastSound; }
    bool IsBesiegedLevel() const { return besieged; }
    bool IsAmbientChange() const { return ambientChange; }
    sSoundEmitter* GetSound(int i) const { return i >= 0 && i < kSoundSlots ? sounds[i] : nullptr; }
    // The three lighting values saved at Begin: SkyMult, R_SkyLightMultCustom, R_GlobalMult.
    const float* GetSaved() const { return saved; }

private:
    void StartCycle();
    void StartLightning();
    void StepLightning(float dt);
    void EndLightning();
    void AllLightsOff();
    static cObjEntity* StormEntity(int number);
    bool DrivesLighting() const { return ambientChange && !besieged; }

    ValueBlend skyLight;
    ValueBlend global;
    LightningFlicker flicker;
    StormCycle cycle;
    bool high = false;
    int storm = 1;
    sSoundEmitter* sounds[kSoundSlots] = {};
    int lastSound = -1;
    bool ambientChange = true;
    bool besieged = false;
    float saved[3] = {1, 1, 1};
};

} // namespace Effects
