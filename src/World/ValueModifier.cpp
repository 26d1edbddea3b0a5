// Minimal value modifiers (see ValueModifier.h).
#include "World/ValueModifier.h"

float EvalModifierCurve(float x, const char*) {
    return x;
}

cBaseScriptType* GetWorldValueModifier() {
    return nullptr;
}
