// Effect base, type registry and factory.
#include "Fx/Engine/EffectBase.h"

#include "Fx/Engine/ModelEffects.h"

#include <cstring>
#include <unordered_map>

namespace Effects {
namespace {

const char* const kTypeNames[kEffectTypeCount + 1] = {
    "EFFECT_NONE",          "EFFECT_LIGHT",        "EFFECT_PARTICLES",     "EFFECT_ALPHA_RANDOM",
    "EFFECT_PARTICLESYSTEM", "EFFECT_MODELEFFECT", "EFFECT_MODELLINK",     "EFFECT_RAIN",
    "EFFECT_FOG",           "EFFECT_GLASS",        "EFFECT_AMBIENT",       "EFFECT_SKYTINT",
    "EFFECT_DECALSYSTEM",   "EFFECT_IMPACT",       "EFFECT_MISSILETRAIL",  "EFFECT_GRENADETRAIL",
    "EFFECT_BULLETTRACER",  "EFFECT_SHAPEDGUIDE",  "EFFECT_EDGETRAIL",     "EFFECT_SMOOTHTRAIL",
    "EFFECT_SPLINETRAIL",   "EFFECT_VEINS",        "EFFECT_RAY",           "EFFECT_WHIP",
    "EFFECT_WHIP_GENERIC",  "EFFECT_HOOKDUMMY",    "EFFECT_FOLLOWER",      "EFFECT_DYNAMICLINE",
    "EFFECT_MODEL",         "EFFECT_DYNAMICMODEL", "EFFECT_PHANTOM_TRAIL", "EFFECT_EXPLOSION",
    "EFFECT_SCENEDOF",      "EFFECT_INERTIA",      "EFFECT_BLOODPUDDLE",   "EFFECT_RAGDOLL",
    "EFFECT_WINGS",         "EFFECT_SOULSUCKER",   "EFFECT_WHIPIMPACT",    "EFFECT_BLOOD",
    "EFFECT_LIGHTBEAM",     "EFFECT_GLOBALLIGHT",  "EFFECT_STORM",         "EFFECT_BLOOD_PUZZLE",
    "EFFECT_DYNAMICTHREAD", "EFFECT_ARCHFIEND_RING", "EFFECT_ATTRACTOR",
};

std::unordered_map<std::string, int>* g_registry = nullptr;

} // namespace

bool CEffectBase::Begin(const char* params) {
    (void)params;
    FrameTime = 0;
    SlotTime = 0;
    SlotAccumulator = 0;
    Active = true;
    return true;
}

bool CEffectBase::Step(float dt) {
    FrameTime += dt;
    if (!(FrameTime < LifeTime))
        return false;
    if (!(LifeTime > SlotTime))
        return false;
    if (SlotTimeStep > 0) {
        SlotAccumulator += dt;
        if (SlotAccumulator >= SlotTimeStep) {
            // The largest float as a period means no slot updates; so does a count past any sane bound.
            const double n = double(SlotAccumulator) / double(SlotTimeStep);
            const long count = n > 1e6 ? 1000000 : long(n);
            for (long i = 0; i < count; ++i) {
                SlotTime += SlotTimeStep;
                SlotAccumulator -= SlotTimeStep;
                if (SlotTime < LifeTime && !UpdateStep(SlotTimeStep))
                    return false;
            }
        }
    }
    return UpdateFrame(dt);
}

void CreateEffectTypeRegistry() {
    if (!g_registry)
        g_registry = new std::unordered_map<std::string, int>;
    for (int i = 1; i <= kEffectTypeCount; ++i)
        g_registry->emplace(kTypeNames[i], i);
}

void DestroyEffectTypeRegistry() {
    delete g_registry;
    g_registry = nullptr;
}

int GetEffectTypeByName(const char* name) {
    if (!name || !*name)
        return EFFECT_NONE;
    if (g_registry) {
        auto it = g_registry->find(name);
        return it == g_registry->end() ? EFFECT_NONE : it->second;
    }
    for (int i = 1; i <= kEffectTypeCount; ++i)
        if (std::strcmp(kTypeNames[i], name) == 0)
            return i;
    return EFFECT_NONE;
}

const char* EffectTypeName(int type) {
    return type >= 1 && type <= kEffectTypeCount ? kTypeNames[type] : kTypeNames[0];
}

void WriteEffectTypeName(int type, char* buffer) {
    if (buffer)
        std::strcpy(buffer, EffectTypeName(type));
}

CEffectBase* CreateEffectByType(int type) {
    if (type < 1 || type > kEffectTypeCount)
        return nullptr;
    if (type == EFFECT_MODELEFFECT)
        return new CEffectModelEffect;
    return new CEffectNotBuilt(type);
}

bool EffectCommandIs(const char* word, size_t wordLength, const char* command) {
    return wordLength > 0 && std::strncmp(word, command, wordLength) == 0 && std::strlen(command) >= wordLength;
}

} // namespace Effects
