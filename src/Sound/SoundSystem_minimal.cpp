// Minimal combat music, positional sound stepping and video sound tracks
// (see SoundSystem.h): counted, nothing plays.
#include "Sound/SoundSystem.h"

#include "Main/Debug/DebugOutput.h"

#include <atomic>

namespace {
int g_worldSteps = 0;
std::atomic<uint64_t> g_videoFrames{0};
} // namespace

void SoundLevelReset() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: SoundLevelReset\n");
}

void CombatMusicUpdate(float) {
    ++g_worldSteps;
}

void UpdatePositionalSounds(float) {}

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
