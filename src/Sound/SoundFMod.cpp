// CSoundFMod (see SoundFMod.h).
#include "Sound/SoundFMod.h"

#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/Music.h"
#include "platform/fmod/FmodEx.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Settings.
int g_soundInit = 1;
std::string g_outputType;
int g_dspBufferSize = 1024;
// Multiplies each channel's volume in SetChannelParams together with the main volume: at the
// defaults a full outVolume of 1.0 reaches the channel as 0.4 * 0.8 = 0.32.
float g_masterLevel = 0.4f;
float g_mainVolume = 0.8f;
float g_pitchScaleVar = 1.0f;
// An empty text mutes nothing; otherwise PlayMixed plays just the keys that match this Wildcard
// pattern.
std::string g_playMute;
int g_skipPlay = 0;
int g_skipUpdates = 0;
int g_priorityMode = 1;
int g_reverbType = 0;
float g_reverbLevel = 1.0f;
float g_lowPassCutoff = 22000.0f;
float g_lowPassResonance = 1.0f;
int g_fakeLoad = 0;
int g_pauseGameSounds = 0;
cIGvar SoundInitGvar("SoundInit", &g_soundInit, 0, "Initialize sound system");
cSGvar OutputTypeGvar("S_SoundOutputType", &g_outputType, nullptr, 0, "Sound output type (win32)");
cIGvar DspBufferGvar("S_DSPBufferSize", &g_dspBufferSize, 0, "Buffer size for wav output (48000/fps)");
cFGvar MasterLevelGvar("SoundMasterLevel", &g_masterLevel, 0, "Sound master level (0..1)");
cFGvar MainVolumeGvar("SoundMainVolume", &g_mainVolume, GV_PRG_CFG, "Sound main volume (0..1)\n");
GvarRange MainVolumeRange(MainVolumeGvar, 0.0f, 1.0f);
cFGvar PitchScaleGvar("S_PitchScale", &g_pitchScaleVar, 0, "Pitch scale (def. 1.0)");
cSGvar PlayMuteGvar("S_PlayMute", &g_playMute, nullptr, 0, "Mute all sounds but those specified here");
cIGvar SkipPlayGvar("S_SkipPlay", &g_skipPlay, 0, "Disable sound playing (0/1)");
cIGvar SkipUpdatesGvar("S_SkipUpdates", &g_skipUpdates, 0, "Disable sound updates (0/1)");
cIGvar PriorityModeGvar("S_PriorityMode", &g_priorityMode, 0, "Priority mode (0=time,1=vol,2=time&vol)");
cIGvar ReverbTypeGvar("S_ReverbType", &g_reverbType, 0, "Reverb type (0..26,0=off)");
cFGvar ReverbLevelGvar("S_ReverbLevel", &g_reverbLevel, 0, "Reverb level (0.0..1.0)");
cFGvar LowPassCutoffGvar("S_LowPassCutoff", &g_lowPassCutoff, 0, "Lowpass filter cutoff frequency (10.0..22000.0)");
cFGvar LowPassResonanceGvar("S_LowPassResonance", &g_lowPassResonance, 0, "Lowpass filter resonance value (1.0..10.0)");
cIGvar FakeLoadGvar("SndFakeLoad", &g_fakeLoad, 0, "Sound fake Load");
cIGvar PauseGameSoundsGvar("S_PauseGameSounds", &g_pauseGameSounds, 0, "Pause game sounds (0/1)");

// Library state (shared by start-up and shutdown of the one object).
int g_created = 0; // 1 created, -1 refused
// -1 makes StartLibrary refuse at once until StopLibrary sets this back to 0.
int g_started = 0; // 1 running, -1 failed
FMOD_SYSTEM* g_system = nullptr;
FMOD_SOUNDGROUP* g_soundGroup = nullptr;
// Indexed by SoundGroupIndex; the entries are null before StartLibrary and after StopLibrary.
FMOD_CHANNELGROUP* g_groups[SG_COUNT] = {};
FMOD_DSP* g_lowPass = nullptr;
bool g_is71 = false;
FMOD_REVERB_CHANNELPROPERTIES g_channelReverb = {0, 0, 0};
float g_mainFactor = 1.0f;
float g_mainFactorTarget = 1.0f;
std::string g_wavOutput;
// A recorded run's sound, and that of a run on the frame clock, follows the
// frames, not the wall clock.
bool g_frameClockRun = false;
bool g_followFrames = false;
// Virtual time in seconds, moved on by UpdateLibraryAndPause once per frame and by
// FrameClockSleep.
double g_frameClock = 0.0;
double FrameClock(void*) {
    return g_frameClock;
}
// The waits are for the stream threads, which keep the real clock.
void FrameClockSleep(void*, unsigned milliseconds) {
    // The real sleep gives other threads time to run, and moving the virtual clock by the same
    // span lets a caller waiting on that clock see time pass: 250 ms adds 0.25.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    g_frameClock += milliseconds / 1000.0;
}

