// Music and voice-over streams (see Music.h).
#include "Sound/Music.h"

#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundFMod.h"
#include "Sound/SoundWorldHooks.h"
#include "platform/fmod/FmodEx.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Streams music and voices through FMOD from two slot tables. PlayMusicByName fades out the
// current music slot and opens the song in the next one; UpdateMusicStreams starts it once ready
// and releases slots that have ended. Voices are opened, played and stopped by slot number, and
// VoicePlay waits for loading where music is polled. Both kinds meet in g_levels: a playing voice
// opened with duck lowers the music through a counter. The two update functions must run
// regularly, or fades stand still and ended streams stay open.
float g_musicMasterLevel = 1.0f;
float g_musicMainVolume = 0.8f;
float g_voiceMasterLevel = 0.7f;
float g_voiceMainVolume = 0.8f;
float g_voiceoverVolume = 0.4f;
float g_voiceoverFadein = 4.0f;
float g_voiceoverFadeout = 1.0f;
float g_pauseMusicVolume = 0.4f;
float g_voiceAttenIni = 10000.0f;
float g_voiceAttenEnd = 1000000.0f;
cFGvar MusicMasterLevelGvar("MusicMasterLevel", &g_musicMasterLevel, 0, "Music master level (0..1)");
cFGvar MusicMainVolumeGvar("MusicMainVolume", &g_musicMainVolume, GV_PRG_CFG, "Music main volume (0..1)");
cFGvar VoiceMasterLevelGvar("VoiceMasterLevel", &g_voiceMasterLevel, 0, "Voice master level (0..1)");
cFGvar VoiceMainVolumeGvar("VoiceMainVolume", &g_voiceMainVolume, GV_PRG_CFG, "Voice main volume (0..1)");
GvarRange MusicMainVolumeRange(MusicMainVolumeGvar, 0.0f, 1.0f);
GvarRange VoiceMainVolumeRange(VoiceMainVolumeGvar, 0.0f, 1.0f);
cFGvar VoiceoverVolumeGvar("S_VoiceoverVolume", &g_voiceoverVolume, 0, "Voiceover relative volume");
cFGvar VoiceoverFadeinGvar("S_VoiceoverFadein", &g_voiceoverFadein, 0, "Voiceover fadein speed");
cFGvar VoiceoverFadeoutGvar("S_VoiceoverFadeout", &g_voiceoverFadeout, 0, "Voiceover fadeout speed");
cFGvar PauseMusicVolumeGvar("S_PauseMusicVolume", &g_pauseMusicVolume, 0, "Music volume while game paused");
cFGvar VoiceAttenIniGvar("VoiceAttenIni", &g_voiceAttenIni, 0, "Attenuation begining for the 3D voices.");
cFGvar VoiceAttenEndGvar("VoiceAttenEnd", &g_voiceAttenEnd, 0, "Attenuation end for the 3D voices.");
cSGvar VoicePathGvar("VoicePath", "Sounds/Voices/", 0, "Voice default path");
cSGvar StreamPathGvar("StreamPath", "Sounds/Stream/", 0, "Stream default path");

// g_levels.current names the slot that new volume and loop settings go to; other slots with a
// sound are fading out.
sMusicSlot g_music[MUSIC_SLOTS];
sVoiceSlot g_voices[VOICE_SLOTS];
sMusicLevels g_levels;

// Every wait for a stream gives up after this much of the layer's clock.
constexpr double kWaitLimit = 5.0;
// Minimum age in milliseconds before a music stream counts as ready. The old song fades at 0.5 per
// second, so it is down to about half when the new one can start.
constexpr uint32_t kMusicOpenDelay = 1000;

// The millisecond count wraps at 32 bits, so times may only be compared by unsigned subtraction,
// as MusicSlotReadiness does.
uint32_t NowMs() {
    return uint32_t(std::llround(FMOD_Clock_Now() * 1000.0));
}

FMOD_SYSTEM* Lib() {
    return GetSoundLibrarySystem();
}

int FreqMult() {
    const SoundHooks& h = GetSoundHooks();
    return h.timerFreqMult ? h.timerFreqMult() : 1;
}

