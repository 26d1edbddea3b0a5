// The library-independent half of the sound system: listeners, the 3D mix,
// sample keys, emitters and the start-up and shutdown of the one object.
#include "Sound/SoundEmitter.h"
#include "Sound/SoundFMod.h"
#include "Sound/Music.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Owns the single sound system object and turns playback records into volume, frequency factor and
// speaker levels. Each round, BeginListeners clears the listener table's range, SetListener fills
// it, and Mix3D then mixes a record against the nearest listener. Emitters call Mix3D before they
// start or update a channel, so the backend receives finished outputs. Start-up creates a
// CSoundFMod, which is what the casts in the update and pause functions rely on. Apart from the
// voice-slot calls, which only answer false here, the object's methods need no library.
CSoundSys* g_sound = nullptr;
bool g_shellPaused = false;
int g_updates = 0;

// These two distances apply only to records whose own attenuation distances are both zero; see
// Mix3D.
float g_attenIni = 100.0f;
float g_attenEnd = 1500.0f;
float g_dopplerLevel = 1.0f;
float g_wideness = 12.0f;
int g_showSetMode = 0;
cFGvar SoundAttenIniGvar("SoundAttenIni", &g_attenIni, 0, "Sound default AttenIni");
cFGvar SoundAttenEndGvar("SoundAttenEnd", &g_attenEnd, 0, "Sound default AttenEnd");
cFGvar SoundDopplerLevelGvar("SoundDopplerLevel", &g_dopplerLevel, 0, "Sound doppler effect level");
cFGvar SoundWidenessGvar("SoundWideness", &g_wideness, 0, "Sound wideness factor");
cIGvar SoundShowSetModeGvar("SoundShowSetMode", &g_showSetMode, 0, "Sound show SetMode info");

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

void sSoundParams::Reset() {
    volume = 1.0f;
    pan = 0.0f;
    pitch = 1.0f;
    reverb = 1.0f;
    filterShare = 1.0f;
    loop = false;
    priority = 128;
    groupKind = 1;
    spatial = 0.0f;
    position = V3D();
    velocity = V3D();
    doppler = 1.0f;
    attenIni = 0.0f;
    attenEnd = 0.0f;
    mixed = false;
    outVolume = 0.0f;
    outPan = 0.0f;
    freqFactor = 1.0f;
    for (float& l : levels)
        l = 0.0f;
}

CSoundSys::CSoundSys() {
    for (Listener& l : m_listeners) {
        l.position = l.angles = l.velocity = V3D();
        l.sines = V3D();
        l.cosines = V3D(1.0f, 1.0f, 1.0f);
    }
}

CSoundSys::~CSoundSys() = default;

void CSoundSys::BeginListeners() {
    // At -1 Mix3D leaves 3D sounds at volume 0 until SetListener is called again; 2D sounds are
    // unaffected.
    m_highestListener = -1;
}

void CSoundSys::SetListener(int index, const V3D& position, const V3D& angles, const V3D& velocity) {
    if (index < 0 || index >= SOUND_LISTENERS)
        return;
    Listener& l = m_listeners[index];
    l.position = position;
    l.angles = angles;
    l.velocity = velocity;
    // Cached here so that Mix3D can rotate an offset into the listener's space without
    // trigonometry per sound. The angles are negated because the rotation goes from world to
    // listener.
    l.sines = V3D(std::sin(-angles.x), std::sin(-angles.y), std::sin(-angles.z));
    l.cosines = V3D(std::cos(-angles.x), std::cos(-angles.y), std::cos(-angles.z));
    // Takes the index set last, not the largest: setting 1 and then 0 makes Mix3D search listener
    // 0 alone.
    m_highestListener = index;
    if (g_showSetMode)
        DebugPrintf("Listener:  Pos: %f %f %f  Vel: %f %f %f\n", double(position.x), double(position.y),
                    double(position.z), double(velocity.x), double(velocity.y), double(velocity.z));
}

const CSoundSys::Listener& CSoundSys::GetListener(int index) const {
    return m_listeners[index < 0 || index >= SOUND_LISTENERS ? 0 : index];
}

