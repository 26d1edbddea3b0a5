// The walking character's configuration variables (see WalkCharConfig.h).
#include "character/WalkChar/WalkCharConfig.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"

sWalkCharConfig& WalkCharConfig() {
    static sWalkCharConfig config;
    return config;
}

namespace {

sWalkCharConfig& C() {
    return WalkCharConfig();
}

const int kCfg = GV_PRG_CFG | GV_COMMAND | GV_CONSOLE;

cIGvar PhysXTestControllerGvar("PhysXTestController", &C().PhysXTestController, 0, "Char controller test");
cFGvar PadTurnSpeedGvar("PadTurnSpeed", &C().PadTurnSpeed, GV_PRG_CFG, "Aditional rotation for pad controllers.\n");
cFGvar WalkCameraCenterGvar("WalkCameraCenter", &C().WalkCameraCenter, GV_PRG_CFG,
                            "0 is none else is the time to back to the standard view.\n");
cIGvar PadAcurateLockGvar("PadAcurateLock", &C().PadAcurateLock, GV_PRG_CFG,
                          "0 Hit the real center - 1 Allways hit the locked enemy.");
cIGvar AlwaysRunGvar("AlwaysRun", &C().AlwaysRun, GV_PRG_CFG, "1 allways run, 0 allways walk.");
cFGvar CharGravFallGvar("CharGravFall", &C().CharGravFall, 0, "Characters Gravity falling");
cFGvar CharGravFallActGvar("CharGravFallAct", &C().CharGravFallAct, 0, "Characters Gravity falling pressing jump");
cFGvar CharGravJmpGvar("CharGravJmp", &C().CharGravJmp, 0, "Characters Gravity jumping");
cFGvar CharGravJmpActGvar("CharGravJmpAct", &C().CharGravJmpAct, 0, "Characters Gravity jumping pressing jump");
cFGvar EnergyRechargeTimeGvar("EnergyRechargeTime", &C().EnergyRechargeTime, 0, "Time to recharge the full energy...");
cFGvar AbortSelectDistanceGvar("AbortSelectDistance", &C().AbortSelectDistance, 0,
                               "At this distance (from the center), the selection must be reseted.");
cFGvar CharUsrPushSpeedGvar("CharUsrPushSpeed", &C().CharUsrPushSpeed, 0,
                            "Speed in cm/seg used to push characters....");
cIGvar EnergyBarActiveGvar("EnergyBarActive", &C().EnergyBarActive, 0, "if 0, the energy bar action is disable.");
cFGvar CharProcessReductionGvar("CharProcessReduction", &C().CharProcessReduction, 0,
                                "Beyon this distance, the processing speed will be reduced if no visible.");
cFGvar TimeToAbortSelectCharGvar("TimeToAbortSelectChar", &C().TimeToAbortSelectChar, 0,
                                 "Time to call AbortSelectFunc in chars if inactive.");
cFGvar FallSoundVelGvar("FallSoundVel", &C().FallSoundVel, 0, "Beyond this fallspeed, the fallsound will run...");
cFGvar SndLoopCharNPCMulGvar("SndLoopCharNPCMul", &C().SndLoopCharNPCMul, 0,
                             "Multiplicador de volumen para los loops de los npcs");
cFGvar FactorImpBodyGvar("FactorImpBody", &C().FactorImpBody, 0, "Factor impulse to body in collision");
cFGvar CornerZAngGvar("CornerZAng", &C().CornerZAng, 0, "Rotation Angle turning a corner");
cFGvar KeepRunTimeGvar("KeepRunTime", &C().KeepRunTime, 0, "Keeps the run timer.");
cFGvar GripRetestTimeGvar("GripRetestTime", &C().GripRetestTime, 0, "Time to re-test the grip.");
cFGvar StopWalkTimeGvar("StopWalkTime", &C().StopWalkTime, 0, "Time to stop the character advance if a wall is found");
cFGvar StopWalkSpeedGvar("StopWalkSpeed", &C().StopWalkSpeed, 0,
                         "Speed to stop the character advance if a wall is found\n");
cFGvar DodgeDashTimeGvar("DodgeDashTime", &C().DodgeDashTime, 0, "Time charging in block to launch dash");
cFGvar DeathZoneWhipGvar("DeathZoneWhip", &C().DeathZoneWhip, 0,
                         "While in a whip move won't start moving if not outside of dead zone.");
cFGvar CharLockLostTargetGvar("CharLockLostTarget", &C().CharLockLostTarget, 0,
                              "Time remaining locked the enemy when out of boundary.");
cFGvar CharZoomFactorGvar("CharZoomFactor", &C().CharZoomFactor, 0, "Fov zoom modification factor.");
cFGvar CharZoomTimeGvar("CharZoomTime", &C().CharZoomTime, 0, "Fov zoom modification time.");
cFGvar CharCrouchTimeGvar("CharCrouchTime", &C().CharCrouchTime, 0, "Crouch camera modification time.\n");
cIGvar CrouchWalkUpGvar("CrouchWalkUp", &C().CrouchWalkUp, 0, "Will get up if crouch in fps.");
cFGvar CharAimLooseTargetGvar("CharAimLooseTarget", &C().CharAimLooseTarget, 0,
                              "if PadAimMode == 1 is the loose target angle(radians)\n");
cFGvar Turn180FactorGvar("Turn180Factor", &C().Turn180Factor, 0, "percentage of 180 turn.");
cIGvar AidedAimGvar("AidedAim", &C().AidedAim, kCfg, "1 if uses the aided aim system.");
cFGvar CameraAimSwitchVelGvar("CameraAimSwitchVel", &C().CameraAimSwitchVel, 0,
                              "Camera interpoation speed between the aim position and the target position");
cSGvar UsrCharTypeGvar("UsrCharType", "Kestrel", 0, "default character");
cFGvar JumpForceModifierGvar("JumpForceModifier", &C().JumpForceModifier, 0, "Jump force modifier");
cFGvar WalkMassAffectGvar("WalkMassAffect", &C().WalkMassAffect, 0, "Jump force modifier");
cIGvar ShowWalkCharEntitiesDebugNamesGvar("ShowWalkCharEntitiesDebugNames", &C().ShowWalkCharEntitiesDebugNames, 0,
                                          "Shows the entities names for all 'WalkChar' entities");
cFGvar CharMaxUpSpeedGvar("CharMaxUpSpeed", &C().CharMaxUpSpeed, 0, "Maximun speed for the player floor reposs.\n");
cFGvar CrouchDownToleranceGvar("CrouchDownTolerance", &C().CrouchDownTolerance, 0,
                               "In Centimeters the tolerance to crouch a character.\n");
cFGvar StandUpToleranceGvar("StandUpTolerance", &C().StandUpTolerance, 0,
                            "In Centimeters the tolerance to crouch a character.\n");
cFGvar XtraRelaxViewTestDistGvar("XtraRelaxViewTestDist", &C().XtraRelaxViewTestDist, 0,
                                 "In Centimeters the distance to check the valid view relax animation.\n");
cPyGvar OnDeathCharGvar("OnDeathChar", "", 0, "Called every Death Character");
cPyGvar OnBeforeDeathCharGvar("OnBeforeDeathChar", "", 0,
                              "Called every Death Character before any other death function");
cBGvar IsKestrelTiredGvar("IsKestrelTired", &C().IsKestrelTired, 0, "\xC2\xBFIs Kestrel Tired?");

} // namespace

cPy_Function& OnDeathCharFunction() {
    return OnDeathCharGvar.GetFunction();
}

cPy_Function& OnBeforeDeathCharFunction() {
    return OnBeforeDeathCharGvar.GetFunction();
}

const char* UsrCharType() {
    return UsrCharTypeGvar.GetValue();
}
