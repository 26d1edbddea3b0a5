// What the sound system reads of the world, answered by the Sound/World
// library (installed by the program): the fight that combat music looks
// for, the object entity a voice follows and the world timer's time.
#pragma once

#include "Global/Math/Vector.h"

struct SoundWorldHooks {
    // True while a fight is going on (combat music's detection).
    bool (*fightDetected)() = nullptr;
    // The position of the object entity of that name; false when none.
    bool (*objectEntityPosition)(const char* name, V3D* out) = nullptr;
    // The world timer's time in seconds (0 unset).
    float (*worldTime)() = nullptr;
};
SoundWorldHooks& GetSoundWorldHooks();
