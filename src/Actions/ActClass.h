// cActClass: the shared description of one kind of animated character, and
// cActClassList: the level's table of classes by name.
//
// Scripts build a class: its reference model (loaded once, kept hidden; node
// indices and measurements come from it), its actions by name, its sounds,
// node modifier and turn-node tables and the long list of character
// settings. Entities never own a class; their action controllers refer to
// it and raise its reference counter. Name lookups are case-sensitive. A
// class or action made under a taken name is kept by its owner (and deleted
// with it) but cannot be found by name. The list exists for one level (and
// while the preload scripts run).
#pragma once

#include "Actions/ActClassCamera.h"
#include "Actions/ActionMove.h"
#include "Actions/FootPosCheck.h"
#include "Actions/NodeModifier.h"
#include "Actions/RagDollDamagePart.h"
#include "Fx/Engine/FXRagDoll.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "platform/physx/NxuStream.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class cSingleTable;

class cActClass : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cActClass);

public:
    enum eSize { SIZE_GIANT = 0, SIZE_LARGE = 1, SIZE_AVERAGE = 2, SIZE_SMALL = 3 };

    explicit cActClass(const char* name);
    ~cActClass() override;
    cActClass(const cActClass&) = delete;
    cActClass& operator=(const cActClass&) = delete;
    const char* GetTypeName() const override { return "ActClass"; }
    const char* GetDescription() const override;
    bool AccessString(const char* name, const char** value, bool set) override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;
    // Script lookups by kind reach the turn-node names through these.
    bool AccessFloat(const char* name, double* value, bool set) override {
        return AccessAny(name, set, nullptr, value, nullptr) == 2 || cBaseScriptType::AccessFloat(name, value, set);
    }
    bool AccessInt(const char* name, int* value, bool set) override {
        return AccessAny(name, set, nullptr, nullptr, value) == 3 || cBaseScriptType::AccessInt(name, value, set);
    }

    const char* GetName() const { return Name.c_str() ? Name.c_str() : ""; }

    // Actions.
    cActionMove* FindAction(const char* name) const;
    cActionMove* CreateAction(const char* name);
    cActionMove* GetFirstAction() const { return m_firstAction; }

    // Model.
    bool SetModelFilePath(const char* path);
    const char* GetModelFilePath() const { return m_modelPath.c_str() ? m_modelPath.c_str() : ""; }
    void SetModelPreset(const char* preset);
    const char* GetModelPreset() const { return m_modelPreset.c_str() ? m_modelPreset.c_str() : ""; }
    CModeloHandle& GetModel() { return m_model; }
    float GetRootToFloorHeight();

    // Sounds.
    void AddSoundRes(const char* path);
    int GetSoundCount() const { return int(m_sounds.size()); }
    const char* GetSoundRes(int n) const; // 1-based; n <= 1 gives the first; null past the end
    void FreeResources();

    void SavePersistentEvents(cSingleTable& table);
    // Stands on the begin tag of the class's block; false with a log line when the stream broke.
    bool LoadPersistentEvents(cSingleTable& table);

    void AddRef() { ++m_refs; }
    void Release() { --m_refs; }
    int GetRefs() const { return m_refs; }

    // Asks DoExtraRelaxCallback (yes without one, else a result above 0).
    bool CanDoExtraRelax(cBaseScriptType* character);
    int GetScoreSwitch() const { return m_scoreSwitch; }
    void SetScoreSwitch(int value) { m_scoreSwitch = value; }

    int GetWhipNode(int i) const { return i >= 0 && i < 4 ? m_whipNodes[i] : -1; }
    cNodeModifierTable& GetWeapMod() { return oWeapMod; }
    cTurnNodeTable& GetTurnNodes() { return oTurnNodes; }
    cFootPosCheck& GetFootPosCheck() { return oFootPosCheck; }

    // Foot lift tables: the foot-row modifier time that lifts a foot by a
    // height (one entry per unit, FootCheck entries). Built by sweeping the
    // foot rows over the model in the first frame of "Relax"; without one
    // (or a model, or the foot nodes) nothing is built and a line is logged.
    void PrecalcFK();
    bool HasFootLiftTables() const { return !m_footLift[0].empty() && !m_footLift[1].empty(); }
    int GetFootLiftSize() const { return int(m_footLift[0].size()); }
    float GetLeftFootLift(float height) const { return FootLift(0, height); }
    float GetRightFootLift(float height) const { return FootLift(1, height); }
    float FootLift(int side, float height) const;

    // Ragdoll description, damage parts and effect ragdoll (ActClassRagdoll.cpp).
    // A ".pxs" physics stream read once; a second path, another extension
    // or a file that does not read changes nothing.
    bool SetRagDollFilePath(const char* path);
    const char* GetRagDollFilePath() const { return m_ragdollPath.c_str() ? m_ragdollPath.c_str() : ""; }
    // Null while no description was read.
    const NxuPhysicsCollection* GetRagdollImport() const { return m_ragdollImport.get(); }
    cRagDollDamagePart* AddRagDollDamage();
    // The part of the body name cut at its last '_', made when missing.
    cRagDollDamagePart* GetRagDollDamage(const char* name);
    // The part of exactly that name, made when missing.
    cRagDollDamagePart* GetRagDollDamageClass(const char* name);
    int GetRagDollDamageCount() const { return int(m_damageParts.size()); }
    void BuildEffectRagdoll();
    cFXRagDoll& GetEffectRagdoll() { return m_fxRagdoll; }
    bool AccessRagDollFilePath(const char** value, bool set);
    int ScriptAddRagDollDamage(const sArgCollection* args, lua_State* state);
    int ScriptGetRagDollDamage(const sArgCollection* args, lua_State* state);
    int ScriptGetRagDollDamageClass(const sArgCollection* args, lua_State* state);
    cBaseScriptType* GetDefaultRagDollDamageObject() { return &oDefaultRagDollDamage; }
    cRagDollDamagePart oDefaultRagDollDamage;

    // Script members.
    int ScriptNewAct(const sArgCollection* args, lua_State* state);
    int ScriptGetAct(const sArgCollection* args, lua_State* state);
    int ScriptDel(const sArgCollection* args, lua_State* state);
    int ScriptGetSoundRes(const sArgCollection* args, lua_State* state);
    int ScriptSavePersistentEvents(const sArgCollection* args, lua_State* state);
    int ScriptLoadPersistentEvents(const sArgCollection* args, lua_State* state);
    int ScriptForcePush(const sArgCollection* args, lua_State* state);
    int ScriptPrecalcFK(const sArgCollection* args, lua_State* state);
    bool AccessSize(const char** value, bool set);
    bool AccessDefAction(const char** value, bool set);
    bool AccessModelFilePath(const char** value, bool set);
    bool AccessModelPreset(const char** value, bool set);
    bool AccessAddSoundRes(const char** value, bool set);
    bool AccessSoundNode(const char** value, bool set);
    bool AccessRagDollWeightModifier(double* value, bool set);
    bool AccessSoundDispX(double* value, bool set) { return Component(&SoundDisp.x, value, set); }
    bool AccessSoundDispY(double* value, bool set) { return Component(&SoundDisp.y, value, set); }
    bool AccessSoundDispZ(double* value, bool set) { return Component(&SoundDisp.z, value, set); }
    bool AccessNode(int* index, const char** value, bool set);
    bool AccessGrabNode(const char** v, bool set) { return AccessNode(&GrabNode, v, set); }
    bool AccessHitNode(const char** v, bool set) { return AccessNode(&HitNode, v, set); }
    bool AccessHookNode(const char** v, bool set) { return AccessNode(&HookNode, v, set); }
    bool AccessLeftFootNode(const char** v, bool set) { return AccessNode(&LeftFootNode, v, set); }
    bool AccessRightFootNode(const char** v, bool set) { return AccessNode(&RightFootNode, v, set); }
    bool AccessAINodeVision(const char** v, bool set) { return AccessNode(&AI_NodeVision, v, set); }
    cBaseScriptType* GetFirstActionObject() const { return m_firstAction; }
    cBaseScriptType* GetWeapModObject() { return &oWeapMod; }
    cBaseScriptType* GetFirstPersonObject() { return GetFirstPersonData(); }
    cBaseScriptType* GetTurnNodesObject() { return &oTurnNodes; }
    cBaseScriptType* GetFootPosCheckObject() { return &oFootPosCheck; }
    const char* GetNameText() const { return GetName(); }

    CName Name;
    float RagDollWeightModifier = 1.0f;
    int Size = SIZE_AVERAGE;
    // A ragdoll description was read (filled by the ragdoll description).
    bool hasRagdoll = false;
    // Half extents of the body for box queries (measured with the ragdoll description).
    V3D bodyExtents;

    // Node indices in the class model (-1: none).
    int GrabNode = -1, HitNode = -1, HookNode = -1, LeftFootNode = -1, RightFootNode = -1, AI_NodeVision = -1;
    int SoundNode = -1;

    // Character settings.
    V3D SelectionBox, SoundDisp, AI_OffsetNodeVision;
    V3D CenterMove, CenterPC, CenterAim, Center3Aim;
    float Radius = 60.0f, SRadius = 10.0f, HiCapsule = 0.0f, LoCapsule = 0.0f, Mass = 70.0f, ModelSize = 1.0f;
    float YModelDisp = 0.0f, ForcedFloorDist = 0.0f, DispCrouch = 0.0f, Gravity = 0.0f, StandUpSpeed = 0.0f;
    float SelectionYDisp = 0.0f, ChanInterp = 0.0f, InitEndWalkInterpFactor = 2.0f, WalkRunInterpFactor = 2.0f;
    float MinTimeWalking = 0.3f, MinTimeToExtraRelax = 5.0f, MaxTimeToExtraRelax = 2.0f, SprintTimeTrigger = 0.0f;
    float MaxSprintTime = -1.0f, MinFallDist = 30.0f, SlideFallLimit = 0.0f, SlideFallLimitBreak = 0.0f;
    float FallSoundVol = 0.0f, TurnAngLimit;
    float FlyHighSpeed = 1500.0f, FlyAccel = 600.0f, FlyFric = 3.0f, FlySpeed = 1000.0f, FlyFallAccel = 200.0f;
    float BarRadius = 100.0f, ClimbX = 20.0f, ClimbY = 150.0f, ClimbZ = 80.0f, ClimbTolerance = 15.0f;
    float ClimbBorder = 15.0f, ClimbFloorDist = 200.0f, ClimbWallFoot = 90.0f, HangFallTime = 0.5f;
    float HangAutoFallDist = 455.0f, HangMidMinVel = 550.0f, HangJumpCornerUTestX = 400.0f;
    float HangJumpCornerUTestY = 200.0f, HangJumpCornerTestX = 500.0f, HangJumpBackTestZ = 460.0f;
    float HangJumpBackUTestY = 200.0f, HangJumpBackUTestZ = 260.0f;
    float FootNodeDist = 0.0f, FootCheck = 0.0f, FootEpsilon = 3.0f, FootSpeed = 20.0f, FootModSpeed = 1.0f;
    float UserSlotTime = 1.0f / 60.0f, VisibleSlotTime = 0.04f, HiddenNearSlotTime = 0.04f;
    float HiddenFarSlotTime = 0.1f, RCVisibleSlotTime = 0.1f, RCHiddenSlotTime = 0.2f;
    int Life = 100;
    float RegenStep = 0.0f, RegenStepEasy = 0.0f, RegenStepHard = 0.0f;
    int FootStepType = 1, PretransformChan = 0, UseWhip = 0, WeaponSlots = 1, NumRagDollDeathColSounds = 1;
    uint8_t CanBePushed = 1, SkipInitOnChange = 1, CanFly = 0, SpecialReady = 1, CanJump = 1, SpecialPlusReady = 1;
    uint8_t CheckOnTrigger = 0, SprintOnDoubleTap = 0, CreateRagDollParts = 1, StrafeChar = 1, DeadFPS = 0;
    uint8_t UseFXRagdoll = 1, Discardable = 0, UseParrying = 0, HugeChar = 0, UseRagdollToDie = 0;
    uint8_t bShowLifeBar = 0, DynamicRagdoll = 0, bStopOnWall = 0, bIntensiveOnPlatform = 0;
    CName ClimbType, FallSound, RagDollSound, RagDollDeathColSound;
    // Whether the squad orders are open to this class: one of the two low
    // bits set makes the main (resp. side) order available; 0 unless set.
    int MainOrderState = 0, SideOrderState = 0;
    // World time of the class's last "SEMIQUAVER" sound event (far back at first, so the first one plays).
    float LastSemiquaverTime = -1.0e9f;
    // No action class carries a condition script, so the condition holds for every entity.
    bool TestCondition(const cBaseScriptType* entity) const {
        (void)entity;
        return true;
    }

    // Script functions.
    cPy_Function HitPress, HitRelease, UsePress, UseRelease, JumpPress, JumpRelease, ShotPress, ShotRelease;
    cPy_Function SpecialPress, SpecialRelease, SpecialPressPlus, SpecialReleasePlus, ParryPress, ParryRelease;
    cPy_Function GripAction, GripPress, GripRelease, AreaAttackPress, AreaAttackRelease, RangedAttackPress;
    cPy_Function RangedAttackRelease, DirectionalAttackPress, DirectionalAttackRelease, ShiftHitPress;
    cPy_Function ShiftHitRelease, ShiftUsePress, ShiftUseRelease, ShiftJumpPress, ShiftJumpRelease;
    cPy_Function ShiftShotPress, ShiftShotRelease, ShiftSpecialPress, ShiftSpecialRelease, ShiftSpecialPressPlus;
    cPy_Function ShiftSpecialReleasePlus, ShiftParryPress, ShiftParryRelease, ShiftGripPress, ShiftGripRelease;
    cPy_Function ShiftAreaAttackPress, ShiftAreaAttackRelease, ShiftRangedAttackPress, ShiftRangedAttackRelease;
    cPy_Function ShiftDirectionalAttackPress, ShiftDirectionalAttackRelease, FlashlightPress, FlashlightRelease;
    cPy_Function FreeCameraPress, FreeCameraRelease, TakeSpecialPress, TakeSpecialRelease, TakeSpecialPressPlus;
    cPy_Function TakeSpecialReleasePlus, DigitalUpPress, DigitalUpRelease, DigitalDownPress, DigitalDownRelease;
    cPy_Function DigitalLeftPress, DigitalLeftRelease, DigitalRightPress, DigitalRightRelease;
    cPy_Function OSide, dblOSide, HoldOSide, OMain, dblOMain, HoldOMain, SwitchChar, HoldSwitchChar, HoldReload;
    cPy_Function PressLink, HoldLink;
    cPy_Function DoExtraRelaxCallback, OnFall, OnSwitchFall, OnSwitchAnmGroup, OnSlideFallLimit;
    cPy_Function OnSlideFallLimitBreak, OnSurfaceChange, OnWalkSwitch, OnSprintSwitch, OnDoubleTap, OnShot;
    cPy_Function OnSufixChange, OnBar, OnRope, OnClimb, OnForcePush, OnCreate, OnCreateRagDoll, OnPreHit;
    cPy_Function OnDamage, OnDeath, OnCrazySwitch, OnPowerCrystalBegin, OnPowerCrystalDamage, OnFreeResources;

    cActionMove* DefAction = nullptr;
    sActClassCamera Camera;
    // Created on first use.
    cActClassFP* GetFirstPersonData();

