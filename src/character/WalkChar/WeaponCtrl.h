// cWeaponCtrl ("WeapCtrl"): the weapons of one walking character.
//
// It holds the character's weapon slots, which slot is current and which a
// switch is heading for, one ammunition supply per weapon type of the
// world's table, the recharge time that spaces shots, blows and reloads, and
// the zoom of the current weapon. Each step the character runs UpdateControl
// (fire and reload buttons, automatic reloads and switch requests), Update
// (switch, melee when empty, firing, recharge), UpdateZoom and, in its
// control step, ApplyZoomPulse. What a shot or blow does is up to the weapon
// type's script handlers; the controller traces the rays and finds targets.
//
// While the character is linked to an active first-person entity ("FP"),
// the animation work goes to that entity instead of the character.
#pragma once

#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "character/WalkChar/WeaponWhip.h"
#include "character/WeaponType/WeaponType.h"

#include <vector>

class cActionMove;
class cEntity;
class cFPEntity;
class cWalkCharEntity;
struct sWalkCharControl;

// Calls into neighbours that are not reachable from here; each one unset does nothing.
struct sWeaponCtrlHooks {
    // The follow camera that targets the character starts its shot kick.
    void (*shotKick)(cWalkCharEntity* owner, float time, float amplitude) = nullptr;
    // The character's AI is told the fire button's state (its ammunition check).
    void (*ammoNotice)(cWalkCharEntity* owner, bool fireDown) = nullptr;
    // The character's turn controller: whether it is free, and a timed turn to angles.
    bool (*turnFree)(cWalkCharEntity* owner) = nullptr;
    void (*turnTo)(cWalkCharEntity* owner, const V3D& angles, float time, int mode) = nullptr;
};
sWeaponCtrlHooks& WeaponCtrlHooks();

// The owner's weapon trace with mask 0xF11 and the world's weapon line mode on
// for it, so that the trace meets the characters and living entities too.
bool TraceWeaponWithEntities(cEntity* owner, float yaw, float pitch, float* range, V3D* point, cEntity** hit);

// Registers the native "ConfirmAnmShot" (once).
void RegisterWeaponNatives();

class cWeaponCtrl : public cBaseScriptType, public cWeaponSlotOwner {
public:
    explicit cWeaponCtrl(cWalkCharEntity* owner);
    ~cWeaponCtrl() override;
    cWeaponCtrl(const cWeaponCtrl&) = delete;
    cWeaponCtrl& operator=(const cWeaponCtrl&) = delete;

    const char* GetTypeName() const override { return "WeapCtrl"; }
    const char* GetDescription() const override { return "WeapCtrl"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // What the slots ask.
    cWeaponType* FindWeaponType(int index) const override;
    int* GetAmmoCount(int kind) override;
    cBaseScriptType* GetSlotOwnerObject() const override;
    bool IsSlotOwnerFirstPlayer() const override;

    // Steps.
    void Update(float dt);
    void UpdateControl();
    // Filtered current and previous fire state, and the raw ones.
    void GetFireButtons(bool* now, bool* prev, bool* rawNow, bool* rawPrev);
    void Fire();
    int Shoot(cWeaponSlot* slot, bool dispersed);
    float PlayShotAnim();
    void PlayShotEnd();
    void UpdateSecondary();
    void ReloadSecondary();
    bool UpdateSwitch(float dt);

    // Slots.
    void SetNumSlots(int count);
    int GetNumSlots() const { return nSlots; }
    // Null (logged) outside 0..count - 1.
    cWeaponSlot* GetSlot(int index);
    cWeaponSlot* GetCurrentSlot() { return IsValidSlot(iSlot) ? m_slots[size_t(iSlot)] : nullptr; }
    bool IsValidSlot(int index) const { return index >= 0 && index < nSlots; }
    void SetDesiredSlot(int index);
    void SetSlot(int index);
    void NextSlot();
    void SelectNextSlot() { NextSlot(); }
    cWeaponType* GetCurrentType();
    // The current type's animation piece ("" without a type).
    const char* GetActionPrefix();
    int GetSlotAmmoSupply(int index);
    int GetAmmo(int kind);
    void SetAmmo(int kind, int count);
    int GetAmmoKinds() const { return int(m_ammo.size()); }

    // Weapon position.
    void GetWeaponPos(V3D* out, int cornerView, bool crouched);
    void GetWeaponPosForView(V3D* out);
    void GetAimPoint(V3D* out, int cornerView, bool crouched) { GetWeaponPos(out, cornerView, crouched); }
    V3D GetSideViewOffset();
    bool IsSecondaryFirstPerson();

    // Zoom.
    void SetZoomLevel(int level);
    void BeginAimInit();
    void CycleZoom();
    void UpdateZoom(float dt);
    void UpdateZoomBlend(float dt);
    void CountShotPress();
    void ApplyZoomPulse(sWalkCharControl& control, float dt);
    bool IsZoomed();
    // Whether the current weapon type keeps a lock target while zoomed.
    bool KeepsLockWhileZoomed();

    // Reloading.
    static bool AutoReloadEnabled(const cWeaponType* type);
    bool CanReload(cWeaponSlot* slot);
    void Reload();
    void RequestReload();
    bool SelectReloadable();
    void UpdatePendingReload();

    // Melee.
    bool MeleeWhenEmpty();
    bool DoMeleeAttack();
    cEntity* RawMeleeAttack();
    cEntity* CheckMeleeTarget(bool turn, bool hit);
    void DoMeleeHit(cEntity* target);
    const char* GetPunchAnm();

    // The shot confirmation of an animation event (selector "0", "1", ... or "").
    void ConfirmShot(const char* selector, bool firstPerson);

    cWalkCharEntity* GetOwner() const { return m_owner; }
    // The linked first-person entity while it is active, else none.
    cFPEntity* GetActiveFP() const;

    // Fields, in their declared order.
    float MeleeTurnTime = 0.0f;
    int nSlots = 0;
    int iSlot = 0;
    int iDesiredSlot = 0;
    bool bHideRequest = false;
    float SwitchTimer = 0.0f;
    int BurstCounter = 0;
    float ZoomProgress = 1.0f;
    float ZoomFactor = 1.0f; // current field-of-view factor
    float ZoomStart = 1.0f;
    int ZoomLevel = 0;
    float ZoomPulsePhase = 0.0f;
    float ZoomLevelFov = 0.0f;
    bool bReloading = false;
    bool bPendingReload = false;
    float RechargeTime = 0.0f;
    int idMainWeapon = 0;
    int idSecondWeapon = 1;
    int FireCounter = 0;
    bool blocked = false;

private:
    void RestartZoomBlend();
    void ZoomOutOnSwitch();
    void StartSwitchStep(bool show);
    bool PlayAction(const char* name, bool force, float* length);
    cActionMove* FindAction(const char* name) const;
    cActionMove* CurrentAction() const;
    bool IsPlayer() const;
    bool SplitSlotMember(const char* name, cWeaponSlot** slot, const char** member);
    bool ParseAmmoMember(const char* name, int* kind) const;

    cWalkCharEntity* m_owner;
    std::vector<cWeaponSlot*> m_slots;
    std::vector<int> m_ammo;
    EntityRef m_lastMeleeBodyPiece;
};
