// The camera configuration variables (see CameraVars.h).
#include "Entities/Camera/CameraVars.h"

#include "Entities/ArrowIndicator.h"
#include "Entities/Camera/CameraEntities.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"

// Keeps the single CameraVars instance and publishes its fields under names, so that camera code
// reads and writes plain members while scripts and the console go through the Gvar objects. Each
// Gvar is given the address of a field of that instance, so both sides work on the same storage
// and nothing has to be copied between them. The instance is a function static, built on the first
// call, which lets initialisers in other source files call CamV() whatever order the files start
// in. The accessors at the end hand out single values to callers that need no more.
CameraVars& CamV() {
    static CameraVars v;
    return v;
}

namespace {
// Must stay above the Gvars: objects in one source file are initialised in order of declaration,
// and each Gvar below takes an address through this reference.
CameraVars& V = CamV();
// Defaults kept apart from the values so that a reset restores them.
const CameraVars D;
// A string Gvar takes its default by address, so the default strings are file-scope objects that
// live as long as the Gvars do, and they are declared ahead of them so that they are built first.
std::string g_testFixedCameraCharDefault, g_currentCamNameDefault;
// Copied from D rather than V, so a later change of the node names in use does not change what a
// reset goes back to.
std::string g_focusNodeDefault = D.CameraFixFocusNode, g_focusNodeBDefault = D.CameraFixFocusNodeB;

cFGvar EditorCameraTopModeDistanceGvar("EditorCameraTopModeDistance", &V.EditorCameraTopModeDistance, 0,
                                       "Distance from floor of the top view of the editor camera.");
// In degrees. The editor camera multiplies it by pi/180, so 90 becomes about 1.5708 radians.
cIGvar EditorCameraFOVGvar("EditorCameraFOV", &V.EditorCameraFOV, GV_PRG_CFG, "Field of view at the editor camera.");
cFGvar EditorCamLightIntensityGvar("EditorCamLightIntensity", &V.EditorCamLightIntensity, 0,
                                   "Intensity of light attached to camera.");
cSGvar TestFixedCameraCharGvar("TestFixedCameraChar", &V.TestFixedCameraChar, &g_testFixedCameraCharDefault, 0,
                               "Value used to test Fixed cameras");
// A fraction of the way along a fixed camera. EditFixedCamera clamps it to 0..1, snaps it to a
// point and stores it back, so the starting -1 turns into 0 the first time a line or path camera
// is edited.
cFGvar TestFixedCameraPosGvar("TestFixedCameraPos", &V.TestFixedCameraPos, 0, "Value used to test Fixed cameras (0,1)");
// Building a CCameraEditor sets this and FreeCameraCycle to 0 for everyone who reads them.
cIGvar FreeCameraCollideGvar("FreeCameraCollide", &V.FreeCameraCollide, 0, "If the camera can collide with the world.");
cIGvar FreeCameraCycleGvar("FreeCameraCycle", &V.FreeCameraCycle, 0, "If the camera will cycle between enemies.");
// The editor camera picks between this indoor pair and the outdoor pair once, in its constructor,
// by "IsMapOutDoor". Changing a value later does not reach an editor camera that already exists.
cFGvar WalkCamNearGvar("WalkCamNear", &V.WalkCamNear, 0, "default clip near distance for characters (indoor)");
cFGvar WalkCamFarGvar("WalkCamFar", &V.WalkCamFar, 0, "default clip far  distance for characters (indoor)");
cFGvar FPSCamDistGvar("FPSCamDist", &V.FPSCamDist, 0, "Camera distance for Firs Person mode switch");
cFGvar OutWalkCamNearGvar("OutWalkCamNear", &V.OutWalkCamNear, 0, "default clip near distance for characters (outdoor)");
cFGvar OutWalkCamFarGvar("OutWalkCamFar", &V.OutWalkCamFar, 0, "default clip far  distance for characters (outdoor)");
cIGvar FullCameraTestGvar("FullCameraTest", &V.FullCameraTest, 0, "Activates/deactivates de camera test.");
cIGvar CamInterpGvar("CamInterp", &V.CamInterp, GV_PRG_CFG, "Activates/deactivates de camera interpolation.");
cFGvar FixedLockSpeedGvar("FixedLockSpeed", &V.FixedLockSpeed, 0, "Speed to change the lock in the fixed camera mode");
cFGvar FixedTgSpeedGvar("FixedTgSpeed", &V.FixedTgSpeed, 0, "Speed to advance(in cm/s)");
cFGvar FixedTgSpeedOutGvar("FixedTgSpeedOut", &V.FixedTgSpeedOut, 0, "Speed out to advance (relative)");
cFGvar SwitchCamSpeedGvar("SwitchCamSpeed", &V.SwitchCamSpeed, 0, "Time to change the camera view in 1/sec.");
cFGvar SwitchCamFastSpeedGvar("SwitchCamFastSpeed", &V.SwitchCamFastSpeed, 0,
                              "Time to change the camera view (faster for the quickswitch cases) in 1/sec.");
cFGvar FreeObjMoveSpeedGvar("FreeObjMoveSpeed", &V.FreeObjMoveSpeed, 0, "Speed Moving things with the camera");
cIGvar FreeObjWorldCoordGvar("FreeObjWorldCoord", &V.FreeObjWorldCoord, 0,
                             "Moving things with the camera in world cordinates");
// These two have no plain value in CameraVars. The struct holds pointers to the Gvar objects
// themselves, which stay null until the initialiser below has run; that initialiser has to follow
// both objects. Its comma expression exists for the two assignments and always yields true.
cPyGvar FreeObjMoveCallBackGvar("FreeObjMoveCallBack", "", 0,
                                "If exist a function will be called if the mouse is pressed to move an object in 3D");
cPyGvar SwitchFreeCameraCallBackGvar("SwitchFreeCameraCallBack", "", 0, "called in the free camera");
// The free mode calls the two functions the settings name.
const bool g_callbacksLinked = (V.FreeObjMoveCallBack = &FreeObjMoveCallBackGvar,
                                V.SwitchFreeCameraCallBack = &SwitchFreeCameraCallBackGvar, true);
cIGvar CameraFixedModeGvar("CameraFixedMode", &V.CameraFixedMode, GV_PRG_CFG,
                           "1 : Use fixed mode. 0 : never use fixed mode.");
cFGvar CameraAimEntTimeGvar("CameraAimEntTime", &V.CameraAimEntTime, 0, "Time locked the enemy.");
cBGvar AreEnemiesNearGvar("AreEnemiesNear", &V.AreEnemiesNear, 0, "There are enemies near the entity.");
cIGvar NumEnemiesNearGvar("NumEnemiesNear", &V.NumEnemiesNear, 0, "There are enemies near the entity. (number)");
cSGvar CurrentCamNameGvar("CurrentCamName", &V.CurrentCamName, &g_currentCamNameDefault, 0,
                          "The name of the current camera");
cFGvar CamBobLRFactorGvar("CamBobLRFactor", &V.CamBobLRFactor, 0, "strafe bobbing angle/speed Factor");
cFGvar CamBobRotFactorGvar("CamBobRotFactor", &V.CamBobRotFactor, 0, "turn bobbing angle/speed Factor");
cFGvar CamBobLRSpeedGvar("CamBobLRSpeed", &V.CamBobLRSpeed, 0, "strafe bobbing rotation speed");
cFGvar CamBobMoveFactorZGvar("CamBobMoveFactorZ", &V.CamBobMoveFactorZ, 0, "movement bobbing rotation factor (Z)");
cFGvar CamBobMoveFactorXGvar("CamBobMoveFactorX", &V.CamBobMoveFactorX, 0, "movement bobbing rotation factor (X)");
cFGvar CamBobMoveSpeedGvar("CamBobMoveSpeed", &V.CamBobMoveSpeed, 0, "movement bobbing rotation speed");
cFGvar CamBobBackSpeedGvar("CamBobBackSpeed", &V.CamBobBackSpeed, 0, "movement bobbing rotation speed");
// Passed without an ampersand because the field is an array of four floats and already decays to a
// pointer to its first element.
cVGvar PulseVectorGvar("PulseVector", V.PulseVector, 0, "random pulse simulation factor");
cBGvar UseFreeCameraCenterTargetGvar("UseFreeCameraCenterTarget", &V.UseFreeCameraCenterTarget, 0,
                                     "Activates/deactivates de camera test.");
cFGvar CameraFixFocusGvar("CameraFixFocus", &V.CameraFixFocus, 0, "Fixed cam focus on action (0..1).");
cFGvar CameraFixFocusDistGvar("CameraFixFocusDist", &V.CameraFixFocusDist, 0, "Fixed cam focus on action (Distance).");
cFGvar CameraFixFocusFovGvar("CameraFixFocusFov", &V.CameraFixFocusFov, 0, "Fixed cam focus on action (FOV).");
cSGvar CameraFixFocusNodeGvar("CameraFixFocusNode", &V.CameraFixFocusNode, &g_focusNodeDefault, 0,
                              "Fixed cam focus on action (Node A of the model).");
cSGvar CameraFixFocusNodeBGvar("CameraFixFocusNodeB", &V.CameraFixFocusNodeB, &g_focusNodeBDefault, 0,
                               "Fixed cam focus on action (Node B of the model).");
cFGvar CameraFixAtoBFactorGvar("CameraFixAtoBFactor", &V.CameraFixAtoBFactor, 0,
                               "Fixed cam focus on action (0=NodeA .. 1=NodeB ).");
cFGvar CameraFixFocusPulseGvar("CameraFixFocusPulse", &V.CameraFixFocusPulse, 0,
                               "Fixed cam focus on action (Pulse factor).");
cFGvar CameraFixFocusRollGvar("CameraFixFocusRoll", &V.CameraFixFocusRoll, 0,
                              "Fixed cam focus on action (Roll in degrees).");
cFGvar ToNextAutoChooseTimeGvar("ToNextAutoChooseTime", &V.ToNextAutoChooseTime, 0,
                                "In FreeCam time to autoChoose the next entity.");
} // namespace

// For callers that need this one distance without including the whole variable struct.
float FPSCamDist() {
    return V.FPSCamDist;
}
// The arrow indicators own these two.
float ArrowActiveRadius() {
    // Read from ArrowVars() on each call, so a change made there shows at once, and CamV() plays
    // no part in the result.
    return ArrowVars().ArrowActiveRadius;
}
float ArrowDeactivationRadius() {
    return ArrowVars().ArrowDeactivationRadius;
}
