// Combat music (see CombatMusic.h).
#include "Sound/CombatMusic.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/Music.h"
#include "Sound/PositionalSound.h"
#include "Sound/SoundSystem.h"
#include "Sound/SoundWorldHooks.h"

#include <cstdio>

namespace {

// Runs a two-mode music player stepped by CombatMusicUpdate: desiredMode is what is wanted,
// currentMode what has been chosen, and a change passes through a fade timer and then a hold
// timer. DetectFight writes desiredMode, and StartNextSong plays from the list of currentMode when
// the fade runs out. The song list and mode calls play nothing themselves; they change the shared
// g_cm, which has no effect until CombatMusicSetActive(true).
float g_relaxVolume = 1.0f;
float g_actionVolume = 1.0f;
cFGvar RelaxMusicVolumeGvar("RelaxMusicVolume", &g_relaxVolume, 0, "Relax music volume\n");
cFGvar ActionMusicVolumeGvar("ActionMusicVolume", &g_actionVolume, 0, "Action music volume\n");
cSGvar RelaxMusicPathGvar("RelaxMusicPath", "Music/", 0, "Relax music path\n");
cSGvar ActionMusicPathGvar("ActionMusicPath", "Music/", 0, "Action music path\n");

constexpr float kActionFade = 1.0f;

sCombatMusicState g_cm;

void SetVolume(float volume) {
    if (CSoundSys* s = GetSoundSys())
        s->SetMusicVolume(volume, 0.0f);
}

void PlayMusic(const char* name) {
    if (CSoundSys* s = GetSoundSys())
        s->PlayMusic(name);
}

void SetLoopCount(int count) {
    if (CSoundSys* s = GetSoundSys())
        s->SetMusicLoopCount(count);
}

// Each poll overwrites what CombatMusicStart or CombatMusicEnd set. Without a hook there is no
// fight.
void DetectFight(float dt) {
    if (g_cm.detectionTimer > 0.0f) {
        g_cm.detectionTimer -= dt;
        return;
    }
    g_cm.detectionTimer = 0.5f;
    const SoundWorldHooks& h = GetSoundWorldHooks();
    g_cm.desiredMode = h.fightDetected && h.fightDetected() ? 1 : 0;
}

void StartNextSong() {
    if (g_cm.currentMode == 1) {
        if (g_cm.action.empty()) {
            ReleaseMusicStreams();
            return;
        }
        // The index wraps here, before use, so a list of two plays 0, 1, 0 and songs appended
        // meanwhile are still reached.
        if (g_cm.actionIndex >= int(g_cm.action.size()))
            g_cm.actionIndex = 0;
        PlayMusic(g_cm.action[size_t(g_cm.actionIndex)].c_str());
        ++g_cm.actionIndex;
        SetVolume(g_actionVolume);
        return;
    }
    if (g_cm.relax.empty()) {
        ReleaseMusicStreams();
        g_cm.holdTimer = 0.0f;
        return;
    }
    if (g_cm.relaxIndex >= int(g_cm.relax.size()))
        g_cm.relaxIndex = 0;
    const std::string& name = g_cm.relax[size_t(g_cm.relaxIndex)];
    // A leading '!' marks a song to play once: the mark is cut off and the loop count is 0 instead
    // of the endless -1.
    if (name[0] == '!') {
        PlayMusic(name.c_str() + 1);
        SetLoopCount(0);
    } else {
        PlayMusic(name.c_str());
        SetLoopCount(-1);
    }
    ++g_cm.relaxIndex;
    SetVolume(g_relaxVolume);
}

// timeFade survives the reset, but minMusicTime returns to 15, so a level's own value must be set
// after activation. With timeFade 5 the first relax song starts after about 4 seconds, when the
// timer reaches the 1 second threshold.
void ResetState() {
    g_cm.fadeDuration = g_cm.fadeTimer = g_cm.timeFade;
    g_cm.currentMode = g_cm.desiredMode = 0;
    g_cm.forceNoCombat = false;
    g_cm.detectionTimer = 0.0f;
    g_cm.holdTimer = 0.0f;
    g_cm.minMusicTime = 15.0f;
}

} // namespace

sCombatMusicState& GetCombatMusicState() {
    return g_cm;
}

void CombatMusicSetSongList(const char* name) {
    if (!name)
        return;
    char path[512];
    const std::string base = RelaxMusicPathGvar.GetValue();
    // The mark has to stay in front of the folder for StartNextSong to see it: "!a" becomes
    // "!Music/a".
    if (name[0] == '!')
        std::snprintf(path, sizeof(path), "!%s%s", base.c_str(), name + 1);
    else
        std::snprintf(path, sizeof(path), "%s%s", base.c_str(), name);
    g_cm.relax.push_back(path);
}

