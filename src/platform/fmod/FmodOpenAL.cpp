// OpenAL Soft output: one source per channel, relative to a fixed listener.
// The engine computes each channel's gain itself, so there is no distance
// model; the eight speaker levels become a direction and a spread. Reverb is
// one EFX slot, the low-pass DSP a direct EFX filter on the group's sources.
// The wave writers render a loopback device into a 16-bit PCM WAV file.
#define AL_ALEXT_PROTOTYPES
#include "platform/fmod/FmodInternal.h"

#include "Main/Debug/DebugOutput.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace fmodlayer;

// What a source was last given, so an update sets only what changed.
struct AlApplied {
    // The starting values lie outside what AlSyncChannel computes, so the first sync of a channel
    // sends them all. gainHF starts at -2 because -1 already means "no low-pass" there.
    float gain = -1, pitch = -1, x = 2, z = 2, radius = -1, gainHF = -2, send = -1;
    int looping = -1;
};

// Owned by FMOD_SYSTEM::al: AlOpen creates it and AlClose deletes it. The arrays run parallel to
// FMOD_SYSTEM::channels, so source i, its two filters and applied[i] belong to channel i.
struct AlOutput {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool efx = false;
    bool radius = false;
    bool disconnectExt = false;
    bool lostReported = false;
    ALuint sources[MAX_CHANNELS] = {};
    ALuint directFilters[MAX_CHANNELS] = {};
    ALuint sendFilters[MAX_CHANNELS] = {};
    AlApplied applied[MAX_CHANNELS];
    ALuint slot = 0, effect = 0;
    int renderChannels = 2;
    FILE* wav = nullptr;
    std::string wavPath;
    bool wavFailed = false; // after the first failed write nothing more is written
    // Counts sample bytes from complete writes only; the size fields of the wave header are built
    // from it.
    uint32_t dataBytes = 0;
    // The fraction of a frame the last render could not deliver, always below one frame for
    // forward time.
    double carry = 0.0;
    std::vector<int16_t> scratch;
};

namespace {

// The order is the index FMOD_ReverbPreset takes, so an entry may not be moved without changing
// what callers get.
const EFXEAXREVERBPROPERTIES kPresets[FMOD_REVERB_PRESET_COUNT] = {
    EFX_REVERB_PRESET_GENERIC, // OFF: generic with the room at -10000
    EFX_REVERB_PRESET_GENERIC,         EFX_REVERB_PRESET_PADDEDCELL,   EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,        EFX_REVERB_PRESET_LIVINGROOM,   EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM,      EFX_REVERB_PRESET_CONCERTHALL,  EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,           EFX_REVERB_PRESET_HANGAR,       EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,         EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,          EFX_REVERB_PRESET_CITY,         EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,          EFX_REVERB_PRESET_PLAIN,        EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,       EFX_REVERB_PRESET_UNDERWATER,
};

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// 2000 millibels are a factor of ten: 0 gives 1.0 and -2000 gives 0.1. From -10000 down the result
// is exactly 0 instead of 0.00001, so silence is real silence.
float MillibelsToGain(int mB) {
    return mB <= -10000 ? 0.0f : float(std::pow(10.0, double(mB) / 2000.0));
}

// WAV fields are little-endian; writing byte by byte keeps that whatever the host's order is.
void PutU16(unsigned char* p, unsigned v) {
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}
void PutU32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)((v >> (8 * i)) & 0xFF);
}

// RIFF and WAVE take 12 bytes, the fmt chunk 8 plus 16 (40 when extensible) and the data chunk's
// head 8: 44 or 68. WriteWavHeader lays out exactly these bytes.
uint32_t WavHeaderSize(const AlOutput& a) {
    return a.renderChannels > 2 ? 68 : 44;
}

// Logs the wave file's first failure; the writes stop there.
void WavFailed(AlOutput& a, const char* what, int error) {
    // The first failure wins: later calls neither log nor change anything, and RenderSeconds
    // checks the same flag before it writes.
    if (a.wavFailed)
        return;
    a.wavFailed = true;
    DebugPrintf("ERROR : sound: %s of the wave file '%s' failed (%s); the recording stops here\n", what,
                a.wavPath.c_str(), std::strerror(error));
}

