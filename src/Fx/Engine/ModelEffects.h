// Effects that fade the model effects (dissolve, burn, glow ...) of an
// entity's model over time. The model and the entity live above this layer:
// the program installs the lookup (SetModelEffectHooks).
#pragma once

#include "Fx/Engine/EffectBase.h"

#include <cstdint>

namespace Effects {

// The model-effect setters of one model, as the effects drive them.
class IModelFXTarget {
public:
    virtual ~IModelFXTarget() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void* FindMaterial(const char* name) = 0;
    virtual void SetPhantom(bool on, float amount) = 0;
    virtual void SetDisolve(bool on, float amount) = 0;
    virtual void SetBurn(bool on, float amount, uint32_t rgb) = 0;
    virtual void SetGlowA(bool on, float amount, void* material) = 0;
    virtual void SetGlowB(bool on, float amount, void* material) = 0;
    virtual void SetDualMap(bool on, float amount) = 0;
    virtual void SetAnimMat(bool on, float position) = 0;
    virtual void SetSilhouette(bool on, uint32_t rgb, void* material) = 0;
    virtual void SetBlend(bool on, uint32_t argb) = 0;
    virtual void SetSelected(bool on, uint32_t argb) = 0;
};

struct ModelEffectHooks {
    // The model of a living entity of that name; null when there is none or
    // the entity waits for deletion. Valid until the next call.
    IModelFXTarget* (*entityModel)(const char* entity) = nullptr;
    // The value modifiers' curve at t (0 when unset).
    float (*evalCurve)(float t, const char* curve) = nullptr;
};
ModelEffectHooks& GetModelEffectHooks();

// Fades one model-effect kind (1 phantom ... 12 selected) along a ramp.
struct sModelFXControl {
    int fadeMode = 0; // -1 none, 0 fade in, 1 fade out, 2 hold
    int rampCount = 0;
    float rampTime[3] = {0, 0, 0};
    float rampValue[3] = {0, 0, 0};
    void* material = nullptr;
    int kind = 0;
    float clock = 0;
    float colour[3] = {255, 153, 76};
    bool factorStack = false;
    float factorPeriod = 0;
    char factorCurve[32] = {};

    void Reset();
    void SetParam(const char* text, IModelFXTarget* model);
    void Update(float dt, IModelFXTarget* model);
    void Finish(IModelFXTarget* model);
    void SetKind(int k) {
        kind = k;
        clock = 0;
    }
    void SetConstant(float value) {
        rampCount = 1;
        rampValue[0] = value;
    }
    // The value the ramp gives now and its parameter t.
    float Value(float* t) const;
    void Apply(IModelFXTarget* model, bool on, float v, float t) const;
};

// "EFFECT_MODELEFFECT": fades one model effect on a named entity's model for
// the time given at its begin.
class CEffectModelEffect : public CEffectBase {
public:
    int GetType() const override { return EFFECT_MODELEFFECT; }
    const char* GetTypeName() const override { return "EFFECT_MODELEFFECT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override {}

    char target[128] = {};
    sModelFXControl control;
};

} // namespace Effects
