// The classes behind the effect type numbers: filled into the effect
// factory once at start-up; a type not listed keeps its stand-in.
#pragma once

void RegisterEffectTypes();
