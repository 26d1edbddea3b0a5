// The procedural layers a controller puts on top of the played animation:
// leg followers and angle modifiers.
//
// CFBLFloat follows a target at a rate proportional to the distance left
// (value += (target - value) * speed * dt), which gives the legs and the
// model height their smooth approach. cAngleModifier turns one model node by
// the character's view input scaled by a gain blended between the previous
// and the current angle set, plus an optional one-shot pulse: ModTime
// counts down from 1 to 0 at ModSpeed and the pulse peaks at ModCenter.
// Scripts give the pulse amplitude in degrees; it is kept in radians.
#pragma once

#include "Global/Script/ScriptMembers.h"

struct CFBLFloat {
    float value = 0.0f;
    float target = 0.0f;
    float speed = 2.0f;
    uint8_t enabled = 1;

    void Update(float dt) {
        if (enabled)
            value += (target - value) * speed * dt;
    }
    void Reset() {
        value = target = 0.0f;
        speed = 2.0f;
        enabled = 1;
    }
};

class cAngleModifier : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "AngleModifier"; }
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    // Blends the gain by w (0: previous set, 1: current) and steps the pulse.
    void Update(float w, float dt);

    float from[2] = {0.0f, 0.0f};
    float to[2] = {0.0f, 0.0f};
    float gain[2] = {0.0f, 0.0f};
    float pulse[2] = {0.0f, 0.0f};
    float ModTime = 0.0f;
    float ModSpeed = 1.0f;
    float ModCenter = 0.75f;
    float ModVal[2] = {0.0f, 0.0f};
};