void CSoundSys::Mix3D(sSoundParams& p) {
    // The outputs are set to silence first, so the early returns below (no listener, out of range)
    // leave a valid, inaudible record.
    p.mixed = true;
    p.outVolume = 0.0f;
    p.outPan = 0.0f;
    p.freqFactor = 1.0f;
    for (float& l : p.levels)
        l = 0.0f;
    p.levels[SPK_FL] = p.levels[SPK_FR] = 1.0f;

    if (p.spatial == 0.0f) {
        // Maps pan from -1..1 to 0..1. Pan 0.5 gives h = 0.75: front left 0.25, front right 0.75,
        // and half of those, 0.125 and 0.375, for the back and side speakers.
        const float h = Clamp01((p.pan + 1.0f) * 0.5f);
        p.outVolume = p.volume;
        p.freqFactor = p.pitch;
        p.levels[SPK_FL] = 1.0f - h;
        p.levels[SPK_FR] = h;
        p.levels[SPK_C] = 0.0f;
        p.levels[SPK_LFE] = 0.5f;
        p.levels[SPK_BL] = p.levels[SPK_SL] = (1.0f - h) * 0.5f;
        p.levels[SPK_BR] = p.levels[SPK_SR] = h * 0.5f;
        return;
    }
    if (m_highestListener < 0)
        return;
    int best = 0;
    float bestDist = 0.0f;
    for (int i = 0; i <= m_highestListener && i < SOUND_LISTENERS; ++i) {
        const V3D d = p.position - m_listeners[i].position;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Squared distances are enough for finding the nearest; on a tie the lower index stays.
        if (i == 0 || d2 < bestDist) {
            best = i;
            bestDist = d2;
        }
    }
    const Listener& L = m_listeners[best];

    float ini = p.attenIni, end = p.attenEnd;
    // Both zero means "use the defaults". Otherwise an end at or below ini pulls ini down to end,
    // which removes the fade: full volume up to that distance and nothing beyond it.
    if (ini == 0.0f && end == 0.0f) {
        ini = g_attenIni;
        end = g_attenEnd;
    } else {
        if (end <= ini)
            ini = end;
        if (end <= 0.0f)
            end = 0.0f;
    }
    const V3D d = p.position - L.position;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 > end * end)
        return;

    const float sx = L.sines.x, sy = L.sines.y, sz = L.sines.z;
    const float cx = L.cosines.x, cy = L.cosines.y, cz = L.cosines.z;
    // Rotates the offset about y, then x, then z. The order matters, since each step uses the
    // previous one's result; afterwards x3 points to the right speakers and z2 to the front ones.
    const float x1 = d.x * cy + d.z * sy, z1 = d.z * cy - d.x * sy;
    const float y2 = d.y * cx - z1 * sx, z2 = z1 * cx + d.y * sx;
    const float x3 = x1 * cz - y2 * sz, y3 = y2 * cz + x1 * sz;
    float nx = 0.0f, nz = 0.0f;
    const float h = std::sqrt(x3 * x3 + z2 * z2);
    // A sound exactly above, below or at the listener has no horizontal direction. Leaving nx and
    // nz at 0 avoids a division by zero and centres it.
    if (h > 0.0f) {
        nx = x3 / h;
        nz = z2 / h;
    }
    const float dist = std::sqrt(x3 * x3 + y3 * y3 + z2 * z2);

    float g;
    if (dist <= ini)
        g = 1.0f;
    else if (dist > end || end <= ini)
        g = 0.0f;
    else {
        // A smooth fade from 1 at ini to 0 at end. With 100 and 1500, distance 800 gives t = 0.5
        // and g = 0.5, while distance 1150 gives t = 0.25 and g of about 0.156.
        const float t = Clamp01((end - dist) / (end - ini));
        g = t * t * (3.0f - 2.0f * t);
    }

    float f = 1.0f;
    const float k = p.doppler * p.spatial;
    if (k > 0.0f) {
        V3D u = d;
        const float len = std::sqrt(d2);
        if (len > 0.0f)
            u = u * (1.0f / len);
        const V3D rel = L.velocity - p.velocity;
        // Projects the relative velocity on the direction to the sound, so approaching raises the
        // pitch and receding lowers it. With the level and k at 1, closing at 3400 units per
        // second gives 1 + 34 / 340 = 1.1.
        f = 1.0f + (u.x * rel.x + u.y * rel.y + u.z * rel.z) * 0.01f * g_dopplerLevel * k / 340.0f;
    }
    p.outVolume = p.volume * g;
    p.outPan = 0.0f;
    p.freqFactor = p.pitch * f;

    // P cancels direction near the listener: at g = 1 it is 1, so Q = R = 0.5 and left equals
    // right. With wideness 12 it is almost 0 by g = 0.5, and a sound straight to the right then
    // gets front left 0, front right 1 and back right 0.5.
    const float P = std::pow(g, g_wideness);
    const float Q = Clamp01(((1.0f - P) * nx + 1.0f) * 0.5f);
    const float R = Clamp01(((1.0f - P) * nz + 1.0f) * 0.5f);
    p.levels[SPK_FL] = std::sqrt(2.0f * R * (1.0f - Q));
    p.levels[SPK_FR] = std::sqrt(2.0f * R * Q);
    p.levels[SPK_C] = 0.0f;
    p.levels[SPK_LFE] = 0.5f;
    p.levels[SPK_BL] = p.levels[SPK_SL] = 0.5f * std::sqrt(2.0f * (1.0f - Q) * (1.0f - R));
    p.levels[SPK_BR] = p.levels[SPK_SR] = 0.5f * std::sqrt(2.0f * Q * (1.0f - R));
}

