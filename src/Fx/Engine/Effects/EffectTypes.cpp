#include "Fx/Engine/Effects/EffectTypes.h"

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectFollower.h"
#include "Fx/Engine/Effects/EffectGlass.h"
#include "Fx/Engine/Effects/EffectGlobalLight.h"
#include "Fx/Engine/Effects/EffectHookDummy.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectSkyTint.h"

namespace {

template <class T> Effects::CEffectBase* Make() {
    return new T;
}

} // namespace

void RegisterEffectTypes() {
    Effects::SetEffectTypeFactory(Effects::EFFECT_GLOBALLIGHT, Make<Effects::CEffectGlobalLight>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_SKYTINT, Make<Effects::CEffectSkyTint>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_PARTICLES, Make<Effects::CEffectParticles>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_ALPHA_RANDOM, Make<Effects::CEffectAlphaRandom>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_PARTICLESYSTEM, Make<Effects::CEffectParticleSystem>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_HOOKDUMMY, Make<Effects::CEffectHookDummy>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_FOLLOWER, Make<Effects::CEffectFollower>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_DYNAMICLINE, Make<Effects::CEffectDynamicLine>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_ARCHFIEND_RING, Make<Effects::CEffectArchfiendRing>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_ATTRACTOR, Make<Effects::CEffectAttractor>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_GLASS, Make<Effects::CEffectGlass>);
}
