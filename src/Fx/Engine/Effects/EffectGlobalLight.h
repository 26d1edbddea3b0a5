// Ramps the scene's global light multiplier ("R_GlobalMult") linearly from
// one value to another over a time, then ends by itself.
#pragma once

#include "Fx/Engine/EffectBase.h"

namespace Effects {

class CEffectGlobalLight : public CEffectBase {
public:
    int GetType() const override { return EFFECT_GLOBALLIGHT; }
    const char* GetTypeName() const override { return "EFFECT_GLOBALLIGHT"; }
    bool Init() override;
    bool Begin(const char* params) override;
    // "ValueRamp from,to,duration".
    bool SetParam(const char* command) override;
    bool UpdateFrame(float dt) override;
    void Release() override {}

    float time = 0;
    float duration = 0;
    float from = 0;
    float to = 0;
};

} // namespace Effects
