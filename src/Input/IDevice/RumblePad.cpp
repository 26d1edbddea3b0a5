// Rumble pads: motor rules, per-frame timers and the PC pad output.
#include "Input/IDevice/RumblePad.h"

#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/PcPad.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"

#include <cstring>

namespace {

// Timers are counted down in steps of at least this much application time.
const float kTick = 0.05f;

// Draws a strength as ten characters for the log: 0.57 gives five marks and five spaces. The clamp
// keeps the fill inside the 11-byte buffer for strengths outside 0..1.
void Bar(char out[11], float strength) {
    int n = static_cast<int>(10.0f * strength);
    n = n < 0 ? 0 : (n > 10 ? 10 : n);
    std::memset(out, ' ', 10);
    std::memset(out, '#', n);
    out[10] = 0;
}

uint16_t MotorSpeed(float power, float strength) {
    float v = power * strength;
    // Lifts a weak product so that it can still be felt: power 0.5 and strength 0.3 give 0.15,
    // which becomes 0.2, or about 13107. If either factor is below 0.1 there is no lift, so a
    // power of 0 still silences the motor.
    if (power >= 0.1f && strength >= 0.1f && v < 0.2f)
        v = 0.2f;
    // A power setting above 1 must not wrap the motor speed around.
    if (v <= 0.0f)
        return 0;
    if (v >= 1.0f)
        return 65535;
    return static_cast<uint16_t>(v * 65535.0f);
}

} // namespace

SCRIPT_CLASS_DEFINE(cRumblePad, "cBaseScriptType") {
    SCRIPT_FIELD("id", SCRIPT_KIND_INT_RO, m_id);
    SCRIPT_FIELD("Left", SCRIPT_KIND_FLOAT, m_left);
    SCRIPT_FIELD("Right", SCRIPT_KIND_FLOAT, m_right);
    SCRIPT_FIELD("RemainTimeLeft", SCRIPT_KIND_FLOAT, m_remainLeft);
    SCRIPT_FIELD("RemainTimeRight", SCRIPT_KIND_FLOAT, m_remainRight);
}

cRumblePad::cRumblePad() {
    SetScriptClass(GetScriptClass());
}

// Handles the three rumble calls and leaves other names, a null name and arguments of the wrong
// form to the base class. It returns 0 when handled and 1 when there are no arguments at all.
int cRumblePad::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool rumble = name && std::strcmp(name, "SetRumble") == 0;
    const bool left = name && std::strcmp(name, "SetLeft") == 0;
    const bool right = name && std::strcmp(name, "SetRight") == 0;
    if (!rumble && !left && !right)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float a = 0.0f, b = 0.0f, c = 0.0f;
    if (rumble && in.Match("fff") && in.ReadFloat(&a) && in.ReadFloat(&b) && in.ReadFloat(&c)) {
        SetRumble(a, b, c);
        return 0;
    }
    if ((left || right) && in.Match("ff") && in.ReadFloat(&a) && in.ReadFloat(&b)) {
        if (left)
            SetLeft(a, b);
        else
            SetRight(a, b);
        return 0;
    }
    return cBaseScriptType::CallFunction(name, args, state);
}

// A request of strength 0.1 for 0.1 s runs at 0.2 for 0.3 s; at 0.05 or below in either value it
// stops the motor. Times end at 30 s, so no single request runs longer.
void cRumblePad::SetLeft(float s, float t) {
    if (s <= 0.05f || t <= 0.05f) {
        m_left = 0.0f;
        m_remainLeft = 0.0f;
        return;
    }
    m_left = s <= 0.2f ? 0.2f : (s >= 1.0f ? 1.0f : s);
    m_remainLeft = t <= 0.3f ? 0.3f : (t >= 30.0f ? 30.0f : t);
}

void cRumblePad::SetRight(float s, float t) {
    if (s <= 0.05f || t <= 0.05f) {
        m_right = 0.0f;
        m_remainRight = 0.0f;
        return;
    }
    m_right = s <= 0.3f ? 0.3f : (s >= 1.0f ? 1.0f : s);
    m_remainRight = t <= 0.2f ? 0.2f : (t >= 30.0f ? 30.0f : t);
}

void cRumblePad::SetRumble(float left, float right, float time) {
    // The two motors have different minimums, so they can stop apart: 0.1 s becomes 0.3 s on the
    // left and 0.2 s on the right.
    SetLeft(left, time);
    SetRight(right, time);
}

