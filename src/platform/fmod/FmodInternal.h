// The layer's objects, shared by the core and the OpenAL Soft output.
#pragma once

#include "platform/fmod/FmodEx.h"

#include <atomic>
#include <deque>
#include <cstdint>
#include <string>
#include <vector>

struct FMOD_SOUND {
    FMOD_SYSTEM* system = nullptr;
    std::vector<int16_t> pcm; // interleaved
    int channels = 1;
    int rate = 44100;
    int64_t frames = 0;
    int type = FMOD_SOUND_TYPE_UNKNOWN;
    void* userData = nullptr;
    unsigned alBuffer = 0;
    // Streams: opened from a path or callbacks, decoded on the worker thread.
    bool stream = false;
    unsigned loopMode = FMOD_LOOP_OFF; // what a new channel of a stream starts with
    std::atomic<int> openState{FMOD_OPENSTATE_READY};
    std::string name;
    // Queued streams: PCM waiting to be played (interleaved).
    bool queued = false;
    std::deque<int16_t> pending;
};

struct FMOD_DSP {
    FMOD_SYSTEM* system = nullptr;
    float cutoff = 5000.0f;
    float resonance = 1.0f;
    bool bypass = false;
    FMOD_CHANNELGROUP* group = nullptr;
};

struct FMOD_CHANNELGROUP {
    FMOD_SYSTEM* system = nullptr;
    std::string name;
    bool paused = false;
    float volume = 1.0f;
    bool master = false;
    std::vector<FMOD_DSP*> dsps;
};

struct FMOD_SOUNDGROUP {
    FMOD_SYSTEM* system = nullptr;
};

namespace fmodlayer {

enum { MAX_CHANNELS = 32 };

struct Channel {
    bool used = false;
    uint32_t generation = 1;
    FMOD_SOUND* sound = nullptr;
    bool paused = false;
    float volume = 1.0f;
    float frequency = 44100.0f;
    float levels[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    unsigned mode = FMOD_LOOP_OFF;
    int loopCount = -1;
    int loopsDone = 0;
    int priority = 128;
    FMOD_CHANNELGROUP* group = nullptr;
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, 0, 0};
    double position = 0.0; // frames of the sound
    bool alStarted = false;
    bool alQueued = false; // a counted loop: the buffer queued once per pass
    bool dirty = false; // the output takes the changes at the next update
};

} // namespace fmodlayer

struct FMOD_SYSTEM {
    bool initialized = false;
    int output = FMOD_OUTPUTTYPE_AUTODETECT;
    int activeOutput = FMOD_OUTPUTTYPE_NOSOUND;
    unsigned dspBufferLength = 1024;
    int dspBuffers = 4;
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    int driver = 0;
    int softwareChannels = 32;
    int speakerMode = FMOD_SPEAKERMODE_STEREO;
    FMOD_CHANNELGROUP master;
    std::vector<FMOD_CHANNELGROUP*> groups;
    std::vector<FMOD_DSP*> dsps;
    std::vector<FMOD_SOUND*> sounds;
    FMOD_SOUNDGROUP* soundGroup = nullptr;
    FMOD_REVERB_PROPERTIES reverb{};
    fmodlayer::Channel channels[fmodlayer::MAX_CHANNELS];
    int maxChannels = 0;
    double lastAdvance = 0.0;
    double initTime = 0.0;
    double layerSeconds = 0.0;
    struct AlOutput* al = nullptr;
    struct StreamWorker* worker = nullptr;
};

namespace fmodlayer {
// Effective pause and volume of a channel through its group and the master group.
bool EffectivePaused(const FMOD_SYSTEM& s, const Channel& c);
float EffectiveVolume(const FMOD_SYSTEM& s, const Channel& c);
// The group's active low-pass (null when none or bypassed).
const FMOD_DSP* ActiveLowPass(const FMOD_SYSTEM& s, const Channel& c);
void EndChannel(FMOD_SYSTEM& s, int index);
// The bytes the sounds keep (samples and streams, their decoded PCM): grows
// and shrinks by bytes; the stream worker counts from its own thread.
void CountSoundMemory(int64_t bytes);

// Decoding (libsndfile), from memory.
FMOD_RESULT DecodeSound(const char* data, size_t size, FMOD_SOUND& out);
// The same through libsndfile's virtual I/O (struct SF_VIRTUAL_IO*).
FMOD_RESULT DecodeVirtual(void* io, void* user, FMOD_SOUND& out);

// Streams (FmodStream.cpp).
void StreamWorkerStop(FMOD_SYSTEM& s);
// Waits until a stream's open job is done or dropped (before it is freed).
void StreamForget(FMOD_SYSTEM& s, FMOD_SOUND* sound);
// Under an installed clock a pending open finishes before its state is read.
void StreamSettle(FMOD_SOUND* sound);
bool ClockInstalled();
// Lets the no-sound output's positions catch up with the clock.
void AdvanceClock(FMOD_SYSTEM& s);
// Queued streams: the no-sound output drops what a channel has played; the
// OpenAL output moves the queue into its source's buffer queue.
void ConsumeQueued(FMOD_SOUND& sound, int64_t frames);
void AlFeedQueued(FMOD_SYSTEM& s, int index);
// Samples a channel plays for one speaker over the last n frames.
void AddChannelWave(const FMOD_SYSTEM& s, int index, float* out, int n, int speaker);

// OpenAL Soft output; all answer FMOD_OK / do nothing while s.al is null.
FMOD_RESULT AlOpen(FMOD_SYSTEM& s, int output, const char* wavPath);
void AlClose(FMOD_SYSTEM& s);
void AlSyncChannel(FMOD_SYSTEM& s, int index);
// Takes every changed channel's state (before each render).
void AlFlush(FMOD_SYSTEM& s);
void AlStopChannel(FMOD_SYSTEM& s, int index);
// Ends channels whose source stopped; renders the wave writers; reports a lost device.
void AlUpdate(FMOD_SYSTEM& s, double seconds);
bool AlChannelPosition(FMOD_SYSTEM& s, int index, double* frames);
void AlSetReverb(FMOD_SYSTEM& s);
void AlReleaseSound(FMOD_SOUND& sound);
} // namespace fmodlayer
