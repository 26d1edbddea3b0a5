// The sound system as the application shell sees it: start, per-frame
// update, pause, level reset, the level-change calls on the one sound system
// object, and shutdown.
//
// Minimal until the sound system is built: no sound is played; the calls
// keep their observable state (started, paused, counts, listeners, the last
// one-shot sample) and start-up calls are noted in the log as "minimal: <call>".
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>

// Configuration variable (declared over its storage in SoundSystem_minimal.cpp):
// | name      | type | flags | default | description          |
// |-----------|------|-------|---------|----------------------|
// | SoundInit | int  | 0     | 1       | "Sound initialized"  |
int& SoundInitVar();

// Parameters of a one-shot sound.
struct sSoundParams {
    float volume = 1.0f;
    float pitch = 1.0f;
    float distance[2] = {0.0f, 0.0f};
    V3D position;
};

class CSoundSys {
public:
    // Places listener 0..3 (others ignored).
    void SetListener(int index, const V3D& position, const V3D& direction, const V3D& velocity) {
        if (index < 0 || index > 3)
            return;
        listeners[index][0] = position;
        listeners[index][1] = direction;
        listeners[index][2] = velocity;
    }
    // Plays a sample once; the name is cut to 127 characters.
    void PlayAt(const char* sample, const sSoundParams& params);
    V3D listeners[4][3];
    std::string lastSample;
    sSoundParams lastParams;
    int plays = 0;
    void ClearMusicRequests() {}
    void StopStreams() {}
    void StopAll() {}
    void ForgetListener() {}
    void ReleaseAll(int) { ++releases; }
    int releases = 0;
};
// The one sound system object; null before SoundSystemInit and after shutdown.
CSoundSys* GetSoundSys();

bool SoundSystemInit();
void SoundSystemShutdown();
void SoundSystemUpdate();
void SetSoundPaused(bool paused);
bool IsSoundPaused();
void SoundLevelReset();
int GetSoundUpdateCount();

// 2^(s/12) with s clamped to -96..96.
float SemitonesToRatio(float semitones);
// The combat music and the positional sounds, stepped by the world.
void CombatMusicUpdate(float step);
void UpdatePositionalSounds(float step);
int GetSoundWorldSteps();
// The pitch scale ("S_PitchScale" once the sound settings exist); the world
// sets it to 1 when it is created.
float& SoundPitchScale();

// Decoded samples of a video's sound track (interleaved floats, volume
// 0..32768 for 0..1); called on the video decoding thread. Counted only
// until the mixer exists.
void SoundQueueVideoSamples(uint32_t track, const float* samples, int frames, int channels, int rate, int32_t volume,
                            void* user);
uint64_t GetSoundVideoSampleFrames();
