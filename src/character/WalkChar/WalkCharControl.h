// sWalkCharControl: what a walking character's controller (the player's
// input, a script or an AI) asks of it in the current step.
//
// Buttons keep a current and a previous byte; the owner closes each step
// with ResetSlot, so a press is current set with previous clear. Presses of
// nineteen named buttons and stick directions also collect in FlagPress,
// where they stay until a script clears them by name. The record holds the
// locked target and a physics hot spot on it as entity references, so a
// target that dies reads as none.
#pragma once

#include "Entities/Entity.h"
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>

class cActionMove;
class cFollowCamEntity;
class cWalkCharEntity;

// The world-wide team-control callback, which the area manager installs:
// while it answers true the control input takes its team-control variant
// (the two order buttons trade places). None installed answers false.
using TeamControlCallback = bool (*)();
void SetTeamControlCallback(TeamControlCallback callback);
bool TeamControlSwitched();

// One button of either set: current and previous value (0 or 1).
struct sCtrlButton {
    uint8_t now = 0, prev = 0;
    bool Pressed() const { return now && !prev; }
};

struct sWalkCharControl : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(sWalkCharControl);

    enum { FLAG_COUNT = 19 };
    // Buttons of the plain set, then the same names of the other set.
    enum eButton {
        B_JUMP,
        B_HIT,
        B_SHOT,
        B_USE,
        B_SWITCH_WEAPON,
        B_SPECIAL,
        B_SPECIAL_PLUS,
        B_TAKE_SPECIAL,
        B_TAKE_SPECIAL_PLUS,
        B_AREA_ATTACK,
        B_DIRECTIONAL_ATTACK,
        B_PARRY,
        B_GRIP,
        B_RANGED_ATTACK,
        B_LINK,
        B_RELOAD,
        B_FLASHLIGHT,
        B_FREE_CAMERA,
        B_COUNT
    };
    enum eOtherButton {
        S_HIT,
        S_JUMP,
        S_USE,
        S_SHOT,
        S_AREA_ATTACK,
        S_DIRECTIONAL_ATTACK,
        S_RANGED_ATTACK,
        S_PARRY,
        S_GRIP,
        S_LINK,
        S_RELOAD,
        S_SWITCH_WEAPON,
        S_SPECIAL,
        S_SPECIAL_PLUS,
        S_COUNT
    };
    enum eHold { H_OSIDE, H_OMAIN, H_SWITCH_CHAR, H_LINK, H_RELOAD, H_COUNT };

    sWalkCharControl();
    ~sWalkCharControl() override;
    sWalkCharControl(const sWalkCharControl&) = delete;
    sWalkCharControl& operator=(const sWalkCharControl&) = delete;
    const char* GetTypeName() const override { return "sWalkCharControl"; }

    void Reset(bool full);
    void SetIgnoreUserControl(bool on);
    void ResetSlot();
    void AddFlagPresses();
    // By name, case ignored; an unknown name is logged and answers false.
    bool IsFlagPress(const char* name);
    void ResetFlagPress(const char* name);
    bool IsFlagBitSet(int bit) const { return bit >= 0 && bit < FLAG_COUNT && (FlagPress >> bit) & 1u; }
    void ClearFlagBit(int bit) {
        if (bit >= 0 && bit < FLAG_COUNT)
            FlagPress &= ~(1u << bit);
    }
    static const char* GetFlagName(int bit);
    void ResetTakeSpecial();
    void SetLockTarget(cEntity* entity, const char* reason);
    void BlockOnHotSpot(cEntity* body);
    V3D GetLockPoint();
    bool HasLiveLockTarget() const;
    V3D GetLockAimAngles(cEntity* character) const;
    bool IsHoldMenuOpen() const;
    bool WasHoldMenuOpen() const;
    void ResetRelaxTime();
    bool IsRelaxDue() const;
    void TickShootTimer(float dt);
    // The player's step: the "Walk" actions of the character's player slot
    // turned into this record (WalkCharControlUpdate.cpp).
    void Update(cWalkCharEntity* character, float dt);
    // The active ("Shift" when shift) set's shot actions beyond 0.15, unless shots are blocked.
    bool IsShotDown(int slot, bool shift) const;
    // Slow-down and pull of the view towards an aim target, with the weapon type's factors.
    void ApplyAimBrake(cWalkCharEntity* character, cEntity* target, float slowDown, float pull, float dt);
    static bool IsOnFixedCamera(cWalkCharEntity* character);
    cEntity* GetLockTarget() const { return LockTarget.Get(); }
    cEntity* GetHotSpot() const { return HotSpot.Get(); }
    // The hold test of one of the five timers against TimeToHoldingToMenu.
    bool HoldTest(int hold) const;

    sCtrlButton& Button(int b) { return buttons[b]; }
    sCtrlButton& Other(int b) { return others[b]; }

    // Axes and view.
    float HRot = 0, VRot = 0, RelaxTime = 0;
    float PrevWalk = 0, PrevStr = 0, PrevUp = 0;
    float UsrWalk = 0, UsrStr = 0, UsrUp = 0;
    float Walk = 0, Str = 0, Up = 0;
    float WorldControlAng = 0;
    float FixedCamHRot = 0, FixedCamVRot = 0;
    float UsrMoveLen = 0, TurnAccel = 0;

    sCtrlButton buttons[B_COUNT];
    sCtrlButton others[S_COUNT];

    // Weapons and triggers.
    float MainWeaponTrigger = 0, SecondWeaponTrigger = 0;
    float PrevMainWeaponTrigger = 0, PrevSecondWeaponTrigger = 0;
    sCtrlButton MainWeaponShoot, SecondWeaponShoot;
    uint8_t MainTriggerFirst = 0, SecondTriggerFirst = 0;
    uint8_t MainTriggerHeld = 0, SecondTriggerHeld = 0;
    uint8_t BlockShot = 0, BlockReload = 0;
    float LShTimer = 0;
    uint8_t IsAiming = 0;
    // Set and cleared by the weapon controller: switch toward the main or the secondary weapon.
    bool SwitchToMain = false, SwitchToSecond = false;

    // Modes.
    uint8_t Shift = 0, Crouch = 0, Sprint = 0, LockUsrSprint = 0, UseFPS = 0, Lock = 0;
    uint8_t ForceCenterCameraVal = 0, CenterCameraPress = 0, LockHeld = 0, SpecialsInverted = 0;
    uint8_t ForceSwitchCharMenu = 0;
    sCtrlButton DoubleTap;
    float TapTime = 0, TapAngle = 0;
    int CornerView = 0;
    uint8_t IgnoreUserControl = 0;

    // Digital pad and hold menus.
    sCtrlButton DigitalUp, DigitalDown, DigitalLeft, DigitalRight;
    sCtrlButton OSide, OMain, SwitchChar;
    float TimeOSidePressed = 0, TimeOMainPressed = 0, TimeSwitchCharPressed = 0, TimeLinkPressed = 0,
          TimeReloadPressed = 0;
    uint8_t PrevHold[H_COUNT] = {0, 0, 0, 0, 0};
    uint8_t HoldMenuOpen = 0;

    // Targeting.
    EntityRef LockTarget, HotSpot;
    float LockTimer = 0;

    // Camera reference of camera-relative movement.
    float RefWalk = 0, RefStr = 0;
    EntityRef RefCamera;
    float RefYaw = 0;
    uint8_t ResetRef = 1;

    uint32_t FlagPress = 0;
    cPy_Function OverrideControls;

