// The class's camera record and first-person offsets.
#include "Actions/ActClassCamera.h"

#include "Actions/ActCtrl.h"

#include <strings.h>

#include <cmath>

namespace {
// Degrees in one radian. The fields hold radians while scripts use degrees, so a read multiplies
// by this and a write divides: a script's 90 is stored as about 1.5708.
constexpr double kDeg = 57.29577951308232;
}

int sActClassCamera::Access(const char* name, bool set, double* number) {
    if (!name || !number)
        return 0;
    struct Field {
        const char* name;
        float* value;
        bool degrees;
    };
    // The table pairs each script name with a member's address, so reading and writing share one
    // path and a new name needs only one row.
    const Field fields[] = {{"CamNearDist", &CamNearDist, false},
                            {"CamFarDist", &CamFarDist, false},
                            {"CamDist", &CamDist, false},
                            {"HSpeed", &CamDist, false},
                            {"VSpeed", &CamDist, false},
                            {"FOVInterpTime", &FOVInterpTime, false},
                            {"CamAng", &CamAng, true},
                            {"CamRot", &CamRot, true},
                            {"FOV", &FOV, true},
                            {"MinFOV", &MinFOV, true},
                            {"MaxFOV", &MaxFOV, true}};
    for (const Field& f : fields) {
        if (strcasecmp(name, f.name) != 0)
            continue;
        if (!set) {
            *number = f.degrees ? *f.value * kDeg : *f.value;
            return 2;
        }
        *f.value = float(f.degrees ? *number / kDeg : *number);
        // FOVRange is derived, so a write to either limit must refresh it. The absolute value
        // keeps it from going negative while only one limit has been changed.
        if (f.value == &MinFOV || f.value == &MaxFOV)
            FOVRange = std::fabs(MaxFOV - MinFOV);
        return 2;
    }
    return 0;
}

void sActClassCamera::ApplyToCamera(const sCameraCharacterState& c, sFollowCameraValues* camera) const {
    if (!camera)
        return;
    const cActChannel* ch = c.ctrl ? c.ctrl->GetChannel(0) : nullptr;
    const bool prefix = c.actionPrefix && *c.actionPrefix;
    float distance;
    // A positive forced distance on channel 0's action wins over every other case, first person
    // included.
    if (ch && ch->action && ch->action->ForceCameraDist > 0.0f)
        distance = ch->action->ForceCameraDist;
    else if (c.firstPerson || (c.aiming && c.zoomLevel >= 0))
        distance = 0.0f;
    else if (c.falling)
        distance = prefix ? CamDist : CamFarDist;
    else
        distance = prefix ? CamNearDist : CamDist;
    camera->distance = distance;
    camera->angle = CamAng;
    camera->rotation = CamRot;
    camera->fov = FOV * c.fovFactor;
}

bool cActClassFP::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    const bool pos = name && !strcasecmp(name, "deltaPos");
    const bool ang = name && !strcasecmp(name, "deltaAng");
    if (!pos && !ang)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    V3D& v = pos ? deltaPos : deltaAng;
    const double k = pos ? 1.0 : kDeg;
    if (set)
        v = V3D(float(*x / k), float(*y / k), float(*z / k));
    else
        *x = v.x * k, *y = v.y * k, *z = v.z * k;
    return true;
}

bool cActClassFP::AccessBool(const char* name, bool* value, bool set) {
    // The first letter is tested with its case, so a name without a lower-case b never reaches the
    // base class.
    if (!name || name[0] != 'b')
        return false;
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cActClassFP::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // The same gate for objects, with a lower-case o.
    if (!name || name[0] != 'o')
        return false;
    return cBaseScriptType::AccessObject(name, value, set);
}