FMOD_REVERB_PROPERTIES g_reverbTable[27];
bool g_reverbTableReady = false;

// The table is filled on first use. Entries past the library's presets stay zeroed, and the type
// is clamped, so -3 reads entry 0 and 40 reads entry 26.
const FMOD_REVERB_PROPERTIES& ReverbEntry(int type) {
    if (!g_reverbTableReady) {
        for (int i = 0; i < 27; ++i)
            g_reverbTable[i] = i < FMOD_REVERB_PRESET_COUNT ? FMOD_ReverbPreset(i) : FMOD_REVERB_PROPERTIES{};
        g_reverbTableReady = true;
    }
    return g_reverbTable[std::max(0, std::min(type, 26))];
}

// The step is cut at the target, so the value lands on it exactly: 0.95 towards 1.0 by 0.1 gives
// 1.0. UpdateReverb and GamePause compare with == and rely on this to stop.
void Approach(float& value, float target, float step) {
    if (value < target)
        value = std::min(value + step, target);
    else if (value > target)
        value = std::max(value - step, target);
}

float FrameStep() {
    const SoundHooks& h = GetSoundHooks();
    return h.frameStep ? h.frameStep() : 1.0f / 60.0f;
}
bool Quitting() {
    const SoundHooks& h = GetSoundHooks();
    return h.quitting && h.quitting();
}
bool Closing() {
    const SoundHooks& h = GetSoundHooks();
    return h.closing && h.closing();
}

// Case-sensitive "*" and "?" pattern.
bool Wildcard(const char* pattern, const char* text) {
    if (!*pattern)
        return !*text;
    if (*pattern == '*') {
        // The star tries every tail of the text, the empty one included, so "gun*" matches both
        // "gun" and "gun_fire".
        for (const char* t = text;; ++t) {
            if (Wildcard(pattern + 1, t))
                return true;
            if (!*t)
                return false;
        }
    }
    // The text ran out while the pattern still wants a character, so "gun?" does not match "gun".
    if (!*text)
        return false;
    return (*pattern == '?' || *pattern == *text) && Wildcard(pattern + 1, text + 1);
}

FMOD_RESULT DeviceCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*) {
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED || type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELOST) {
        int drivers = 0;
        FMOD_System_GetNumDrivers(system, &drivers);
        FMOD_System_SetDriver(system, 0);
    }
    return FMOD_OK;
}

// Opens the output and makes the channel groups on the system that CreateLibrary made. A call
// while running changes nothing, so a new output type or buffer size needs StopLibrary first.
bool StartLibrary() {
    if (g_started == 1)
        return true;
    if (g_started == -1 || !g_system)
        return false;
    int output = SoundOutputTypeFromName(g_outputType.c_str());
    if (!g_wavOutput.empty())
        output = FMOD_OUTPUTTYPE_WAVWRITER_NRT;
    // FMOD Ex takes the buffer size, software channels and speaker mode before FMOD_System_Init,
    // so these calls have to stay ahead of it.
    FMOD_System_SetOutput(g_system, output);
    FMOD_System_SetDSPBufferSize(g_system, unsigned(std::max(g_dspBufferSize, 64)), 4);
    FMOD_System_SetCallback(g_system, DeviceCallback);
    FMOD_System_SetDriver(g_system, -1);
    int driver = 0;
    FMOD_System_GetDriver(g_system, &driver);
    FMOD_ADVANCEDSETTINGS advanced;
    std::memset(&advanced, 0, sizeof(advanced));
    advanced.cbsize = sizeof(advanced);
    FMOD_System_SetAdvancedSettings(g_system, &advanced);
    FMOD_System_SetSoftwareChannels(g_system, CSoundFMod::CHANNELS);
    int reported = output;
    FMOD_System_GetOutput(g_system, &reported);
    int speakerMode = FMOD_SPEAKERMODE_5POINT1;
    g_is71 = false;
    // 5.1 stays the speaker mode for ASIO, for the non-realtime wave writer and for a driver that
    // reports RAW. Otherwise the driver's mode wins, and g_is71 tells SetChannelParams how to
    // spread its eight levels.
    if (reported != FMOD_OUTPUTTYPE_ASIO && reported != FMOD_OUTPUTTYPE_WAVWRITER_NRT) {
        int caps = FMOD_SPEAKERMODE_RAW;
        FMOD_System_GetDriverCaps(g_system, driver, nullptr, nullptr, nullptr, &caps);
        if (caps != FMOD_SPEAKERMODE_RAW)
            speakerMode = caps;
        g_is71 = caps == FMOD_SPEAKERMODE_7POINT1;
    }
    FMOD_System_SetSpeakerMode(g_system, speakerMode);
    void* extra = g_wavOutput.empty() ? nullptr : const_cast<char*>(g_wavOutput.c_str());
    // When the chosen output fails, the no-sound output is tried, so the groups and channels still
    // work without a device. The start counts as failed if that fails too.
    if (FMOD_System_Init(g_system, CSoundFMod::CHANNELS, 0, extra) != FMOD_OK) {
        FMOD_System_SetOutput(g_system, FMOD_OUTPUTTYPE_NOSOUND);
        if (FMOD_System_Init(g_system, CSoundFMod::CHANNELS, 0, nullptr) != FMOD_OK) {
            FMOD_System_Close(g_system);
            g_started = -1;
            return false;
        }
        DebugPrintf("INFO: Sound: the output could not start, running without sound\n");
    }
    // The order must follow SoundGroupIndex; the three unnamed ones are the unpaused, filtered and
    // unfiltered groups.
    const char* names[SG_COUNT] = {"music", "voice", "story", nullptr, nullptr, nullptr};
    for (int i = 0; i < SG_COUNT; ++i)
        FMOD_System_CreateChannelGroup(g_system, names[i], &g_groups[i]);
    g_started = 1;
    return true;
}

