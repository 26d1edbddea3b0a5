// Effect base, type registry and factory.
#include "Fx/Engine/EffectBase.h"

#include "Fx/Engine/ModelEffects.h"

#include "Global/HashTable3.h"

#include <cstdint>
#include <cstring>

namespace Effects {
namespace {

// Maps effect type numbers to names and to instances, and runs the clocks every effect shares.
// CreateEffectTypeRegistry puts the names below into a hash table, and GetEffectTypeByName reads
// it, scanning the array while no table exists. CreateEffectByType prefers an installed factory
// and otherwise falls back to a built-in class. A live effect is zeroed by Begin and then advanced
// by Step, which calls the virtual UpdateStep at a fixed period and UpdateFrame once per call.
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

// Names are exact: "effect_particles" is no type.
CHashTable3* g_registry = nullptr;
// Indexed by type number; a null entry means CreateEffectByType uses its fallback.
EffectTypeFactory g_factories[kEffectTypeCount + 1] = {};

} // namespace

// Restarts the clocks, since instances are reused from a pool. LifeTime and SlotTimeStep are left
// alone, so they keep what Init or the last use gave them.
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
    // Written as a negated comparison so that a NaN time also ends the effect.
    if (!(FrameTime < LifeTime))
        return false;
    if (!(LifeTime > SlotTime))
        return false;
    // The largest float as a period means no slot updates: its clock would never run out.
    if (SlotTimeStep > 0 && SlotTimeStep < kEffectForever) {
        // Time left over carries to the next call. With SlotTimeStep 0.25 and dt 0.6, two slots
        // run, SlotTime becomes 0.5 and about 0.1 stays in the accumulator.
        SlotAccumulator += dt;
        if (SlotAccumulator >= SlotTimeStep) {
            // A count past any sane bound is cut short.
            const double n = double(SlotAccumulator) / double(SlotTimeStep);
            const long count = n > 1e6 ? 1000000 : long(n);
            for (long i = 0; i < count; ++i) {
                SlotTime += SlotTimeStep;
                SlotAccumulator -= SlotTimeStep;
                // Slots at or past LifeTime still move the clock but are not handed to UpdateStep.
                if (SlotTime < LifeTime && !UpdateStep(SlotTimeStep))
                    return false;
            }
        }
    }
    return UpdateFrame(dt);
}

void CreateEffectTypeRegistry() {
    if (!g_registry)
        g_registry = new CHashTable3(457, true);
    // The type number itself is stored as the pointer value; nothing is allocated per entry.
    for (int i = 1; i <= kEffectTypeCount; ++i)
        g_registry->InsertUnique(kTypeNames[i], reinterpret_cast<void*>(intptr_t(i)), false);
}

void DestroyEffectTypeRegistry() {
    delete g_registry;
    g_registry = nullptr;
}

int GetEffectTypeByName(const char* name) {
    if (!name || !*name)
        return EFFECT_NONE;
    if (g_registry) {
        void* value = nullptr;
        return g_registry->Lookup(name, &value) ? int(reinterpret_cast<intptr_t>(value)) : EFFECT_NONE;
    }
    for (int i = 1; i <= kEffectTypeCount; ++i)
        if (std::strcmp(kTypeNames[i], name) == 0)
            return i;
    return EFFECT_NONE;
}

const char* EffectTypeName(int type) {
    return type >= 1 && type <= kEffectTypeCount ? kTypeNames[type] : kTypeNames[0];
}

// The longest names have 21 characters, so 22 bytes with the terminator.
void WriteEffectTypeName(int type, char* buffer) {
    if (buffer)
        std::strcpy(buffer, EffectTypeName(type));
}

CEffectBase* CreateEffectByType(int type) {
    if (type < 1 || type > kEffectTypeCount)
        return nullptr;
    // An installed factory wins even for EFFECT_MODELEFFECT. The caller owns the new instance.
    if (g_factories[type])
        return g_factories[type]();
    if (type == EFFECT_MODELEFFECT)
        return new CEffectModelEffect;
    return new CEffectCommandLog(type);
}

// Passing null brings back the fallback class; instances already made are not touched.
void SetEffectTypeFactory(int type, EffectTypeFactory make) {
    if (type >= 1 && type <= kEffectTypeCount)
        g_factories[type] = make;
}

bool EffectCommandIs(const char* word, size_t wordLength, const char* command) {
    return wordLength > 0 && std::strncmp(word, command, wordLength) == 0 && std::strlen(command) >= wordLength;
}

} // namespace Effects
