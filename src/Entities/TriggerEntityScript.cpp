// The trigger's script members and methods (see TriggerEntity.h).
//
// Besides its fixed names a trigger answers "isPly0"/"isPly1", the sound
// zone's members behind "Snd_", and per-box vectors "Box" + two digits +
// "Pos", "Rot" (degrees) or "Dim". Handlers are read and written as the
// name of their function. Numbers from scripts must be finite.
#include "Entities/TriggerEntity.h"
#include "Entities/TriggerSound.h"

#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Scripts speak in degrees while the trigger stores radians, so every angle crosses one of these
// two factors on its way in or out.
const float kDegToRad = 0.017453292519943295f;
const float kRadToDeg = 57.29577951308232f;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// One row ties a handler's script names to its index, which selects both the function in
// m_handlers and the flag in m_clear. The accessors below search this table, so a handler without
// a row cannot be reached by its name from a script.
struct HandlerName {
    const char* name;
    const char* clearBool;
    const char* clearInt; // null: no integer view
    int which;
};
const HandlerName kHandlers[] = {
    {"OnEnterCam", "bClearOnEnterCam", "clearOnEnterCam", cTriggerEntity::ON_ENTER_CAM},
    {"OnExitCam", "bClearOnExitCam", "clearOnExitCam", cTriggerEntity::ON_EXIT_CAM},
    {"OnEnter", "bClearOnEnter", "clearOnEnter", cTriggerEntity::ON_ENTER},
    {"OnExit", "bClearOnExit", "clearOnExit", cTriggerEntity::ON_EXIT},
    {"OnAllInside", "bClearOnAllInside", nullptr, cTriggerEntity::ON_ALL_INSIDE},
    {"OnCameraView", "bClearOnCameraView", nullptr, cTriggerEntity::ON_CAMERA_VIEW},
    {"OnEntityInside", "bClearOnEntityInside", "clearOnEntityInside", cTriggerEntity::ON_ENTITY_INSIDE},
};

// The magnitude limit lies just under the largest float, because the callers narrow these doubles
// to float and a finite value such as 1e300 would not fit.
bool Finite3(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::fabs(x) < 3.4e38 && std::fabs(y) < 3.4e38 &&
           std::fabs(z) < 3.4e38;
}

} // namespace

// "Box", two digits naming an existing box, then "Pos" (0), "Rot" (1) or "Dim" (2).
bool cTriggerEntity::BoxMember(const char* name, int* index, int* kind) const {
    // Worked example: "Box07Rot" gives index 7 and kind 1, provided the trigger has at least eight
    // boxes. The outputs are written only on success.
    if (std::strncmp(name, "Box", 3) != 0)
        return false;
    const char* d = name + 3;
    // A name that ends early fails here on its terminator before the next character is read, so
    // the suffix pointer below stays within the string. Two digits also mean that boxes from 100
    // upwards have no member name and are reached through "Boxes" instead.
    if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9')
        return false;
    const int i = (d[0] - '0') * 10 + (d[1] - '0');
    const char* suffix = d + 2;
    int k;
    if (Is(suffix, "Pos"))
        k = 0;
    else if (Is(suffix, "Rot"))
        k = 1;
    else if (Is(suffix, "Dim"))
        k = 2;
    else
        return false;
    // A well-formed name for a box that does not exist is refused, so the caller passes it on to
    // the base class like an unknown name.
    if (i >= m_boxCount)
        return false;
    *index = i;
    *kind = k;
    return true;
}

// Own names are tried first and the rest goes to cEntity, a pattern shared by all the accessors
// here. A true result means that the member was found and handled.
bool cTriggerEntity::AccessBool(const char* name, bool* value, bool set) {
    for (const HandlerName& h : kHandlers) {
        if (Is(name, h.clearBool)) {
            if (set)
                m_clear[h.which] = *value;
            else
                *value = m_clear[h.which];
            return true;
        }
    }
    if (Is(name, "bMoveMainPos")) {
        if (set)
            m_bMoveMainPos = *value;
        else
            *value = m_bMoveMainPos;
        return true;
    }
    // Both are computed from the inside flags of the two slots and cannot be set. The third letter
    // tells them apart: 'n' in "bAny", 'l' in "bAll".
    if (Is(name, "bAnyPlayerInside") || Is(name, "bAllInside")) {
        if (set)
            return false;
        *value = name[1] == 'A' && name[2] == 'n' ? (m_inside[0] || m_inside[1]) : AllInside(false);
        return true;
    }
    return cEntity::AccessBool(name, value, set);
}

bool cTriggerEntity::AccessInt(const char* name, int* value, bool set) {
    // The digit is checked before the terminator, so a short name is never read past its end, and
    // "isPly01" does not match.
    if (!std::strncmp(name, "isPly", 5) && (name[5] == '0' || name[5] == '1') && !name[6]) {
        if (set)
            return false;
        *value = m_inside[name[5] - '0'] ? 1 : 0;
        return true;
    }
    // With a sound zone the prefixed name is answered by the zone alone, with its first four
    // characters removed. Without one the name falls through to the tests below and finally to the
    // base class.
    if (m_sound && !std::strncmp(name, "Snd_", 4))
        return m_sound->AccessInt(name + 4, value, set);
    // Writing resizes the box array. The member counts as handled even when SetBoxCount refuses
    // the number, in which case the boxes stay as they were.
    if (Is(name, "nBoxes")) {
        if (set)
            SetBoxCount(*value);
        else
            *value = m_boxCount;
        return true;
    }
    if (Is(name, "Active")) {
        if (set)
            SetActive(*value != 0);
        else
            *value = IsActive() ? 1 : 0;
        return true;
    }
    for (const HandlerName& h : kHandlers) {
        // The null test has to come first, since two rows have no integer name and strcmp must not
        // be given a null pointer. These names reach the same flags as the boolean ones.
        if (h.clearInt && Is(name, h.clearInt)) {
            if (set)
                m_clear[h.which] = *value != 0;
            else
                *value = m_clear[h.which] ? 1 : 0;
            return true;
        }
    }
    return cEntity::AccessInt(name, value, set);
}