// RIFF header for 16-bit PCM (extensible with the speaker mask for 5.1).
bool WriteWavHeader(AlOutput& a) {
    // Runs with zero sizes when the file is opened, and again at the close once dataBytes is
    // known. It overwrites the start of the file in place, so the header's size must not change in
    // between.
    unsigned char h[68] = {};
    const bool ext = a.renderChannels > 2;
    const uint32_t fmtSize = ext ? 40 : 16;
    const uint32_t headerSize = WavHeaderSize(a);
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: a stereo file with 1000 data bytes stores 44
    // - 8 + 1000 = 1036.
    PutU32(h + 4, headerSize - 8 + a.dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    PutU32(h + 16, fmtSize);
    PutU16(h + 20, ext ? 0xFFFE : 1);
    PutU16(h + 22, unsigned(a.renderChannels));
    PutU32(h + 24, FMOD_WAV_RATE);
    PutU32(h + 28, uint32_t(FMOD_WAV_RATE * a.renderChannels * 2));
    // Bytes per frame: 4 for stereo, 12 for 5.1. CloseWav trims to the same unit.
    PutU16(h + 32, unsigned(a.renderChannels * 2));
    PutU16(h + 34, 16);
    unsigned char* data = h + 36;
    if (ext) {
        // The 22 extra bytes are the valid bits (2), the speaker mask (4) and the format GUID
        // (16), which puts the data chunk at offset 60.
        PutU16(h + 36, 22);
        PutU16(h + 38, 16);
        PutU32(h + 40, 0x3F); // FL FR FC LFE BL BR
        static const unsigned char kPcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        std::memcpy(h + 44, kPcmGuid, 16);
        data = h + 60;
    }
    std::memcpy(data, "data", 4);
    PutU32(data + 4, a.dataBytes);
    // Cleared so that the callers, which pass errno to WavFailed, don't report an older error.
    errno = 0;
    // The final seek returns to the end, so samples rendered next are appended instead of
    // overwriting the header.
    return std::fseek(a.wav, 0, SEEK_SET) == 0 && std::fwrite(h, 1, headerSize, a.wav) == headerSize &&
           std::fseek(a.wav, 0, SEEK_END) == 0;
}

// Ends the wave file. After a failure a file keeps the whole frames written
// before it, under a header that counts them.
void CloseWav(AlOutput& a) {
    // A healthy recording just gets its header rewritten with the final sizes. If that fails, the
    // flag is set and the repair below runs as it does after a failed sample write.
    if (!a.wavFailed && !WriteWavHeader(a))
        WavFailed(a, "the header", errno);
    struct stat st;
    const int fd = fileno(a.wav);
    // Only a regular file has a size to measure and can be cut; a pipe or device is simply closed.
    // The stream is unbuffered, so fstat sees all that was written.
    if (a.wavFailed && fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const uint32_t header = WavHeaderSize(a), frame = uint32_t(a.renderChannels * 2);
        const int64_t written = int64_t(st.st_size) - int64_t(header);
        // A chunk cut short leaves the file longer than dataBytes, and the surplus is truncated
        // below. If the file holds less than was counted, the count comes down to what is there.
        if (written < int64_t(a.dataBytes))
            a.dataBytes = written > 0 ? uint32_t(written) : 0;
        // Keeps whole frames: 10003 bytes of stereo become 10000.
        a.dataBytes -= a.dataBytes % frame;
        // The header is written over bytes the file already holds, so it needs no room.
        if (written < 0 || ::ftruncate(fd, off_t(header + a.dataBytes)) != 0 || !WriteWavHeader(a))
            DebugPrintf("ERROR : sound: the wave file '%s' is left without a header that matches its data\n",
                        a.wavPath.c_str());
    }
    errno = 0;
    if (std::fclose(a.wav) != 0)
        WavFailed(a, "the close", errno);
    a.wav = nullptr;
}

// High-frequency gain at EFX's 5 kHz reference of a resonant low-pass.
float LowPassGainHF(float cutoff, float resonance) {
    // The magnitude of a second-order low-pass at r = 5000 / cutoff. With resonance 1, a cutoff of
    // 5000 gives r = 1, d = 1 and gain 1; a cutoff of 2500 gives r = 2, d = 9 + 4 = 13 and gain
    // about 0.28. A resonance peak above 1 is cut to 1. The lower bounds on cutoff, resonance and
    // d prevent a division by zero.
    const double r = 5000.0 / std::max(10.0, double(cutoff));
    const double q = std::max(1.0, double(resonance));
    const double d = (1.0 - r * r) * (1.0 - r * r) + (r / q) * (r / q);
    return Clamp(float(1.0 / std::sqrt(std::max(d, 1e-12))), 0.0f, 1.0f);
}

// Turns elapsed time into whole frames and keeps the remainder: 735.6 wanted frames render 735 and
// carry 0.6 to the next call. Without the carry the recording would fall behind the clock a little
// at each update.
void RenderSeconds(AlOutput& a, double seconds) {
    const double want = seconds * FMOD_WAV_RATE + a.carry;
    int64_t frames = int64_t(want);
    a.carry = want - double(frames);
    const int64_t chunk = 4096;
    // Room for one full chunk of interleaved samples; after the first call the size is already
    // right and nothing is allocated.
    a.scratch.resize(size_t(chunk * a.renderChannels));
    while (frames > 0) {
        const int64_t n = std::min(frames, chunk);
        // Rendering goes on after a write failure, because on a loopback device this call is what
        // moves the sources forward. Without it channels would never reach their end.
        alcRenderSamplesSOFT(a.device, a.scratch.data(), ALCsizei(n));
        const size_t bytes = size_t(n) * size_t(a.renderChannels) * 2;
        if (a.wav && !a.wavFailed) {
            // A short write need not set errno; clearing it first lets the code below tell that
            // case and log EIO.
            errno = 0;
            // The size fields hold 32 bits: the recording stops before they would wrap.
            if (uint64_t(a.dataBytes) + bytes + WavHeaderSize(a) > UINT32_MAX)
                WavFailed(a, "a write", EFBIG);
            else if (std::fwrite(a.scratch.data(), 1, bytes, a.wav) == bytes)
                a.dataBytes += uint32_t(bytes);
            else
                WavFailed(a, "a write", errno ? errno : EIO);
        }
        frames -= n;
    }
}

} // namespace