// Closes the output but keeps the system object, so StartLibrary can open it again. The groups go
// first, while their system is still open. Setting g_started to 0 also clears an earlier failure.
void StopLibrary() {
    if (!g_system)
        return;
    for (FMOD_CHANNELGROUP*& g : g_groups) {
        if (g)
            FMOD_ChannelGroup_Release(g);
        g = nullptr;
    }
    FMOD_System_Close(g_system);
    g_started = 0;
}

// g_created becomes 1 only after the start has worked. A version that is too old is remembered as
// -1 and not tried again, while a failed FMOD_System_Create leaves 0 and may be retried.
bool CreateLibrary() {
    if (g_created == 1)
        return true;
    if (g_created == -1)
        return false;
    if (FMOD_System_Create(&g_system) != FMOD_OK)
        return false;
    unsigned version = 0;
    FMOD_System_GetVersion(g_system, &version);
    if (!SoundLibraryVersionSupported(version)) {
        DebugPrintf("ERROR : Sound: library version %08x is older than 00044413\n", version);
        FMOD_System_Release(g_system);
        g_system = nullptr;
        g_created = -1;
        return false;
    }
    FMOD_System_CreateSoundGroup(g_system, nullptr, &g_soundGroup);
    if (!StartLibrary())
        return false;
    g_created = 1;
    return true;
}

} // namespace

bool SoundLibraryVersionSupported(unsigned version) {
    // The version holds decimal digits in hex, so a plain compare works: 4.44.13 is 0x00044413 and
    // passes, 4.44.12 is 0x00044412 and fails.
    return version >= 0x44413u;
}

int SoundOutputTypeFromName(const char* name) {
    static const struct {
        const char* name;
        int type;
    } kTypes[] = {{"auto", FMOD_OUTPUTTYPE_AUTODETECT},    {"nosound", FMOD_OUTPUTTYPE_NOSOUND},
                  {"wavwriter", FMOD_OUTPUTTYPE_WAVWRITER}, {"wavwriternrt", FMOD_OUTPUTTYPE_WAVWRITER_NRT},
                  {"dsound", FMOD_OUTPUTTYPE_DSOUND},      {"winmm", FMOD_OUTPUTTYPE_WINMM},
                  {"asio", FMOD_OUTPUTTYPE_ASIO}};
    for (const auto& t : kTypes)
        if (name && !strcasecmp(name, t.name))
            return t.type;
    return FMOD_OUTPUTTYPE_DSOUND;
}

// StartLibrary reads the path, so it must be set before the start to matter. Null counts as empty.
// The clock is then chosen again with the caller's last wish.
void SetSoundWavOutput(const char* path) {
    g_wavOutput = path ? path : "";
    SetSoundFollowsFrames(g_frameClockRun);
}

void SetSoundFollowsFrames(bool on) {
    // The wish is kept apart from the result, so clearing the recording path later falls back to
    // it. With on false and a path set, the sound still follows the frames.
    g_frameClockRun = on;
    g_followFrames = on || !g_wavOutput.empty();
    if (g_followFrames)
        FMOD_Clock_Install(FrameClock, FrameClockSleep, nullptr);
    else
        FMOD_Clock_Install(nullptr, nullptr, nullptr);
}

