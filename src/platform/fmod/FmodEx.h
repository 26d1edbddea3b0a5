// Our sound library in the shape of the FMOD Ex function interface: a system
// with 32 software channels, samples decoded from memory (WAV and Ogg Vorbis
// through libsndfile), streams decoded whole on a worker thread when they
// open, queued streams the caller feeds, wave data of the output and of each
// group, channels with volume, frequency, an eight-speaker mix,
// loop mode, reverb send and a group, channel groups with pause, volume and a
// low-pass DSP, and one global reverb.
//
// Outputs: "nosound" (2) keeps every channel's state and lets its position run
// with the layer's clock; the device types (0, 6, 7, 9) play through OpenAL
// Soft's default device; the wave writers (3, 5) render an OpenAL Soft
// loopback device into a 16-bit WAV file, type 5 exactly the time the layer's
// clock advanced at each update. Channel handles go stale when their channel
// ends; calls on a stale handle answer FMOD_ERR_INVALID_HANDLE.
#pragma once

#include <cstdint>

typedef int FMOD_RESULT;
enum : int {
    FMOD_OK = 0,
    FMOD_ERR_CHANNEL_ALLOC = 1,
    FMOD_ERR_FILE_BAD = 2,
    FMOD_ERR_FORMAT = 3,
    FMOD_ERR_INITIALIZED = 4,
    FMOD_ERR_INVALID_HANDLE = 5,
    FMOD_ERR_INVALID_PARAM = 6,
    FMOD_ERR_MEMORY = 7,
    FMOD_ERR_OUTPUT_INIT = 8,
    FMOD_ERR_OUTPUT_CREATEBUFFER = 9,
    FMOD_ERR_UNINITIALIZED = 10,
    FMOD_ERR_UNSUPPORTED = 11,
    FMOD_ERR_FILE_NOTFOUND = 12,
    FMOD_ERR_FILE_EOF = 13,
    FMOD_ERR_NOTREADY = 14,
    FMOD_ERR_COUNT
};

// Version in the library's encoding (0xAAAABBCC).
enum : unsigned { FMOD_VERSION = 0x00044413u };

enum FMOD_OUTPUTTYPE : int {
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_UNKNOWN = 1,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
    FMOD_OUTPUTTYPE_NOSOUND_NRT = 4,
    FMOD_OUTPUTTYPE_WAVWRITER_NRT = 5,
    FMOD_OUTPUTTYPE_DSOUND = 6,
    FMOD_OUTPUTTYPE_WINMM = 7,
    FMOD_OUTPUTTYPE_WASAPI = 8,
    FMOD_OUTPUTTYPE_ASIO = 9,
};

enum : int {
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
};

// Sound types a creation record may suggest.
enum : int {
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_FSB = 7,
    FMOD_SOUND_TYPE_OGGVORBIS = 14,
    FMOD_SOUND_TYPE_WAV = 19,
    FMOD_SOUND_TYPE_XMA = 21,
};

// Mode bits.
enum : unsigned {
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_2D = 0x8,
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x200,
    FMOD_OPENMEMORY = 0x800,
    FMOD_NONBLOCKING = 0x10000,
    FMOD_IGNORETAGS = 0x2000000,
};

enum : int { FMOD_CHANNEL_FREE = -1 };
enum : int { FMOD_DSP_TYPE_LOWPASS = 3 };
enum : int { FMOD_DSP_LOWPASS_CUTOFF = 0, FMOD_DSP_LOWPASS_RESONANCE = 1 };
enum : int { FMOD_TIMEUNIT_MS = 1, FMOD_TIMEUNIT_PCM = 2 };

enum FMOD_SYSTEM_CALLBACKTYPE : int {
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELOST = 1,
};

enum FMOD_OPENSTATE : int {
    FMOD_OPENSTATE_READY = 0,
    FMOD_OPENSTATE_LOADING = 1,
    FMOD_OPENSTATE_ERROR = 2,
    FMOD_OPENSTATE_STREAMING = 6,
};

struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;
struct FMOD_CHANNELGROUP;
struct FMOD_SOUNDGROUP;
struct FMOD_DSP;

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1,
                                            void* data2);

// Stream file callbacks: the handle and user data are the caller's.
typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned* filesize, void** handle,
                                              void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
// Fewer bytes than asked answer FMOD_ERR_FILE_EOF with the count read.
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread,
                                              void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned pos, void* userdata);

