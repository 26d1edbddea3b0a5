// Positional sound stepping (still minimal: counted).
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"
#include "Sound/SoundWorldHooks.h"

namespace {
// Places voices by entity and counts each step, ignoring its length; also holds the one shared
// table of world hooks.
int g_worldSteps = 0;
} // namespace

SoundWorldHooks& GetSoundWorldHooks() {
    static SoundWorldHooks hooks;
    return hooks;
}

void UpdatePositionalSounds(float) {
    PlaceVoicesByEntity();
    ++g_worldSteps;
}

int GetSoundWorldSteps() {
    return g_worldSteps;
}
