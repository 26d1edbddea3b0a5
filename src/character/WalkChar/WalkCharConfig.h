// Configuration of the walking character: the values its configuration
// variables bind to (read at each use, so the console's changes count).
#pragma once

class cPy_Function;

struct sWalkCharConfig {
    int PhysXTestController = 0;
    float PadTurnSpeed = 1.0f, WalkCameraCenter = 120.0f;
    int PadAcurateLock = 1, AlwaysRun = 1;
    float CharGravFall = 2940.0f, CharGravFallAct = 2940.0f, CharGravJmp = 2940.0f, CharGravJmpAct = 2940.0f;
    float EnergyRechargeTime = 15.0f, AbortSelectDistance = 100.0f, CharUsrPushSpeed = 100.0f;
    int EnergyBarActive = 1;
    float CharProcessReduction = 2000.0f, TimeToAbortSelectChar = 30.0f, FallSoundVel = 600.0f;
    float SndLoopCharNPCMul = 1.0f, FactorImpBody = 0.25f, CornerZAng = 0.1f, KeepRunTime = 0.25f;
    float GripRetestTime = 1.0f, StopWalkTime = 0.5f, StopWalkSpeed = 0.4f, DodgeDashTime = 0.5f;
    float DeathZoneWhip = 0.85f, CharLockLostTarget = 1.0f, CharZoomFactor = 0.5f, CharZoomTime = 0.25f;
    float CharCrouchTime = 0.5f;
    int CrouchWalkUp = 1;
    float CharAimLooseTarget = 0.25f, Turn180Factor = 0.8f;
    int AidedAim = 1;
    float CameraAimSwitchVel = 2.0f, JumpForceModifier = 0.1f, WalkMassAffect = 200.0f;
    int ShowWalkCharEntitiesDebugNames = 0;
    float CharMaxUpSpeed = 500.0f, CrouchDownTolerance = 8.5f, StandUpTolerance = 4.0f, XtraRelaxViewTestDist = 500.0f;
    bool IsKestrelTired = false;
};
sWalkCharConfig& WalkCharConfig();
cPy_Function& OnDeathCharFunction();
cPy_Function& OnBeforeDeathCharFunction();
const char* UsrCharType();