private:
    static bool Component(float* field, double* value, bool set) {
        if (set)
            *field = float(*value);
        else
            *value = *field;
        return true;
    }

    std::map<std::string, cActionMove*> m_actions;
    cActionMove* m_firstAction = nullptr;
    cActionMove* m_lastAction = nullptr;
    CName m_modelPath, m_modelPreset;
    CModeloHandle m_model;
    std::vector<CName> m_sounds;
    int m_refs = 0;
    int m_whipNodes[4] = {-1, -1, -1, -1};
    int m_scoreSwitch = 2;
    cNodeModifierTable oWeapMod;
    cTurnNodeTable oTurnNodes;
    cFootPosCheck oFootPosCheck;
    std::vector<float> m_footLift[2];
    cActClassFP* m_fp = nullptr;
    CName m_ragdollPath;
    std::unique_ptr<NxuPhysicsCollection> m_ragdollImport;
    std::vector<std::unique_ptr<cRagDollDamagePart>> m_damageParts;
    cFXRagDoll m_fxRagdoll;
};

class cActClassList {
public:
    cActClassList() = default;
    virtual ~cActClassList();
    cActClassList(const cActClassList&) = delete;
    cActClassList& operator=(const cActClassList&) = delete;

    cActClass* CreateClass(const char* name);
    cActClass* FindClass(const char* name) const;
    bool DeleteClass(const char* name);

private:
    std::map<std::string, cActClass*> m_table;
    // Classes made under a taken name: never found, deleted with the list.
    std::vector<cActClass*> m_unlisted;
};

// The global list; null while none exists.
cActClassList* GetActClassList();

// The class of that name in the global list, or null.
cActClass* FindActClass(const char* name);
