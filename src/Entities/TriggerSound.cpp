// The sound zone of a trigger (see TriggerSound.h).
#include "Entities/TriggerSound.h"

#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

// Reverb used wherever no zone sets its own. Both values are bound to configuration variables and
// are copied to the sound system by the first zone updated at a new world time.
int g_defaultReverbType = 0;
float g_defaultReverbLevel = 0.0f;
cIGvar DefaultReverbTypeGvar("DefaultReverbType", &g_defaultReverbType, 0, "Default value of the reverb Type 1 .. 26");
cFGvar DefaultReverbLevelGvar("DefaultReverbLevel", &g_defaultReverbLevel, 0,
                              "Default value of the reverb Level 0.0 .. 1.0");

// The world time of the last reset; NaN so that the first step always resets.
float g_lastReverbReset = NAN;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Turns a fade time into a change of FadeFactor per second: 0.25 seconds gives 4. Times under a
// millisecond, zero and negative ones included, give 1000, which avoids a division by zero and
// reads back as 0.001.
float Rate(double seconds) {
    return seconds < 0.001 ? 1000.0f : float(1.0 / seconds);
}

} // namespace

int& DefaultReverbType() {
    return g_defaultReverbType;
}

float& DefaultReverbLevel() {
    return g_defaultReverbLevel;
}

// NaN compares equal to nothing, so the next zone update with a world restores the default reverb
// whatever the world clock shows.
void ResetTriggerSoundClock() {
    g_lastReverbReset = NAN;
}

cTriggerSound::~cTriggerSound() {
    m_emitter.Stop();
}

void cTriggerSound::SetSoundName(const char* name) {
    m_name = name ? name : "";
    CSoundSys* sound = GetSoundSys();
    char key[SOUND_KEY_SIZE] = "";
    if (sound) {
        sound->GetSoundKey(m_name.c_str(), key, sizeof(key));
        // A name with a slash, backslash or dot is taken as a file and loaded; a plain name is
        // only turned into a key. Without a sound system the key stays empty.
        if (m_name.find_first_of("/\\.") != std::string::npos)
            sound->LoadSound(m_name.c_str());
    }
    m_emitter.SetSound(key);
    m_emitter.params.loop = true;
    m_emitter.params.spatial = 1.0f;
}

bool cTriggerSound::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "ReverbType")) {
        if (set)
            ReverbType = *value;
        else
            *value = ReverbType;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cTriggerSound::AccessFloat(const char* name, double* value, bool set) {
    if (Is(name, "FadeIn") || Is(name, "FadeOut")) {
        // The fifth letter separates "FadeIn" from "FadeOut". Scripts see seconds, while the field
        // holds the inverse rate.
        float& rate = name[4] == 'I' ? m_fadeInRate : m_fadeOutRate;
        if (set) {
            if (!std::isfinite(*value))
                return false;
            rate = Rate(*value);
        } else {
            *value = 1.0 / rate;
        }
        return true;
    }
    struct Field {
        const char* name;
        float* field;
    };
    // The table points into this object, so it is built on each call. Pan and Pitch are recomputed
    // by Update while the zone is audible, so a script's value for them does not last.
    const Field fields[] = {
        {"MaxPan", &MaxPan},          {"MinPan", &MinPan}, {"VarPan", &VarPan},         {"MaxVol", &MaxVol},
        {"MinVol", &MinVol},          {"VarVol", &VarVol}, {"MaxPitch", &MaxPitch},     {"MinPitch", &MinPitch},
        {"VarPitch", &VarPitch},      {"Pan", &Pan},       {"FadeFactor", &FadeFactor}, {"Pitch", &Pitch},
        {"ReverbLevel", &ReverbLevel}};
    for (const Field& f : fields) {
        if (!Is(name, f.name))
            continue;
        if (set) {
            if (!std::isfinite(*value))
                return false;
            *f.field = float(*value);
        } else {
            *value = *f.field;
        }
        return true;
    }
    // The integer member is also reachable as a number, with the fraction cut off: 3.7 sets type
    // 3.
    if (Is(name, "ReverbType")) {
        int v = int(*value);
        if (set && !std::isfinite(*value))
            return false;
        const bool ok = AccessInt(name, &v, set);
        if (!set)
            *value = v;
        return ok;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

float cTriggerSound::Oscillate(float* phase, float dt, float maxValue, float minValue, float speed) {
    // Random jitter advances the phase by 0.9 to 1.1 times dt, so the oscillation does not repeat
    // with an exact period. Equal limits give a constant value.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    *phase += dt * (0.9f + 0.2f * r);
    const float s = std::sin(*phase * speed);
    return (1.0f - s) * maxValue + s * minValue;
}

void cTriggerSound::Update(float dt) {
    cWorld* world = GetWorld();
    if (world) {
        const float now = world->GetTimer().GetTime();
        // Reverb is global to all zones. The first zone updated at a given world time restores the
        // defaults, and later ones at the same time skip this, so they do not wipe out what an
        // earlier zone has set.
        if (!(now == g_lastReverbReset)) {
            SoundReverbType() = g_defaultReverbType;
            SoundReverbLevel() = g_defaultReverbLevel;
            g_lastReverbReset = now;
        }
    }
    // Done before the sound test, so a zone without a sound can still set the reverb. A negative
    // type leaves the current one alone, and among several occupied zones the last one updated
    // wins.
    if (ReverbType >= 0 && m_inside) {
        SoundReverbType() = ReverbType;
        SoundReverbLevel() = ReverbLevel;
    }
    if (!m_emitter.HasSound())
        return;
    // Undoes the world's time scaling: a dt of 0.01 at speed 0.5 becomes 0.02. A speed near zero
    // is left out to avoid dividing by it.
    const float speed = world ? world->GetTimerSpeed() : 1.0f;
    if (speed >= 0.00001f)
        dt /= speed;
    if (m_inside) {
        // Playback starts only from full silence. Coming back during a fade-out raises the volume
        // from its present level without restarting the sound.
        if (FadeFactor == 0.0f)
            m_emitter.Play();
        FadeFactor += dt * m_fadeInRate;
        if (FadeFactor > 1.0f)
            FadeFactor = 1.0f;
    } else {
        if (FadeFactor == 0.0f)
            return;
        FadeFactor -= dt * m_fadeOutRate;
        // The factor is set to exactly zero because the comparisons above use zero as the mark of
        // a stopped zone. For example, 0.3 less 0.1 seconds at rate 4 falls below zero and ends
        // the sound.
        if (FadeFactor <= 0.0f) {
            m_emitter.Stop();
            FadeFactor = 0.0f;
            return;
        }
    }
    m_volume = Oscillate(&m_volumePhase, dt, MaxVol, MinVol, VarVol);
    Pan = Oscillate(&m_panPhase, dt, MaxPan, MinPan, VarPan);
    // The zone surrounds the listener: a 3D sound at the listener, heard from all sides.
    m_emitter.params.spatial = 1.0f;
    // Copied on every update so that the sound moves along with the listener.
    m_emitter.params.position = SoundListenerPosition();
    Pitch = Oscillate(&m_pitchPhase, dt, MaxPitch, MinPitch, VarPitch);
    m_emitter.params.pitch = SemitonesToRatio(Pitch);
    m_emitter.params.volume = m_volume * FadeFactor;
    m_emitter.params.pan = Pan;
    m_emitter.params.loop = true;
    m_emitter.Update();
}