// Any index is accepted and clamped into the table. Room is the inverse of MillibelsToGain: a
// preset gain of 0.3162 becomes about -1000 millibels, and the floor of 1e-5 keeps the logarithm
// finite at -10000. Entry 0 has its Room forced to -10000, which AlSetReverb treats as no reverb.
FMOD_REVERB_PROPERTIES FMOD_ReverbPreset(int index) {
    index = std::max(0, std::min(index, FMOD_REVERB_PRESET_COUNT - 1));
    const EFXEAXREVERBPROPERTIES& p = kPresets[index];
    FMOD_REVERB_PROPERTIES r{};
    r.Room = index == 0 ? -10000 : int(std::lround(2000.0 * std::log10(std::max(double(p.flGain), 1e-5))));
    r.Density = p.flDensity;
    r.Diffusion = p.flDiffusion;
    r.GainHF = p.flGainHF;
    r.GainLF = p.flGainLF;
    r.DecayTime = p.flDecayTime;
    r.DecayHFRatio = p.flDecayHFRatio;
    r.DecayLFRatio = p.flDecayLFRatio;
    r.ReflectionsGain = p.flReflectionsGain;
    r.ReflectionsDelay = p.flReflectionsDelay;
    r.LateReverbGain = p.flLateReverbGain;
    r.LateReverbDelay = p.flLateReverbDelay;
    r.EchoTime = p.flEchoTime;
    r.EchoDepth = p.flEchoDepth;
    r.ModulationTime = p.flModulationTime;
    r.ModulationDepth = p.flModulationDepth;
    r.AirAbsorptionGainHF = p.flAirAbsorptionGainHF;
    r.HFReference = p.flHFReference;
    r.LFReference = p.flLFReference;
    r.RoomRolloffFactor = p.flRoomRolloffFactor;
    r.DecayHFLimit = p.iDecayHFLimit;
    return r;
}

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// OpenAL Soft and the ALSA library it loads print their own lines to stderr
// when a machine has no sound card; the game says so once, in its log. A
// level the user set for OpenAL Soft is kept. The ALSA library stays loaded
// so OpenAL's loading of it finds the same handler.
void QuietSoundLibraries() {
    // Both AlOpen and FMOD_Platform_OpenDeviceAhead call this, and the work is done once per
    // process.
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The library is looked up at run time, so the program needs no link to ALSA. If the library
    // or the symbol is missing, nothing is changed.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
        if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
            reinterpret_cast<int (*)(Handler)>(set)(IgnoreAlsaError);
}

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A folder that can't be opened counts as one without a match. The matcher is a plain function
// pointer, so the lambdas passed in can't capture anything.
bool FolderHasEntry(const char* folder, bool (*match)(const char* name)) {
    DIR* d = ::opendir(folder);
    if (!d)
        return false;
    bool found = false;
    while (const dirent* e = ::readdir(d))
        if (match(e->d_name)) {
            found = true;
            break;
        }
    ::closedir(d);
    return found;
}

// A configuration line that names OpenAL Soft's drivers (not commented out).
bool NamesDrivers(const std::string& path) {
    // A missing or unreadable file yields no lines and so answers false.
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Leading blanks are skipped and the next seven characters compared: "  drivers = pulse"
        // counts, "#drivers = pulse" does not.
        const size_t at = line.find_first_not_of(" \t");
        if (at != std::string::npos && line.compare(at, 7, "drivers") == 0)
            return true;
    }
    return false;
}

