// The walking character's weapon controller and whip.
//
// Minimal until the weapons are built: the controller keeps its slots (none
// has a weapon type), the current slot, a recharge time that counts down in
// its step and the zoom state (level 0, factor 1); its aim point is the
// owner's position raised by the height of its class's aim centre. The whip
// keeps its fields and has no step.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

class cWalkCharEntity;
class cWeaponType;

struct sWeaponSlot {
    cWeaponType* type = nullptr;
};

class cWeaponCtrl : public cBaseScriptType {
public:
    explicit cWeaponCtrl(cWalkCharEntity* owner);
    const char* GetTypeName() const override { return "WeaponCtrl"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;

    void Update(float dt);
    void SetNumSlots(int count);
    int GetNumSlots() const { return int(m_slots.size()); }
    // Null (logged) outside 0..count - 1.
    sWeaponSlot* GetSlot(int index);
    int GetCurrentSlot() const { return m_current; }
    void SelectNextSlot();
    // The current slot's weapon type, none while no weapon is built.
    cWeaponType* GetCurrentType();
    // The name prefix of the current weapon type's actions ("" without a type).
    const char* GetActionPrefix();
    void GetAimPoint(V3D* out, int cornerView, bool crouched) const;
    // Zoom: a level other than 0 that no reload blocks. Without a weapon
    // type there is no further level to step to, no sway and no zoom step.
    bool IsZoomed() const { return ZoomLevel != 0 && !blocked; }
    void CycleZoom();
    void UpdateZoom(float dt) { (void)dt; }
    void ApplyZoomPulse(struct sWalkCharControl* control, float dt) {
        (void)control;
        (void)dt;
    }
    // Whether the current weapon type keeps a lock target while zoomed (none does yet).
    bool KeepsLockWhileZoomed() { return GetCurrentType() == nullptr; }

    float RechargeTime = 0.0f;
    int ZoomLevel = 0;
    float ZoomFactor = 1.0f;
    bool blocked = false;

private:
    cWalkCharEntity* m_owner;
    std::vector<sWeaponSlot> m_slots;
    int m_current = 0;
};

class cWeaponWhip : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "WeaponWhip"; }
    cWalkCharEntity* owner = nullptr;
};
