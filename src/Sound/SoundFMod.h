// The sound system on our FMOD Ex shaped library (platform/fmod): output
// choice with a fall-back to no sound, 32 channels, the groups "music",
// "voice", "story" and the unpaused, filtered and unfiltered game groups,
// the sample table keyed by GetSoundKey, the global reverb table, the
// filtered group's low-pass and the game pause with its fade.
#pragma once

#include "Sound/SoundSystem.h"

#include <vector>

struct FMOD_SOUND;

// Versions older than 4.44.13 give no sound at all.
bool SoundLibraryVersionSupported(unsigned version);
// FMOD Ex output type of an "S_SoundOutputType" text (any case; others: 6).
int SoundOutputTypeFromName(const char* name);
// A run that records its sound ("DUSKMIRE_SOUND_WAV"): the wave writer in
// virtual time (type 5) into this file; empty: "S_SoundOutputType" decides.
void SetSoundWavOutput(const char* path);
// Sound positions run with the frames' steps instead of the wall clock (a
// run whose frames keep no real-time pace).
void SetSoundFollowsFrames(bool on);

enum SoundGroupIndex { SG_MUSIC, SG_VOICE, SG_STORY, SG_UNPAUSED, SG_FILTERED, SG_UNFILTERED, SG_COUNT };

class CSoundFMod : public CSoundSys {
public:
    struct Sample {
        uint32_t hash = 0;
        bool persistent = false;
        char key[SOUND_KEY_SIZE] = "";
        FMOD_SOUND* sound = nullptr;
    };
    enum { BUCKETS = 457, CHANNELS = 32 };

    CSoundFMod();
    ~CSoundFMod() override;
    bool Init() override;
    bool Start() override;
    bool Stop() override;
    bool Shutdown() override;
    void Update() override;
    void LoadSound(const char* path) override;
    void ReleaseSound(const char* key) override;
    void StopAll() override;
    void ReleaseAll(bool force) override;
    SoundChannel PlayWithParams(const char* key, sSoundParams& params) override;
    void Play2D(const char* key, float volume, float pan) override;
    void PlayAtPosition(const char* key, const V3D& position, float volume) override;
    bool PlayEmitter(const char* key, sSoundParams& params, SoundChannel& channel) override;
    bool UpdateChannel(const char* key, sSoundParams& params, SoundChannel channel) override;
    void StopChannel(SoundChannel channel) override;
    void DrawDebug(int x, int y) override;
    virtual void DrawWaveMeter(int group, int x, int y, const char* label);
    bool OpenVoice(const char* name, int slot, bool duck) override;
    bool PlayVoice(int slot) override;
    bool StopVoice(int slot) override;
    bool GetVoiceRemain(int slot, float& seconds) override;
    bool SetVoiceVolume(int slot, float volume, float time) override;
    bool SetVoicePosition(int slot, const V3D& position) override;
    bool SetVoiceAttenuation(int slot, float ini, float end) override;
    bool SetVoiceString(int slot, const char* text) override;
    bool GetVoiceString(int slot, char* out, int size) override;
    bool IsVoiceReady(int slot) override;

    // Library update and game pause (window activation; frame: once per
    // rendered frame, which also advances a recorded run's sound clock and
    // runs the music and voice updates).
    bool UpdateLibraryAndPause(bool frame);
    // The shell's pause: library and game pause, then "music" and "story".
    void SetShellPaused(bool paused);

    const Sample* FindSample(const char* key) const;
    int GetSampleCount() const;
    float GetEffectiveMainVolume() const { return m_mainVolume; }
    float GetPitchScale() const { return m_pitchScale; }
    float GetCurrentCutoff() const { return m_cutoff; }
    bool IsLowPassActive() const { return m_lowPassActive; }
    int GetReverbUpdates() const { return m_reverbUpdates; }
    float GetPauseFade() const { return m_pauseFade; }

private:
    SoundChannel PlayMixed(const char* key, sSoundParams& params);
    bool SetChannelParams(sSoundParams& params, SoundChannel channel);
    void UpdateReverb(float step);
    void UpdateLowPass(float step);
    void GamePause();
    Sample* Find(uint32_t hash, const char* key);

    std::vector<Sample*> m_buckets[BUCKETS];
    float m_mainVolume = 1.0f;
    float m_pitchScale = 1.0f;
    int m_reverbType = 0;
    float m_reverbLevel = 1.0f;
    bool m_lowPassActive = true;
    float m_cutoff = 22000.0f;
    int m_reverbUpdates = 0;
    bool m_requestedPause = false;
    bool m_appliedPause = false;
    float m_pauseFade = 1.0f;
    float m_pauseFadeTarget = 1.0f;
};

// Library handles for the debug screens and tests (null while not started).
struct FMOD_SYSTEM;
struct FMOD_CHANNELGROUP;
FMOD_SYSTEM* GetSoundLibrarySystem();
// Movie sound tracks: fed to the library once per frame, released with it.
void UpdateVideoSound();
void ReleaseVideoSound();
FMOD_CHANNEL* GetVideoSoundChannel(uint32_t track);
// 1 created, -1 refused, 0 not yet.
int GetSoundLibraryCreated();
float GetReverbMainFactor();
float GetFrameRateForSound();
FMOD_CHANNELGROUP* GetSoundGroup(int index);
bool SoundLibraryHas71();