// Stops exactly on the target: 0.9 with a step of 0.5 towards 1 gives 1, not 1.4. The callers rely
// on this, since they test with != whether a fade is done and with == 0 whether a stream has faded
// out.
void Approach(float& value, float target, float step) {
    if (value < target)
        value = std::min(value + step, target);
    else if (value > target)
        value = std::max(value - step, target);
}

bool ValidVoice(int slot) {
    return slot >= 0 && slot < VOICE_SLOTS;
}

// ---- opening a stream ----

struct MemoryStream {
    // The whole file image, owned by this record and freed in StreamClose. The read position stays
    // between 0 and size.
    char* data;
    uint32_t size;
    uint32_t at;
};

// Loads the complete file before playback, so later reads touch only memory. The record made here
// goes to FMOD as the handle and comes back to the other three callbacks; StreamClose deletes it.
FMOD_RESULT StreamOpen(const char* name, int, unsigned* filesize, void** handle, void**) {
    if (!DataFileExists(name))
        return FMOD_ERR_FILE_NOTFOUND;
    void* buffer = nullptr;
    uint32_t size = 0;
    if (!LoadFileToMemory(name, &buffer, &size, 16))
        return FMOD_ERR_FILE_NOTFOUND;
    *handle = new MemoryStream{static_cast<char*>(buffer), size, 0};
    *filesize = size;
    return FMOD_OK;
}

FMOD_RESULT StreamClose(void* handle, void*) {
    MemoryStream* m = static_cast<MemoryStream*>(handle);
    if (m) {
        void* data = m->data;
        SafeDelete(&data);
        delete m;
    }
    return FMOD_OK;
}

