// Wandering value (see ExtFloat.h).
#include "character/WeaponType/ExtFloat.h"

#include <cmath>

// Each step sums the enabled sine and noise into lag B's target, then adds both lags into output;
// Reset turns both signals off, so an owner that wants wandering must enable one afterwards.
void CExtFloat::Update(float dt) {
    time += dt;
    float s = sineEnabled ? std::sin(time * sineFrequency) * sineAmplitude : 0.0f;
    if (noiseEnabled) {
        noise.Update(dt * noiseSpeed);
        s += noise.Get() * noiseAmplitude;
    }
    lagB.target = s;
    lagB.Update(dt);
    lagA.Update(dt);
    output = lagB.value + lagA.value;
}

void CExtFloat::Reset() {
    time = output = 0.0f;
    lagA.Reset();
    lagB.Reset();
    sineEnabled = false;
    sineAmplitude = 10.0f;
    sineFrequency = 1.0f;
    noiseEnabled = false;
    noise.Init();
    noiseSpeed = 1.0f;
    noiseAmplitude = 10.0f;
}
