// cWalkCharEntity ("WalkChar"): the entity of every character that walks,
// the player characters (player index 0..3) and the walking characters
// that AI objects drive (-1).
//
// On top of the living entity it holds a control state (what its player,
// script or AI asks of it this step), a weapon controller and a whip, the
// prefix its locomotion and idle action names are looked up with, the
// collision masks of its movement, a ghost time during which it ignores
// other entities, references to its target, aim and selected entities, and
// the script members, methods and configuration of the character. Each one
// sits in the world's list of walking characters, newest first.
#pragma once

#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/WithLifeEntity.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WeaponCtrl.h"
#include "character/WalkChar/LineLinker.h"
#include "character/WalkChar/PlatformLinker.h"

#include <string>

class cActionMove;
class cWalkCharEntity;

// The hold test a class's ClimbType installs, and its debug drawing.
typedef bool (*WalkCharClimbTestFn)(cWalkCharEntity* character, int mode, float x, float y, float z, float yaw,
                                    V3D* position, float* yawOut, char* kind, int reserved);
typedef void (*WalkCharTraversalDebugFn)(cWalkCharEntity* character);

class cWalkCharEntity : public cWithLifeEntity {
    SCRIPT_CLASS_DECLARE(cWalkCharEntity);

public:
    enum { EXTRA_SUFIX_MAX = 15, SHOT_RECORDS = 5 };

    cWalkCharEntity(const char* name, float x, float y, float z);
    ~cWalkCharEntity() override;