// Reads stay inside the loaded image.
FMOD_RESULT StreamRead(void* handle, void* buffer, unsigned size, unsigned* read, void*) {
    MemoryStream* m = static_cast<MemoryStream*>(handle);
    const uint32_t left = m->at < m->size ? m->size - m->at : 0;
    const uint32_t n = std::min<uint32_t>(left, size);
    if (n)
        std::memcpy(buffer, m->data + m->at, n);
    m->at += n;
    if (read)
        *read = n;
    // A short read still delivers its bytes. With 10 bytes left and 32 asked for, 10 are copied,
    // the count is 10 and the result is end of file.
    return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT StreamSeek(void* handle, unsigned pos, void*) {
    MemoryStream* m = static_cast<MemoryStream*>(handle);
    // A position past the end is pulled back to the size, so the next read finds nothing left.
    m->at = std::min<uint32_t>(pos, m->size);
    return FMOD_OK;
}

// Stream names come from scripts and data: they stay inside the data root
// like every other data name, whether read from disk, a pack or memory ('!').
bool StreamNameAllowed(const char* name) {
    return name && CheckDataName(name[0] == '!' ? name + 1 : name);
}

// A stream is read from a regular file with contents: a device or a special
// file (which reads forever, blocks or reads another process) never is. A
// missing file passes, for the library to report.
bool IsStreamableFile(const char* path) {
    struct stat st;
    if (::stat(path, &st) != 0)
        return true;
    return S_ISREG(st.st_mode) && st.st_size > 0;
}

// Picks the source by name: '!' loads through the memory callbacks, a pack entry is read in place
// inside its pack, and a loose file is used only while no packs are mounted. The open is
// non-blocking, so a returned sound may still be loading or fail later; callers must check its
// open state. The caller owns the sound; null means that nothing was opened.
FMOD_SOUND* OpenStream(const char* pathIn, bool loop) {
    FMOD_SYSTEM* system = Lib();
    if (!system || !pathIn || !*pathIn || !StreamNameAllowed(pathIn))
        return nullptr;
    char path[STREAM_NAME_SIZE];
    std::snprintf(path, sizeof(path), "%s", pathIn);
    CopyStreamPath(path);
    // Music needs the loop mode even for songs that play once, because FMOD applies a channel's
    // loop count only to looping sounds.
    const unsigned mode =
        (loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF) | FMOD_2D | FMOD_SOFTWARE | FMOD_NONBLOCKING | FMOD_IGNORETAGS;
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    // FMOD checks this size to recognise the structure; the fields left at zero mean defaults.
    info.cbsize = sizeof(info);
    FMOD_SOUND* sound = nullptr;
    FMOD_RESULT r;
    char full[FILE_PATH_SIZE];
    if (path[0] == '!') {
        info.useropen = StreamOpen;
        info.userclose = StreamClose;
        info.userread = StreamRead;
        info.userseek = StreamSeek;
        r = FMOD_System_CreateStream(system, path + 1, mode, &info, &sound);
    } else {
        char pack[PACK_READER_NAME];
        uint32_t offset = 0, size = 0;
        if (GetPackEntryInfo(path, pack, &offset, &size)) {
            // Offset and length confine FMOD to this entry, so it does not read on into the next
            // one in the pack.
            info.fileoffset = offset;
            info.length = size;
            r = FMOD_System_CreateStream(system, MakeFullPath(full, pack, FILE_PATH_SIZE), mode, &info, &sound);
        } else if (PacksMounted()) {
            // With packs mounted a name they lack is an error, and the disk is not tried.
            r = FMOD_ERR_FILE_NOTFOUND;
        } else if (!IsStreamableFile(MakeFullPath(full, path, FILE_PATH_SIZE))) {
            DebugPrintf("SOUND ERROR: stream '%s' refused: not a sound file (a device, folder or empty file)\n",
                        pathIn);
            return nullptr;
        } else {
            // The check above has already written the full path into the buffer.
            r = FMOD_System_CreateStream(system, full, mode, &info, &sound);
        }
    }
    if (r != FMOD_OK) {
        DebugPrintf("SOUND ERROR: cannot open stream '%s': %s\n", pathIn, FMOD_ErrorString(r));
        return nullptr;
    }
    return sound;
}

// A failing query counts as an error state, so a wait loop ends instead of polling a bad sound.
int OpenState(FMOD_SOUND* sound) {
    FMOD_OPENSTATE state = FMOD_OPENSTATE_ERROR;
    if (FMOD_Sound_GetOpenState(sound, &state, nullptr, nullptr) != FMOD_OK)
        return FMOD_OPENSTATE_ERROR;
    return state;
}

// Waits while a stream is loading; false (with a log line) when it is still
// loading after the wait limit.
bool WaitWhileLoading(FMOD_SOUND* sound, const char* name) {
    // Blocks the caller in steps of 10 ms. True means only that loading has ended, perhaps with an
    // error, so VoicePlay checks the state again afterwards.
    const double start = FMOD_Clock_Now();
    while (OpenState(sound) == FMOD_OPENSTATE_LOADING) {
        if (FMOD_Clock_Now() - start >= kWaitLimit) {
            DebugPrintf("SOUND ERROR: stream '%s' still opening after 5 s, given up\n", name);
            return false;
        }
        FMOD_Clock_Sleep(10);
    }
    return true;
}

// ---- music ----

void ReleaseSlot(sMusicSlot& m) {
    // Releasing the sound also ends the channel playing it, so both pointers must be cleared
    // together. The name and the volumes stay.
    if (m.sound)
        FMOD_Sound_Release(m.sound);
    m.sound = nullptr;
    m.channel = nullptr;
}

// All factors multiply: a song at fade 1 and volume 1, master level 1, ducked to 0.4 and with main
// at 0.8, plays at 0.32.
float SlotVolume(const sMusicSlot& m) {
    return m.fade * m.volume * g_musicMasterLevel * g_levels.duck * g_levels.main;
}

void ApplySlotVolume(sMusicSlot& m) {
    if (m.channel)
        FMOD_Channel_SetVolume(m.channel, SlotVolume(m));
}

// True when the slot has a running channel, old or new. False means either still loading, to be
// tried again, or failed, in which case the slot has been released; m.sound tells the two apart.
bool TryStart(sMusicSlot& m) {
    if (!m.sound)
        return false;
    if (m.channel)
        return true;
    // The index comes from the address, so m must be an element of g_music and not a copy.
    const int i = int(&m - g_music);
    const int ready = MusicSlotReadiness(i);
    if (ready == FMOD_OPENSTATE_LOADING)
        return false;
    if (ready == FMOD_OPENSTATE_ERROR) {
        DebugPrintf("SOUND ERROR: music stream '%s' could not be opened\n", m.name);
        ReleaseSlot(m);
        return false;
    }
    FMOD_CHANNEL* channel = nullptr;
    // The channel starts paused and is released only after mix, group, loop count and volume are
    // set; otherwise its first moments could be heard at the wrong level.
    if (FMOD_System_PlaySound(Lib(), FMOD_CHANNEL_FREE, m.sound, true, &channel) != FMOD_OK || !channel) {
        ReleaseSlot(m);
        return false;
    }
    // A room level of -10000 hundredths of a decibel is FMOD's minimum, which keeps music out of
    // the reverb.
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, -10000, 0};
    FMOD_Channel_SetReverbProperties(channel, &reverb);
    // With 7.1 the surround share is spread over four speakers at 0.25, otherwise over two at 0.5,
    // so the levels add up to 1 either way.
    if (SoundLibraryHas71())
        FMOD_Channel_SetSpeakerMix(channel, 1, 1, 0, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f);
    else
        FMOD_Channel_SetSpeakerMix(channel, 1, 1, 0, 0.5f, 0.5f, 0.5f, 0, 0);
    FMOD_Channel_SetChannelGroup(channel, GetSoundGroup(SG_MUSIC));
    // Priority 0 is the most important in FMOD, so other sounds are the first to lose their
    // channels.
    FMOD_Channel_SetPriority(channel, 0);
    if (FreqMult() > 1) {
        float f = 44100.0f;
        FMOD_Channel_GetFrequency(channel, &f);
        // Slows playback with the timer multiplier: at 2, a 44100 Hz stream runs at 22050 Hz.
        FMOD_Channel_SetFrequency(channel, f / float(FreqMult()));
    }
    FMOD_Channel_SetLoopCount(channel, m.loopCount);
    m.channel = channel;
    ApplySlotVolume(m);
    FMOD_Channel_SetPaused(channel, false);
    DebugPrintf("Music: playing '%s'\n", m.name);
    return true;
}