// Whether OpenAL Soft could find any output on this machine: an ALSA or OSS
// playback node, a sound server's socket (or the program that starts one),
// or settings that name devices or drivers of their own. Without any, its
// search for a device (ALSA reads its whole configuration for it) only
// spends the start-up's time to find nothing.
bool SoundOutputMayExist() {
    // A variable that is set but empty counts as not set.
    for (const char* name : {"ALSOFT_DRIVERS", "ALSOFT_CONF", "PULSE_SERVER", "PIPEWIRE_REMOTE", "JACK_DEFAULT_SERVER",
                             "ALSA_CONFIG_PATH", "AUDIODEV"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    if (FolderHasEntry("/dev/snd", [](const char* n) {
            const size_t len = std::strlen(n);
            // Playback nodes end in 'p': "pcmC0D0p" matches, while the capture node "pcmC0D0c"
            // does not.
            return std::strncmp(n, "pcmC", 4) == 0 && len > 4 && n[len - 1] == 'p';
        }))
        return true;
    // A JACK server's sockets ("jack-<uid>" folders, "jack_<server>_<uid>_0"),
    // not the database or semaphores a stopped one leaves behind.
    if (FolderHasEntry("/dev/shm", [](const char* n) {
            return std::strncmp(n, "jack-", 5) == 0 ||
                   (std::strncmp(n, "jack_", 5) == 0 && std::strncmp(n, "jack_db", 7) != 0 &&
                    std::strncmp(n, "jack_sem", 8) != 0);
        }))
        return true;
    // For these paths existence is enough; nothing is connected to or read.
    std::vector<std::string> paths = {"/dev/dsp", "/etc/asound.conf", "/run/pulse/native", "/var/run/pulse/native",
                                      "/usr/bin/pulseaudio"};
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        paths.push_back(std::string(run) + "/pulse/native");
        paths.push_back(std::string(run) + "/pipewire-0");
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        paths.push_back(std::string(home) + "/.asoundrc");
        paths.push_back(std::string(home) + "/.alsoftrc");
        paths.push_back(std::string(home) + "/.config/alsoft.conf");
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        paths.push_back(std::string(config) + "/alsoft.conf");
    for (const std::string& p : paths)
        if (PathExists(p))
            return true;
    // Unlike the user's own files, the system-wide one counts only if it really names drivers; its
    // mere presence proves nothing about this machine.
    return NamesDrivers("/etc/openal/alsoft.conf");
}

// The system's device, opened ahead on a thread while the start-up does
// other work; AlOpen takes it (or opens one itself when none was begun). A
// device nobody took stays open until the process ends.
struct DeviceAhead {
    // Guards begun, the thread object and the handover. The opener thread writes device without
    // the lock; joining it first is what makes reading device correct.
    std::mutex lock;
    std::thread opener;
    ALCdevice* device = nullptr;
    bool begun = false;
    // Destroying a std::thread that is still joinable ends the program, so an opener nobody took
    // is waited for at exit.
    ~DeviceAhead() {
        if (opener.joinable())
            opener.join();
    }
    // Once the opener is done: whether one was begun, and the device it
    // opened (null: the search found none, which is not repeated).
    bool Take(ALCdevice** opened) {
        // The lock is held while joining. That can't deadlock because the opener never takes it,
        // but the caller may wait as long as the device search lasts.
        std::lock_guard<std::mutex> hold(lock);
        if (opener.joinable())
            opener.join();
        // The state is reset with the handover, so ownership passes to the caller once. A later
        // Take answers false, and a new opening ahead may begin.
        const bool was = begun;
        begun = false;
        *opened = device;
        device = nullptr;
        return was;
    }
};

// Built on first use and shared by the code that begins the opening and by AlOpen.
DeviceAhead& Ahead() {
    static DeviceAhead ahead;
    return ahead;
}

// Null stands both for a skipped search and for a failed one; the callers treat them alike.
ALCdevice* OpenSystemDevice() {
    return SoundOutputMayExist() ? alcOpenDevice(nullptr) : nullptr;
}

} // namespace

void FMOD_Platform_OpenDeviceAhead() {
    // Returns without waiting for the device. A second call does nothing until AlOpen has taken
    // the first result.
    DeviceAhead& a = Ahead();
    std::lock_guard<std::mutex> hold(a.lock);
    if (a.begun)
        return;
    // The libraries are quieted here: setenv must not race the other thread's reads.
    QuietSoundLibraries();
    a.begun = true;
    // Assigning over a joinable thread would end the program; begun being false guarantees that
    // Take has joined any earlier one. The captured reference is to the static object, which
    // outlives the thread because its destructor joins.
    a.opener = std::thread([&a] { a.device = OpenSystemDevice(); });
}

bool FMOD_Platform_SoundOutputMayExist() {
    return SoundOutputMayExist();
}

namespace fmodlayer {

// Acquires the device, the context, then the wave file and the sources. Each failure releases what
// was acquired so far in reverse order and leaves s.al untouched; s.al is set only on success. It
// does not look at an output already in s.al, so AlClose has to come first. wavPath is read for
// loopback outputs only and must then be a valid string.
FMOD_RESULT AlOpen(FMOD_SYSTEM& s, int output, const char* wavPath) {
    const bool loopback = output == FMOD_OUTPUTTYPE_WAVWRITER || output == FMOD_OUTPUTTYPE_WAVWRITER_NRT;
    const bool device = output == FMOD_OUTPUTTYPE_AUTODETECT || output == FMOD_OUTPUTTYPE_DSOUND ||
                        output == FMOD_OUTPUTTYPE_WINMM || output == FMOD_OUTPUTTYPE_ASIO;
    if (!loopback && !device)
        return FMOD_ERR_OUTPUT_INIT;
    AlOutput* a = new AlOutput;
    a->loopback = loopback;
    // A zero-terminated list of pairs: at most six entries for loopback, two for EFX and the
    // terminator, 9 of 16.
    ALCint attrs[16];
    int n = 0;
    QuietSoundLibraries();
    // A device opened ahead serves a device output; a loopback output closes it.
    ALCdevice* ahead = nullptr;
    // Called for loopback outputs too, so the opener thread is finished and its device does not
    // stay open unused.
    const bool searched = Ahead().Take(&ahead);
    if (loopback && ahead) {
        alcCloseDevice(ahead);
        ahead = nullptr;
    }
    if (loopback) {
        a->device = alcLoopbackOpenDeviceSOFT(nullptr);
        // Speaker modes from 5.1 upwards all render six channels, the others two. WAV header and
        // scratch buffer follow this number.
        a->renderChannels = s.speakerMode >= FMOD_SPEAKERMODE_5POINT1 ? 6 : 2;
        const ALCenum layout = a->renderChannels == 6 ? ALC_5POINT1_SOFT : ALC_STEREO_SOFT;
        // RenderSeconds reads 16-bit samples at this rate and layout; a device that can't deliver
        // them is handled like no device at all.
        if (a->device && !alcIsRenderFormatSupportedSOFT(a->device, FMOD_WAV_RATE, layout, ALC_SHORT_SOFT)) {
            alcCloseDevice(a->device);
            a->device = nullptr;
        }
        attrs[n++] = ALC_FREQUENCY;
        attrs[n++] = FMOD_WAV_RATE;
        attrs[n++] = ALC_FORMAT_CHANNELS_SOFT;
        attrs[n++] = layout;
        attrs[n++] = ALC_FORMAT_TYPE_SOFT;
        attrs[n++] = ALC_SHORT_SOFT;
    } else {
        // A search that was made ahead and found nothing gives null here and is not repeated.
        a->device = searched ? ahead : OpenSystemDevice();
    }
    if (!a->device) {
        // A machine without a sound device is no fault of the game: told once, as information.
        DebugPrintf("INFO: sound: no OpenAL device could be opened\n");
        delete a;
        return FMOD_ERR_OUTPUT_INIT;
    }
    a->efx = alcIsExtensionPresent(a->device, "ALC_EXT_EFX") == ALC_TRUE;
    if (a->efx) {
        // One auxiliary send per source is enough, since there is a single reverb slot.
        attrs[n++] = ALC_MAX_AUXILIARY_SENDS;
        attrs[n++] = 1;
    }
    attrs[n++] = 0;
    a->context = alcCreateContext(a->device, attrs);
    // The context must be current before any of the al calls below can work.
    if (!a->context || !alcMakeContextCurrent(a->context)) {
        if (a->context)
            alcDestroyContext(a->context);
        alcCloseDevice(a->device);
        delete a;
        return FMOD_ERR_OUTPUT_INIT;
    }
    if (loopback) {
        a->wav = std::fopen(wavPath, "wb");
        a->wavPath = wavPath;
        // Unbuffered, so each write's result is what reached the file.
        if (a->wav)
            std::setvbuf(a->wav, nullptr, _IONBF, 0);
        if (!a->wav) {
            DebugPrintf("ERROR : sound: cannot write the wave file '%s'\n", wavPath);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(a->context);
            alcCloseDevice(a->device);
            delete a;
            return FMOD_ERR_OUTPUT_INIT;
        }
        // Reserves the header's place with zero data bytes. A failure here stops the recording but
        // not the output: the system still opens and renders.
        if (!WriteWavHeader(*a))
            WavFailed(*a, "the header", errno);
    }
    a->disconnectExt = alcIsExtensionPresent(a->device, "ALC_EXT_disconnect") == ALC_TRUE;
    a->radius = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") == AL_TRUE;
    alDistanceModel(AL_NONE);
    alListener3f(AL_POSITION, 0, 0, 0);
    alGenSources(MAX_CHANNELS, a->sources);
    // Positions are taken relative to the listener, so the coordinates AlSyncChannel sets act as
    // plain directions.
    for (ALuint src : a->sources)
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    if (a->efx) {
        alGenAuxiliaryEffectSlots(1, &a->slot);
        alGenEffects(1, &a->effect);
        alEffecti(a->effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        alGenFilters(MAX_CHANNELS, a->directFilters);
        alGenFilters(MAX_CHANNELS, a->sendFilters);
        for (int i = 0; i < MAX_CHANNELS; ++i) {
            alFilteri(a->directFilters[i], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilteri(a->sendFilters[i], AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        }
        // An error raised by any of the al calls since the context was made turns EFX off; reverb
        // and low-pass are then skipped, and the channels still play.
        if (alGetError() != AL_NO_ERROR)
            a->efx = false;
    }
    alGetError();
    s.al = a;
    return FMOD_OK;
}

// Does nothing when no output is open. The sources go first, because an effect slot can't be
// deleted while a source still sends to it; the context is released before its device.
void AlClose(FMOD_SYSTEM& s) {
    AlOutput* a = s.al;
    if (!a)
        return;
    alcMakeContextCurrent(a->context);
    alDeleteSources(MAX_CHANNELS, a->sources);
    if (a->efx) {
        alDeleteFilters(MAX_CHANNELS, a->directFilters);
        alDeleteFilters(MAX_CHANNELS, a->sendFilters);
        alDeleteEffects(1, &a->effect);
        alDeleteAuxiliaryEffectSlots(1, &a->slot);
    }
    // Writes the final sizes; until then the header on disk says the file holds no samples.
    if (a->wav)
        CloseWav(*a);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(a->context);
    alcCloseDevice(a->device);
    delete a;
    s.al = nullptr;
}

// Brings source index into line with its channel. Queued streams take a short path that leaves
// their data to AlFeedQueued; other sounds get their buffer, and then the values that differ from
// applied[index] are sent. AlFlush calls it for channels marked dirty.
void AlSyncChannel(FMOD_SYSTEM& s, int index) {
    AlOutput* a = s.al;
    Channel& c = s.channels[index];
    if (!a || !c.used || !c.sound)
        return;
    FMOD_SOUND& sound = *c.sound;
    const ALuint src = a->sources[index];
    if (sound.queued) {
        // fed from its queue at each update; only the gain, pitch and pause here
        const float gain = EffectiveVolume(s, c);
        alSourcef(src, AL_GAIN, gain);
        // Pitch is the playback rate relative to the sound's own: 22050 on a 44100 sound gives
        // 0.5. The floor of 1 avoids dividing by a zero rate.
        alSourcef(src, AL_PITCH, Clamp(c.frequency / float(std::max(sound.rate, 1)), 0.001f, 255.0f));
        alSource3f(src, AL_POSITION, 0.0f, 0.0f, 0.0f);
        if (!c.alStarted) {
            alSourcei(src, AL_BUFFER, 0);
            // Buffers on a looping source are never reported as processed, so AlFeedQueued could
            // not take them back.
            alSourcei(src, AL_LOOPING, AL_FALSE);
            c.alStarted = true;
        }
        ALint state = AL_INITIAL;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        // This path pauses and resumes but never starts the source; AlFeedQueued does that once
        // there is a buffer to play.
        if (EffectivePaused(s, c) && state == AL_PLAYING)
            alSourcePause(src);
        else if (!EffectivePaused(s, c) && state == AL_PAUSED)
            alSourcePlay(src);
        alGetError();
        return;
    }
    // Made at the first use of the sound and then shared by all channels that play it;
    // AlReleaseSound frees it.
    if (!sound.alBuffer) {
        alGenBuffers(1, &sound.alBuffer);
        alBufferData(sound.alBuffer, sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sound.pcm.data(),
                     ALsizei(sound.pcm.size() * sizeof(int16_t)), sound.rate);
    }
    ALint state = AL_INITIAL;
    // Read before anything is changed; the play or pause decision at the end uses this state.
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    if (!c.alStarted) {
        // A counted loop plays the buffer that many times from a queue; the
        // source's own looping is for endless loops.
        const bool queue = (c.mode & FMOD_LOOP_NORMAL) && c.loopCount >= 0;
        // Empties the source first. A channel that starts paused keeps alStarted false and comes
        // through here again at its next sync, and without this its passes would be queued twice.
        alSourcei(src, AL_BUFFER, 0);
        if (queue) {
            for (int k = 0; k <= std::min(c.loopCount, 99); ++k)
                alSourceQueueBuffers(src, 1, &sound.alBuffer);
        } else {
            alSourcei(src, AL_BUFFER, ALint(sound.alBuffer));
        }
        c.alQueued = queue;
        // Forces AL_LOOPING to be sent again below, since the way the buffer is attached may have
        // changed.
        a->applied[index].looping = -1;
    }
    AlApplied& was = a->applied[index];
    const float gain = EffectiveVolume(s, c);
    if (gain != was.gain)
        alSourcef(src, AL_GAIN, was.gain = gain);
    const float pitch = Clamp(c.frequency / float(std::max(sound.rate, 1)), 0.001f, 255.0f);
    if (pitch != was.pitch)
        alSourcef(src, AL_PITCH, was.pitch = pitch);
    // A queued counted loop must not loop as well, or the whole queue would repeat and the channel
    // never end.
    const int looping = (c.mode & FMOD_LOOP_NORMAL) && !c.alQueued ? AL_TRUE : AL_FALSE;
    if (looping != was.looping)
        alSourcei(src, AL_LOOPING, was.looping = looping);

    // Speaker levels → direction (x right, -z front) and spread.
    const float* l = c.levels;
    // Levels 0 and 1 are front left and right, 2 the centre, 4 and 5 the back, 6 and 7 the sides;
    // level 3 plays no part in the direction. The default {1, 1, 0, ...} gives total 2, x = 0 and
    // z = -1, straight ahead. Front left alone gives (-1, -1), scaled below to about (-0.71,
    // -0.71).
    const float left = l[0] + l[4] + l[6], right = l[1] + l[5] + l[7];
    const float front = l[0] + l[1] + l[2], back = l[4] + l[5];
    const float total = left + right + l[2];
    float x = 0.0f, z = 0.0f;
    if (total > 1e-6f) {
        x = (right - left) / total;
        z = -(front - back) / total;
    }
    // The length before scaling tells how one-sided the levels are. Equal front and back pairs
    // cancel to 0, which leaves no direction, so the source sits at the listener.
    const float mag = std::sqrt(x * x + z * z);
    if (mag > 1e-4f) {
        x /= mag;
        z /= mag;
    } else {
        x = z = 0.0f;
    }
    if (x != was.x || z != was.z) {
        alSource3f(src, AL_POSITION, x, 0.0f, z);
        was.x = x;
        was.z = z;
    }
    // The more the levels cancel out, the wider the source: a length of 0.25 gives 0.75, and 1 or
    // more gives a point. Without the radius extension the spread is dropped and the direction
    // alone remains.
    const float radius = Clamp(1.0f - mag, 0.0f, 1.0f);
    if (a->radius && radius != was.radius)
        alSourcef(src, AL_SOURCE_RADIUS, was.radius = radius);

    if (a->efx) {
        const FMOD_DSP* lowpass = ActiveLowPass(s, c);
        // -1 marks "no low-pass"; LowPassGainHF stays within 0 to 1, so the two can't be confused.
        const float gainHF = lowpass ? LowPassGainHF(lowpass->cutoff, lowpass->resonance) : -1.0f;
        if (gainHF != was.gainHF) {
            if (lowpass) {
                // A source copies a filter's values when the filter is attached. Changing the
                // filter alone would not be heard, so it is attached again after each change.
                alFilterf(a->directFilters[index], AL_LOWPASS_GAIN, 1.0f);
                alFilterf(a->directFilters[index], AL_LOWPASS_GAINHF, gainHF);
                alSourcei(src, AL_DIRECT_FILTER, ALint(a->directFilters[index]));
            } else {
                alSourcei(src, AL_DIRECT_FILTER, AL_FILTER_NULL);
            }
            was.gainHF = gainHF;
        }
        // Room scales how much of the channel reaches the reverb slot: 0 sends it in full, -2000 a
        // tenth, -10000 nothing. The direct sound is not affected.
        const float send = Clamp(MillibelsToGain(c.reverb.Room), 0.0f, 1.0f);
        if (send != was.send) {
            alFilterf(a->sendFilters[index], AL_LOWPASS_GAIN, send);
            alFilterf(a->sendFilters[index], AL_LOWPASS_GAINHF, 1.0f);
            alSource3i(src, AL_AUXILIARY_SEND_FILTER, ALint(a->slot), 0, ALint(a->sendFilters[index]));
            was.send = send;
        }
    }

    // A source that was started and has since stopped is not played again here; it stays stopped
    // so that AlUpdate can end the channel. AL_STOPPED leads to a start only while alStarted is
    // false.
    const bool paused = EffectivePaused(s, c);
    if (paused) {
        if (state == AL_PLAYING)
            alSourcePause(src);
    } else if (state == AL_INITIAL || state == AL_PAUSED || (!c.alStarted && state == AL_STOPPED)) {
        alSourcePlay(src);
        c.alStarted = true;
    }
    alGetError();
}

// Without an open output the flags are still cleared, and AlSyncChannel returns at once.
void AlFlush(FMOD_SYSTEM& s) {
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s.channels[i].dirty) {
            s.channels[i].dirty = false;
            AlSyncChannel(s, i);
        }
}

void AlStopChannel(FMOD_SYSTEM& s, int index) {
    AlOutput* a = s.al;
    if (!a)
        return;
    const ALuint src = a->sources[index];
    // Forgets what was sent, so the next channel to use this source gets all its values set anew.
    a->applied[index] = AlApplied();
    alSourceStop(src);
    // Puts the source back to AL_INITIAL, from which AlSyncChannel starts a new channel.
    alSourceRewind(src);
    // A queued stream's buffers are its own: freed with the channel.
    ALint queued = 0;
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    std::vector<ALuint> buffers(size_t(std::max(queued, 0)));
    const Channel& c = s.channels[index];
    // A counted loop has queued buffers too, but those are all the sound's shared alBuffer and
    // must be detached, not deleted. The test needs the channel's sound, so this has to run before
    // the channel lets go of it.
    const bool own = c.sound && c.sound->queued;
    if (own && queued > 0)
        alSourceUnqueueBuffers(src, queued, buffers.data());
    alSourcei(src, AL_BUFFER, 0);
    if (own && queued > 0)
        alDeleteBuffers(queued, buffers.data());
    alGetError();
}

// Takes back the buffers already played, then hands over the waiting PCM, then restarts the source
// if needed. AlUpdate calls it once per update for each queued stream in use.
void AlFeedQueued(FMOD_SYSTEM& s, int index) {
    AlOutput* a = s.al;
    Channel& c = s.channels[index];
    if (!a || !c.sound)
        return;
    FMOD_SOUND& sound = *c.sound;
    const ALuint src = a->sources[index];
    ALint processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    if (processed > 0) {
        std::vector<ALuint> done(static_cast<size_t>(processed));
        alSourceUnqueueBuffers(src, processed, done.data());
        alDeleteBuffers(processed, done.data());
    }
    // All waiting samples become one buffer. alBufferData copies them, so the local vector may go
    // away afterwards.
    if (!sound.pending.empty()) {
        std::vector<int16_t> data(sound.pending.begin(), sound.pending.end());
        sound.pending.clear();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, sound.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                     ALsizei(data.size() * sizeof(int16_t)), sound.rate);
        alSourceQueueBuffers(src, 1, &buffer);
    }
    ALint state = AL_INITIAL, queued = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &state);
    // Counts the buffer just added, so an empty queue never starts the source.
    alGetSourcei(src, AL_BUFFERS_QUEUED, &queued);
    // a source that ran dry stops; it goes on when data comes
    if (queued > 0 && state != AL_PLAYING && !EffectivePaused(s, c))
        alSourcePlay(src);
    alGetError();
}

// The order matters: changes and queued data go in before the render so that they are heard in it,
// and finished channels are looked for afterwards, because a loopback source moves only while
// rendering. On a device output seconds is not used.
void AlUpdate(FMOD_SYSTEM& s, double seconds) {
    AlOutput* a = s.al;
    if (!a)
        return;
    if (a->disconnectExt && !a->lostReported) {
        // Starts as connected, so a query that writes nothing is not taken for a lost device.
        ALCint connected = 1;
        alcGetIntegerv(a->device, ALC_CONNECTED, 1, &connected);
        if (!connected) {
            // Set before the callback runs, so the loss is logged and reported once per output.
            a->lostReported = true;
            DebugPrintf("WARNING : sound: the output device was lost\n");
            if (s.callback)
                s.callback(&s, FMOD_SYSTEM_CALLBACKTYPE_DEVICELOST, nullptr, nullptr);
        }
    }
    AlFlush(s);
    for (int i = 0; i < MAX_CHANNELS; ++i)
        if (s.channels[i].used && s.channels[i].sound && s.channels[i].sound->queued)
            AlFeedQueued(s, i);
    if (a->loopback)
        RenderSeconds(*a, seconds);
    for (int i = 0; i < MAX_CHANNELS; ++i) {
        Channel& c = s.channels[i];
        // A channel that has not started yet, for example a paused one, is no finished channel. A
        // queued stream whose source ran dry is only waiting for data and must not be ended.
        if (!c.used || !c.alStarted || (c.sound && c.sound->queued))
            continue;
        ALint state = AL_STOPPED;
        alGetSourcei(a->sources[i], AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
            EndChannel(s, i);
    }
    alGetError();
}

// Answers false and leaves frames unset when no output is open. For a counted loop the offset runs
// over the whole queue, so it is folded back into one pass: offset 2300 in a sound of 1000 frames
// gives 300. A sound without a length gives the raw offset.
bool AlChannelPosition(FMOD_SYSTEM& s, int index, double* frames) {
    AlOutput* a = s.al;
    if (!a)
        return false;
    ALint offset = 0;
    alGetSourcei(a->sources[index], AL_SAMPLE_OFFSET, &offset);
    const Channel& c = s.channels[index];
    const int64_t length = c.sound ? c.sound->frames : 0;
    *frames = length > 0 ? double(int64_t(offset) % length) : double(offset);
    return true;
}

void AlSetReverb(FMOD_SYSTEM& s) {
    AlOutput* a = s.al;
    if (!a || !a->efx)
        return;
    // Each value is clamped because EFX rejects one out of range and would keep the previous
    // setting. The slot copies the effect when it is attached, so nothing here is heard until the
    // last step attaches it again.
    const FMOD_REVERB_PROPERTIES& r = s.reverb;
    const ALuint e = a->effect;
    alEffectf(e, AL_EAXREVERB_DENSITY, Clamp(r.Density, AL_EAXREVERB_MIN_DENSITY, AL_EAXREVERB_MAX_DENSITY));
    alEffectf(e, AL_EAXREVERB_DIFFUSION, Clamp(r.Diffusion, AL_EAXREVERB_MIN_DIFFUSION, AL_EAXREVERB_MAX_DIFFUSION));
    // Room is the one level given in millibels and has to be converted; the other gains are linear
    // already.
    alEffectf(e, AL_EAXREVERB_GAIN, Clamp(MillibelsToGain(r.Room), AL_EAXREVERB_MIN_GAIN, AL_EAXREVERB_MAX_GAIN));
    alEffectf(e, AL_EAXREVERB_GAINHF, Clamp(r.GainHF, AL_EAXREVERB_MIN_GAINHF, AL_EAXREVERB_MAX_GAINHF));
    alEffectf(e, AL_EAXREVERB_GAINLF, Clamp(r.GainLF, AL_EAXREVERB_MIN_GAINLF, AL_EAXREVERB_MAX_GAINLF));
    alEffectf(e, AL_EAXREVERB_DECAY_TIME,
              Clamp(r.DecayTime, AL_EAXREVERB_MIN_DECAY_TIME, AL_EAXREVERB_MAX_DECAY_TIME));
    alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO,
              Clamp(r.DecayHFRatio, AL_EAXREVERB_MIN_DECAY_HFRATIO, AL_EAXREVERB_MAX_DECAY_HFRATIO));
    alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO,
              Clamp(r.DecayLFRatio, AL_EAXREVERB_MIN_DECAY_LFRATIO, AL_EAXREVERB_MAX_DECAY_LFRATIO));
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN,
              Clamp(r.ReflectionsGain, AL_EAXREVERB_MIN_REFLECTIONS_GAIN, AL_EAXREVERB_MAX_REFLECTIONS_GAIN));
    alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY,
              Clamp(r.ReflectionsDelay, AL_EAXREVERB_MIN_REFLECTIONS_DELAY, AL_EAXREVERB_MAX_REFLECTIONS_DELAY));
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN,
              Clamp(r.LateReverbGain, AL_EAXREVERB_MIN_LATE_REVERB_GAIN, AL_EAXREVERB_MAX_LATE_REVERB_GAIN));
    alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY,
              Clamp(r.LateReverbDelay, AL_EAXREVERB_MIN_LATE_REVERB_DELAY, AL_EAXREVERB_MAX_LATE_REVERB_DELAY));
    alEffectf(e, AL_EAXREVERB_ECHO_TIME, Clamp(r.EchoTime, AL_EAXREVERB_MIN_ECHO_TIME, AL_EAXREVERB_MAX_ECHO_TIME));
    alEffectf(e, AL_EAXREVERB_ECHO_DEPTH,
              Clamp(r.EchoDepth, AL_EAXREVERB_MIN_ECHO_DEPTH, AL_EAXREVERB_MAX_ECHO_DEPTH));
    alEffectf(e, AL_EAXREVERB_MODULATION_TIME,
              Clamp(r.ModulationTime, AL_EAXREVERB_MIN_MODULATION_TIME, AL_EAXREVERB_MAX_MODULATION_TIME));
    alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH,
              Clamp(r.ModulationDepth, AL_EAXREVERB_MIN_MODULATION_DEPTH, AL_EAXREVERB_MAX_MODULATION_DEPTH));
    alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF,
              Clamp(r.AirAbsorptionGainHF, AL_EAXREVERB_MIN_AIR_ABSORPTION_GAINHF,
                    AL_EAXREVERB_MAX_AIR_ABSORPTION_GAINHF));
    alEffectf(e, AL_EAXREVERB_HFREFERENCE,
              Clamp(r.HFReference, AL_EAXREVERB_MIN_HFREFERENCE, AL_EAXREVERB_MAX_HFREFERENCE));
    alEffectf(e, AL_EAXREVERB_LFREFERENCE,
              Clamp(r.LFReference, AL_EAXREVERB_MIN_LFREFERENCE, AL_EAXREVERB_MAX_LFREFERENCE));
    alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR,
              Clamp(r.RoomRolloffFactor, AL_EAXREVERB_MIN_ROOM_ROLLOFF_FACTOR, AL_EAXREVERB_MAX_ROOM_ROLLOFF_FACTOR));
    alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, r.DecayHFLimit ? AL_TRUE : AL_FALSE);
    // A silent reverb leaves the slot empty, so the mix does no reverb work.
    alAuxiliaryEffectSloti(a->slot, AL_EFFECTSLOT_EFFECT, r.Room <= -10000 ? AL_EFFECT_NULL : ALint(e));
    alGetError();
}

void AlReleaseSound(FMOD_SOUND& sound) {
    // OpenAL refuses to delete a buffer that is still attached to a source, so the channels
    // playing this sound have to be stopped first. With no output open the id is just forgotten.
    if (sound.alBuffer && sound.system && sound.system->al)
        alDeleteBuffers(1, &sound.alBuffer);
    // Zero makes AlSyncChannel build a new buffer from the PCM if the sound is played again.
    sound.alBuffer = 0;
}

} // namespace fmodlayer
