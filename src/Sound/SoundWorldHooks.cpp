// The world's answers and the world step's sound work.
#include "Sound/Music.h"
#include "Sound/PositionalSound.h"
#include "Sound/SoundSystem.h"
#include "Sound/SoundWorldHooks.h"

namespace {
int g_worldSteps = 0;
} // namespace

SoundWorldHooks& GetSoundWorldHooks() {
    static SoundWorldHooks hooks;
    return hooks;
}

void UpdatePositionalSounds(float step) {
    PlaceVoicesByEntity();
    UpdateFreePositionalSounds(step);
    ++g_worldSteps;
}

int GetSoundWorldSteps() {
    return g_worldSteps;
}