void CSoundSys::PlayMusic(const char* name) {
    cGvar* noHud = FindGvar("NoHUD");
    // The type is checked before the cast. A non-zero value only blocks the new request; music
    // already playing is not touched here.
    if (noHud && noHud->GetType() == GVAR_TYPE_INT && static_cast<cIGvar*>(noHud)->GetValue() != 0)
        return;
    PlayMusicByName(name);
}

void CSoundSys::SetMusicVolume(float volume, float time) {
    if (time > 0.0f)
        SetMusicVolumeFade(volume, time);
    else
        SetMusicVolumeNow(volume);
}

void CSoundSys::SetMusicLoopCount(int count) {
    SetMusicLoopCountNow(count);
}

void CSoundSys::GetSoundKey(const char* path, char* out, int size) {
    GetSoundKeyOf(path, out, size);
}

void CSoundSys::GetSoundKeyOf(const char* path, char* out, int size) {
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (!path)
        return;
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            start = p + 1;
    // The search starts after the last separator, so dots in folder names do not count, and only
    // the last extension goes: "a.b/step.one.ogg" becomes "step.one".
    const char* dot = std::strrchr(start, '.');
    size_t length = dot ? size_t(dot - start) : std::strlen(start);
    if (length > size_t(size - 1))
        length = size_t(size - 1);
    std::memcpy(out, start, length);
    out[length] = 0;
}

void CSoundSys::DrawDebug(int, int) {}
bool CSoundSys::OpenVoice(const char*, int, bool) {
    return false;
}
bool CSoundSys::PlayVoice(int) {
    return false;
}
bool CSoundSys::StopVoice(int) {
    return false;
}
void CSoundSys::StopAllVoices() {
    // StopVoice is virtual, so a derived class gets its own slots stopped through this loop.
    for (int slot = 0; slot < 8; ++slot)
        StopVoice(slot);
}
bool CSoundSys::GetVoiceRemain(int, float& seconds) {
    seconds = 0.0f;
    return false;
}
bool CSoundSys::SetVoiceVolume(int, float, float) {
    return false;
}
bool CSoundSys::SetVoicePosition(int, const V3D&) {
    return false;
}
bool CSoundSys::SetVoiceAttenuation(int, float, float) {
    return false;
}
bool CSoundSys::SetVoiceString(int, const char*) {
    return false;
}
bool CSoundSys::GetVoiceString(int, char* out, int size) {
    if (out && size > 0)
        out[0] = 0;
    return false;
}
bool CSoundSys::VoiceQuery(int) {
    return false;
}
bool CSoundSys::IsVoiceReady(int) {
    return false;
}

