// Positional sound stepping (still minimal: counted) and video sound tracks.
#include "Sound/Music.h"
#include "Sound/SoundSystem.h"
#include "Sound/SoundWorldHooks.h"

#include <atomic>

namespace {
int g_worldSteps = 0;
std::atomic<uint64_t> g_videoFrames{0};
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

void SoundQueueVideoSamples(uint32_t, const float*, int frames, int, int, int32_t, void*) {
    if (frames > 0)
        g_videoFrames += uint64_t(frames);
}

uint64_t GetSoundVideoSampleFrames() {
    return g_videoFrames;
}
