/*
 * Ties effect type numbers to the classes that carry them out, so that an effect can be created
 * from its number alone. Make turns a class into a plain creating function, and
 * RegisterEffectTypes passes one such function with each number to SetEffectTypeFactory. No effect
 * is created while this runs; a class is constructed only when its stored function is called. The
 * header of each listed class has to be included above, because Make needs the complete type.
 */
#include "Fx/Engine/Effects/EffectTypes.h"

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectBlood.h"
#include "Fx/Engine/Effects/EffectDecalSystem.h"
#include "Fx/Engine/Effects/EffectFollower.h"
#include "Fx/Engine/Effects/EffectGlass.h"
#include "Fx/Engine/Effects/EffectGlobalLight.h"
#include "Fx/Engine/Effects/EffectHookDummy.h"
#include "Fx/Engine/Effects/EffectImpact.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectRagdoll.h"
#include "Fx/Engine/Effects/EffectSkyTint.h"
#include "Fx/Engine/Effects/EffectTracer.h"
#include "Fx/Engine/Effects/EffectLight.h"
#include "Fx/Engine/Effects/EffectModel.h"
#include "Fx/Engine/Effects/EffectPhantomTrail.h"
#include "Fx/Engine/Effects/EffectTrails.h"
#include "Fx/Engine/Effects/EffectWhip.h"
#include "Fx/Engine/Effects/EffectSoulSucker.h"
// Line and body effects.
#include "Fx/Engine/Effects/EffectInertia.h"
#include "Fx/Engine/Effects/EffectRay.h"
#include "Fx/Engine/Effects/EffectThread.h"
#include "Fx/Engine/Effects/EffectVeins.h"
#include "Fx/Engine/Effects/EffectWings.h"
// Weather and scene effects.
#include "Fx/Engine/Effects/EffectAmbient.h"
#include "Fx/Engine/Effects/EffectRain.h"
#include "Fx/Engine/Effects/EffectSceneDOF.h"
#include "Fx/Engine/Effects/EffectStorm.h"

namespace {

// Each class named in angle brackets gives a separate function, but all of them share one
// signature, so the factory can hold them alike. T can't be deduced from an argument and has to be
// written out. A T that is abstract, lacks a default constructor or doesn't derive from
// CEffectBase fails to compile at the line that registers it.
template <class T> Effects::CEffectBase* Make() {
    // The caller owns the new object. Only its constructor has run: a trail, for example, still
    // has null system pointers until its Init is called.
    return new T;
}

} // namespace

// The pairing of number and class is kept by hand. Two swapped classes would still compile, and
// effects would then be created as the wrong kind, so check a new line against the constant that
// the class returns from GetType. Each line uses a different constant, so none relies on its place
// in the order.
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
    Effects::SetEffectTypeFactory(Effects::EFFECT_DECALSYSTEM, Make<Effects::CEffectDecalSystem>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_IMPACT, Make<Effects::CEffectImpact>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_BLOOD, Make<Effects::CEffectBlood>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_RAGDOLL, Make<Effects::CEffectRagdoll>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_BULLETTRACER, Make<Effects::CEffectBulletTracer>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_SHAPEDGUIDE, Make<Effects::CEffectShapedGuide>);
    // The whip's chain and spark, and the trails.
    Effects::SetEffectTypeFactory(Effects::EFFECT_WHIP, Make<Effects::CEffectWhip>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_WHIP_GENERIC, Make<Effects::CEffectWhipGeneric>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_WHIPIMPACT, Make<Effects::CEffectWhipImpact>);
    // EFFECT_SMOOTHTRAIL is 19, and CEffectSmoothTrail::GetType returns the same constant, so the
    // number asked for and the number reported agree. CEffectRibbon, the base of this class and
    // the next, has no line because it has no number of its own.
    Effects::SetEffectTypeFactory(Effects::EFFECT_SMOOTHTRAIL, Make<Effects::CEffectSmoothTrail>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_SPLINETRAIL, Make<Effects::CEffectSplineTrail>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_EDGETRAIL, Make<Effects::CEffectEdgeTrail>);
    // The missile and grenade trails, 14 and 15, derive separately from CEffectBase, so each needs
    // its own entry.
    Effects::SetEffectTypeFactory(Effects::EFFECT_MISSILETRAIL, Make<Effects::CEffectMissileTrail>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_GRENADETRAIL, Make<Effects::CEffectGrenadeTrail>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_MODEL, Make<Effects::CEffectModel>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_DYNAMICMODEL, Make<Effects::CEffectDynamicModel>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_LIGHT, Make<Effects::CEffectLight>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_LIGHTBEAM, Make<Effects::CEffectLightBeam>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_PHANTOM_TRAIL, Make<Effects::CEffectPhantomTrail>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_MODELLINK, Make<Effects::CEffectModelLink>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_SOULSUCKER, Make<Effects::CEffectSoulSucker>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_GLASS, Make<Effects::CEffectGlass>);
    // Rays, veins, explosions, blood puddles, inertia, wings, threads and the blood puzzle.
    Effects::SetEffectTypeFactory(Effects::EFFECT_RAY, Make<Effects::CEffectRay>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_VEINS, Make<Effects::CEffectVeins>);
    // CEffectExplosion is implemented in EffectVeins.cpp, next to CEffectVeins.
    Effects::SetEffectTypeFactory(Effects::EFFECT_EXPLOSION, Make<Effects::CEffectExplosion>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_BLOODPUDDLE, Make<Effects::CEffectBloodPuddle>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_INERTIA, Make<Effects::CEffectInertia>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_WINGS, Make<Effects::CEffectWings>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_DYNAMICTHREAD, Make<Effects::CEffectDynamicThread>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_BLOOD_PUZZLE, Make<Effects::CEffectBloodPuzzle>);
    // The weather and the scene's depth of field.
    Effects::SetEffectTypeFactory(Effects::EFFECT_RAIN, Make<Effects::CEffectRain>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_STORM, Make<Effects::CEffectStorm>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_AMBIENT, Make<Effects::CEffectAmbient>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_FOG, Make<Effects::CEffectFOG>);
    Effects::SetEffectTypeFactory(Effects::EFFECT_SCENEDOF, Make<Effects::CEffectSceneDOF>);
}
