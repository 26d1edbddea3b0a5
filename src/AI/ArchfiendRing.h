// The final boss's ring as its particle effect sees it: where the ring stands
// and the radius it grows to. The ring's own behaviour binds its effect
// through the hook the program installs (the effects lie above this layer).
#pragma once

#include "Global/Math/Vector.h"

class CArchfiendRing {
public:
    V3D centre;
    float targetRadius = 0;
};

// Sizes the ring effect live under the name and binds the ring to it; false
// when no such ring effect is live. Installed by the program's wiring.
typedef bool (*ArchfiendRingEffectHook)(const char* effectName, CArchfiendRing* ring);
void SetArchfiendRingEffectHook(ArchfiendRingEffectHook hook);
bool BindArchfiendRingEffect(const char* effectName, CArchfiendRing* ring);
