// Minimal sound system: state only, no output.
#include "Sound/SoundSystem.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <atomic>
#include <cmath>

namespace {
CSoundSys* g_sound = nullptr;
bool g_paused = false;
int g_updates = 0;
int g_soundInit = 1;
cIGvar SoundInitGvar("SoundInit", &g_soundInit, 0, "Sound initialized");
void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}
} // namespace

int& SoundInitVar() {
    return g_soundInit;
}
CSoundSys* GetSoundSys() {
    return g_sound;
}

bool SoundSystemInit() {
    Note("SoundSystemInit");
    if (!g_sound)
        g_sound = new CSoundSys;
    return true;
}

void SoundSystemShutdown() {
    Note("SoundSystemShutdown");
    delete g_sound;
    g_sound = nullptr;
}

void SoundSystemUpdate() {
    ++g_updates;
}
void SetSoundPaused(bool paused) {
    g_paused = paused;
}
bool IsSoundPaused() {
    return g_paused;
}
void SoundLevelReset() {
    Note("SoundLevelReset");
}
int GetSoundUpdateCount() {
    return g_updates;
}

namespace {
int g_worldSteps = 0;
float g_pitchScale = 1.0f;
} // namespace

void CSoundSys::PlayAt(const char* sample, const sSoundParams& params) {
    lastSample = std::string(sample ? sample : "").substr(0, 127);
    lastParams = params;
    ++plays;
    // nothing plays yet: the log shows what would
    DebugPrintf("minimal: PlayAt %s volume %.2f at (%.0f, %.0f, %.0f)\n", lastSample.c_str(), double(params.volume),
                double(params.position.x), double(params.position.y), double(params.position.z));
}

float SemitonesToRatio(float semitones) {
    if (!(semitones >= -96.0f))
        semitones = -96.0f;
    if (semitones > 96.0f)
        semitones = 96.0f;
    return std::pow(2.0f, semitones / 12.0f);
}

void CombatMusicUpdate(float) {
    ++g_worldSteps;
}
void UpdatePositionalSounds(float) {}
int GetSoundWorldSteps() {
    return g_worldSteps;
}
float& SoundPitchScale() {
    return g_pitchScale;
}

namespace {
std::atomic<uint64_t> g_videoFrames{0};
}

void SoundQueueVideoSamples(uint32_t, const float*, int frames, int, int, int32_t, void*) {
    if (frames > 0)
        g_videoFrames += uint64_t(frames);
}

uint64_t GetSoundVideoSampleFrames() {
    return g_videoFrames;
}