void cRumblePad::Update() {
    const float now = InputAppTotalTime();
    const int set = GetCurrentActionSet();
    // In split screen the inactive set silences the pads as the menu does; with one player it does
    // not.
    const bool quiet = set == ACTIONSET_MENU || (InputSplitScreen() != 0 && set == ACTIONSET_INACTIVE);
    // The whole time since the stamp is taken off, not just one tick, so slow frames do not
    // lengthen a rumble. The stamp moves on even when the motor is at rest, so idle time does not
    // pile up against a later request.
    if (now > m_leftStamp + kTick) {
        m_remainLeft -= now - m_leftStamp;
        m_leftStamp = now;
        if (m_remainLeft <= 0.0f || quiet) {
            m_left = 0.0f;
            m_remainLeft = 0.0f;
        }
    }
    if (now > m_rightStamp + kTick) {
        m_remainRight -= now - m_rightStamp;
        m_rightStamp = now;
        if (m_remainRight <= 0.0f || quiet) {
            m_right = 0.0f;
            m_remainRight = 0.0f;
        }
    }
    // The applied strengths are tested as well, so the zero that ends a rumble is still sent once
    // before the pad goes idle.
    if (m_left == 0.0f && m_right == 0.0f && m_appliedLeft == 0.0f && m_appliedRight == 0.0f)
        return;
    if (InputGvars().LogRumble != 0) {
        char l[11], r[11];
        Bar(l, m_left);
        Bar(r, m_right);
        DebugPrintf("L:%s   R:%s\n", l, r);
    }
    // Strengths count as applied only when the output took them. A refused stop is therefore sent
    // again on the next update.
    if (m_output && m_output(m_id, m_left, m_right)) {
        m_appliedLeft = m_left;
        m_appliedRight = m_right;
    }
}

// Sends nothing to the motors and drops the output, so running motors have to be stopped first.
void cRumblePad::Reset(int id) {
    m_id = id;
    m_output = nullptr;
    m_appliedLeft = m_appliedRight = 0.0f;
    m_left = m_right = 0.0f;
    m_leftStamp = m_rightStamp = 0.0f;
    m_remainLeft = m_remainRight = 0.0f;
}

// Keeps the output and the applied strengths, so the next Update sends zero again if a rumble had
// been applied.
void cRumblePad::Stop() {
    if (m_output)
        m_output(m_id, 0.0f, 0.0f);
    m_left = m_right = 0.0f;
    m_remainLeft = m_remainRight = 0.0f;
}

cRumblePad& GetRumblePad(int index) {
    static cRumblePad pads[PAD_COUNT];
    if (index < 0 || index >= PAD_COUNT)
        index = 0;
    return pads[index];
}

void UpdateRumblePads() {
    for (int k = 0; k < PAD_COUNT; ++k)
        GetRumblePad(k).Update();
}

void ResetRumblePads() {
    // Gives the pads their numbers. Until this has run they all carry id 0 and would all drive pad
    // 0's controller.
    for (int k = 0; k < PAD_COUNT; ++k)
        GetRumblePad(k).Reset(k);
}

void StopAllRumble() {
    for (int k = 0; k < PAD_COUNT; ++k)
        GetRumblePad(k).Stop();
}

// The strengths are not stored in the pad, so no timer ends them: the caller has to send zeros. A
// running scripted rumble overrides them at the next update.
void RumbleDirect(float left, float right) {
    cRumblePad& pad = GetRumblePad(0);
    if (pad.GetOutput())
        pad.GetOutput()(0, left, right);
}

bool XInputApplyRumble(int id, float left, float right) {
    // Uses the same swap as reading, so the controller that steers a pad is also the one that
    // shakes.
    const int user = PadUserIndex(id);
    PlatformPadState state;
    // A missing controller counts as taken, so Update does not keep retrying a stop on it.
    if (!PlatformGetPadState(user, &state))
        return true;
    if (GetPCPadConnected() == 0 && InputToolMode() == 0) {
        PlatformSetPadRumble(user, 0, 0);
        return true;
    }
    const float power = InputGvars().RumblePow;
    PlatformSetPadRumble(user, MotorSpeed(power, left), MotorSpeed(power, right));
    return true;
}