// Waits until the slot's stream has started (bounded), then starts it.
void WaitStarted(sMusicSlot& m) {
    if (!m.sound)
        return;
    // Readiness includes the minimum age, so a slot opened just now can hold the caller for about
    // a second even when the file loads at once.
    const int i = int(&m - g_music);
    const double start = FMOD_Clock_Now();
    TryStart(m);
    for (;;) {
        if (!m.sound || m.channel)
            return;
        const int ready = MusicSlotReadiness(i);
        if (ready != FMOD_OPENSTATE_LOADING)
            break;
        if (FMOD_Clock_Now() - start >= kWaitLimit) {
            DebugPrintf("SOUND ERROR: music stream '%s' still opening after 5 s, given up\n", m.name);
            ReleaseSlot(m);
            return;
        }
        FMOD_Clock_Sleep(10);
    }
    // Reached when the stream is ready or has failed; in the failed case this call logs the error
    // and releases the slot.
    TryStart(m);
}

// Duck and main level are shared, so a change to either has to be written to each slot, including
// one that is fading out.
void ApplyMusicVolumes() {
    for (sMusicSlot& m : g_music) {
        if (!m.sound)
            continue;
        if (!m.channel && !TryStart(m))
            continue;
        ApplySlotVolume(m);
    }
}

void SetDuckTarget() {
    if (g_levels.duckCounter != 0) {
        g_levels.duckTarget = g_voiceoverVolume;
        g_levels.duckSpeed = g_voiceoverFadein;
    } else {
        g_levels.duckTarget = 1.0f;
        g_levels.duckSpeed = g_voiceoverFadeout;
    }
}

// ---- voices ----

