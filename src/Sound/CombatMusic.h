// Combat music: switches the level's music between a relax and an action
// song list. Every half second it looks for a fight; a fight starts the next
// action song at once, its end keeps the action music for a while, fades it
// out and starts the next relax song. One global state.
#pragma once

#include <string>
#include <vector>

struct sCombatMusicState {
    bool active = false;
    bool forceNoCombat = false;
    int currentMode = 0; // 0 relax, 1 action
    int desiredMode = 0;
    float fadeTimer = 0.00001f;
    float fadeDuration = 5.0f;
    float holdTimer = 0.0f;
    float detectionTimer = 0.0f;
    float timeFade = 5.0f;
    float minMusicTime = 15.0f;
    std::vector<std::string> relax, action;
    int relaxIndex = 0, actionIndex = 0;
};
sCombatMusicState& GetCombatMusicState();

void CombatMusicSetSongList(const char* name);
void CombatMusicSetSongList2(const char* name);
void CombatMusicClearSongList();
void CombatMusicClearSongList2();
void CombatMusicStart();
void CombatMusicEnd();
void CombatMusicSetActive(bool on);
void CombatMusicForceNoCombatMusic(bool on);
void CombatMusicTimeFade(float seconds);
void CombatMusicMinMusicTimeAfterFade(float seconds);
bool CombatMusicIsActive();
bool CombatMusicIsForcedQuiet();
float CombatMusicGetTimeFade();
