// Minimal emitters, reverb settings and positional one-shots (see SoundEmitter.h).
#include "Sound/SoundEmitter.h"

#include "Global/Gvar/Gvar.h"
#include "Sound/SoundSystem.h"

namespace {
int g_reverbType = 0;
float g_reverbLevel = 0.0f;
cIGvar ReverbTypeGvar("S_ReverbType", &g_reverbType, 0, "Reverb type of the listener's area.");
cFGvar ReverbLevelGvar("S_ReverbLevel", &g_reverbLevel, 0, "Reverb level of the listener's area.");
} // namespace

// A caller's write through this reference also changes the value behind S_ReverbType, as both
// share one variable.
int& SoundReverbType() {
    return g_reverbType;
}

float& SoundReverbLevel() {
    return g_reverbLevel;
}

// Without a sound system the result is a default V3D, so callers need no null check.
V3D SoundListenerPosition() {
    CSoundSys* sound = GetSoundSys();
    return sound ? sound->listeners[0][0] : V3D();
}

void PlayAtPosition(const char* sample, const V3D& position, float volume) {
    CSoundSys* sound = GetSoundSys();
    // A null sample is dropped silently before any params are built.
    if (!sound || !sample)
        return;
    sSoundParams params;
    params.volume = volume;
    params.position = position;
    sound->PlayAt(sample, params);
}