bool VoiceMix(sVoiceSlot& v) {
    // False before the voice has a channel. The values set so far remain in the slot, and
    // VoicePlay applies them by calling this again, so a false from the setters does not mean the
    // value was lost.
    if (!v.sound || !v.channel)
        return false;
    // With the default levels a voice at full volume gives 0.7 * 0.8 = 0.56 before any distance
    // effect.
    const float base = v.volume * g_voiceMasterLevel * g_voiceMainVolume;
    if (v.spatial == 0.0f) {
        FMOD_Channel_SetVolume(v.channel, base);
        FMOD_Channel_SetSpeakerMix(v.channel, 1, 1, 0.7f, 0, 0, 0, 0, 0);
        return true;
    }
    sSoundParams p;
    p.spatial = v.spatial;
    p.position = v.position;
    p.attenIni = v.attenIni;
    p.attenEnd = v.attenEnd;
    if (CSoundSys* sys = GetSoundSys())
        sys->Mix3D(p);
    FMOD_Channel_SetVolume(v.channel, base * p.outVolume);
    const float* l = p.levels;
    if (SoundLibraryHas71())
        FMOD_Channel_SetSpeakerMix(v.channel, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
    else
        FMOD_Channel_SetSpeakerMix(v.channel, l[0], l[1], l[2], l[3], l[4] + l[6], l[5] + l[7], 0, 0);
    return true;
}

void ChangeDuckCounter(int delta) {
    // Leaving early matters: a voice without duck must not rewrite the target, which
    // SetMusicPauseLevel may have set.
    if (delta == 0)
        return;
    g_levels.duckCounter += delta;
    SetDuckTarget();
}

void ReleaseVoice(sVoiceSlot& v, bool wait) {
    if (v.sound) {
        // Only VoicePlay raises the counter, when it creates the channel, so a voice that was
        // opened but not started must not lower it.
        if (v.channel)
            ChangeDuckCounter(v.duck ? -1 : 0);
        if (wait)
            WaitWhileLoading(v.sound, v.name);
        FMOD_Sound_Release(v.sound);
        --g_levels.openVoices;
        v.sound = nullptr;
        v.channel = nullptr;
    }
    v.duck = false;
    // An empty text takes the slot out of PlaceVoicesByEntity.
    v.text[0] = 0;
}

} // namespace

// An index out of range is clamped to the nearest slot, so -1 gives slot 0.
sMusicSlot& GetMusicSlot(int index) {
    return g_music[std::max(0, std::min(index, MUSIC_SLOTS - 1))];
}

sVoiceSlot& GetVoiceSlot(int slot) {
    return g_voices[std::max(0, std::min(slot, VOICE_SLOTS - 1))];
}

sMusicLevels& GetMusicLevels() {
    return g_levels;
}

// Clears the tables without releasing anything in FMOD, so the streams must already be gone when
// this is called.
void ResetMusicState() {
    for (sMusicSlot& m : g_music)
        m = sMusicSlot();
    for (sVoiceSlot& v : g_voices)
        v = sVoiceSlot();
    g_levels = sMusicLevels();
}

void CopyStreamPath(char* path) {
    if (!path)
        return;
    const size_t n = std::strlen(path);
    if (n >= 128)
        return;
    char work[128];
    std::memcpy(work, path, n + 1);
    std::memcpy(path, work, n + 1);
}

int MusicSlotReadiness(int index) {
    const sMusicSlot& m = GetMusicSlot(index);
    if (!m.sound)
        return FMOD_OPENSTATE_ERROR;
    FMOD_OPENSTATE state = FMOD_OPENSTATE_ERROR;
    if (FMOD_Sound_GetOpenState(m.sound, &state, nullptr, nullptr) != FMOD_OK)
        return FMOD_OPENSTATE_ERROR;
    if (state == FMOD_OPENSTATE_LOADING || state == FMOD_OPENSTATE_ERROR)
        return state;
    // A stream opened at 5000 ms and loaded at 5300 still reports loading until 6000. The unsigned
    // difference stays right when the clock wraps.
    if (NowMs() - m.openTime < kMusicOpenDelay)
        return FMOD_OPENSTATE_LOADING;
    return FMOD_OPENSTATE_READY;
}