void CSoundSys::NotePlayRequest(const char* key, const sSoundParams& params) {
    std::snprintf(m_lastKey, sizeof(m_lastKey), "%s", key ? key : "");
    m_lastParams = params;
    ++m_playRequests;
    DebugPrintfCh(DEBUG_CH_DETAIL, "Sound: play %s\n", m_lastKey);
}

float SemitonesToRatio(float s) {
    if (s == 0.0f)
        return 1.0f;
    // Written as a negated comparison so that NaN also ends up at -96 instead of reaching pow. In
    // range, 12 gives 2 and -12 gives 0.5.
    if (!(s >= -96.0f))
        s = -96.0f;
    if (s > 96.0f)
        s = 96.0f;
    return std::pow(2.0f, s / 12.0f);
}

// Emitters.

void sSoundEmitter::SetSound(const char* newKey) {
    // The channel still belongs to the old key, so it has to be stopped before the key is
    // replaced. A null key leaves the emitter with an empty one.
    Stop();
    channel = nullptr;
    key[0] = 0;
    if (newKey)
        std::snprintf(key, sizeof(key), "%s", newKey);
}

void sSoundEmitter::Stop() {
    if (channel) {
        if (CSoundSys* sound = GetSoundSys())
            sound->StopChannel(channel);
        channel = nullptr;
    }
}

bool sSoundEmitter::Play() {
    Stop();
    CSoundSys* sound = GetSoundSys();
    if (!sound)
        return false;
    sound->Mix3D(params);
    // A loop too quiet to hear takes no channel; Update starts it once it gets loud enough.
    // One-shot sounds are passed on at any volume.
    if (params.loop && params.outVolume <= 0.004f)
        return false;
    return sound->PlayEmitter(key, params, channel);
}

bool sSoundEmitter::Update() {
    CSoundSys* sound = GetSoundSys();
    if (!sound)
        return false;
    sound->Mix3D(params);
    if (params.loop) {
        // Stopping at 0.004 but starting only from 0.005 keeps a loop near the edge of hearing
        // from switching on and off; at 0.0045 it stays as it was.
        if (params.outVolume <= 0.004f)
            Stop();
        else if (params.outVolume >= 0.005f && !channel)
            sound->PlayEmitter(key, params, channel);
    }
    if (!channel)
        return false;
    // When the backend no longer accepts the channel, the handle is dropped. An audible loop is
    // then started again by the next Update, while a one-shot stays finished.
    if (sound->UpdateChannel(key, params, channel))
        return true;
    Stop();
    return false;
}

V3D SoundListenerPosition() {
    CSoundSys* sound = GetSoundSys();
    return sound ? sound->GetListener(0).position : V3D();
}

// The one object.

CSoundSys* GetSoundSys() {
    return g_sound;
}

bool SoundSystemInit() {
    // A repeated call keeps the existing object and only logs again.
    if (!g_sound) {
        g_sound = new CSoundFMod;
        g_sound->Init();
        g_sound->Start();
    }
    DebugPrintf("Sound system initialized\n");
    return true;
}

void SoundSystemShutdown() {
    if (!g_sound)
        return;
    // Playback stops before the library is shut down, and the pointer is cleared last, so
    // GetSoundSys still answers during both steps.
    g_sound->Stop();
    g_sound->Shutdown();
    delete g_sound;
    g_sound = nullptr;
    DebugPrintf("Sound system closed\n");
}

void SoundSystemUpdate() {
    ++g_updates;
    if (g_sound)
        static_cast<CSoundFMod*>(g_sound)->UpdateLibraryAndPause(false);
}

bool SoundSystemUpdateAll() {
    return g_sound && static_cast<CSoundFMod*>(g_sound)->UpdateLibraryAndPause(true);
}

void SetSoundPaused(bool paused) {
    // Kept outside the object, so IsSoundPaused reports the last request even while there is no
    // system.
    g_shellPaused = paused;
    if (g_sound)
        static_cast<CSoundFMod*>(g_sound)->SetShellPaused(paused);
}

bool IsSoundPaused() {
    return g_shellPaused;
}

int GetSoundUpdateCount() {
    return g_updates;
}

SoundHooks& GetSoundHooks() {
    static SoundHooks hooks;
    return hooks;
}
