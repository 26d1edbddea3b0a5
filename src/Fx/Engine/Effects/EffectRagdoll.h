// Up to twenty copies of one particle system on a character's body, one per
// part of its effect ragdoll, each emitting from the volume of its part and
// switched on and off per part.
#pragma once

#include "Fx/Engine/EffectBase.h"

class IParticleSystem;
class CParticleEmitterHandle;
class CParticleInstanceHandle;
class cFXRagDoll;
class CModeloHandle;

namespace Effects {

enum RagdollEffectType {
    EFFECT_RAGDOLL = 35,
};

class CEffectRagdoll : public CEffectBase {
public:
    enum { kSlots = 20, kNameMax = 127 };

    ~CEffectRagdoll() override;
    int GetType() const override { return EFFECT_RAGDOLL; }
    const char* GetTypeName() const override { return "EFFECT_RAGDOLL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    int GetSlotCount() const { return used; }
    bool IsSlotActive(int i) const { return i >= 0 && i < kSlots && slots[i].active; }
    int GetSlotPart(int i) const { return i >= 0 && i < kSlots ? slots[i].part : -1; }
    CParticleEmitterHandle* GetEmitter(int i) const { return i >= 0 && i < kSlots ? emitters[i] : nullptr; }
    IParticleSystem* GetSystem(int i) const { return i >= 0 && i < kSlots ? systems[i] : nullptr; }
    float GetDensity() const { return density; }

private:
    struct Slot {
        bool active = false;
        int part = -1;
    };
    void ClearSlots();
    // The entity's part set and model, or null (logged by nobody: the entity may simply be gone).
    cFXRagDoll* Parts(CModeloHandle** model) const;
    bool SwitchNode(const char* node, bool on);

    char entity[kNameMax + 1] = "";
    CParticleEmitterHandle* emitters[kSlots] = {};
    IParticleSystem* systems[kSlots] = {};
    CParticleInstanceHandle* instances[kSlots] = {};
    float fileRates[kSlots] = {}; // each emitter's birth rate as its file gives it
    Slot slots[kSlots];
    int used = 0;
    float density = 0;
};

} // namespace Effects
