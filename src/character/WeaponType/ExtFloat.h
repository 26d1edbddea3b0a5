// CExtFloat: a wandering value made of a sine wave and a smoothed random
// signal, passed through a lag (B), plus a second lag (A) whose target only
// its owner moves. The weapon slots use three of them to make a non-player
// character's aim drift.
//
// The lags are the action controller's leg followers (CFBLFloat): value +=
// (target - value) * rate * dt while enabled.
#pragma once

#include "Actions/AngleModifier.h"
#include "Global/Math/SmoothRandomValue.h"

class CExtFloat {
public:
    CExtFloat() { Reset(); }
    virtual ~CExtFloat() = default;

    virtual void Update(float dt);
    // Every default back, time and output 0.
    virtual void Reset();

    float time;
    float output;
    CFBLFloat lagA;
    CFBLFloat lagB;
    bool sineEnabled;
    float sineAmplitude;
    float sineFrequency; // radians per second
    bool noiseEnabled;
    SmoothRandomValue noise;
    float noiseSpeed;
    float noiseAmplitude;
};
