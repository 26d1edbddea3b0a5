// The ghost image trailing behind a moving model: every frame the entity's
// velocity is measured, smoothed and handed, reversed and scaled, to the
// phantom model effect of its model.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

namespace Effects {

enum PhantomTrailEffectType {
    EFFECT_PHANTOM_TRAIL = 30,
};

class CEffectPhantomTrail : public CEffectBase {
public:
    int GetType() const override { return EFFECT_PHANTOM_TRAIL; }
    const char* GetTypeName() const override { return "EFFECT_PHANTOM_TRAIL"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool SetParam(const char* command) override;
    void Release() override {}

    // One frame's measure at position p: the smoothed velocity, and the
    // direction the phantom image takes.
    V3D Track(const V3D& p, float dt);
    const V3D& GetVelocity() const { return velocity; }

    char entity[128] = "";
    V3D last;
    V3D velocity;
    float multiplier = 1, intensity = 1, smoothing = 0;
};

} // namespace Effects