// Returns true when the request was accepted, even if the stream then fails to open. An empty name
// fades out the current song and starts none. A null name changes nothing.
bool PlayMusicByName(const char* name) {
    if (!name)
        return true;
    if (*name && !StreamNameAllowed(name))
        return false; // the music that plays goes on
    sMusicSlot* m = &g_music[g_levels.current];
    // Asking again for the current song, in any letter case, lets it run on with its present
    // volume and loop count.
    if (m->sound && !strcasecmp(m->name, name))
        return true;
    if (m->sound) {
        m->fadeTarget = 0.0f;
        // From full level the old song is gone after 2 seconds.
        m->fadeRate = 0.5f;
        g_levels.current = (g_levels.current + 1) % MUSIC_SLOTS;
        m = &g_music[g_levels.current];
    }
    // The next slot may still be fading out an earlier song when songs change quickly. That song
    // is cut here, after waiting if it was still loading.
    if (m->sound) {
        WaitStarted(*m);
        ReleaseSlot(*m);
    }
    std::snprintf(m->name, sizeof(m->name), "%s", name);
    // Volume and loop count go back to their defaults, so a caller must set its own after this
    // call, not before.
    m->volume = m->volumeTarget = m->volumeRate = 1.0f;
    m->fade = m->fadeTarget = m->fadeRate = 1.0f;
    m->loopCount = -1;
    m->openTime = m->lastLoading = NowMs();
    m->channel = nullptr;
    m->sound = OpenStream(name, true);
    return true;
}

bool SetMusicPaused(bool paused) {
    g_levels.paused = paused;
    if (FMOD_CHANNELGROUP* g = GetSoundGroup(SG_MUSIC))
        FMOD_ChannelGroup_SetPaused(g, paused);
    return true;
}

// Cuts the music without a fade, and may block while a slot is still loading.
bool ReleaseMusicStreams() {
    for (sMusicSlot& m : g_music) {
        if (!m.sound)
            continue;
        WaitStarted(m);
        ReleaseSlot(m);
    }
    return true;
}

void SetMusicVolumeNow(float volume) {
    sMusicSlot& m = g_music[g_levels.current];
    // Setting the target too keeps the next update from moving the volume back to an older one.
    m.volume = m.volumeTarget = volume;
    ApplyMusicVolumes();
}

void SetMusicVolumeFade(float volume, float seconds) {
    sMusicSlot& m = g_music[g_levels.current];
    m.volumeTarget = volume;
    // The rate makes the fade last the given time: from 1 to 0.4 in 3 seconds is 0.2 per second.
    // The lower bound avoids a division by zero.
    m.volumeRate = std::fabs(volume - m.volume) / std::max(seconds, 0.001f);
    ApplyMusicVolumes();
}

void SetMusicLoopCountNow(int count) {
    sMusicSlot& m = g_music[g_levels.current];
    m.loopCount = count;
    // If the stream is not ready yet, the stored count is applied when TryStart succeeds later.
    if (TryStart(m))
        FMOD_Channel_SetLoopCount(m.channel, count);
}

void UpdateMusicStreams(float dt, float frameRate) {
    for (sMusicSlot& m : g_music)
        if (m.sound && !m.channel)
            TryStart(m);
    for (sMusicSlot& m : g_music) {
        if (!m.sound || !m.channel)
            continue;
        if (m.volume != m.volumeTarget) {
            Approach(m.volume, m.volumeTarget, m.volumeRate * dt);
            ApplySlotVolume(m);
        }
        if (m.fade != m.fadeTarget) {
            Approach(m.fade, m.fadeTarget, m.fadeRate * dt);
            ApplySlotVolume(m);
        }
        bool playing = false;
        // A level of zero ends the song for good, whether it came from a fade or from
        // SetMusicVolumeNow(0); raising the volume afterwards does not bring it back. A song that
        // has played out its loops is released here too.
        if (m.volume == 0.0f || m.fade == 0.0f || FMOD_Channel_IsPlaying(m.channel, &playing) != FMOD_OK ||
            !playing)
            ReleaseSlot(m);
    }
    // Below 10 frames per second the step stops growing: at duck speed 4 it is at most 0.4 per
    // update.
    const float rate = std::max(frameRate, 10.0f);
    bool changed = false;
    if (g_levels.duck != g_levels.duckTarget) {
        Approach(g_levels.duck, g_levels.duckTarget, g_levels.duckSpeed / rate);
        changed = true;
    }
    // The main level follows the setting at 1 per second, so a changed option glides instead of
    // jumping.
    if (g_levels.main != g_musicMainVolume) {
        Approach(g_levels.main, g_musicMainVolume, 1.0f / rate);
        changed = true;
    }
    if (changed)
        ApplyMusicVolumes();
}

