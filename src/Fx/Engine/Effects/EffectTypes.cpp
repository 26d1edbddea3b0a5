#include "Fx/Engine/Effects/EffectTypes.h"

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectGlobalLight.h"
#include "Fx/Engine/Effects/EffectSkyTint.h"

namespace {

template <class T> Effects::CEffectBase* Make() {
    return new T;
}

} // namespace

void RegisterEffectTypes() {
    Effects::SetEffectTypeFactory(Effects::EFFECT_GLOBALLIGHT, Make<Effects::CEffectGlobalLight>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_SKYTINT, Make<Effects::CEffectSkyTint>);
}
