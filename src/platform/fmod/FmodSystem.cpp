// The layer's core: system, channels, groups and DSPs as state; the no-sound
// output lets positions run with the clock, the OpenAL Soft output mirrors
// the state into its sources (FmodOpenAL.cpp).
#include "platform/fmod/FmodInternal.h"

#include "platform/userfs/UserFolders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace fmodlayer;

namespace {

FMOD_SYSTEM* g_system = nullptr; // channel handles resolve against the live system
// Guards the two totals below, which the stream worker changes as well when it publishes a sound.
std::mutex g_memLock;
int64_t g_memCurrent = 0, g_memMax = 0;

// Replacement clock and sleep; while null, the real ones are used.
double (*g_clockNow)(void*) = nullptr;
void (*g_clockSleep)(void*, unsigned) = nullptr;
void* g_clockUser = nullptr;

double RealNow() {
    using namespace std::chrono;
    // Seconds from the steady clock's own starting point, so only differences mean something;
    // setting the system time does not disturb them.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Time spent inside the layer, for the CPU query.
struct LayerTimer {
    FMOD_SYSTEM* s;
    double start;
    explicit LayerTimer(FMOD_SYSTEM* sys) : s(sys), start(RealNow()) {}
    ~LayerTimer() {
        // Uses the real clock even when another is installed, because a replaced one need not move
        // during a call.
        if (s)
            s->layerSeconds += RealNow() - start;
    }
};

// The low 8 bits hold index + 1, so no handle is null, and the rest holds the generation. Index 3
// with generation 2 becomes 0x204.
FMOD_CHANNEL* MakeHandle(int index, uint32_t generation) {
    return reinterpret_cast<FMOD_CHANNEL*>(uintptr_t((uintptr_t(generation) << 8) | uintptr_t(index + 1)));
}

// Turns a handle back into its channel, or null if the channel has ended. The returned pointer is
// to a fixed slot, so it does not dangle, but the slot can be ended or reused by later calls.
Channel* Resolve(FMOD_CHANNEL* handle, int* indexOut = nullptr) {
    if (!g_system || !handle)
        return nullptr;
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    const int index = int(v & 0xFF) - 1;
    const uint32_t generation = uint32_t(v >> 8);
    if (index < 0 || index >= MAX_CHANNELS)
        return nullptr;
    Channel& c = g_system->channels[index];
    // EndChannel raises the generation, so handle 0x204 fails once slot 3 has moved on to
    // generation 3, even if a new sound plays there.
    if (!c.used || c.generation != generation)
        return nullptr;
    if (indexOut)
        *indexOut = index;
    return &c;
}

// Moves the channels by the time since the last call when there is no OpenAL output. It can end
// channels, so callers that hold a channel must resolve its handle again afterwards.
void AdvanceHeadless(FMOD_SYSTEM& s) {
    const double now = FMOD_Clock_Now();
    const double dt = now - s.lastAdvance;
    s.lastAdvance = now;
    // If the clock stands still or has gone back, nothing moves, and the next step is measured
    // from the new time.
    if (s.al || dt <= 0.0)
        return;
    for (int i = 0; i < MAX_CHANNELS; ++i) {
        Channel& c = s.channels[i];
        if (!c.used || !c.sound || EffectivePaused(s, c))
            continue;
        if (c.sound->queued) {
            // The fraction of a frame left from last time is carried over. From position 100.5,
            // 0.01 s at 44100 Hz wants 441.5 frames.
            const double want = dt * double(c.frequency) + (c.position - std::floor(c.position));
            const int64_t n = std::min<int64_t>(int64_t(want), int64_t(c.sound->pending.size()) / c.sound->channels);
            ConsumeQueued(*c.sound, n);
            // Counts the frames really taken and keeps the new fraction: the case above ends at
            // 541.5, or at 300.5 if just 200 frames were waiting.
            c.position = std::floor(c.position) + double(n) + (want - std::floor(want));
            // A queued stream that runs dry stays on its channel and waits for more data.
            continue;
        }
        c.position += dt * double(c.frequency);
        const double length = double(c.sound->frames);
        // A loop rather than a single test, since one long step can pass the end several times:
        // position 2500 in a 1000 frame endless loop ends at 500 with two more loops done.
        while (c.position >= length) {
            // A negative count repeats without end; a count of 2 gives three passes. The length
            // test keeps an empty sound from looping here forever.
            const bool again = (c.mode & FMOD_LOOP_NORMAL) && length > 0 && (c.loopCount < 0 || c.loopsDone < c.loopCount);
            if (!again) {
                // The slot is blank after this, so `c` no longer describes the sound and the loop
                // must be left.
                EndChannel(s, i);
                break;
            }
            ++c.loopsDone;
            c.position -= length;
        }
    }
}

// Declares `index` and `c` in the calling function and returns from it when the handle is stale,
// so it can stand once in a function body.
#define CHANNEL_OR_FAIL(h)                                                                                             \
    int index = -1;                                                                                                    \
    Channel* c = Resolve(h, &index);                                                                                   \
    if (!c)                                                                                                            \
        return FMOD_ERR_INVALID_HANDLE;

// Changes reach the output once per update, as a frame's worth of calls.
void Sync(int index) {
    if (g_system)
        g_system->channels[index].dirty = true;
}

// The master's settings apply to channels in other groups too, so a change there marks every used
// channel.
void SyncGroup(FMOD_SYSTEM& s, const FMOD_CHANNELGROUP* group) {
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s.channels[i].used && (group == &s.master || s.channels[i].group == group))
            s.channels[i].dirty = true;
}

} // namespace