struct FMOD_CREATESOUNDEXINFO {
    int cbsize; // 136 in the library's record; any value at least this record's size is accepted
    unsigned length; // bytes of the memory image; for a stream from a path, the bytes after fileoffset (0: to the end)
    int suggestedsoundtype;
    FMOD_SOUNDGROUP* initialsoundgroup;
    unsigned fileoffset; // streams: where the file's data starts
    FMOD_FILE_OPENCALLBACK useropen; // streams: all four set → the file is read through them
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
    void* fileuserdata;
};

struct FMOD_ADVANCEDSETTINGS {
    int cbsize;
};

// Global reverb: the library's master room level in millibels plus the EAX
// reverb parameters of the preset it came from.
struct FMOD_REVERB_PROPERTIES {
    int Room; // -10000..0 mB
    float Density, Diffusion, GainHF, GainLF, DecayTime, DecayHFRatio, DecayLFRatio;
    float ReflectionsGain, ReflectionsDelay, LateReverbGain, LateReverbDelay;
    float EchoTime, EchoDepth, ModulationTime, ModulationDepth, AirAbsorptionGainHF, HFReference, LFReference;
    float RoomRolloffFactor;
    int DecayHFLimit;
};

// The library's 24 published presets in their order (OFF, GENERIC, PADDEDCELL,
// ROOM, BATHROOM, LIVINGROOM, STONEROOM, AUDITORIUM, CONCERTHALL, CAVE, ARENA,
// HANGAR, CARPETTEDHALLWAY, HALLWAY, STONECORRIDOR, ALLEY, FOREST, CITY,
// MOUNTAINS, QUARRY, PLAIN, PARKINGLOT, SEWERPIPE, UNDERWATER).
enum : int { FMOD_REVERB_PRESET_COUNT = 24 };
FMOD_REVERB_PROPERTIES FMOD_ReverbPreset(int index);

struct FMOD_REVERB_CHANNELPROPERTIES {
    int Direct;
    int Room; // send level in mB, -10000..1000
    unsigned Flags;
};

// System.
FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system);
FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_GetVersion(FMOD_SYSTEM* system, unsigned* version);
FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM* system, int output);
FMOD_RESULT FMOD_System_GetOutput(FMOD_SYSTEM* system, int* output);
FMOD_RESULT FMOD_System_SetDSPBufferSize(FMOD_SYSTEM* system, unsigned length, int buffers);
FMOD_RESULT FMOD_System_SetCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACK callback);
FMOD_RESULT FMOD_System_GetNumDrivers(FMOD_SYSTEM* system, int* count);
FMOD_RESULT FMOD_System_SetDriver(FMOD_SYSTEM* system, int driver);
FMOD_RESULT FMOD_System_GetDriver(FMOD_SYSTEM* system, int* driver);
FMOD_RESULT FMOD_System_GetDriverCaps(FMOD_SYSTEM* system, int id, unsigned* caps, int* minFrequency,
                                      int* maxFrequency, int* speakerMode);
FMOD_RESULT FMOD_System_SetAdvancedSettings(FMOD_SYSTEM* system, FMOD_ADVANCEDSETTINGS* settings);
FMOD_RESULT FMOD_System_SetSoftwareChannels(FMOD_SYSTEM* system, int count);
FMOD_RESULT FMOD_System_GetSoftwareChannels(FMOD_SYSTEM* system, int* count);
FMOD_RESULT FMOD_System_GetHardwareChannels(FMOD_SYSTEM* system, int* count);
FMOD_RESULT FMOD_System_SetSpeakerMode(FMOD_SYSTEM* system, int mode);
FMOD_RESULT FMOD_System_GetSpeakerMode(FMOD_SYSTEM* system, int* mode);
// For the wave writers extraDriverData is the output file's path (null: the
// user state folder's "duskmire_sound.wav").
FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, unsigned flags, void* extraDriverData);
FMOD_RESULT FMOD_System_Close(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* data, unsigned mode,
                                    FMOD_CREATESOUNDEXINFO* info, FMOD_SOUND** sound);
// A stream from a path (or, with the four file callbacks, from whatever they
// read). With FMOD_NONBLOCKING the open runs on the layer's worker thread and
// the sound reports FMOD_OPENSTATE_LOADING until it is ready or failed; a
// failed non-blocking open answers FMOD_OK here and the error state later.
FMOD_RESULT FMOD_System_CreateStream(FMOD_SYSTEM* system, const char* name, unsigned mode,
                                     FMOD_CREATESOUNDEXINFO* info, FMOD_SOUND** sound);
