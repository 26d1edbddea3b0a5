// Angle modifiers: gain blending, the pulse curve and their script members.
#include "Actions/AngleModifier.h"

#include <cstring>

namespace {
// Blends an angle gain between two sets and shapes a one-shot pulse, both per component. Scripts
// reach the pulse settings through the accessors, which convert ModVal between degrees and
// radians. Update then counts ModTime down and writes gain and pulse.
constexpr double kDegToRad = 0.017453292519943295;
}

bool cAngleModifier::AccessFloat(const char* name, double* value, bool set) {
    float* field = nullptr;
    if (name && !std::strcmp(name, "ModTime"))
        field = &ModTime;
    else if (name && !std::strcmp(name, "ModSpeed"))
        field = &ModSpeed;
    else if (name && !std::strcmp(name, "ModCenter"))
        field = &ModCenter;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

bool cAngleModifier::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!name || std::strcmp(name, "ModVal") != 0)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (set) {
        ModVal[0] = float(*x * kDegToRad);
        ModVal[1] = float(*y * kDegToRad);
    } else {
        *x = ModVal[0] / kDegToRad;
        *y = ModVal[1] / kDegToRad;
        *z = 0.0;
    }
    return true;
}

void cAngleModifier::Update(float w, float dt) {
    for (int c = 0; c < 2; ++c)
        gain[c] = to[c] * w + from[c] * (1.0f - w);
    if (!(ModTime > 0.0f))
        return;
    ModTime -= ModSpeed * dt;
    if (ModTime <= 0.0f) {
        ModTime = 0.0f;
        // Clears the pulse on the step that ends it, since later calls return above without
        // touching it.
        pulse[0] = pulse[1] = 0.0f;
        return;
    }
    // A centre at 0 or 1 would divide by zero on its empty side: that side is at its peak.
    float h = 1.0f;
    if (ModTime < ModCenter)
        h = ModTime / ModCenter;
    else if (ModCenter < 1.0f)
        h = (1.0f - ModTime) / (1.0f - ModCenter);
    // Two easing passes keep 0 and 1 fixed and flatten the start. With ModCenter 0.75 and ModTime
    // 0.375, h is 0.5, g 0.375 and p about 0.23.
    const float g = h * h * (2.0f - h);
    const float p = g * g * (2.0f - g);
    for (int c = 0; c < 2; ++c)
        pulse[c] = p * ModVal[c];
}
