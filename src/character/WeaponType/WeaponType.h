// cWeaponType: one weapon described once for the whole level, held by the
// world's weapon-type table (numbered by "NumWeapons"); scripts fill its
// members and give it its ten handlers. cWeaponSlot ("WeapSlot"): one place
// of a character's weapon controller, the type it holds and that
// character's state of the weapon (rounds loaded, mode, overrides, aim drift).
//
// A slot asks its controller (cWeaponSlotOwner) for the types and for the
// ammunition counts at every use, so a rebuilt weapon table or ammunition
// array never leaves it pointing into freed memory.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "character/WeaponType/ExtFloat.h"
#include "character/WeaponType/TgtData.h"

// The weapon settings (configuration variables, read at each use).
struct sWeaponConfig {
    float SwitchWeaponInTime = 0.5f, SwitchWeaponOnTime = 0.5f, ZoomPulseSpeed = 0.5f;
    int AutoReload = 1, AutoSelectAndReload = 1;
    float MovementPulseMultiplier = 50.0f;
    int ShotPriority = 21, ReduceShotRateInAI = 0, InfiniteAmmo = 0;
    float ControlFaceSpeedX = 2.5f, ControlFaceSpeedY = 2.5f;
};
sWeaponConfig& WeaponConfig();
// UsrWeaponConfig: the name of a script-based standard weapon configuration.
const char* UsrWeaponConfig();

class cWeaponType : public cBaseScriptType {
public:
    enum eHandler {
        H_SHOT_PRESS,
        H_SHOT_RELEASE,
        H_RELOAD_PRESS,
        H_RELOAD_RELEASE,
        H_ON_SHOT,
        H_ON_MELEE,
        H_ON_MELEE_HIT,
        H_ON_RELOAD,
        H_HOLD_RELOAD,
        H_OUT_OF_AMMO,
        H_COUNT
    };
    enum { ZOOM_FACTORS = 3 };

    cWeaponType();
    cWeaponType(const cWeaponType&) = delete;
    cWeaponType& operator=(const cWeaponType&) = delete;

    // "Weapon #<idx> (<Name>)" (one shared buffer).
    const char* GetDescription() const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    cPy_Function& Handler(int h) { return handlers[h]; }
    static const char* HandlerName(int h);
    // The zoom factor of a level (1..3); 1 outside.
    float GetZoomFactor(int level) const;
    float GetRPM() const { return ShotRate != 0.0f ? 60.0f / ShotRate : 0.0f; }
    void SetRPM(float rpm);
    const char* GetText(const CName& n) const { return n.c_str() ? n.c_str() : ""; }

    CName Name, FPName, FPAnmSet, AnmSufix, ReloadShotSufix, DefComboName;
    int idx = -1;
    int idxAmmo = -1;
    int AmmoLoad = 50;
    int MaxAmmoSupply = 250;
    float ShotRate = 0.1f;
    float ShotDist = 10000.0f;
    float AIRateMult = 1.0f;
    bool UseTgt = true;
    sTgtData TgtData;
    float TgtLooseTarget;
    bool TgtInZoom = false;
    float TgtZoomPulse = 0.0f;
    float TgtCorrect[2];
    float AimSpeedFactor = 0.0f, AimSpeedFactorZoom = 0.0f;
    bool AimZoom = false;
    float AimFollowSpeed = 0.0f, AimFollowSpeedZoom = 0.0f;
    bool bSwitchZoomOut = true;
    float BackMove = 0.0f, BackMoveFactor = 0.5f;
    bool affectCloth = false;
    bool hasAutomatic = false, hasBurstFire = false, hasSemiautomatic = true;
    int BurstNumber = 3;
    float Dispersion = 0.0f; // radians
    int nShots = 1;
    bool bAccurateType = false;
    int ZoomNum = 1;
    float ZoomFactor[ZOOM_FACTORS] = {0.75f, 0.75f, 0.75f};
    bool InstantChange = false;
    bool bFPShotOnSwitch = false, bFPSecondary = false, bShotOnConfirm = false, bFPShotOnConfirm = false;
    bool bPreferredAutoReload = true;
    float ExtraSideViewInZoom = 1.0f;
    float FPReloadTime = 0.0f;
    cPy_Function handlers[H_COUNT];
    sTgtData MeleeTgtData;
    float MeleeTurnTime = 0.3f;
};

class cWeaponSlot;

// What a slot asks of the controller that owns it.
class cWeaponSlotOwner {
public:
    // The world table's type at an index, or none.
    virtual cWeaponType* FindWeaponType(int index) const = 0;
    // The supply count of an ammunition kind, or none outside the array.
    virtual int* GetAmmoCount(int kind) = 0;
    // The character (handler argument) and whether it is player 0.
    virtual cBaseScriptType* GetSlotOwnerObject() const = 0;
    virtual bool IsSlotOwnerFirstPlayer() const = 0;

protected:
    ~cWeaponSlotOwner() = default;
};

class cWeaponSlot : public cBaseScriptType {
public:
    explicit cWeaponSlot(cWeaponSlotOwner* controller = nullptr);
    cWeaponSlot(const cWeaponSlot&) = delete;
    cWeaponSlot& operator=(const cWeaponSlot&) = delete;

    const char* GetTypeName() const override { return "WeapSlot"; }
    const char* GetDescription() const override { return "WeapSlot"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    void SetController(cWeaponSlotOwner* controller) { m_controller = controller; }
    // A negative index empties the slot; an index outside the table is refused (false).
    bool SetType(int index);
    cWeaponType* GetType() const;
    // The supply count of the type's ammunition kind; none without a type or outside the array.
    int* GetSupply() const;
    int GetAmmoSupply() const {
        const int* s = GetSupply();
        return s ? *s : 0;
    }
    void SetAmmoSupply(int count);
    void CheckOutOfAmmo();
    // The slot's own suffix, or its type's ReloadShotSufix.
    const char* GetAnimSufix() const;
    const char* GetPunchAnm() const { return PunchAnm.c_str() ? PunchAnm.c_str() : ""; }
    float GetAIRateMult() const;
    void UpdateDrift(float dt);
    V3D GetDrift() const { return V3D(drift[0].output, drift[1].output, drift[2].output); }
    void SetDriftNoise(float amplitude, float speed, bool setAmplitude);

    char ShotReloadPrefix[2] = {0, 0};
    char TPShotReloadSufix[2] = {0, 0};
    int AmmoLoaded = 0;
    int ShootMode = 0;
    bool bShotConfirm = false;
    bool bOutOfAmmoNotified = false;
    CName PunchAnm;
    CName UsrString;
    float Dispersion = -1.0f;   // radians
    float AIDispersion = -1.0f; // radians
    int nShots = -1;
    float ShotRate = -1.0f;
    CExtFloat drift[3]; // pitch, yaw, roll

private:
    cWeaponSlotOwner* m_controller;
    int m_typeIndex = -1;
    int m_ammoKind = -1;
};