    // Script object: "Weap_" names go to the weapon controller, "InCtrl_"
    // names to the control state, the rest to the living entity.
    const char* GetTypeName() const override { return "WalkChar"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Entity operations.
    const char* GetEntityTypeName() const override { return "WalkChar"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool IsPlayer() const override { return UsrControl >= 0 && UsrControl <= 3; }
    bool IgnoresCollision() const override { return cWithLifeEntity::IgnoresCollision() || GhostTime > 0.0f; }
    bool GetBoundingBox(V3D* min, V3D* max) const override;
    void SetActive(bool active) override;
    void GetAimPoint(V3D* out) const override;
    void SetAngles(const V3D& angles) override;
    void SetVelocity(const V3D& velocity) override;
    float GetRadius() const override;
    void ValidateDefLoop(const char* action) override;
    void ClearSelection() override;
    void SetActClass(const char* name) override;
    void SetPlayerIndex(int index) override;
    // The character's death between the two death settings' script functions.
    void CallOnDeath() override;

    // Player index.
    int GetPlayerIndex() const { return UsrControl; }

    // Ghost time.
    void SetGhostTime(float seconds) {
        if (seconds > 0.0f)
            GhostTime = seconds;
    }
    void ClearGhostTime() { GhostTime = 0.0f; }
    float GetGhostTime() const { return GhostTime; }

    // References.
    void SetTargetEntity(const char* name);
    void SetAimEntity(const char* name);
    cEntity* GetTargetEntity() const { return TgtEntity.Get(); }
    float GetTargetTime() const { return TargetTime; }

    // The action-name prefix.
    void SetActionSet(const char* name);
    const char* GetExtraSufix() const { return ExtraSufix.c_str(); }
    const char* GetActionPrefix() const { return ActionPrefix.c_str(); }
    // The prefix the next movement step builds: the action set set this
    // step already counts.
    std::string CurrentActionPrefix();
    void RebuildActionPrefix();
    // A weapon's show step: the prefix takes the new weapon at once, and the
    // next movement step still sees the change.
    void RefreshWeapon();
    bool IsPrefixChanged() const { return bPrefixChanged; }
    std::string GetPrefixedActionName(const char* name, bool keepDuck) const;
    const char* StripPrefix(const char* name) const;
    bool SetExtraWalkAction(const char* name);
    cActionMove* GetExtraWalkAction() const { return ExtraWalkAction; }

    // Collision masks.
    void SetMoveCollisionFlags(int world, int wall) {
        WorldCollisionMask = world;
        WallCollisionMask = wall;
    }
    int GetMoveCollisionFlags() const {
        return bWallMaskActive || bForceWall ? (WorldCollisionMask | WallCollisionMask) : WorldCollisionMask;
    }
    void SetCollisionEnvironment(bool normal, bool noWall, bool extended, bool noWater);
    int GetWorldCollisionMask() const { return WorldCollisionMask; }
    int GetWallCollisionMask() const { return WallCollisionMask; }

    bool IsValidEnemy(cEntity* other) const;
    float ScoreTarget(cEntity* other) const;
    void UpdateRegeneration(float dt);
    void SetViewAng(const V3D& angles);
    void SetJustViewAng(const V3D& angles) { ViewAng = angles; }
    V3D GetViewAng() const { return ViewAng; }
    V3D GetViewAngVel() const { return ViewAngVel; }
    void SetYModelDisp(float y);
    void SetJustYModelDisp(float y) { YModelDisp = y; }
    float GetYModelDisp() const { return YModelDisp; }
    void EnableDefaultAI(bool enable, const char* description);
    cWalkCharEntity* GetNextWalkCharEntity() const;
    void GetWeaponAimPoint(V3D* out, int side, bool crouched) const;

    // The step (WalkCharMove.cpp): control and camera centre, then the
    // living entity's time-sliced update, whose slots run the movement step.
    void Update() override;
    void UpdateTimers(float dt) override;
    void LoadModel(const char* file, int a, int b, int c, int d, int e) override;
    void MoveStep(float dt);
    void UpdatePeriod(float dt);
    void UpdateCameraCenter(float dt);
    void UpdateStrafer(float dt);
    void UpdateEventCallbacks();
    void UpdateGhostTime(float dt);
    void ApplyPush(float dt);
    bool RequestPush(const V3D& velocity);
    // Another entity overlaps: the separation goes into the velocity.
    void OnCollideEntity(cEntity* other);
    void UpdateEmbeddedActor();
    V3D GetCameraCenter() const { return CamCenter; }

    // The floor (WalkCharGravity.cpp).
    void UpdateGravity(float dt);
    void UpdateFlight(float dt);
    void UpdateAirControl(float dt);
    bool DropToFloor(bool ignoreWater, float depth);
    void PlaceAt(const V3D& point);
    bool TestCharPos(const V3D& point, bool* floorOut, bool* waterOut, bool testEntities, cEntity** objectOut);
    bool GetOnFloorPos(float x, float y, float z, float depth, V3D* out);
    void UpdateLastStepSurface();
    void UpdateLoopSound(float dt);
    void UpdateMoveSound(float dt);

    // What the action controller asks of the character.
    bool IsFalling() const { return isFalling; }
    void SetFalling(bool falling, bool playLanding);
    float GetFloorDist() const { return FloorDist; }
    float GetTimeToExtraRelax() const { return TimeToExtraRelax; }
    bool IsCrouched() const { return isCrouch; }
    void SetCrouched(bool on) { isCrouch = on; }
    // Takes the class's settings when the action controller is built.
    void ApplyActClass(const cActClass* c);
    WalkCharClimbTestFn GetClimbTest() const { return ClimbTestFunc; }
    WalkCharTraversalDebugFn GetTraversalDebug() const { return TraversalDebugFunc; }
    void InstallVeldaneClimbTests();
    void InstallSixClimbTests();
    // Impulse records, the climb probe and the debug view (TraversalProbe.cpp).
    void AddShot(const V3D& origin, const V3D& direction, float strength);
    void AddExplosion(const V3D& centre, float radius, float strength);
    void ApplyExplosionForces();
    void ApplyShotsForces();
    // The hold test from the position with the body yaw, forced or not: the hold and its yaw in degrees.
    bool ClimbCheck(bool forced, V3D* hold, float* yawDegrees);
    bool RayCastEmbeddedActor(const V3D& origin, const V3D& direction, float length, V3D* point, V3D* normal) const;
    void DrawDebug(bool flag);
    // The entity's debug hook: the debug view above.
    void DebugRender() override { DrawDebug(false); }

    // Gait (WalkCharLocomotion.cpp). The predicates read the channel-0
    // action's name without the prefix; all are false without a controller.
    bool PlayWalkAction(const char* name, bool skipInit, const char* fromName);
    void StopWalk();
    void UpdateWalkTurn();
    bool UpdateCrouch();
    bool IsSprintGait() const;
    bool IsForwardGait() const;
    bool IsStrLeftGait() const;
    bool IsStrRightGait() const;
    bool IsStrafeGait() const;
    bool IsBackGait() const;
    bool IsStraightGait() const;
    bool IsSprinting() const;
    bool IsTurn180() const;
    // "Turn", a landing's name ("Fall" from "FallEnd") or empty.
    std::string GetTurnOrLandingName() const;
    bool UsesDisplacement(const cActionMove* action) const;

    // Orientation and idles (WalkCharOrientation.cpp).
    // prefix + "TurnLeft" (direction < 0) or "TurnRight", else prefix + "Turn", else null.
    cActionMove* GetTurnAction(int direction) const;
    void UpdateExtraRelax(float dt, bool free, float turn);
    bool PlayExtraRelax(const char* name);
    void UpdateLean(float dt);
    // The drawn position, lowered or raised while a crouch change eases in.
    V3D GetModelPosition() const override;
    // The drawn view angles, rolled by the corner view when the camera is free.
    V3D GetModelAngles() const override;
    // Places the model with its offsets, shake and line tilt, and steps the strafing lean.
    void PlaceModel(float time) override;
    void PlaceCharacterModel(float time);
    // A mover that turns the character's model sets the direction the body turns towards.
    void MoverSetDirection(const V3D& angles) override { AIWantedAngles = angles; }
    // The view point with angles facing along the view: (-pitch, yaw + pi, roll).
    void GetPositionAndVelocity(V3D* position, V3D* angles) const override;
    // Target selection and the first-person link (WalkCharTargets.cpp).
    virtual void UpdateTargetSelection(float dt);
    // Selects the named entity (none for a name that finds none); only one keeps the selected flag.
    void SetSelectedEntity(const char* name);
    // The aim search in a cone of the angle (radians) with the press distance, count and flag.
    cEntity* GetViewTarget(float angle, float pressDistance, int count, bool flag);
    // The drawing's link to the first-person arms "<player><FPName>" while the view is close.
    virtual void UpdateFirstPersonLink();
    // Block, dodge and buttons (WalkCharButtons.cpp).
    // Plays a dodge, or starts it again on a new push while it runs.
    bool PlayWithPriority(const char* name, bool force);
    // Calls press on a rising edge and release on a falling one, with the character's name.
    void CallOnButtonEdge(bool now, bool before, const cPy_Function& press, const cPy_Function& release);
    void UpdateGrip(float dt);
    // The drawn view angles between the last two steps.
    void Interpolate(bool extrapolate, float fraction) override;

    sWalkCharControl& GetControl() { return owc; }
    const sWalkCharControl& GetControl() const { return owc; }
    cWeaponCtrl* GetWeaponCtrl() const { return oWeapCtrl; }
    cWeaponWhip& GetWhip() { return oWhip; }
    float GetRegenTime() const { return RegenTime; }

    // The weapon's hit test along a segment: the selection box.
    bool WeaponHitTest(const V3D& start, const V3D& end, V3D* point, V3D* normal) const;
    // Puts the character on the level floor below it within the distance (false when none is found).
    bool SnapToFloor(float distance);
    cLinkNode* GetWalkingLink() { return &WalkListNode; }

    // The links to a moving platform and to a traversal line ("oPlatformLinker", "oLineLinker").
    cPlatformLinker PlatformLink;
    cLineLinker LineLink;
    // The line linker carries the character along its line before the living entity's slot work.
    int8_t OnLogicSlot(float step) override;

protected:
    cActCtrlOwner* MakeActOwner() override;

private:
    // Script accessors.
    bool ScrSurface(int* v, bool set);
    bool ScrUsrControl(int* v, bool set);
    bool ScrIgnoreUsrControl(int* v, bool set);
    bool ScrDisableControl(int* v, bool set);
    bool ScrIsFalling(int* v, bool set);
    bool ScrIsWalking(int* v, bool set);
    bool ScrIsCrouch(int* v, bool set);
    bool ScrCanFly(int* v, bool set);
    bool ScrActionPriority(int* v, bool set);
    bool ScrEnableEmbeddedActor(int* v, bool set);
    bool ScrJumpCounter(int* v, bool set);
    bool ScrComboStatus(int* v, bool set);
    bool ScrSlidingAndFallingTime(double* v, bool set);
    bool ScrTimeToCheckClimb(double* v, bool set);
    bool ScrRechargeTime(double* v, bool set);
    bool ScrTimeToExtraRelax(double* v, bool set);
    bool ScrFloorDist(double* v, bool set);
    bool ScrFlyFric(double* v, bool set);
    bool ScrYModelDisp(double* v, bool set);
    bool ScrJustYModelDisp(double* v, bool set);
    bool ScrGhostTime(double* v, bool set);
    bool ScrRunningTime(double* v, bool set);
    bool ScrTimePushingStick(double* v, bool set);
    bool ScrDisplAng(double* v, bool set);
    bool ScrPhyRadius(double* v, bool set);
    bool ScrLocalTimerSpeed(double* v, bool set);
    bool ScrExtraSufix(const char** v, bool set);
    bool ScrWeaponType(const char** v, bool set);
    bool ScrWeaponSufixPart(const char** v, bool set);
    bool ScrWeaponSufix(const char** v, bool set);
    bool ScrCollideEntity(const char** v, bool set);
    bool ScrRagdollContainer(const char** v, bool set);
    bool ScrTgtEntity(const char** v, bool set);
    bool ScrAimEntity(const char** v, bool set);
    bool ScrAutoSelectedEntity(const char** v, bool set);
    bool ScrSelectedEntity(const char** v, bool set);
    bool ScrBlockEnemy(const char** v, bool set);
    bool ScrForceEndWalkAction(const char** v, bool set);
    bool ScrFPSEntity(const char** v, bool set);
    bool ScrExtraWalkAction(const char** v, bool set);
    bool ScrDispVel(double* x, double* y, double* z, double* w, bool set);
    bool ScrViewPos(double* x, double* y, double* z, double* w, bool set);
    bool ScrJustViewPos(double* x, double* y, double* z, double* w, bool set);
    bool ScrRotateAng(double* x, double* y, double* z, double* w, bool set);
    bool ScrViewAng(double* x, double* y, double* z, double* w, bool set);
    bool ScrJustViewAng(double* x, double* y, double* z, double* w, bool set);
    bool ScrOwc(cBaseScriptType** v, bool set);
    bool ScrPlatformLinker(cBaseScriptType** v, bool set);
    bool ScrLineLinker(cBaseScriptType** v, bool set);
    bool ScrWhip(cBaseScriptType** v, bool set);
    bool ScrWeapCtrl(cBaseScriptType** v, bool set);
    bool ScrFPSEntityObj(cBaseScriptType** v, bool set);
    bool ScrLinkedEntityObj(cBaseScriptType** v, bool set);
    bool ScrSelectedEntityObj(cBaseScriptType** v, bool set);
    bool ScrAutoSelectedEntityObj(cBaseScriptType** v, bool set);
    bool ScrNextWalkChar(cBaseScriptType** v, bool set);
    bool ScrBIsFalling(bool* v, bool set);
    bool ScrBIsWalking(bool* v, bool set);
    bool ScrBCharUseDisp(bool* v, bool set);
    bool ScrPerformTurnAnm(bool* v, bool set);
    bool ScrBIsCrouch(bool* v, bool set);
    bool ScrBIsSprinting(bool* v, bool set);
    bool ScrBIsFlying(bool* v, bool set);
    bool ScrUsingWallMask(bool* v, bool set);
    // Script methods.
    int MDeactivateWallCollisionMask(const sArgCollection* args, lua_State* state);
    int MSetFalling(const sArgCollection* args, lua_State* state);
    int MSetCollisionEnvironment(const sArgCollection* args, lua_State* state);
    int MSetNoneCollisionMask(const sArgCollection* args, lua_State* state);
    int MMarkPrevPos(const sArgCollection* args, lua_State* state);
    int MApplyShotsForces(const sArgCollection* args, lua_State* state);
    int MApplyExplosionForces(const sArgCollection* args, lua_State* state);
    int MResetControl(const sArgCollection* args, lua_State* state);
    int MAddExplosionData(const sArgCollection* args, lua_State* state);
    int MAddShotData(const sArgCollection* args, lua_State* state);
    int MCallPreHit(const sArgCollection* args, lua_State* state);
    int MClimbCheck(const sArgCollection* args, lua_State* state);
    int MGetViewTarget(const sArgCollection* args, lua_State* state);
    int MSetFallUsrMoveInactive(const sArgCollection* args, lua_State* state);
    int MUpdateLastStepSurface(const sArgCollection* args, lua_State* state);
    int MCheckAndCallSurfaceChange(const sArgCollection* args, lua_State* state);
    int MTeleportTo(const sArgCollection* args, lua_State* state);
    int MGetOnFloorPos(const sArgCollection* args, lua_State* state);
    int MTestCharPos(const sArgCollection* args, lua_State* state);
    int MSetOnFloor(const sArgCollection* args, lua_State* state);
    int MMergeCollision(const sArgCollection* args, lua_State* state);

    float WorldTime() const;
    void ResolveMove(float dt, bool flying);
    void PushOther(cWalkCharEntity* other);
    void SetLastStepSurface(int surface);
    V3D LimitFlySpeed(V3D velocity, float dt) const;
    void SeparateFrom(cEntity* other, const V3D& otherPosition, bool horizontalOnly, V3D* position) const;
    // The platform the character stands on (WalkCharPlatform.cpp).
    cEntity* GetPlatform() const;
    void ReleasePlatform();
    void ApplyPlatformDisplacement(float dt);
    void SetPlatformLinkPosition();
    // Steps of the gait, orientation, buttons and traversal, built with those parts.
    void UpdateViewRotation(float dt);
    void UpdateOrientation(float dt);
    void UpdateLocomotion(float dt);
    void UpdateBlock(float dt);
    bool IsInGaitNamed(const char* gait) const;
    void UpdateButtonCallbacks(float dt);

public:
    void UpdateTraversalProbe(float dt);

    // Fields, in their declared order (names as scripts see them).
    uint8_t bDoAnimCrouch = 1;
    V3D DebugLastPos;
    uint8_t DebugInCollision = 0;
    int ShotCount = 0;
    float ShotTime = 0.0f, ExplosionTime = 0.0f;
    V3D ExplosionCenter;
    float ExplosionRadius = 0.0f, ExplosionStrength = 0.0f;
    struct sShotRecord {
        V3D origin, direction;
        float strength = 0.0f;
    } ShotRecords[SHOT_RECORDS];
    float PhyRadius = 0.0f;
    void* EmbeddedActor = nullptr;
    void* PhysController = nullptr;
    EntityRef CollideEntity;
    float LastMoveSq = 1000.0f;
    float LookYaw = 0.0f;
    int CameraNode = -1;
    V3D DispVel;
    cWeaponWhip oWhip;
    float GhostTime = 0.0f;
    uint8_t bPrevPosMarked = 0;
    V3D PrevPos;
    uint8_t b90GradesDodge = 1;
    V3D DodgeFakePos;
    uint8_t bUseDodgeFakePos = 0, bDodgeActive = 1;
    float ForcePlayerTestTime = 0.0f;
    cLinkNode WalkListNode;
    float RegenTime = 0.0f;
    int UsrControl = -1;
    V3D ViewAng, ViewAngVel, ViewAngEnd, ViewAngDraw;
    float TimeToExtraRelax = 0.0f;
    float FloorDist = 128.0f;
    float FlyFric = 30.0f;
    int iLastStepSurface = 0, PendingSurface = 0;
    float SlidingAndFallingTime = 0.0f;
    uint8_t isFalling = 0;
    float TimeToCheckClimb = 0.0f;
    uint8_t bWasSprinting = 0, bWasWalking = 0, isWalking = 0;
    float DisplAng = 0.0f, KeptSpeed = 0.0f, KeptDisplAng = 0.0f, KeepRunTimer = 0.0f, StickSpeed = 0.0f;
    float WallStopTimer = 0.0f;
    V3D FallVel;
    float TimePushingStick = 0.0f;
    uint8_t DisableControl = 0;
    cActionMove* ForceEndWalkAction = nullptr;
    cActionMove* DuckEndWalkAction = nullptr;
    cActionMove* ExtraWalkAction = nullptr;
    int ExtraRelaxIndex = 0;
    float YModelDisp = 0.0f;
    cWeaponCtrl* oWeapCtrl = nullptr;
    // Shot, reload and both triggers as the weapon step last saw them.
    uint8_t WeaponStepButtons[4] = {};
    V3D QuakePosFactor, QuakeAngFactor;
    int ComboStatus = 0;
    uint8_t bUsedAirAttack = 0;
    float LastFallTime = 0.0f;
    uint8_t isStrafer = 1;
    float StraferLean = 0.0f, StraferBlend = 0.0f;
    uint8_t bBlocking = 0, bWasBlocking = 0, bPushed = 0;
    V3D PushVel;
    int JumpCounter = 0;
    std::string ActionPrefix;
    std::string ExtraSufix;
    uint8_t bPrefixChanged = 0, bWeaponPrefixChanged = 0;
    float CornerBlend = 0.0f, AimBlend = 1.0f;
    uint8_t bFPSNear = 0;
    EntityRef FPSEntity;
    // The entity that follows this character's animation in the scripted
    // struggles (a web, a rope); set by scripts, empty once it goes.
    EntityRef LinkedEntity;
    cEntity* GetLinkedEntity() const { return LinkedEntity.Get(); }
    void SetLinkedEntity(cEntity* e);
    uint8_t isCrouch = 0;
    float CrouchBlend = 0.0f;
    uint8_t bCharUseDisp = 1;
    float RunTimer = 0.0f, RunningTime = 0.0f;
    uint8_t CameraCenterLeft = 1, bEquilibriumMode = 0, bCheckRelaxStatus = 1;
    cPy_Function FuncDrawScorer;
    // The corner-shot drawing hook: called with the character's name each
    // step while the corner view aims the corner shot ("InitCornerShot" sets
    // it to "!CornerShotDrawTrace", "EndCornerShot" clears it); no script member.
    cPy_Function CornerShotDrawFunc;
    sWalkCharControl owc;
    uint8_t bCheckFPSVisible = 0, bWallMaskActive = 1, bForceWall = 0;
    int WorldCollisionMask = 1050, WallCollisionMask = 32;
    uint8_t bForceRelaxOnStop = 0;
    float TargetTime = 0.0f;
    EntityRef TgtEntity, AimEntity, SelectedEntity;
    uint8_t AutoSelect = 0;
    EntityRef AutoSelectedEntity;
    cPy_Function OutSelectFunc, AbortSelectFunc;
    float SelectDelay = 0.0f;
    EntityRef SelectCandidate;
    float GripRetestStamp = 0.0f, AbortSelectTimer = 0.0f;
    int LastIndicatorItem = 0;
    uint8_t bClimbTestArg = 0;
    float FallUsrMoveInactiveUntil = 0.0f;
    WalkCharClimbTestFn ClimbTestFunc = nullptr;
    WalkCharTraversalDebugFn TraversalDebugFunc = nullptr;
    uint8_t bCallFallEvent = 0, bCallOnSwitchFall = 0;
    float TestInFloorTimer = 0.0f;
    sSphereBoxCache MoveBoxCache;
    V3D CamCenter;
    // The body's turn of the last step over its length (the old yaw minus the new), for the lean.
    float TurnRate = 0.0f;
    // What the AI reads: the wanted orientation angles (the view angles plus
    // the displacement turn, which the body turns towards).
    V3D AIWantedAngles;
    // The body height of the AI's floor tests and the HUD's gauge: the root's
    // height above the floor, as the floor graph's walk tests take it for the class.
    float GetBodyHeight() const { return FloorDist; }
    // The rounds in the weapon controller's current slot; 0 without a slot.
    int GetCurrentSlotAmmo() const;
};

cEntity* MakeWalkCharEntity(const char* name, float x, float y, float z);
// The factory row "WalkChar" and the world's services for walking characters.
void InstallWalkCharClass();
// What EnableDefaultAI makes for a character without an AI object: the AI
// framework installs its character AI; unset, a plain AI object.
typedef cAIObject* (*WalkCharDefaultAIMaker)(cWalkCharEntity* character, const char* description);
void SetWalkCharDefaultAIMaker(WalkCharDefaultAIMaker make);
// The first-person hands' reader of their walking character (WalkCharFPHands.cpp).
void InstallFPHandsReader();
// The view-angle services the object entity's timed move reaches the character through.
void InstallWalkCharMoveServices();
