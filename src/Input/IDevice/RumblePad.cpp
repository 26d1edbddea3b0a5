// Minimal rumble pads (see RumblePad.h).
#include "Input/IDevice/RumblePad.h"

#include <cstring>

namespace {

float Clamp(float v, float floor) {
    return v <= floor ? floor : (v >= 1.0f ? 1.0f : v);
}
float ClampTime(float t, float floor) {
    return t <= floor ? floor : (t >= 30.0f ? 30.0f : t);
}

} // namespace

void cRumblePad::SetLeft(float strength, float time) {
    if (strength <= 0.05f || time <= 0.05f) {
        m_left = m_remainLeft = 0.0f;
        return;
    }
    m_left = Clamp(strength, 0.2f);
    m_remainLeft = ClampTime(time, 0.3f);
}

void cRumblePad::SetRight(float strength, float time) {
    if (strength <= 0.05f || time <= 0.05f) {
        m_right = m_remainRight = 0.0f;
        return;
    }
    m_right = Clamp(strength, 0.3f);
    m_remainRight = ClampTime(time, 0.2f);
}

void cRumblePad::SetRumble(float left, float right, float time) {
    SetLeft(left, time);
    SetRight(right, time);
}

bool cRumblePad::AccessInt(const char* name, int* value, bool set) {
    if (name && std::strcmp(name, "id") == 0) {
        if (set)
            return false;
        *value = m_id;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cRumblePad::AccessFloat(const char* name, double* value, bool set) {
    float* field = nullptr;
    if (!name)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (std::strcmp(name, "Left") == 0)
        field = &m_left;
    else if (std::strcmp(name, "Right") == 0)
        field = &m_right;
    else if (std::strcmp(name, "RemainTimeLeft") == 0)
        field = &m_remainLeft;
    else if (std::strcmp(name, "RemainTimeRight") == 0)
        field = &m_remainRight;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

int cRumblePad::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool both = name && std::strcmp(name, "SetRumble") == 0;
    const bool left = name && std::strcmp(name, "SetLeft") == 0;
    const bool right = name && std::strcmp(name, "SetRight") == 0;
    if (!both && !left && !right)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs reader(args);
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (both && reader.Match("fff") && reader.ReadFloat(&a) && reader.ReadFloat(&b) && reader.ReadFloat(&c)) {
        SetRumble(a, b, c);
        return 0;
    }
    if (!both && reader.Match("ff") && reader.ReadFloat(&a) && reader.ReadFloat(&b)) {
        if (left)
            SetLeft(a, b);
        else
            SetRight(a, b);
        return 0;
    }
    return cBaseScriptType::CallFunction(name, args, state);
}

cRumblePad& GetRumblePad(int pad) {
    static cRumblePad* pads[RUMBLE_PAD_COUNT] = {new cRumblePad(0), new cRumblePad(1), new cRumblePad(2),
                                                 new cRumblePad(3)};
    return *pads[unsigned(pad) % RUMBLE_PAD_COUNT];
}
