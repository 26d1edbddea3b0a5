/*
 * UpdateFrame blends the two values that SetParam stored and writes the result straight into the
 * renderer's variables. Begin zeroes the duration, so a ramp command has to arrive after Begin and
 * before the next frame, or the effect ends on that frame.
 */
#include "Fx/Engine/Effects/EffectGlobalLight.h"

#include "Engine3d/Render/RenderCore.h"

#include <cstdio>
#include <cstring>

namespace Effects {

bool CEffectGlobalLight::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    return true;
}

bool CEffectGlobalLight::Begin(const char* params) {
    CEffectBase::Begin(params);
    time = 0;
    duration = 0;
    return true;
}

bool CEffectGlobalLight::SetParam(const char* command) {
    if (!command)
        return true;
    const char* blank = std::strchr(command, ' ');
    const size_t wordLength = blank ? size_t(blank - command) : std::strlen(command);
    if (!blank || !EffectCommandIs(command, wordLength, "ValueRamp"))
        return true;
    float f = 0, t = 0, d = 0;
    // All three numbers must parse; otherwise the ramp set before stays whole.
    if (std::sscanf(blank + 1, "%f,%f,%f", &f, &t, &d) == 3) {
        from = f;
        to = t;
        duration = d;
    }
    return true;
}

bool CEffectGlobalLight::UpdateFrame(float dt) {
    time += dt;
    // No ramp given (or a zero-length one): end, leaving the light as it is.
    if (!(duration > 0))
        return false;
    const float x = time / duration;
    // From 1 to 0.5 over 2 seconds, time 1 gives x = 0.5 and a multiplier of 0.75.
    GetRenderCoreVars().R_GlobalMult = (1 - x) * from + x * to;
    return time < duration;
}

} // namespace Effects