namespace fmodlayer {

// Pauses add up: resuming a channel has no audible effect while its group or the master is paused.
bool EffectivePaused(const FMOD_SYSTEM& s, const Channel& c) {
    return c.paused || s.master.paused || (c.group && c.group->paused);
}

float EffectiveVolume(const FMOD_SYSTEM& s, const Channel& c) {
    float v = c.volume * s.master.volume;
    // Channels start in the master group, whose volume is already in `v`. Without this test, 0.8
    // under a master of 0.5 would give 0.2 instead of 0.4.
    if (c.group && c.group != &s.master)
        v *= c.group->volume;
    return v;
}

// The channel's own group goes before the master, and the first filter that is not bypassed wins;
// filters are not combined. No type check is needed, since low-pass is the one type that can be
// created.
const FMOD_DSP* ActiveLowPass(const FMOD_SYSTEM& s, const Channel& c) {
    const FMOD_CHANNELGROUP* groups[2] = {c.group, &s.master};
    for (const FMOD_CHANNELGROUP* g : groups)
        if (g)
            for (const FMOD_DSP* d : g->dsps)
                if (!d->bypass)
                    return d;
    return nullptr;
}

// The single way a channel becomes free. Does nothing on an unused slot, so it can be called for
// any index.
void EndChannel(FMOD_SYSTEM& s, int index) {
    Channel& c = s.channels[index];
    if (!c.used)
        return;
    // Comes before the reset, while the slot still holds its state.
    AlStopChannel(s, index);
    const uint32_t generation = c.generation + 1;
    c = Channel();
    // Keeps the generation between 1 and 0xFFFFFF, so it fits above the 8 index bits even in a
    // 32-bit pointer; after 0xFFFFFF it starts again at 1.
    c.generation = generation & 0xFFFFFF ? generation : 1;
}

} // namespace fmodlayer

namespace fmodlayer {
// Lets the wave data code, which lies outside this file's unnamed namespace, bring positions up to
// date.
void AdvanceClock(FMOD_SYSTEM& s) {
    AdvanceHeadless(s);
}
// StreamSettle uses this to decide whether a loading stream is given real time.
bool ClockInstalled() {
    return g_clockNow != nullptr;
}
} // namespace fmodlayer

double FMOD_Clock_Now() {
    return g_clockNow ? g_clockNow(g_clockUser) : RealNow();
}