void UpdateVoiceStreams(float dt) {
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        sVoiceSlot& v = g_voices[i];
        if (!v.sound || !v.channel)
            continue;
        if (v.volume != v.volumeTarget) {
            Approach(v.volume, v.volumeTarget, v.volumeRate * dt);
            VoiceMix(v);
        }
        bool playing = false;
        // Stopping through VoiceStop also lowers the duck counter, which lets the music rise again
        // after a voice ends or fades to zero.
        if (v.volume == 0.0f || FMOD_Channel_IsPlaying(v.channel, &playing) != FMOD_OK || !playing)
            VoiceStop(i);
    }
}

void SetMusicPauseLevel(bool paused) {
    g_levels.duckSpeed = 1.0f;
    if (paused)
        g_levels.duckTarget = g_pauseMusicVolume;
    else
        g_levels.duckTarget = g_levels.duckCounter != 0 ? g_voiceoverVolume : 1.0f;
}

void PlaceVoicesByEntity() {
    const SoundWorldHooks& h = GetSoundWorldHooks();
    if (!h.objectEntityPosition)
        return;
    for (int i = 0; i < VOICE_SLOTS; ++i) {
        // The slot's text serves as the entity name; slots without one keep their place.
        if (!g_voices[i].text[0])
            continue;
        V3D position;
        // When the entity is not found, the voice stays at its last position.
        if (!h.objectEntityPosition(g_voices[i].text, &position))
            continue;
        VoiceSetPosition(i, position);
        VoiceSetAttenuation(i, g_voiceAttenIni, g_voiceAttenEnd);
    }
}

// Opens without playing, so loading can go on until VoicePlay. A refused name leaves the slot's
// old voice alone, but once the names pass, that voice is stopped, and a failed open leaves the
// slot empty.
bool VoiceOpen(const char* name, int slot, bool duck) {
    if (!Lib() || !ValidVoice(slot) || !name)
        return false;
    char path[STREAM_NAME_SIZE];
    ExpandFileNameTemplate(path, name, "&U&D&N.ogg", sizeof(path));
    // Both are checked because the path is built from the name by the template and may differ from
    // it.
    if (!StreamNameAllowed(name) || !StreamNameAllowed(path))
        return false;
    VoiceStop(slot);
    FMOD_SOUND* sound = OpenStream(path, false);
    if (!sound)
        return false;
    sVoiceSlot& v = g_voices[slot];
    v.sound = sound;
    v.channel = nullptr;
    v.volume = v.volumeTarget = v.volumeRate = 1.0f;
    v.spatial = v.attenIni = v.attenEnd = 0.0f;
    v.position = V3D();
    v.openTime = v.lastLoading = v.playTime = NowMs();
    v.duck = duck;
    ++g_levels.openVoices;
    std::snprintf(v.name, sizeof(v.name), "%s", path);
    return true;
}

bool VoicePlay(int slot) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    sVoiceSlot& v = g_voices[slot];
    // True as well for a slot with nothing open, so the result alone does not prove that a voice
    // is playing.
    if (v.channel || !v.sound)
        return true;
    v.playTime = NowMs();
    const bool waited = WaitWhileLoading(v.sound, v.name);
    if (NowMs() != v.playTime)
        v.lastLoading = NowMs(); // the stream was still loading when asked to play
    if (!waited || OpenState(v.sound) != FMOD_OPENSTATE_READY) {
        // A timeout was already logged by WaitWhileLoading; only a real open error needs its own
        // line.
        if (waited)
            DebugPrintf("SOUND ERROR: voice '%s' could not be opened\n", v.name);
        // No second wait: loading has either ended or already used up its time limit.
        ReleaseVoice(v, false);
        return false;
    }
    FMOD_CHANNEL* channel = nullptr;
    // Unlike a failed open, this keeps the stream, so the slot can be played again.
    if (FMOD_System_PlaySound(Lib(), FMOD_CHANNEL_FREE, v.sound, true, &channel) != FMOD_OK || !channel)
        return false;
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, slot < 6 ? -600 : -10000, 0}; // 0.5 and 0
    FMOD_Channel_SetReverbProperties(channel, &reverb);
    // Slots 0 to 5 go to the voice group with some reverb, the slots from 6 on to the story group
    // without it.
    FMOD_Channel_SetChannelGroup(channel, GetSoundGroup(slot < 6 ? SG_VOICE : SG_STORY));
    FMOD_Channel_SetPriority(channel, 0);
    if (FreqMult() > 1) {
        float f = 44100.0f;
        FMOD_Channel_GetFrequency(channel, &f);
        FMOD_Channel_SetFrequency(channel, f / float(FreqMult()));
    }
    // The channel must be stored before VoiceMix, which does nothing without one, and the pause is
    // lifted only after the mix is set.
    v.channel = channel;
    ChangeDuckCounter(v.duck ? 1 : 0);
    VoiceMix(v);
    FMOD_Channel_SetPaused(channel, false);
    return true;
}

