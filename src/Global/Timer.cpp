// Scaled clock with speed blending, and the build's version text.
#include "Global/Timer.h"

#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

cFGvar VersionNumber("VersionNumber", 2.9f, 0, "Game Version");

namespace {

const uint32_t kTimerTypeHash = 0xEB53A5C2u; // HashString32("Timer", false)

// A speed or time that is not a finite number would stall the clock for
// good: every scheduled call compares against it.
bool GoodNumber(float value, const char* what) {
    if (std::isfinite(value))
        return true;
    DebugPrintf("WARNING : 'Timer' %s: bad number\n", what);
    return false;
}

} // namespace

cTimer::cTimer()
    : m_last(-1.0f), m_previous(0.0f), m_time(0.0f), m_delta(0.0f), m_paused(false), m_speed(1.0f), m_blendStart(1.0f),
      m_target(1.0f), m_blendLeft(0.0f), m_blendDuration(1.0f) {}

bool cTimer::IsTypeHash(uint32_t hash) const {
    return hash == kTimerTypeHash;
}

bool cTimer::IsTypeName(const char* name) const {
    return name && std::strcmp(name, "Timer") == 0;
}

bool cTimer::AccessFloat(const char* name, double* value, bool set) {
    if (name && std::strcmp(name, "Speed") == 0) {
        if (set)
            SetSpeed(float(*value));
        else
            *value = GetSpeed();
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

void cTimer::UpdateAbsolute(float reading) {
    if (m_last == -1.0f)
        m_last = reading;
    m_previous = m_last;
    m_last = reading;
    Advance(m_last - m_previous);
}

void cTimer::SetTime(float time) {
    if (GoodNumber(time, "Time"))
        m_time = time;
}

void cTimer::SetTargetSpeed(float speed) {
    if (GoodNumber(speed, "TargetSpeed"))
        m_target = speed;
}

void cTimer::SetSpeed(float speed) {
    if (m_paused || !GoodNumber(speed, "Speed"))
        return;
    m_speed = m_blendStart = m_target = speed;
}

void cTimer::StartSpeedBlend(float duration) {
    if (!GoodNumber(duration, "BlendDuration"))
        return;
    m_blendDuration = m_blendLeft = duration;
    m_blendStart = m_speed;
}

// The blend runs on real time. Taking the real step directly (rather than
// the scaled step divided by the speed) is the same number, except that a
// blend that starts from speed 0 still advances instead of dividing by 0.
void cTimer::UpdateSpeedBlend(float realStep) {
    m_blendLeft -= realStep;
    if (m_blendLeft < 0.0f || m_blendDuration <= 0.0f) {
        m_blendLeft = 0.0f;
        m_speed = m_blendStart = m_target;
        return;
    }
    float b = m_blendLeft / m_blendDuration;
    float w = b * b * (2.0f - b);
    m_speed = (1.0f - w) * m_target + w * m_blendStart;
}

void cTimer::CopyFrom(const cTimer& other) {
    m_last = other.m_last;
    m_previous = other.m_previous;
    m_time = other.m_time;
    m_delta = other.m_delta;
    m_paused = other.m_paused;
    m_speed = other.m_speed;
    m_blendStart = other.m_blendStart;
    m_target = other.m_target;
    m_blendLeft = other.m_blendLeft;
    m_blendDuration = other.m_blendDuration;
}

const char* GetVersionText() {
    static char buffer[64];
    FormatString(buffer, sizeof(buffer), "%s %.0f (%s) %s", "QW", double(VersionNumber.GetValue()), "Retail", "");
    return buffer;
}
