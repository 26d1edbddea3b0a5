// The sound system: one CSoundSys object (its implementation CSoundFMod,
// SoundFMod.h) reached through GetSoundSys(), the playback record
// sSoundParams every sound carries, the listener table and the 3D mix that
// turns a record into a volume, a frequency factor and eight speaker levels.
//
// Samples are played by key: the file name without folders and extension
// (GetSoundKey). What lies above this library (world timer speed, the
// application's quit flag, the frame step, "PreloadMode") comes through
// SoundHooks, which the program installs.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

struct FMOD_CHANNEL;
typedef FMOD_CHANNEL* SoundChannel;

enum { SOUND_KEY_SIZE = 32, SOUND_LISTENERS = 4 };

// Speaker order of the mix.
enum { SPK_FL, SPK_FR, SPK_C, SPK_LFE, SPK_BL, SPK_BR, SPK_SL, SPK_SR, SPK_COUNT };

struct sSoundParams {
    // Inputs.
    float volume;
    float pan; // 2D sounds only
    float pitch; // frequency ratio
    float reverb; // channel reverb send level
    float filterShare; // group kind 1: above 0.5 the filtered group
    bool loop;
    uint8_t priority; // kept; playback does not consult it
    uint8_t groupKind; // 0 master, 1 game (filtered or not), 2 unpaused
    float spatial; // 0: 2D; else 3D and the Doppler factor
    V3D position, velocity;
    float doppler;
    float attenIni, attenEnd;
    // Outputs of CSoundSys::Mix3D.
    bool mixed;
    float outVolume;
    float outPan;
    float freqFactor;
    float levels[SPK_COUNT];

    sSoundParams() { Reset(); }
    void Reset();
};

class CSoundSys {
public:
    struct Listener {
        V3D position, angles, velocity;
        V3D sines, cosines; // of the negated angles
    };

    CSoundSys();
    virtual ~CSoundSys();
    virtual bool Init() = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool Shutdown() = 0;
    virtual void Update() = 0;
    virtual void ReservedOperation(int) {}
    virtual void LoadSound(const char* path) = 0;
    virtual void ReleaseSound(const char* key) = 0;
    virtual void StopAll() = 0;
    virtual void ReleaseAll(bool force) = 0;
    virtual SoundChannel PlayWithParams(const char* key, sSoundParams& params) = 0;
    virtual void Play2D(const char* key, float volume, float pan) = 0;
    virtual void PlayAtPosition(const char* key, const V3D& position, float volume) = 0;
    virtual bool PlayEmitter(const char* key, sSoundParams& params, SoundChannel& channel) = 0;
    virtual bool UpdateChannel(const char* key, sSoundParams& params, SoundChannel channel) = 0;
    virtual void StopChannel(SoundChannel channel) = 0;
    virtual void BeginListeners();
    // Indices outside the table change nothing.
    virtual void SetListener(int index, const V3D& position, const V3D& angles, const V3D& velocity);
    virtual void Mix3D(sSoundParams& params);
    // Music and voice-over streams (Music.h); the voice calls answer false
    // here and in CSoundFMod while the library system is not created.
    virtual void PlayMusic(const char* name);
    virtual void SetMusicVolume(float volume, float time);
    virtual void SetMusicLoopCount(int count);
    // Never writes past size bytes; keys are cut to size - 1 characters.
    virtual void GetSoundKey(const char* path, char* out, int size);
    // The same without a sound system.
    static void GetSoundKeyOf(const char* path, char* out, int size);
    virtual void DrawDebug(int x, int y);
    virtual bool OpenVoice(const char* name, int slot, bool duck);
    virtual bool PlayVoice(int slot);
    virtual bool StopVoice(int slot);
    virtual void StopAllVoices();
    virtual bool GetVoiceRemain(int slot, float& seconds);
    virtual bool SetVoiceVolume(int slot, float volume, float time);
    virtual bool SetVoicePosition(int slot, const V3D& position);
    virtual bool SetVoiceAttenuation(int slot, float ini, float end);
    virtual bool SetVoiceString(int slot, const char* text);
    virtual bool GetVoiceString(int slot, char* out, int size);
    virtual bool VoiceQuery(int slot);
    virtual bool IsVoiceReady(int slot);

    int GetHighestListener() const { return m_highestListener; }
    const Listener& GetListener(int index) const;

    // The last play request (key and record as given), for the debug
    // screens and the callers' tests.
    const char* GetLastPlayKey() const { return m_lastKey; }
    const sSoundParams& GetLastPlayParams() const { return m_lastParams; }
    int GetPlayRequests() const { return m_playRequests; }

protected:
    void NotePlayRequest(const char* key, const sSoundParams& params);

    Listener m_listeners[SOUND_LISTENERS];
    int m_highestListener = -1;
    char m_lastKey[SOUND_KEY_SIZE] = "";
    sSoundParams m_lastParams;
    int m_playRequests = 0;
};

// The one sound system object; null before SoundSystemInit and after shutdown.
CSoundSys* GetSoundSys();

// Creates the system (whatever Init and Start answer) and logs "Sound system initialized".
bool SoundSystemInit();
// Stops, shuts down and destroys the system; logs "Sound system closed".
void SoundSystemShutdown();
// The window's activation change: library update and game pause.
void SoundSystemUpdate();
// Once per rendered frame: the library update, the music and voice updates
// and the game pause; false without a library system.
bool SoundSystemUpdateAll();
// The shell's and the render framework's pause: the game pause, then the
// "music" and "story" groups.
void SetSoundPaused(bool paused);
// The last pause the shell asked for.
bool IsSoundPaused();
int GetSoundUpdateCount();
void GetSoundMemoryStats(int& current, int& maximum);

// 1 for 0; otherwise 2^(s/12) with s clamped to -96..96.
float SemitonesToRatio(float semitones);

// What lies above the sound library; unset: speed 1, no quit, step 1/60,
// frequency multiplier 1, preload mode 0.
struct SoundHooks {
    float (*worldTimerSpeed)() = nullptr;
    bool (*quitting)() = nullptr; // the quit flag: no new sounds, game pause
    bool (*closing)() = nullptr; // the closing flag: no sample loads
    float (*frameStep)() = nullptr; // the frame's time step in seconds
    int (*timerFreqMult)() = nullptr;
    int (*preloadMode)() = nullptr;
    float (*frameRate)() = nullptr; // measured frames per second; 0 or unset: 30
};
SoundHooks& GetSoundHooks();

// Configuration variables (storage for callers that set them directly).
int& SoundInitVar(); // "SoundInit"
float& SoundPitchScale(); // "S_PitchScale"; the world sets it when a level starts

// At every level load and at shutdown: combat music back to its inactive state, every
// named positional sound deleted and their updates enabled again.
void SoundLevelReset();
void CombatMusicUpdate(float step);
// Places voices by entity, then steps the free positional sounds while they are enabled.
void UpdatePositionalSounds(float step);
int GetSoundWorldSteps();
// Decoded samples of a video's sound track (interleaved floats, volume
// 0..32768 for 0..1); called on the video decoding thread.
void SoundQueueVideoSamples(uint32_t track, const float* samples, int frames, int channels, int rate, int32_t volume,
                            void* user);
uint64_t GetSoundVideoSampleFrames();