int& SoundInitVar() {
    return g_soundInit;
}
float& SoundPitchScale() {
    return g_pitchScaleVar;
}
int& SoundReverbType() {
    return g_reverbType;
}
float& SoundReverbLevel() {
    return g_reverbLevel;
}

int GetSoundLibraryCreated() {
    return g_created;
}
float GetReverbMainFactor() {
    return g_mainFactor;
}
float GetFrameRateForSound() {
    const SoundHooks& h = GetSoundHooks();
    const float rate = h.frameRate ? h.frameRate() : 0.0f;
    // Covers a missing hook as well as a rate of zero or less, so callers may divide by the
    // result.
    return rate > 0.0f ? rate : 30.0f;
}

FMOD_SYSTEM* GetSoundLibrarySystem() {
    return g_started == 1 ? g_system : nullptr;
}
FMOD_CHANNELGROUP* GetSoundGroup(int index) {
    return index >= 0 && index < SG_COUNT ? g_groups[index] : nullptr;
}
bool SoundLibraryHas71() {
    return g_is71;
}

void GetSoundMemoryStats(int& current, int& maximum) {
    current = maximum = 0;
    if (g_created == 1)
        FMOD_Memory_GetStats(&current, &maximum);
}

CSoundFMod::CSoundFMod() = default;

CSoundFMod::~CSoundFMod() {
    for (auto& bucket : m_buckets)
        for (Sample* s : bucket) {
            if (s->sound)
                FMOD_Sound_Release(s->sound);
            delete s;
        }
}

bool CSoundFMod::Init() {
    if (g_soundInit == 0)
        return false;
    const bool ok = CreateLibrary();
    if (g_system && g_started == 1) {
        FMOD_REVERB_PROPERTIES generic = ReverbEntry(1), off = ReverbEntry(0);
        FMOD_System_SetReverbProperties(g_system, &generic);
        FMOD_System_SetReverbProperties(g_system, &off);
    }
    return ok;
}

// Needs an earlier Init that worked. m_lowPassActive begins as true although the cutoff is fully
// open, so at the default setting UpdateLowPass sees a change to inactive and switches the new
// filter's bypass on.
bool CSoundFMod::Start() {
    m_reverbLevel = 1.0f;
    m_cutoff = 22000.0f;
    m_reverbType = 0;
    m_lowPassActive = true;
    if (g_created != 1 || !StartLibrary())
        return false;
    // The filter sits on the filtered group alone. Stop releases both, so a restart builds it
    // anew.
    if (!g_lowPass && FMOD_System_CreateDSPByType(g_system, FMOD_DSP_TYPE_LOWPASS, &g_lowPass) == FMOD_OK)
        FMOD_ChannelGroup_AddDSP(g_groups[SG_FILTERED], g_lowPass, nullptr);
    Update();
    return true;
}

// Filter, streams, voices and game channels have to end before StopLibrary releases the groups and
// closes the system they play on.
bool CSoundFMod::Stop() {
    if (g_lowPass) {
        FMOD_DSP_Release(g_lowPass);
        g_lowPass = nullptr;
    }
    ReleaseMusicStreams();
    StopAllVoices();
    ReleaseVideoSound();
    StopAll();
    StopLibrary();
    return true;
}

// Samples and the sound group are released while the system still exists. Both state variables
// return to 0, so a later Init may build everything again; a refused version keeps its -1.
bool CSoundFMod::Shutdown() {
    ReleaseVideoSound();
    ReleaseAll(true);
    if (g_created == 1) {
        StopLibrary();
        if (g_soundGroup)
            FMOD_SoundGroup_Release(g_soundGroup);
        g_soundGroup = nullptr;
        FMOD_System_Release(g_system);
        g_system = nullptr;
        g_created = 0;
        g_started = 0;
    }
    ResetMusicState();
    return true;
}

void CSoundFMod::Update() {
    const float step = FrameStep();
    UpdateReverb(step);
    UpdateLowPass(step);
    const SoundHooks& h = GetSoundHooks();
    const int mult = h.timerFreqMult ? h.timerFreqMult() : 1;
    // A timer multiplier of 2 at scale 1.0 gives 0.5, which halves the frequencies that
    // SetChannelParams sets. Multipliers below 1 count as 1, which also rules out a division by
    // zero.
    m_pitchScale = g_pitchScaleVar / float(std::max(mult, 1));
    m_mainVolume = std::max(0.0f, std::min(g_mainVolume, 1.0f));
    // Settings up to 0.01 count as mute, and the play calls then leave before mixing.
    if (g_mainVolume <= 0.01f)
        m_mainVolume = 0.0f;
}