bool cTriggerEntity::AccessFloat(const char* name, double* value, bool set) {
    if (m_sound && !std::strncmp(name, "Snd_", 4))
        return m_sound->AccessFloat(name + 4, value, set);
    if (Is(name, "CameraAngle")) {
        if (set) {
            if (!std::isfinite(*value)) {
                DebugPrintf("WARNING : '%s' CameraAngle: bad number\n", GetName());
                return false;
            }
            // Held in radians: a script value of 90 is stored as about 1.5708 and read back as
            // about 90.
            m_cameraAngle = float(*value) * kDegToRad;
        } else {
            *value = m_cameraAngle * kRadToDeg;
        }
        return true;
    }
    return cEntity::AccessFloat(name, value, set);
}

bool cTriggerEntity::AccessString(const char* name, const char** value, bool set) {
    for (const HandlerName& h : kHandlers) {
        if (Is(name, h.name)) {
            if (set)
                m_handlers[h.which].SetFunc(*value);
            else
                *value = m_handlers[h.which].GetName();
            return true;
        }
    }
    if (Is(name, "Boxes")) {
        if (set)
            SetBoxesString(*value);
        else
            *value = GetBoxesString();
        return true;
    }
    if (Is(name, "ExtraData")) {
        // A null string from the script is stored as an empty one.
        if (set)
            m_extraData = *value ? *value : "";
        else
            *value = m_extraData.c_str() ? m_extraData.c_str() : "";
        return true;
    }
    if (Is(name, "FixedCam")) {
        if (set)
            SetFixedCamera(*value);
        else
            *value = m_fixedCam.GetName();
        return true;
    }
    if (Is(name, "Snd")) {
        if (set)
            SetSound(*value ? *value : "");
        else
            *value = m_sound ? m_sound->GetSoundName() : "";
        return true;
    }
    return cEntity::AccessString(name, value, set);
}

bool cTriggerEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    int index = 0, kind = 0;
    // Box members are tried first because their names are built from an index and cannot be
    // compared with a fixed string.
    if (BoxMember(name, &index, &kind)) {
        if (set) {
            if (!Finite3(*x, *y, *z)) {
                DebugPrintf("WARNING : '%s' %s: bad vector\n", GetName(), name);
                return false;
            }
            const V3D v{float(*x), float(*y), float(*z)};
            if (kind == 0)
                SetBoxPosition(index, v);
            else if (kind == 1)
                SetBoxRotation(index, v * kDegToRad);
            else
                SetBoxHalfSize(index, v);
        } else {
            // Only the rotation is converted; position and half size pass through in world units.
            V3D v = kind == 0   ? GetBoxPosition(index)
                    : kind == 1 ? GetBoxRotation(index) * kRadToDeg
                                : GetBoxHalfSize(index);
            *x = v.x;
            *y = v.y;
            *z = v.z;
        }
        return true;
    }
    // Half the extent of the bounding box, read-only because it follows from the boxes. Bounds
    // from (-1, 0, 2) to (3, 2, 4) give (2, 1, 1).
    if (Is(name, "AABBDim")) {
        if (set)
            return false;
        const V3D half = (m_boundsMax - m_boundsMin) * 0.5f;
        *x = half.x;
        *y = half.y;
        *z = half.z;
        return true;
    }
    if (Is(name, "CameraPoint")) {
        if (set) {
            if (!Finite3(*x, *y, *z)) {
                DebugPrintf("WARNING : '%s' CameraPoint: bad vector\n", GetName());
                return false;
            }
            m_cameraPoint = V3D(float(*x), float(*y), float(*z));
        } else {
            *x = m_cameraPoint.x;
            *y = m_cameraPoint.y;
            *z = m_cameraPoint.z;
        }
        return true;
    }
    return cEntity::AccessVector3(name, x, y, z, set);
}

int cTriggerEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool isPoint = Is(name, "IsPointInside");
    const bool isRemove = Is(name, "RemoveFixedCam");
    if (!isPoint && !isRemove)
        return cEntity::CallFunction(name, args, state);
    if (!args)
        return 1;
    // The letters are matched as a string below, so they need a terminator inside their fixed
    // array; without one the call ends with no results.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    if (isRemove) {
        // The fixed camera is released only when the call carries no arguments; otherwise nothing
        // changes. Neither case returns a value to the script.
        if (in.Match(""))
            m_fixedCam.Reset();
        return 0;
    }
    // Exactly three numbers are required, and they are read in x, y, z order. The point is tested
    // against the boxes as they are now, independently of the timed inside checks.
    if (!in.Match("fff"))
        return 0;
    float x = 0, y = 0, z = 0;
    if (!in.ReadFloat(&x) || !in.ReadFloat(&y) || !in.ReadFloat(&z))
        return 0;
    return ScriptPushResults(state, "b", int(ContainsPoint(V3D(x, y, z))));
}