private:
    void SampleButtons(cWalkCharEntity* character, int slot, float dt);
    void CameraRelativeMove(cWalkCharEntity* character, cFollowCamEntity* followCam, const cActionMove* action);
    void ApplyViewLimits(const cActionMove* action, float relativeYaw, float dt);
    void UpdateHoldMenus(cWalkCharEntity* character, int slot, float dt);
    void UpdateDoubleTap(float dt);
    float HoldTime(int hold) const;
    template <uint8_t sWalkCharControl::*F> bool ByteMember(int* value, bool set);
    template <sCtrlButton sWalkCharControl::*F> bool CurrentMember(int* value, bool set);
    template <float sWalkCharControl::*F> bool FloatMember(double* value, bool set);
    template <float sWalkCharControl::*F> bool FloatReadMember(double* value, bool set);
    bool DoubleTapMember(int* value, bool set);
    bool DigiMenMember(int* value, bool set);
    bool CornerViewMember(int* value, bool set);
    bool ResetSlotMember(int* value, bool set);
    bool WorldControlAngMember(double* value, bool set);
    int ScriptIsFlagPress(const sArgCollection* args, lua_State* state);
    int ScriptResetFlagPress(const sArgCollection* args, lua_State* state);
    int ScriptResetTakeSpecial(const sArgCollection* args, lua_State* state);
};

// Configuration of the control state (declared with it).
struct sWalkCharControlConfig {
    float TimeToHoldingToMenu = 0.3f;
    int InvertCharAxisControl = 0, AimBrake = 1, AimBrakeFollow = 1, AimBrakeSpeed = 1, HoldCornerView = 1;
    int AdvancedTeamOrders = 1, UseUsrSideView = 0, CrouckKeepPressed = 0;
    float DoubleTapTimeCheck = 0.3f, LastShootTolerance = 0.25f, FirstShootTolerance = 1.25f, HitTolerance = 0.001f;
    float CamFallSpeedControl = 3000.0f, CamFallMaxControl = 2.0f, TurnAccelTime = 1.5f;
    float MaxTurnAccelSpeed = 3.0f, MinTurnAccelSpeed = 1.0f, FullRotSpeed = 1.0f, VRotSpeed = 0.5f, HRotSpeed = 1.0f;
    int VRotAccel = 0, HRotAccel = 1;
};
sWalkCharControlConfig& WalkCharControlConfig();