void CSoundFMod::UpdateReverb(float step) {
    // Nothing is sent while the settings stand still; the last test keeps updates coming until the
    // main factor has reached its target.
    if (m_reverbType == g_reverbType && m_reverbLevel == g_reverbLevel && g_mainFactor == g_mainFactorTarget)
        return;
    // Four units per second: a 1/60 s frame moves it by about 0.067, so going from 0 to 1 takes a
    // quarter of a second.
    Approach(g_mainFactor, g_mainFactorTarget, 4.0f * step);
    m_reverbType = g_reverbType;
    m_reverbLevel = g_reverbLevel;
    ++m_reverbUpdates;
    DebugPrintf("update_reverb_prop: type=%d, level=%.2f, main=%.2f\n", m_reverbType, double(m_reverbLevel),
                double(g_mainFactor));
    const int type = std::max(0, std::min(m_reverbType, 26));
    const float x = std::max(0.0f, std::min(m_reverbLevel, 1.0f)) * g_mainFactor;
    FMOD_REVERB_PROPERTIES p = ReverbEntry(type);
    if (x < 0.01f)
        p.Room = -10000;
    else {
        // Room is in hundredths of a decibel, and halving the level takes off 600, about 6 dB: 1.0
        // gives -1000, 0.5 gives -1600. Levels under 0.01 skip the logarithm, which has no finite
        // value at 0.
        int r = -1000 - int(-600.0f * std::log2(x));
        p.Room = r <= -10000 ? -10000 : (r > 0 ? 0 : r);
    }
    if (g_system && g_started == 1)
        FMOD_System_SetReverbProperties(g_system, &p);
}

void CSoundFMod::UpdateLowPass(float step) {
    // Closing is immediate, opening is gradual: a setting of 2000 applies in the same call, while
    // the way back to 22000 at 8000 Hz per second takes 2.5 seconds.
    m_cutoff = std::min(g_lowPassCutoff, m_cutoff);
    Approach(m_cutoff, g_lowPassCutoff, 8000.0f * step);
    const bool active = m_cutoff < 22000.0f;
    if (active != m_lowPassActive) {
        m_lowPassActive = active;
        if (g_lowPass)
            FMOD_DSP_SetBypass(g_lowPass, !active);
        DebugPrintf("update_lowpass_prop: active=%d\n", active ? 1 : 0);
    }
    if (active && g_lowPass) {
        FMOD_DSP_SetParameter(g_lowPass, FMOD_DSP_LOWPASS_CUTOFF, std::max(10.0f, std::min(m_cutoff, 22000.0f)));
        FMOD_DSP_SetParameter(g_lowPass, FMOD_DSP_LOWPASS_RESONANCE,
                              std::max(1.0f, std::min(g_lowPassResonance, 10.0f)));
    }
}

// The hash picks the bucket, but different keys can share a hash, so the text decides, ignoring
// case.
CSoundFMod::Sample* CSoundFMod::Find(uint32_t hash, const char* key) {
    for (Sample* s : m_buckets[hash % BUCKETS])
        if (s->hash == hash && !strcasecmp(s->key, key))
            return s;
    return nullptr;
}

const CSoundFMod::Sample* CSoundFMod::FindSample(const char* key) const {
    if (!key)
        return nullptr;
    return const_cast<CSoundFMod*>(this)->Find(HashString32(key, true), key);
}

int CSoundFMod::GetSampleCount() const {
    size_t n = 0;
    for (const auto& bucket : m_buckets)
        n += bucket.size();
    return int(n);
}