// Succeeds on an empty slot too. A voice still loading can block the caller for up to the wait
// limit.
bool VoiceStop(int slot) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    ReleaseVoice(g_voices[slot], true);
    return true;
}

// Gives the full length for a voice that has not started. May block while the stream loads, since
// its length is not known before.
bool VoiceRemain(int slot, float& seconds) {
    seconds = 0.0f;
    if (!Lib() || !ValidVoice(slot))
        return false;
    sVoiceSlot& v = g_voices[slot];
    if (!v.sound)
        return false;
    if (!WaitWhileLoading(v.sound, v.name))
        return false;
    unsigned length = 0, position = 0;
    FMOD_Sound_GetLength(v.sound, &length, FMOD_TIMEUNIT_MS);
    // A channel that has ended stands at the end of the stream.
    if (v.channel && FMOD_Channel_GetPosition(v.channel, &position, FMOD_TIMEUNIT_MS) != FMOD_OK)
        position = length;
    // Signed 64-bit values keep a position past the end from wrapping: length 5000 and position
    // 5010 give -10, which becomes 0 seconds.
    const int64_t remain = int64_t(length) - int64_t(position);
    seconds = float(std::max<int64_t>(remain, 0)) * 0.001f;
    return true;
}

bool VoiceSetVolume(int slot, float volume, float time) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    sVoiceSlot& v = g_voices[slot];
    volume = std::max(0.0f, std::min(volume, 1.0f));
    // Taken before the volume may change, so the rate covers the distance from the old volume to
    // the new one. Setting 0 ends the voice at the next update once the volume gets there.
    const float before = v.volume;
    if (time <= 0.0f)
        v.volume = volume;
    v.volumeTarget = volume;
    v.volumeRate = std::fabs(volume - before) / std::max(time, 0.001f);
    return VoiceMix(v);
}

bool VoiceSetPosition(int slot, const V3D& position) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    sVoiceSlot& v = g_voices[slot];
    // Giving a position is what turns the voice from the fixed front mix to the 3D mix; VoiceOpen
    // turns it back.
    v.spatial = 1.0f;
    v.position = position;
    return VoiceMix(v);
}

bool VoiceSetAttenuation(int slot, float ini, float end) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    sVoiceSlot& v = g_voices[slot];
    v.attenIni = ini;
    v.attenEnd = end;
    return VoiceMix(v);
}

bool VoiceSetString(int slot, const char* text) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    sVoiceSlot& v = g_voices[slot];
    // The text can only be set after VoiceOpen, which clears the slot's earlier one. Null clears
    // it and so ends the following of an entity.
    if (!v.sound)
        return false;
    std::snprintf(v.text, sizeof(v.text), "%s", text ? text : "");
    return true;
}

bool VoiceGetString(int slot, char* out, int size) {
    // Emptied first, so a caller that ignores a false result still reads a terminated string.
    if (out && size > 0)
        out[0] = 0;
    if (!Lib() || !ValidVoice(slot) || !out || size <= 0)
        return false;
    const sVoiceSlot& v = g_voices[slot];
    if (!v.sound)
        return false;
    std::snprintf(out, size_t(size), "%s", v.text);
    return true;
}

bool VoiceIsReady(int slot) {
    if (!Lib() || !ValidVoice(slot))
        return false;
    const sVoiceSlot& v = g_voices[slot];
    // True also for an empty slot or a failed open: it says that VoicePlay need not wait, not that
    // it will succeed.
    return !(v.sound && OpenState(v.sound) == FMOD_OPENSTATE_LOADING);
}