void CombatMusicSetSongList2(const char* name) {
    if (!name)
        return;
    char path[512];
    std::snprintf(path, sizeof(path), "%s%s", ActionMusicPathGvar.GetValue(), name);
    g_cm.action.push_back(path);
}

void CombatMusicClearSongList() {
    g_cm.relax.clear();
    g_cm.relaxIndex = 0;
}

void CombatMusicClearSongList2() {
    g_cm.action.clear();
    g_cm.actionIndex = 0;
}

void CombatMusicStart() {
    g_cm.desiredMode = 1;
}

void CombatMusicEnd() {
    g_cm.desiredMode = 0;
}

void CombatMusicSetActive(bool on) {
    if (on == g_cm.active)
        return;
    ResetState();
    g_cm.active = on;
    const SoundWorldHooks& h = GetSoundWorldHooks();
    // Half a second is already below the relax threshold, so the first update starts the music
    // without a delay.
    if (on && (h.worldTime ? h.worldTime() : 0.0f) < 0.5f)
        g_cm.fadeDuration = g_cm.fadeTimer = 0.5f;
}

void CombatMusicForceNoCombatMusic(bool on) {
    g_cm.forceNoCombat = on;
}

void CombatMusicTimeFade(float seconds) {
    g_cm.timeFade = seconds;
}

void CombatMusicMinMusicTimeAfterFade(float seconds) {
    g_cm.minMusicTime = seconds;
}

bool CombatMusicIsActive() {
    return g_cm.active;
}

bool CombatMusicIsForcedQuiet() {
    return g_cm.forceNoCombat;
}

float CombatMusicGetTimeFade() {
    return g_cm.timeFade;
}

void SoundLevelReset() {
    ResetState();
    DeleteAllPositionalSounds();
    g_cm.active = false;
    DebugPrintfCh(DEBUG_CH_DETAIL, "Sound: level reset\n");
}

void CombatMusicUpdate(float dt) {
    if (!g_cm.active)
        return;
    if (!g_cm.forceNoCombat)
        DetectFight(dt);
    if (g_cm.forceNoCombat && g_cm.currentMode == 1) {
        g_cm.holdTimer = 0.0f;
        g_cm.currentMode = 0;
        // A timer of one dt runs out in this same update, so the relax song replaces the action
        // song at once.
        g_cm.fadeTimer = dt;
    }
    const int target = g_cm.forceNoCombat ? 0 : g_cm.desiredMode;
    if (g_cm.fadeTimer > 0.0f) {
        g_cm.fadeTimer -= dt;
        const float threshold = g_cm.currentMode == 1 ? 2.0f : 1.0f;
        if (g_cm.fadeTimer > threshold) {
            float h = g_cm.fadeTimer / g_cm.fadeDuration;
            bool switched = false;
            // Above 1 the fade proper has not begun. With minMusicTime 15 and timeFade 5 this
            // lasts about 10 seconds, in which a returning fight takes the mode back and the
            // action song simply goes on.
            if (h > 1.0f) {
                h = 1.0f;
                if (target != g_cm.currentMode) {
                    g_cm.currentMode = target;
                    g_cm.fadeTimer = 0.0f;
                    switched = true;
                }
            }
            // The song still heard belongs to the mode being left, so its volume is used; after a
            // switch back, currentMode is again that song's own mode.
            const float volume = ((g_cm.currentMode == 1) != switched) ? g_relaxVolume : g_actionVolume;
            SetVolume(h * volume);
            return;
        }
        g_cm.fadeTimer = 0.0f;
        if (target != g_cm.currentMode) {
            ReleaseMusicStreams();
            g_cm.holdTimer = 0.0f;
        }
        StartNextSong();
        return;
    }
    if (g_cm.holdTimer > 0.0f) {
        g_cm.holdTimer -= dt;
        return;
    }
    if (target == g_cm.currentMode)
        return;
    g_cm.currentMode = target;
    // The hold counts down only after the fade has ended, so the new song gets its full minimum
    // time.
    g_cm.holdTimer = g_cm.minMusicTime;
    if (target == 1) {
        // One second is under the action threshold of 2, so the next update starts the action song
        // without fading.
        g_cm.fadeDuration = g_cm.fadeTimer = kActionFade;
    } else {
        g_cm.fadeDuration = g_cm.timeFade;
        g_cm.fadeTimer = g_cm.minMusicTime;
    }
}