// A key already present is left as it is, so loading twice needs only one release. A missing file
// adds nothing and can be tried again, while a file the library rejects stays in the table without
// a sound.
void CSoundFMod::LoadSound(const char* path) {
    if (!path || !*path || Closing())
        return;
    char key[SOUND_KEY_SIZE];
    GetSoundKey(path, key, sizeof(key));
    const uint32_t hash = HashString32(key, true);
    if (Find(hash, key))
        return;
    Sample entry;
    entry.hash = hash;
    const SoundHooks& h = GetSoundHooks();
    // Persistent samples survive ReleaseAll(false).
    entry.persistent = h.preloadMode && h.preloadMode() == 1;
    std::snprintf(entry.key, sizeof(entry.key), "%s", key);
    // Without a running library the sample is still entered, with a null sound that PlayMixed
    // turns down.
    if (g_created == 1 && g_system && g_started == 1) {
        const char* base = path;
        // The extension is looked for after the last separator, so the dot in "fx.v2/step" is not
        // taken for one.
        for (const char* p = path; *p; ++p)
            if (*p == '/' || *p == '\\')
                base = p + 1;
        const char* dot = std::strrchr(base, '.');
        int type = FMOD_SOUND_TYPE_UNKNOWN;
        if (!dot)
            DebugPrintf("CSoundFMod::Load -> '%s'\n", path);
        else if (!strcasecmp(dot, ".wav"))
            type = FMOD_SOUND_TYPE_WAV;
        else if (!strcasecmp(dot, ".xma"))
            type = FMOD_SOUND_TYPE_XMA;
        else if (!strcasecmp(dot, ".fsb"))
            type = FMOD_SOUND_TYPE_FSB;
        DebugPrintf("Loading sound: %s\n", path);
        const char* name = CheckPackFile(path, nullptr);
        if (!name)
            return;
        cFilePack file;
        if (!file.Open(name, 1)) {
            DebugPrintf("MISSING : %s\n", path);
            return;
        }
        if (g_fakeLoad) {
            file.Close();
        } else {
            const int size = file.GetSize();
            std::vector<char> data(size_t(std::max(size, 0)));
            const int got = size > 0 ? file.Read(data.data(), size) : 0;
            file.Close();
            // Stays in place when the file is empty or the read came up short, so both are
            // reported like a library error.
            FMOD_RESULT r = FMOD_ERR_FILE_BAD;
            if (got == size && size > 0) {
                FMOD_CREATESOUNDEXINFO info;
                std::memset(&info, 0, sizeof(info));
                info.cbsize = sizeof(info);
                info.length = unsigned(size);
                info.suggestedsoundtype = type;
                info.initialsoundgroup = g_soundGroup;
                // FMOD_OPENMEMORY has the library copy the data, so the local buffer may go when
                // this returns.
                r = FMOD_System_CreateSound(g_system, data.data(),
                                            FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_SOFTWARE | FMOD_2D, &info,
                                            &entry.sound);
            }
            if (r != FMOD_OK) {
                DebugPrintf("SOUND ERROR: %s: %s\n", FMOD_ErrorString(r), path);
                entry.sound = nullptr;
            }
        }
    }
    // Entries live on the heap, so their addresses hold when the bucket vector grows. The user
    // data must point at this copy, as the local entry is gone on return.
    Sample* s = new Sample(entry);
    m_buckets[hash % BUCKETS].push_back(s);
    if (s->sound)
        FMOD_Sound_SetUserData(s->sound, s);
}

void CSoundFMod::ReleaseSound(const char* key) {
    if (!key)
        return;
    const uint32_t hash = HashString32(key, true);
    auto& bucket = m_buckets[hash % BUCKETS];
    for (auto it = bucket.begin(); it != bucket.end(); ++it)
        if ((*it)->hash == hash && !strcasecmp((*it)->key, key)) {
            if ((*it)->sound)
                FMOD_Sound_Release((*it)->sound);
            delete *it;
            bucket.erase(it);
            return;
        }
}

// Music, voice and story are left playing; Stop ends those by other calls.
void CSoundFMod::StopAll() {
    for (int g : {SG_UNPAUSED, SG_FILTERED, SG_UNFILTERED})
        if (g_groups[g])
            FMOD_ChannelGroup_Stop(g_groups[g]);
}

void CSoundFMod::ReleaseAll(bool force) {
    for (auto& bucket : m_buckets)
        for (auto it = bucket.begin(); it != bucket.end();) {
            if (!force && (*it)->persistent) {
                ++it;
                continue;
            }
            if ((*it)->sound)
                FMOD_Sound_Release((*it)->sound);
            delete *it;
            // erase returns the next entry, so the loop must not advance the iterator itself here.
            it = bucket.erase(it);
        }
}

