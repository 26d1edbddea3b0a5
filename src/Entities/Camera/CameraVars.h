// The camera configuration variables: the values the camera code reads and
// writes directly (scripts and the console reach them by name).
#pragma once

#include <string>

// Holds the camera settings as plain members whose initialisers are the defaults. Every caller of
// CamV() gets the same instance, so a write by one camera is seen by all the others. The callback
// type is only declared here, which is enough for the pointers below.
class cPyGvar;

// Copying a default-constructed object gives the defaults again; CameraVars.cpp keeps one for that
// purpose.
struct CameraVars {
    float EditorCameraTopModeDistance = 2500.0f;
    // Degrees, unlike the cameras' own radians.
    int EditorCameraFOV = 90;
    float EditorCamLightIntensity = 0.3f;
    std::string TestFixedCameraChar;
    float TestFixedCameraPos = -1.0f;
    int FreeCameraCollide = 1;
    int FreeCameraCycle = 1;
    float WalkCamNear = 20.0f, WalkCamFar = 200000.0f;
    float FPSCamDist = 20.0f;
    float OutWalkCamNear = 20.0f, OutWalkCamFar = 200000.0f;
    int FullCameraTest = 0;
    int CamInterp = 0;
    float FixedLockSpeed = 1.0f, FixedTgSpeed = 150.0f, FixedTgSpeedOut = 0.2f;
    float SwitchCamSpeed = 1.0f, SwitchCamFastSpeed = 2.0f;
    float FreeObjMoveSpeed = 0.0f;
    int FreeObjWorldCoord = 1;
    // Null until the static initialisers of CameraVars.cpp have run.
    cPyGvar* FreeObjMoveCallBack = nullptr;
    cPyGvar* SwitchFreeCameraCallBack = nullptr;
    int CameraFixedMode = 1;
    float CameraAimEntTime = 10.0f;
    bool AreEnemiesNear = false;
    int NumEnemiesNear = 0;
    std::string CurrentCamName;
    float CamBobLRFactor = 0.00005f, CamBobRotFactor = 0.015f, CamBobLRSpeed = 0.2f;
    float CamBobMoveFactorZ = 0.005f, CamBobMoveFactorX = 0.005f, CamBobMoveSpeed = 0.02f, CamBobBackSpeed = 1.0f;
    float PulseVector[4] = {0.01f, 0.01f, 0.01f, 0.0f};
    bool UseFreeCameraCenterTarget = true;
    float CameraFixFocus = 0.0f, CameraFixFocusDist = 500.0f, CameraFixFocusFov = 50.0f;
    std::string CameraFixFocusNode = "Bip Aldric", CameraFixFocusNodeB = "Bip Aldric";
    float CameraFixAtoBFactor = 0.0f, CameraFixFocusPulse = 0.0f, CameraFixFocusRoll = 0.0f;
    float ToNextAutoChooseTime = 0.5f;
    float ArrowActiveRadius = 200.0f, ArrowDeactivationRadius = 400.0f;
};
CameraVars& CamV();
