// Value modifiers of the world: curve texts that shape a number.
//
// Minimal until the world object exists: the curve operations are not known
// here yet, so a curve leaves its number as it is, and there is no world
// value-modifier object to hand to scripts.
#pragma once

class cBaseScriptType;

// The factor of x shaped by the curve text.
float EvalModifierCurve(float x, const char* curve);
// The world's value-modifier object; null while no world exists.
cBaseScriptType* GetWorldValueModifier();