// Expects params whose outVolume and speaker levels are already worked out, as Mix3D is not called
// here. Null means that nothing was started.
SoundChannel CSoundFMod::PlayMixed(const char* key, sSoundParams& p) {
    if (m_mainVolume <= 0.0f || g_mainVolume <= 0.0f || p.outVolume <= 0.004f || !key)
        return nullptr;
    const Sample* sample = FindSample(key);
    if (!sample || !sample->sound || !g_system || g_started != 1)
        return nullptr;
    if (Quitting() || g_skipPlay || (!g_playMute.empty() && !Wildcard(g_playMute.c_str(), key)))
        return nullptr;
    FMOD_SOUND* sound = sample->sound;
    int subsounds = 0;
    // A sound that holds subsounds is played through its first one.
    if (FMOD_Sound_GetNumSubSounds(sound, &subsounds) == FMOD_OK && subsounds > 0) {
        FMOD_SOUND* sub = nullptr;
        if (FMOD_Sound_GetSubSound(sound, 0, &sub) == FMOD_OK && sub)
            sound = sub;
    }
    FMOD_CHANNEL* channel = nullptr;
    // The channel starts paused, so group, reverb, volume and speaker mix are in place before
    // anything is heard.
    if (FMOD_System_PlaySound(g_system, FMOD_CHANNEL_FREE, sound, true, &channel) != FMOD_OK || !channel)
        return nullptr;
    FMOD_CHANNELGROUP* group = nullptr;
    // The share is a switch, not a blend: 0.6 goes wholly through the low-pass group, 0.5 wholly
    // past it.
    if (p.groupKind == 1)
        group = g_groups[p.filterShare > 0.5f ? SG_FILTERED : SG_UNFILTERED];
    else if (p.groupKind == 2)
        group = g_groups[SG_UNPAUSED];
    // Other kinds, and a group that does not exist, land in the master group.
    if (!group)
        FMOD_System_GetMasterChannelGroup(g_system, &group);
    FMOD_Channel_SetChannelGroup(channel, group);
    int room = -10000;
    // A send of 1.0 gives 0 and 0.5 gives -600; below 0.001 the channel keeps -10000, which is no
    // reverb.
    if (p.reverb >= 0.001f)
        room = std::max(-10000, std::min(int(600.0f * std::log2(p.reverb)), 1000));
    g_channelReverb.Direct = 0;
    g_channelReverb.Room = room;
    g_channelReverb.Flags = 0;
    FMOD_Channel_SetReverbProperties(channel, &g_channelReverb);
    SetChannelParams(p, channel);
    FMOD_Channel_SetMode(channel, p.loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    FMOD_Channel_SetPaused(channel, false);
    return channel;
}

// Returns false once the channel has ended, which UpdateChannel passes on to its caller.
bool CSoundFMod::SetChannelParams(sSoundParams& p, SoundChannel channel) {
    bool playing = false;
    if (FMOD_Channel_IsPlaying(channel, &playing) != FMOD_OK || !playing)
        return false;
    FMOD_SOUND* sound = nullptr;
    float defaultFrequency = 44100.0f;
    if (FMOD_Channel_GetCurrentSound(channel, &sound) == FMOD_OK && sound)
        FMOD_Sound_GetDefaults(sound, &defaultFrequency, nullptr, nullptr, nullptr);
    const float factor = m_pitchScale * p.freqFactor;
    float frequency = factor == 1.0f ? defaultFrequency : factor * defaultFrequency;
    // Keeps extreme pitch factors in range: 44100 * 0.001 would be 44.1 and becomes 200.
    frequency = std::max(200.0f, std::min(frequency, 100000.0f));
    FMOD_Channel_SetVolume(channel, p.outVolume * g_masterLevel * g_mainVolume);
    const float* l = p.levels;
    // Without 7.1 the side levels are added to the back pair, so back 0.3 and side 0.2 come out as
    // 0.5 and no part of the mix is lost.
    if (g_is71)
        FMOD_Channel_SetSpeakerMix(channel, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
    else
        FMOD_Channel_SetSpeakerMix(channel, l[0], l[1], l[2], l[3], l[4] + l[6], l[5] + l[7], 0.0f, 0.0f);
    FMOD_Channel_SetFrequency(channel, frequency);
    return true;
}

SoundChannel CSoundFMod::PlayWithParams(const char* key, sSoundParams& params) {
    // The request is noted before the mute test, so silent plays are noted too.
    NotePlayRequest(key, params);
    if (m_mainVolume <= 0.0f)
        return nullptr;
    Mix3D(params);
    return PlayMixed(key, params);
}

void CSoundFMod::Play2D(const char* key, float volume, float pan) {
    sSoundParams p;
    p.volume = volume;
    p.pan = pan;
    p.spatial = 0.0f;
    NotePlayRequest(key, p);
    if (m_mainVolume <= 0.0f || volume <= 0.004f)
        return;
    Mix3D(p);
    PlayMixed(key, p);
}

void CSoundFMod::PlayAtPosition(const char* key, const V3D& position, float volume) {
    sSoundParams p;
    p.volume = volume;
    p.spatial = 1.0f;
    p.position = position;
    NotePlayRequest(key, p);
    if (m_mainVolume <= 0.0f || volume <= 0.004f)
        return;
    Mix3D(p);
    PlayMixed(key, p);
}

// Unlike the other play calls this one does not mix, so the caller must have done so. An empty key
// leaves channel untouched, while a failed play sets it to null.
bool CSoundFMod::PlayEmitter(const char* key, sSoundParams& params, SoundChannel& channel) {
    if (!key || !*key)
        return false;
    NotePlayRequest(key, params);
    channel = PlayMixed(key, params);
    return channel != nullptr;
}

bool CSoundFMod::UpdateChannel(const char*, sSoundParams& params, SoundChannel channel) {
    // Reports success, so a skipped update does not look like an ended channel.
    if (g_skipUpdates)
        return true;
    return SetChannelParams(params, channel);
}

void CSoundFMod::StopChannel(SoundChannel channel) {
    FMOD_Channel_Stop(channel);
}

bool CSoundFMod::OpenVoice(const char* name, int slot, bool duck) {
    return VoiceOpen(name, slot, duck);
}
bool CSoundFMod::PlayVoice(int slot) {
    return VoicePlay(slot);
}
bool CSoundFMod::StopVoice(int slot) {
    return VoiceStop(slot);
}
bool CSoundFMod::GetVoiceRemain(int slot, float& seconds) {
    return VoiceRemain(slot, seconds);
}
bool CSoundFMod::SetVoiceVolume(int slot, float volume, float time) {
    return VoiceSetVolume(slot, volume, time);
}
bool CSoundFMod::SetVoicePosition(int slot, const V3D& position) {
    return VoiceSetPosition(slot, position);
}
bool CSoundFMod::SetVoiceAttenuation(int slot, float ini, float end) {
    return VoiceSetAttenuation(slot, ini, end);
}
bool CSoundFMod::SetVoiceString(int slot, const char* text) {
    return VoiceSetString(slot, text);
}
bool CSoundFMod::GetVoiceString(int slot, char* out, int size) {
    return VoiceGetString(slot, out, size);
}
bool CSoundFMod::IsVoiceReady(int slot) {
    return VoiceIsReady(slot);
}

// A change takes two calls. The first sets the target and the group volume, the second pauses or
// resumes the groups. When pausing, the fade goes from 0.001 to 0 in one ordinary step, so the
// groups are silent before they are held; when resuming, it climbs to 1 over about a second.
void CSoundFMod::GamePause() {
    const SoundHooks& h = GetSoundHooks();
    const float speed = h.worldTimerSpeed ? h.worldTimerSpeed() : 1.0f;
    const bool paused = speed == 0.0f || Quitting() || g_pauseGameSounds != 0;
    const int game[3] = {SG_FILTERED, SG_UNFILTERED, SG_VOICE};
    // Applies the state chosen by the previous call, so this must stay ahead of the block that
    // chooses a new one.
    if (m_appliedPause != m_requestedPause) {
        m_appliedPause = m_requestedPause;
        for (int g : game)
            if (g_groups[g])
                FMOD_ChannelGroup_SetPaused(g_groups[g], m_requestedPause);
    }
    if (paused != m_requestedPause) {
        m_requestedPause = paused;
        SetMusicPauseLevel(paused);
        m_pauseFade = 0.001f;
        m_pauseFadeTarget = paused ? 0.0f : 1.0f;
    } else if (m_pauseFade == m_pauseFadeTarget) {
        return;
    }
    // The cap keeps one long frame from jumping the fade: after a 0.5 s frame the volume rises by
    // 0.1 at most.
    Approach(m_pauseFade, m_pauseFadeTarget, std::min(FrameStep(), 0.1f));
    for (int g : game)
        if (g_groups[g])
            FMOD_ChannelGroup_SetVolume(g_groups[g], m_pauseFade);
}

bool CSoundFMod::UpdateLibraryAndPause(bool frame) {
    if (g_created != 1 || !g_system)
        return false;
    // The clock moves before FMOD_System_Update, so the library works with this frame's time.
    // Calls with frame false leave it alone, or extra updates would run the sound ahead of the
    // picture.
    if (frame && g_followFrames)
        g_frameClock += FrameStep();
    FMOD_System_Update(g_system);
    if (frame && g_started == 1) {
        UpdateMusicStreams(FrameStep(), GetFrameRateForSound());
        UpdateVoiceStreams(FrameStep());
        UpdateVideoSound();
    }
    GamePause();
    return true;
}

// The voice group is not in this list because GamePause holds it along with the game groups.
void CSoundFMod::SetShellPaused(bool paused) {
    UpdateLibraryAndPause(false);
    for (int g : {SG_MUSIC, SG_STORY})
        if (g_groups[g])
            FMOD_ChannelGroup_SetPaused(g_groups[g], paused);
}
