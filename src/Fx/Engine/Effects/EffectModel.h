// Effects that show a model of their own: placed by commands or glued to a
// node of an entity, animated, its model effects faded by the fader; the
// dynamic one also drives chosen nodes by matrices given or copied from
// other entities' nodes.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/ModelEffects.h"
#include "Global/Math/Matrix.h"

#include <memory>
#include <string>
#include <vector>

class CModeloHandle;
class CModelHandleFXTarget;

namespace Effects {

enum ModelEffectType {
    EFFECT_DYNAMICMODEL = 29,
};

class CEffectModel : public CEffectBase {
public:
    CEffectModel();
    ~CEffectModel() override;
    int GetType() const override { return EFFECT_MODEL; }
    const char* GetTypeName() const override { return "EFFECT_MODEL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    void Release() override;

    CModeloHandle* GetModel() const { return model; }
    const sModelFXControl& GetControl() const { return control; }
    bool IsLinked() const { return linked; }
    float GetAnimSpeed() const { return animSpeed; }

protected:
    CModeloHandle* model = nullptr;
    std::unique_ptr<CModelHandleFXTarget> target;
    char linkedEntity[128] = "";
    int linkedNode = -1;
    bool linked = false;
    float animSpeed = 1.0f;
    sModelFXControl control;
};

class CEffectDynamicModel : public CEffectModel {
public:
    int GetType() const override { return EFFECT_DYNAMICMODEL; }
    const char* GetTypeName() const override { return "EFFECT_DYNAMICMODEL"; }
    bool Init() override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    bool SetParam(const char* command) override;
    bool GetParam(const char* query, char* answer) override;

    int GetDrivenCount() const { return added; }
    int GetSlotCount() const { return int(slots.size()); }
    // The slot's driven matrix; null outside the slots.
    const M4D* GetSlotMatrix(int slot) const;
    const char* GetSlotEntity(int slot) const;

private:
    struct Slot {
        std::string entity; // empty when not linked
        int node = -1;
        M4D matrix;
    };
    void FreeSlots();
    void SetSlotMatrix(int slot, const M4D& m);
    bool SlotFromText(const char* text, int* slot) const;

    int added = 0;
    std::vector<Slot> slots;
};

} // namespace Effects