// The two hooks are separate: with a clock but no sleep function installed, this still sleeps in
// real time.
void FMOD_Clock_Sleep(unsigned milliseconds) {
    if (g_clockSleep)
        g_clockSleep(g_clockUser, milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Passing null for both functions brings back the real clock and sleep.
void FMOD_Clock_Install(double (*now)(void*), void (*sleep)(void*, unsigned), void* user) {
    g_clockNow = now;
    g_clockSleep = sleep;
    g_clockUser = user;
    // The new clock may count from another origin; without this the next advance would take the
    // difference as time played.
    if (g_system)
        g_system->lastAdvance = FMOD_Clock_Now();
}

// The texts are literals, so the caller must not free them. Codes without a case get the last one.
const char* FMOD_ErrorString(FMOD_RESULT result) {
    switch (result) {
    case FMOD_OK: return "No errors.";
    case FMOD_ERR_CHANNEL_ALLOC: return "Error trying to allocate a channel.";
    case FMOD_ERR_FILE_BAD: return "Error loading file.";
    case FMOD_ERR_FORMAT: return "Unsupported file or audio format.";
    case FMOD_ERR_INITIALIZED: return "Cannot call this command after System::init.";
    case FMOD_ERR_INVALID_HANDLE: return "An invalid object handle was used.";
    case FMOD_ERR_INVALID_PARAM: return "An invalid parameter was passed to this function.";
    case FMOD_ERR_MEMORY: return "Not enough memory or resources.";
    case FMOD_ERR_OUTPUT_INIT: return "Error initializing output device.";
    case FMOD_ERR_OUTPUT_CREATEBUFFER: return "Error creating hardware sound buffer.";
    case FMOD_ERR_UNINITIALIZED: return "This command failed because System::init was not called.";
    case FMOD_ERR_UNSUPPORTED: return "A command issued was not supported by this object.";
    case FMOD_ERR_FILE_NOTFOUND: return "File not found.";
    case FMOD_ERR_FILE_EOF: return "End of file unexpectedly reached while trying to read essential data.";
    case FMOD_ERR_NOTREADY: return "Operation could not be performed because specified sound is not ready.";
    default: return "Unknown error.";
    }
}

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system) {
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_SYSTEM* s = new FMOD_SYSTEM;
    s->master.system = s;
    // The master group is a member of the system and is not in `groups`, so releasing the system
    // does not delete it separately.
    s->master.master = true;
    s->master.name = "FMOD master group";
    // Channel handles carry no system, so they resolve against the one created last.
    g_system = s;
    *system = s;
    return FMOD_OK;
}

// Frees what the system owns: sounds, DSPs, groups and the sound group. Pointers to these held by
// the caller are invalid afterwards.
FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* s) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    // Stops the stream worker and the channels first, so that neither uses a sound while it is
    // being deleted.
    FMOD_System_Close(s);
    // Walks a copy, because FMOD_Sound_Release erases the sound from the list being walked.
    for (FMOD_SOUND* sound : std::vector<FMOD_SOUND*>(s->sounds))
        FMOD_Sound_Release(sound);
    for (FMOD_DSP* d : s->dsps)
        delete d;
    for (FMOD_CHANNELGROUP* g : s->groups)
        delete g;
    delete s->soundGroup;
    // With this cleared, old channel handles fail in Resolve instead of reaching freed memory.
    if (g_system == s)
        g_system = nullptr;
    delete s;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetVersion(FMOD_SYSTEM* s, unsigned* version) {
    if (!s || !version)
        return FMOD_ERR_INVALID_PARAM;
    *version = FMOD_VERSION;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM* s, int output) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    // The output is chosen in FMOD_System_Init, so a change is refused until the system is closed.
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    s->output = output;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetOutput(FMOD_SYSTEM* s, int* output) {
    if (!s || !output)
        return FMOD_ERR_INVALID_PARAM;
    *output = s->output;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetDSPBufferSize(FMOD_SYSTEM* s, unsigned length, int buffers) {
    if (!s || length == 0 || buffers <= 0)
        return FMOD_ERR_INVALID_PARAM;
    s->dspBufferLength = length;
    s->dspBuffers = buffers;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetCallback(FMOD_SYSTEM* s, FMOD_SYSTEM_CALLBACK callback) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    s->callback = callback;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetNumDrivers(FMOD_SYSTEM* s, int* count) {
    if (!s || !count)
        return FMOD_ERR_INVALID_PARAM;
    *count = 1; // the default device
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetDriver(FMOD_SYSTEM* s, int driver) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    // A negative index selects driver 0; there is no upper check.
    s->driver = driver < 0 ? 0 : driver;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetDriver(FMOD_SYSTEM* s, int* driver) {
    if (!s || !driver)
        return FMOD_ERR_INVALID_PARAM;
    *driver = s->driver;
    return FMOD_OK;
}

// The driver index is ignored and the same limits are given for any. Each result pointer may be
// null.
FMOD_RESULT FMOD_System_GetDriverCaps(FMOD_SYSTEM* s, int, unsigned* caps, int* minFrequency, int* maxFrequency,
                                      int* speakerMode) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    if (caps)
        *caps = 0;
    if (minFrequency)
        *minFrequency = 8000;
    if (maxFrequency)
        *maxFrequency = 192000;
    // The wave writer's file is stereo; OpenAL Soft's devices report no layout
    // before they open, so the caller's default applies.
    if (speakerMode)
        *speakerMode = s->output == FMOD_OUTPUTTYPE_WAVWRITER ? FMOD_SPEAKERMODE_STEREO : FMOD_SPEAKERMODE_RAW;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetAdvancedSettings(FMOD_SYSTEM* s, FMOD_ADVANCEDSETTINGS* settings) {
    // Checks the structure's size and keeps nothing from it.
    if (!s || !settings || settings->cbsize < int(sizeof(FMOD_ADVANCEDSETTINGS)))
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetSoftwareChannels(FMOD_SYSTEM* s, int count) {
    if (!s || count < 0)
        return FMOD_ERR_INVALID_PARAM;
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    // Init reads 0 as no limit of its own and then allows MAX_CHANNELS.
    s->softwareChannels = std::min(count, int(MAX_CHANNELS));
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetSoftwareChannels(FMOD_SYSTEM* s, int* count) {
    if (!s || !count)
        return FMOD_ERR_INVALID_PARAM;
    *count = s->softwareChannels;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetHardwareChannels(FMOD_SYSTEM* s, int* count) {
    if (!s || !count)
        return FMOD_ERR_INVALID_PARAM;
    *count = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetSpeakerMode(FMOD_SYSTEM* s, int mode) {
    // Relies on the order of the speaker mode constants, with RAW the lowest and 7POINT1 the
    // highest.
    if (!s || mode < FMOD_SPEAKERMODE_RAW || mode > FMOD_SPEAKERMODE_7POINT1)
        return FMOD_ERR_INVALID_PARAM;
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    s->speakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetSpeakerMode(FMOD_SYSTEM* s, int* mode) {
    if (!s || !mode)
        return FMOD_ERR_INVALID_PARAM;
    *mode = s->speakerMode;
    return FMOD_OK;
}

// Opens the output, fixes the channel limit and starts the clock. Output, speaker mode and
// software channels must be set before, since their setters fail from here until the close.
FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* s, int maxChannels, unsigned, void* extraDriverData) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    if (s->initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels <= 0)
        return FMOD_ERR_INVALID_PARAM;
    int output = s->output;
    // Without sound, positions follow the layer's clock either way, so both variants are handled
    // as one.
    if (output == FMOD_OUTPUTTYPE_NOSOUND_NRT)
        output = FMOD_OUTPUTTYPE_NOSOUND;
    if (output != FMOD_OUTPUTTYPE_NOSOUND) {
        std::string path;
        if (output == FMOD_OUTPUTTYPE_WAVWRITER || output == FMOD_OUTPUTTYPE_WAVWRITER_NRT) {
            // The wave writer takes its path from the driver data; null or an empty text falls
            // back to the user's folder.
            if (extraDriverData && *static_cast<const char*>(extraDriverData))
                path = static_cast<const char*>(extraDriverData);
            else
                path = GetGameUserFolder(GetUserStateDir(), true) + "/duskmire_sound.wav";
        }
        const FMOD_RESULT r = AlOpen(*s, output, path.c_str());
        // Leaves `initialized` false, so the caller can choose another output and try again.
        if (r != FMOD_OK)
            return r;
    }
    s->activeOutput = output;
    // The smaller limit wins: 100 requested with 32 software channels gives 32.
    s->maxChannels = std::min(maxChannels, s->softwareChannels > 0 ? s->softwareChannels : int(MAX_CHANNELS));
    s->initialized = true;
    // Both start at the same moment: one for the next position step, one for the CPU query.
    s->lastAdvance = s->initTime = FMOD_Clock_Now();
    s->layerSeconds = 0.0;
    // Reverb set before the output was open was merely stored; it is handed over now.
    if (s->al)
        AlSetReverb(*s);
    return FMOD_OK;
}

// Goes from users to what they use: the worker, the channels, the sounds' OpenAL data, then the
// device. The sounds keep their samples and stay on the list.
FMOD_RESULT FMOD_System_Close(FMOD_SYSTEM* s) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    StreamWorkerStop(*s);
    for (int i = 0; i < MAX_CHANNELS; ++i)
        EndChannel(*s, i);
    for (FMOD_SOUND* sound : s->sounds)
        AlReleaseSound(*sound);
    AlClose(*s);
    s->initialized = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* s) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    LayerTimer timer(s);
    if (s->al) {
        const double now = FMOD_Clock_Now();
        const double dt = now - s->lastAdvance;
        s->lastAdvance = now;
        // A clock that went back counts as no time rather than a negative step.
        AlUpdate(*s, dt > 0.0 ? dt : 0.0);
    } else {
        AdvanceHeadless(*s);
    }
    return FMOD_OK;
}

// Decodes a memory image in full before returning, so the result has no loading phase. Paths go
// through FMOD_System_CreateStream.
FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* s, const char* data, unsigned mode, FMOD_CREATESOUNDEXINFO* info,
                                    FMOD_SOUND** sound) {
    if (!s || !sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!(mode & FMOD_OPENMEMORY) || !data || !info || info->cbsize < int(sizeof(FMOD_CREATESOUNDEXINFO)) ||
        info->length == 0)
        return FMOD_ERR_INVALID_PARAM;
    if (info->suggestedsoundtype == FMOD_SOUND_TYPE_XMA || info->suggestedsoundtype == FMOD_SOUND_TYPE_FSB)
        return FMOD_ERR_FORMAT;
    LayerTimer timer(s);
    FMOD_SOUND* out = new FMOD_SOUND;
    out->system = s;
    const FMOD_RESULT r = DecodeSound(data, info->length, *out);
    if (r != FMOD_OK) {
        // The sound is not on the list or in the memory count yet, so a plain delete is enough.
        delete out;
        return r;
    }
    s->sounds.push_back(out);
    // Must count the same size that FMOD_Sound_Release subtracts, or the total drifts.
    CountSoundMemory(int64_t(out->pcm.size() * sizeof(int16_t)));
    *sound = out;
    return FMOD_OK;
}

// Starts a sound on a free or a given channel, in the master group and at the sound's own rate.
// The channel pointer may be null if the caller needs no handle.
FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* s, int channelId, FMOD_SOUND* sound, bool paused,
                                  FMOD_CHANNEL** channel) {
    if (channel)
        *channel = nullptr;
    if (!s || !sound || sound->system != s)
        return FMOD_ERR_INVALID_PARAM;
    if (!s->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // With an installed clock, gives a loading stream the chance to finish, so the test below does
    // not depend on thread timing.
    StreamSettle(sound);
    if (sound->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    LayerTimer timer(s);
    // Frees channels whose sound has run out before one is looked for, and uses up the time so
    // far, so the new sound does not start with a jump.
    AdvanceHeadless(*s);
    int index = -1;
    if (channelId == FMOD_CHANNEL_FREE) {
        for (int i = 0; i < s->maxChannels; ++i)
            if (!s->channels[i].used) {
                index = i;
                break;
            }
    } else if (channelId >= 0 && channelId < s->maxChannels) {
        index = channelId;
        // A given channel is cut off and its old handle becomes stale; just the search for a free
        // one leaves playing sounds alone.
        EndChannel(*s, index);
    }
    if (index < 0)
        return FMOD_ERR_CHANNEL_ALLOC; // nothing is stolen
    Channel& c = s->channels[index];
    // A free slot holds default values, so just what differs is set here. A field added to Channel
    // needs a suitable default.
    c.used = true;
    c.sound = sound;
    c.mode = sound->loopMode;
    c.paused = paused;
    c.frequency = float(sound->rate);
    // The group of a used channel is not null: it starts as the master and goes back to it when
    // its group is removed.
    c.group = &s->master;
    if (channel)
        *channel = MakeHandle(index, c.generation);
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateChannelGroup(FMOD_SYSTEM* s, const char* name, FMOD_CHANNELGROUP** group) {
    if (!s || !group)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CHANNELGROUP* g = new FMOD_CHANNELGROUP;
    g->system = s;
    g->name = name ? name : "";
    // The system owns the group until FMOD_ChannelGroup_Release takes it off this list.
    s->groups.push_back(g);
    *group = g;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetMasterChannelGroup(FMOD_SYSTEM* s, FMOD_CHANNELGROUP** group) {
    if (!s || !group)
        return FMOD_ERR_INVALID_PARAM;
    *group = &s->master;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateSoundGroup(FMOD_SYSTEM* s, const char*, FMOD_SOUNDGROUP** group) {
    if (!s || !group)
        return FMOD_ERR_INVALID_PARAM;
    // One sound group serves the whole system: later calls return the same one and the name is
    // ignored.
    if (!s->soundGroup) {
        s->soundGroup = new FMOD_SOUNDGROUP;
        s->soundGroup->system = s;
    }
    *group = s->soundGroup;
    return FMOD_OK;
}

FMOD_RESULT FMOD_SoundGroup_Release(FMOD_SOUNDGROUP* group) {
    if (!group || !group->system)
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_SYSTEM* s = group->system;
    // Since the group is shared, one release ends it for every holder; the next create call makes
    // a new one.
    if (s->soundGroup == group) {
        delete group;
        s->soundGroup = nullptr;
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateDSPByType(FMOD_SYSTEM* s, int type, FMOD_DSP** dsp) {
    if (!s || !dsp)
        return FMOD_ERR_INVALID_PARAM;
    // The low-pass filter is the one DSP on offer; ActiveLowPass depends on that.
    if (type != FMOD_DSP_TYPE_LOWPASS)
        return FMOD_ERR_UNSUPPORTED;
    FMOD_DSP* d = new FMOD_DSP;
    d->system = s;
    s->dsps.push_back(d);
    *dsp = d;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetReverbProperties(FMOD_SYSTEM* s, const FMOD_REVERB_PROPERTIES* properties) {
    if (!s || !properties)
        return FMOD_ERR_INVALID_PARAM;
    // Stored even without an output, so Init can apply it later.
    s->reverb = *properties;
    if (s->al)
        AlSetReverb(*s);
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetReverbProperties(FMOD_SYSTEM* s, FMOD_REVERB_PROPERTIES* properties) {
    if (!s || !properties)
        return FMOD_ERR_INVALID_PARAM;
    *properties = s->reverb;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetChannelsPlaying(FMOD_SYSTEM* s, int* channels) {
    if (!s || !channels)
        return FMOD_ERR_INVALID_PARAM;
    // Without this, sounds that ended since the last update would still be counted. Paused
    // channels count as playing.
    AdvanceHeadless(*s);
    int n = 0;
    for (const Channel& c : s->channels)
        n += c.used ? 1 : 0;
    *channels = n;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetCPUUsage(FMOD_SYSTEM* s, float* dsp, float* stream, float* geometry, float* update,
                                    float* total) {
    if (!s)
        return FMOD_ERR_INVALID_HANDLE;
    const double span = FMOD_Clock_Now() - s->initTime;
    // 0.5 s spent in the layer over 50 s gives 1 percent. The same figure serves for dsp, update
    // and total, as the parts are not measured apart.
    const float percent = span > 0.0 ? float(100.0 * s->layerSeconds / span) : 0.0f;
    if (dsp)
        *dsp = percent;
    if (stream)
        *stream = 0.0f;
    if (geometry)
        *geometry = 0.0f;
    if (update)
        *update = percent;
    if (total)
        *total = percent;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetChannel(FMOD_SYSTEM* s, int index, FMOD_CHANNEL** channel) {
    // Checked against the size of the array, not the limit set by Init; a slot beyond that limit
    // is simply unused.
    if (!s || !channel || index < 0 || index >= MAX_CHANNELS)
        return FMOD_ERR_INVALID_PARAM;
    *channel = s->channels[index].used ? MakeHandle(index, s->channels[index].generation) : nullptr;
    return s->channels[index].used ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT FMOD_Memory_GetStats(int* current, int* maximum) {
    std::lock_guard<std::mutex> g(g_memLock);
    // The totals are 64 bits wide and stop at INT32_MAX here instead of turning negative.
    if (current)
        *current = int(std::min<int64_t>(g_memCurrent, INT32_MAX));
    if (maximum)
        *maximum = int(std::min<int64_t>(g_memMax, INT32_MAX));
    return FMOD_OK;
}

void fmodlayer::CountSoundMemory(int64_t bytes) {
    std::lock_guard<std::mutex> g(g_memLock);
    // Takes negative amounts for freed samples and does not fall below zero. The maximum keeps its
    // peak when sounds are released.
    g_memCurrent = std::max<int64_t>(g_memCurrent + bytes, 0);
    g_memMax = std::max(g_memMax, g_memCurrent);
}

// Sound.

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound) {
    if (!sound || !sound->system)
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_SYSTEM* s = sound->system;
    // Has to be first: afterwards the worker no longer writes to this sound.
    if (sound->stream)
        StreamForget(*s, sound);
    // Ends the channels before the sound's OpenAL data goes, as OpenAL does not delete a buffer
    // that a source still uses.
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s->channels[i].used && s->channels[i].sound == sound)
            EndChannel(*s, i);
    AlReleaseSound(*sound);
    s->sounds.erase(std::remove(s->sounds.begin(), s->sounds.end(), sound), s->sounds.end());
    // Read before the delete. PCM waiting in a queued stream is not part of this count.
    CountSoundMemory(-int64_t(sound->pcm.size() * sizeof(int16_t)));
    delete sound;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetOpenState(FMOD_SOUND* sound, FMOD_OPENSTATE* state, unsigned* percent, bool* starving) {
    if (!sound)
        return FMOD_ERR_INVALID_HANDLE;
    StreamSettle(sound);
    const int now = sound->openState.load(std::memory_order_acquire);
    if (state)
        *state = FMOD_OPENSTATE(now);
    // There is no progress in between: 0 while loading, 100 once finished, also after a failed
    // open. Callers must look at the state.
    if (percent)
        *percent = now == FMOD_OPENSTATE_LOADING ? 0 : 100;
    if (starving)
        *starving = false;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetLength(FMOD_SOUND* sound, unsigned* length, int unit) {
    if (!sound || !length)
        return FMOD_ERR_INVALID_PARAM;
    if (sound->openState.load(std::memory_order_acquire) != FMOD_OPENSTATE_READY)
        return FMOD_ERR_NOTREADY;
    // A queued stream has no fixed length, since data can be added at any time.
    if (sound->queued)
        return FMOD_ERR_UNSUPPORTED;
    // Milliseconds are rounded down: 66150 frames at 44100 Hz give 1500. The lower bound of 1 on
    // the rate prevents a division by zero.
    if (unit == FMOD_TIMEUNIT_PCM)
        *length = unsigned(sound->frames);
    else if (unit == FMOD_TIMEUNIT_MS)
        *length = unsigned(sound->frames * 1000 / std::max(sound->rate, 1));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetDefaults(FMOD_SOUND* sound, float* frequency, float* volume, float* pan, int* priority) {
    if (!sound)
        return FMOD_ERR_INVALID_HANDLE;
    // Just the frequency comes from the sound; volume, pan and priority are the same for every
    // sound.
    if (frequency)
        *frequency = float(sound->rate);
    if (volume)
        *volume = 1.0f;
    if (pan)
        *pan = 0.0f;
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetNumSubSounds(FMOD_SOUND* sound, int* count) {
    if (!sound || !count)
        return FMOD_ERR_INVALID_PARAM;
    *count = 0; // samples from memory are single sounds
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetSubSound(FMOD_SOUND* sound, int, FMOD_SOUND** sub) {
    if (sub)
        *sub = nullptr;
    // As no sound has subsounds, any index is out of range for a valid sound.
    return sound ? FMOD_ERR_INVALID_PARAM : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT FMOD_Sound_SetUserData(FMOD_SOUND* sound, void* data) {
    if (!sound)
        return FMOD_ERR_INVALID_HANDLE;
    sound->userData = data;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetUserData(FMOD_SOUND* sound, void** data) {
    if (!sound || !data)
        return FMOD_ERR_INVALID_PARAM;
    *data = sound->userData;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetName(FMOD_SOUND* sound, char* name, int size) {
    if (!sound || !name || size <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // A name longer than the buffer is cut, and the text is terminated either way.
    std::snprintf(name, size_t(size), "%s", sound->name.c_str()); // memory images have no name
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetFormat(FMOD_SOUND* sound, int* type, int* format, int* channels, int* bits) {
    if (!sound)
        return FMOD_ERR_INVALID_HANDLE;
    if (type)
        *type = sound->type;
    if (format)
        *format = 1; // PCM16
    if (channels)
        *channels = sound->channels;
    if (bits)
        *bits = 16;
    return FMOD_OK;
}

// Channel.

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* h, bool paused) {
    CHANNEL_OR_FAIL(h);
    // The time up to now belongs to the old pause state, so positions move before the flag
    // changes. Otherwise a resumed channel would jump by the length of its pause.
    AdvanceHeadless(*g_system);
    // The advance may have ended this channel; `c` would then point to a blank slot, and writing
    // to it would leave settings behind for the next sound there.
    if (!Resolve(h))
        return FMOD_ERR_INVALID_HANDLE;
    c->paused = paused;
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* h, bool* paused) {
    CHANNEL_OR_FAIL(h);
    if (!paused)
        return FMOD_ERR_INVALID_PARAM;
    *paused = c->paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* h, float volume) {
    CHANNEL_OR_FAIL(h);
    // A channel can be lowered but not raised above its sound's level; group volumes have no such
    // upper limit.
    c->volume = std::max(0.0f, std::min(volume, 1.0f));
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* h, float* volume) {
    CHANNEL_OR_FAIL(h);
    if (!volume)
        return FMOD_ERR_INVALID_PARAM;
    *volume = c->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetFrequency(FMOD_CHANNEL* h, float frequency) {
    CHANNEL_OR_FAIL(h);
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(frequency > 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    // The elapsed time is counted at the old frequency, which can end the channel, hence the
    // second resolve.
    AdvanceHeadless(*g_system);
    if (!Resolve(h))
        return FMOD_ERR_INVALID_HANDLE;
    c->frequency = frequency;
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetFrequency(FMOD_CHANNEL* h, float* frequency) {
    CHANNEL_OR_FAIL(h);
    if (!frequency)
        return FMOD_ERR_INVALID_PARAM;
    *frequency = c->frequency;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetSpeakerMix(FMOD_CHANNEL* h, float fl, float fr, float center, float lfe, float bl,
                                       float br, float sl, float sr) {
    CHANNEL_OR_FAIL(h);
    // This order fixes what the level indices mean: AddChannelWave and FMOD_Channel_GetPan take 0,
    // 4 and 6 as left, 1, 5 and 7 as right.
    const float levels[8] = {fl, fr, center, lfe, bl, br, sl, sr};
    for (int i = 0; i < 8; ++i)
        c->levels[i] = std::max(0.0f, std::min(levels[i], 5.0f));
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetSpeakerMix(FMOD_CHANNEL* h, float* levels8) {
    CHANNEL_OR_FAIL(h);
    if (!levels8)
        return FMOD_ERR_INVALID_PARAM;
    // The caller's array needs room for the whole set of levels.
    std::memcpy(levels8, c->levels, sizeof(c->levels));
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPan(FMOD_CHANNEL* h, float* pan) {
    CHANNEL_OR_FAIL(h);
    if (!pan)
        return FMOD_ERR_INVALID_PARAM;
    // Worked out from the speaker levels, with centre and LFE left out. Left 0.25 and right 0.75
    // give 0.5; when both sides are silent the result is 0.
    const float left = c->levels[0] + c->levels[4] + c->levels[6];
    const float right = c->levels[1] + c->levels[5] + c->levels[7];
    *pan = left + right > 0.0f ? (right - left) / (left + right) : 0.0f;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetMode(FMOD_CHANNEL* h, unsigned mode) {
    CHANNEL_OR_FAIL(h);
    // The two loop flags exclude each other, so setting one clears the other; if both are passed,
    // looping wins. With neither, the loop setting stays.
    if (mode & FMOD_LOOP_NORMAL)
        c->mode = (c->mode & ~FMOD_LOOP_OFF) | FMOD_LOOP_NORMAL;
    else if (mode & FMOD_LOOP_OFF)
        c->mode = (c->mode & ~FMOD_LOOP_NORMAL) | FMOD_LOOP_OFF;
    // Other flags are added to the mode; this call does not remove them.
    c->mode |= mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL);
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetMode(FMOD_CHANNEL* h, unsigned* mode) {
    CHANNEL_OR_FAIL(h);
    if (!mode)
        return FMOD_ERR_INVALID_PARAM;
    *mode = c->mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* h, int count) {
    CHANNEL_OR_FAIL(h);
    // Negative counts all mean endless and are stored as -1. Loops already done are not reset, so
    // a lower count can end the sound at its next pass.
    c->loopCount = count < -1 ? -1 : count;
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetLoopCount(FMOD_CHANNEL* h, int* count) {
    CHANNEL_OR_FAIL(h);
    if (!count)
        return FMOD_ERR_INVALID_PARAM;
    *count = c->loopCount;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetPriority(FMOD_CHANNEL* h, int priority) {
    CHANNEL_OR_FAIL(h);
    c->priority = std::max(0, std::min(priority, 256));
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPriority(FMOD_CHANNEL* h, int* priority) {
    CHANNEL_OR_FAIL(h);
    if (!priority)
        return FMOD_ERR_INVALID_PARAM;
    *priority = c->priority;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetChannelGroup(FMOD_CHANNEL* h, FMOD_CHANNELGROUP* group) {
    CHANNEL_OR_FAIL(h);
    // A group of another system is refused, because that system could delete it while this channel
    // still points to it.
    if (group && group->system != g_system)
        return FMOD_ERR_INVALID_PARAM;
    // The old group may be paused and the new one not, so the time so far is settled under the old
    // one.
    AdvanceHeadless(*g_system);
    if (!Resolve(h))
        return FMOD_ERR_INVALID_HANDLE;
    c->group = group ? group : &g_system->master;
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetChannelGroup(FMOD_CHANNEL* h, FMOD_CHANNELGROUP** group) {
    CHANNEL_OR_FAIL(h);
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    *group = c->group;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetReverbProperties(FMOD_CHANNEL* h, const FMOD_REVERB_CHANNELPROPERTIES* properties) {
    CHANNEL_OR_FAIL(h);
    if (!properties)
        return FMOD_ERR_INVALID_PARAM;
    c->reverb = *properties;
    // Just the Room value is brought into range; the other fields are kept as passed.
    c->reverb.Room = std::max(-10000, std::min(c->reverb.Room, 1000));
    Sync(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetReverbProperties(FMOD_CHANNEL* h, FMOD_REVERB_CHANNELPROPERTIES* properties) {
    CHANNEL_OR_FAIL(h);
    if (!properties)
        return FMOD_ERR_INVALID_PARAM;
    *properties = c->reverb;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* h) {
    CHANNEL_OR_FAIL(h);
    (void)c;
    // The handle is stale from here on, so a second stop with it returns FMOD_ERR_INVALID_HANDLE.
    EndChannel(*g_system, index);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* h, bool* playing) {
    // Set before the handle is checked, so a caller that ignores the result still reads false for
    // an ended channel.
    if (playing)
        *playing = false;
    // Comes before the resolve, so a sound that has just run out fails there instead of being
    // reported as playing.
    if (g_system)
        AdvanceHeadless(*g_system);
    CHANNEL_OR_FAIL(h);
    (void)index;
    if (!playing)
        return FMOD_ERR_INVALID_PARAM;
    *playing = c->used;
    // A paused channel still counts as playing, since its slot stays in use.
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_IsVirtual(FMOD_CHANNEL* h, bool* isVirtual) {
    CHANNEL_OR_FAIL(h);
    (void)c;
    if (!isVirtual)
        return FMOD_ERR_INVALID_PARAM;
    *isVirtual = false; // every channel is real
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* h, unsigned* position, int unit) {
    // Advances first and resolves after, so one handle check covers a channel that ends in this
    // step.
    if (g_system)
        AdvanceHeadless(*g_system);
    CHANNEL_OR_FAIL(h);
    if (!position)
        return FMOD_ERR_INVALID_PARAM;
    double frames = c->position;
    // The headless position stands unless the OpenAL output supplies its own.
    AlChannelPosition(*g_system, index, &frames);
    if (unit == FMOD_TIMEUNIT_PCM)
        *position = unsigned(frames);
    else if (unit == FMOD_TIMEUNIT_MS)
        *position = unsigned(frames * 1000.0 / std::max(c->sound->rate, 1));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetCurrentSound(FMOD_CHANNEL* h, FMOD_SOUND** sound) {
    CHANNEL_OR_FAIL(h);
    (void)index;
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = c->sound;
    return FMOD_OK;
}

// Channel group.

FMOD_RESULT FMOD_ChannelGroup_SetPaused(FMOD_CHANNELGROUP* g, bool paused) {
    if (!g || !g->system)
        return FMOD_ERR_INVALID_HANDLE;
    // As for a single channel, the elapsed time is settled before the pause state changes.
    AdvanceHeadless(*g->system);
    g->paused = paused;
    SyncGroup(*g->system, g);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetPaused(FMOD_CHANNELGROUP* g, bool* paused) {
    if (!g || !paused)
        return FMOD_ERR_INVALID_PARAM;
    *paused = g->paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_SetVolume(FMOD_CHANNELGROUP* g, float volume) {
    if (!g || !g->system)
        return FMOD_ERR_INVALID_HANDLE;
    // Bounded below but not above, so a group can amplify its channels.
    g->volume = std::max(0.0f, volume);
    SyncGroup(*g->system, g);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetVolume(FMOD_CHANNELGROUP* g, float* volume) {
    if (!g || !volume)
        return FMOD_ERR_INVALID_PARAM;
    *volume = g->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_Stop(FMOD_CHANNELGROUP* g) {
    if (!g || !g->system)
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_SYSTEM& s = *g->system;
    // Stopping the master ends the channels of every group. The group and its settings remain
    // usable.
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s.channels[i].used && (g->master || s.channels[i].group == g))
            EndChannel(s, i);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_AddDSP(FMOD_CHANNELGROUP* g, FMOD_DSP* dsp, void** connection) {
    if (connection)
        *connection = nullptr;
    // A DSP belongs to at most one group and must come from the same system; it has to leave its
    // group before it can join another.
    if (!g || !dsp || !g->system || dsp->system != g->system || dsp->group)
        return FMOD_ERR_INVALID_PARAM;
    g->dsps.push_back(dsp);
    dsp->group = g;
    SyncGroup(*g->system, g);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetNumDSPs(FMOD_CHANNELGROUP* g, int* count) {
    if (!g || !count)
        return FMOD_ERR_INVALID_PARAM;
    *count = int(g->dsps.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_Release(FMOD_CHANNELGROUP* g) {
    if (!g || !g->system)
        return FMOD_ERR_INVALID_HANDLE;
    // The master is part of the system, not allocated by itself, so it must not be deleted here.
    if (g->master)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_SYSTEM& s = *g->system;
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s.channels[i].used && s.channels[i].group == g) {
            // The channels play on under the master, and are marked because volume, pause or
            // filter may now differ.
            s.channels[i].group = &s.master;
            s.channels[i].dirty = true;
        }
    // The DSPs are detached, not deleted: the system still owns them and they can join another
    // group.
    for (FMOD_DSP* d : g->dsps)
        d->group = nullptr;
    s.groups.erase(std::remove(s.groups.begin(), s.groups.end(), g), s.groups.end());
    delete g;
    return FMOD_OK;
}

// DSP.

FMOD_RESULT FMOD_DSP_SetParameter(FMOD_DSP* d, int index, float value) {
    if (!d || !d->system)
        return FMOD_ERR_INVALID_HANDLE;
    // Values are clamped, not refused: a cutoff of 5 is stored as 10, one of 30000 as 22000.
    // Resonance stays between 1 and 10.
    if (index == FMOD_DSP_LOWPASS_CUTOFF)
        d->cutoff = std::max(10.0f, std::min(value, 22000.0f));
    else if (index == FMOD_DSP_LOWPASS_RESONANCE)
        d->resonance = std::max(1.0f, std::min(value, 10.0f));
    else
        return FMOD_ERR_INVALID_PARAM;
    // A DSP outside any group affects no channel, so there is nothing to mark.
    if (d->group)
        SyncGroup(*d->system, d->group);
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_GetParameter(FMOD_DSP* d, int index, float* value) {
    if (!d || !value)
        return FMOD_ERR_INVALID_PARAM;
    if (index == FMOD_DSP_LOWPASS_CUTOFF)
        *value = d->cutoff;
    else if (index == FMOD_DSP_LOWPASS_RESONANCE)
        *value = d->resonance;
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_SetBypass(FMOD_DSP* d, bool bypass) {
    if (!d || !d->system)
        return FMOD_ERR_INVALID_HANDLE;
    // A bypassed filter stays in its group, and ActiveLowPass passes on to the next one.
    d->bypass = bypass;
    if (d->group)
        SyncGroup(*d->system, d->group);
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_GetBypass(FMOD_DSP* d, bool* bypass) {
    if (!d || !bypass)
        return FMOD_ERR_INVALID_PARAM;
    *bypass = d->bypass;
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_Release(FMOD_DSP* d) {
    if (!d || !d->system)
        return FMOD_ERR_INVALID_HANDLE;
    FMOD_SYSTEM& s = *d->system;
    // Leaves the group's list before the delete, since ActiveLowPass follows the pointers in it;
    // the group's channels are then marked so the output drops the filter.
    if (d->group) {
        auto& list = d->group->dsps;
        list.erase(std::remove(list.begin(), list.end(), d), list.end());
        FMOD_CHANNELGROUP* g = d->group;
        d->group = nullptr;
        SyncGroup(s, g);
    }
    s.dsps.erase(std::remove(s.dsps.begin(), s.dsps.end(), d), s.dsps.end());
    delete d;
    return FMOD_OK;
}