// A stream the caller feeds (a movie's sound track): interleaved 16-bit PCM
// queued with FMOD_Sound_QueuePCM; its channel plays what is queued, stays
// silent (and playing) while the queue is empty and ends only when stopped.
FMOD_RESULT FMOD_System_CreateQueuedStream(FMOD_SYSTEM* system, int channels, int rate, FMOD_SOUND** sound);
FMOD_RESULT FMOD_Sound_QueuePCM(FMOD_SOUND* sound, const int16_t* pcm, unsigned frames);
// Frames queued and not yet played.
FMOD_RESULT FMOD_Sound_GetQueuedFrames(FMOD_SOUND* sound, unsigned* frames);
// 2048 (numvalues, at most 16384) samples of what the output or one group plays, of one
// output channel (channeloffset: the speaker 0..7); channels the output does not have
// answer FMOD_ERR_INVALID_PARAM.
FMOD_RESULT FMOD_System_GetWaveData(FMOD_SYSTEM* system, float* wavearray, int numvalues, int channeloffset);
FMOD_RESULT FMOD_ChannelGroup_GetWaveData(FMOD_CHANNELGROUP* group, float* wavearray, int numvalues,
                                          int channeloffset);
FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, int channelId, FMOD_SOUND* sound, bool paused,
                                  FMOD_CHANNEL** channel);
FMOD_RESULT FMOD_System_CreateChannelGroup(FMOD_SYSTEM* system, const char* name, FMOD_CHANNELGROUP** group);
FMOD_RESULT FMOD_System_GetMasterChannelGroup(FMOD_SYSTEM* system, FMOD_CHANNELGROUP** group);
FMOD_RESULT FMOD_System_CreateSoundGroup(FMOD_SYSTEM* system, const char* name, FMOD_SOUNDGROUP** group);
FMOD_RESULT FMOD_System_CreateDSPByType(FMOD_SYSTEM* system, int type, FMOD_DSP** dsp);
FMOD_RESULT FMOD_System_SetReverbProperties(FMOD_SYSTEM* system, const FMOD_REVERB_PROPERTIES* properties);
FMOD_RESULT FMOD_System_GetReverbProperties(FMOD_SYSTEM* system, FMOD_REVERB_PROPERTIES* properties);
FMOD_RESULT FMOD_System_GetChannelsPlaying(FMOD_SYSTEM* system, int* channels);
// Seconds spent inside the layer's calls, as a percentage of the time since init.
FMOD_RESULT FMOD_System_GetCPUUsage(FMOD_SYSTEM* system, float* dsp, float* stream, float* geometry, float* update,
                                    float* total);
FMOD_RESULT FMOD_System_GetChannel(FMOD_SYSTEM* system, int index, FMOD_CHANNEL** channel);
FMOD_RESULT FMOD_SoundGroup_Release(FMOD_SOUNDGROUP* group);
// Bytes of decoded sample memory now and at most.
FMOD_RESULT FMOD_Memory_GetStats(int* current, int* maximum);

// Sound.
FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound);
FMOD_RESULT FMOD_Sound_GetOpenState(FMOD_SOUND* sound, FMOD_OPENSTATE* state, unsigned* percent, bool* starving);
FMOD_RESULT FMOD_Sound_GetLength(FMOD_SOUND* sound, unsigned* length, int unit);
FMOD_RESULT FMOD_Sound_GetDefaults(FMOD_SOUND* sound, float* frequency, float* volume, float* pan, int* priority);
FMOD_RESULT FMOD_Sound_GetNumSubSounds(FMOD_SOUND* sound, int* count);
FMOD_RESULT FMOD_Sound_GetSubSound(FMOD_SOUND* sound, int index, FMOD_SOUND** sub);
FMOD_RESULT FMOD_Sound_SetUserData(FMOD_SOUND* sound, void* data);
FMOD_RESULT FMOD_Sound_GetUserData(FMOD_SOUND* sound, void** data);
FMOD_RESULT FMOD_Sound_GetName(FMOD_SOUND* sound, char* name, int size);
FMOD_RESULT FMOD_Sound_GetFormat(FMOD_SOUND* sound, int* type, int* format, int* channels, int* bits);

// Channel.
FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, bool paused);
FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, bool* paused);
FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume);
FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* channel, float* volume);
FMOD_RESULT FMOD_Channel_SetFrequency(FMOD_CHANNEL* channel, float frequency);
FMOD_RESULT FMOD_Channel_GetFrequency(FMOD_CHANNEL* channel, float* frequency);
FMOD_RESULT FMOD_Channel_SetSpeakerMix(FMOD_CHANNEL* channel, float frontLeft, float frontRight, float center,
                                       float lfe, float backLeft, float backRight, float sideLeft, float sideRight);
