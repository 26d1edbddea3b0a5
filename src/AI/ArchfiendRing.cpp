/*
 * Forwards a ring's binding request to the installed hook, answering false if hook, name or ring
 * is null.
 */
#include "AI/ArchfiendRing.h"

namespace {
ArchfiendRingEffectHook g_ringHook = nullptr;
}

void SetArchfiendRingEffectHook(ArchfiendRingEffectHook hook) {
    g_ringHook = hook;
}

bool BindArchfiendRingEffect(const char* effectName, CArchfiendRing* ring) {
    return g_ringHook && effectName && ring && g_ringHook(effectName, ring);
}
