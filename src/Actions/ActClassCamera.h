// The camera values of a kind of character, kept by its action class: fields
// of view, three follow distances, the camera angle and rotation. A walking
// character with a follow camera copies them into the camera every step,
// choosing the distance by what the character does. Also the class's
// first-person record: the position and angle offsets the first-person
// entity applies while it places its attached objects.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

class cActCtrl;

// What the character's state says about the camera this step.
struct sCameraCharacterState {
    const cActCtrl* ctrl = nullptr;
    bool firstPerson = false; // the control record's first-person view
    bool aiming = false;
    int zoomLevel = -1; // of the weapon controller
    bool falling = false;
    const char* actionPrefix = ""; // the character's action-name prefix
    float fovFactor = 1.0f;        // of the weapon controller
};

// The values a follow camera takes from the class.
struct sFollowCameraValues {
    float distance = 0.0f, angle = 0.0f, rotation = 0.0f, fov = 0.0f;
};

struct sActClassCamera {
    float MinFOV = 1.5707964f;
    float MaxFOV = 2.0943952f;
    float FOVRange = 0.5235988f;
    float FOVInterpTime = 0.5f;
    float spare[2] = {0.0f, 0.0f};
    float CamNearDist = 200.0f, CamDist = 200.0f, CamFarDist = 200.0f;
    float CamAng = 0.0f, CamRot = 0.0f;
    float FOV = 1.5707964f;
    float comboFollow[2] = {1.1f, 1.1f};

    // Script names of the record (case-insensitive): 2 when handled, 0 otherwise.
    int Access(const char* name, bool set, double* number);
    void ApplyToCamera(const sCameraCharacterState& character, sFollowCameraValues* camera) const;
};

class cActClassFP : public cBaseScriptType {
public:
    cActClassFP() = default;
    const char* GetTypeName() const override { return "ActClassFP"; }
    const char* GetDescription() const override { return "ActClassFP"; }
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    V3D deltaPos;
    V3D deltaAng; // radians
};