FMOD_RESULT FMOD_Channel_GetSpeakerMix(FMOD_CHANNEL* channel, float* levels8);
FMOD_RESULT FMOD_Channel_GetPan(FMOD_CHANNEL* channel, float* pan);
FMOD_RESULT FMOD_Channel_SetMode(FMOD_CHANNEL* channel, unsigned mode);
FMOD_RESULT FMOD_Channel_GetMode(FMOD_CHANNEL* channel, unsigned* mode);
FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* channel, int count);
FMOD_RESULT FMOD_Channel_GetLoopCount(FMOD_CHANNEL* channel, int* count);
FMOD_RESULT FMOD_Channel_SetPriority(FMOD_CHANNEL* channel, int priority);
FMOD_RESULT FMOD_Channel_GetPriority(FMOD_CHANNEL* channel, int* priority);
FMOD_RESULT FMOD_Channel_SetChannelGroup(FMOD_CHANNEL* channel, FMOD_CHANNELGROUP* group);
FMOD_RESULT FMOD_Channel_GetChannelGroup(FMOD_CHANNEL* channel, FMOD_CHANNELGROUP** group);
FMOD_RESULT FMOD_Channel_SetReverbProperties(FMOD_CHANNEL* channel, const FMOD_REVERB_CHANNELPROPERTIES* properties);
FMOD_RESULT FMOD_Channel_GetReverbProperties(FMOD_CHANNEL* channel, FMOD_REVERB_CHANNELPROPERTIES* properties);
FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel);
FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, bool* playing);
FMOD_RESULT FMOD_Channel_IsVirtual(FMOD_CHANNEL* channel, bool* isVirtual);
FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned* position, int unit);
FMOD_RESULT FMOD_Channel_GetCurrentSound(FMOD_CHANNEL* channel, FMOD_SOUND** sound);

// Channel group.
FMOD_RESULT FMOD_ChannelGroup_SetPaused(FMOD_CHANNELGROUP* group, bool paused);
FMOD_RESULT FMOD_ChannelGroup_GetPaused(FMOD_CHANNELGROUP* group, bool* paused);
FMOD_RESULT FMOD_ChannelGroup_SetVolume(FMOD_CHANNELGROUP* group, float volume);
FMOD_RESULT FMOD_ChannelGroup_GetVolume(FMOD_CHANNELGROUP* group, float* volume);
FMOD_RESULT FMOD_ChannelGroup_Stop(FMOD_CHANNELGROUP* group);
FMOD_RESULT FMOD_ChannelGroup_AddDSP(FMOD_CHANNELGROUP* group, FMOD_DSP* dsp, void** connection);
FMOD_RESULT FMOD_ChannelGroup_GetNumDSPs(FMOD_CHANNELGROUP* group, int* count);
FMOD_RESULT FMOD_ChannelGroup_Release(FMOD_CHANNELGROUP* group);

// DSP.
FMOD_RESULT FMOD_DSP_SetParameter(FMOD_DSP* dsp, int index, float value);
FMOD_RESULT FMOD_DSP_GetParameter(FMOD_DSP* dsp, int index, float* value);
FMOD_RESULT FMOD_DSP_SetBypass(FMOD_DSP* dsp, bool bypass);
FMOD_RESULT FMOD_DSP_GetBypass(FMOD_DSP* dsp, bool* bypass);
FMOD_RESULT FMOD_DSP_Release(FMOD_DSP* dsp);

const char* FMOD_ErrorString(FMOD_RESULT result);

// The layer's clock in seconds (monotonic) and the sleep callers use; a test
// installs its own clock to drive playback and the non-real-time writer in
// virtual time (sleeping then advances that clock). Null restores the real ones.
double FMOD_Clock_Now();
void FMOD_Clock_Sleep(unsigned milliseconds);
void FMOD_Clock_Install(double (*now)(void* user), void (*sleep)(void* user, unsigned milliseconds), void* user);

// Starts opening the system's sound device on a thread, so the start-up's
// other work runs meanwhile; the next device output takes it. Whether any
// output could be found here at all (a machine without one is not searched).
void FMOD_Platform_OpenDeviceAhead();
bool FMOD_Platform_SoundOutputMayExist();

// Test hook: while held, non-blocking stream opens stay in the loading state.
void FMOD_Debug_HoldStreamOpens(bool hold);

// Sample rate and layout the wave writers use.
enum : int { FMOD_WAV_RATE = 48000 };
