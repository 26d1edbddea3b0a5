// The sound system as the application shell sees it: start, per-frame
// update, pause, level reset, the level-change calls on the one sound system
// object, and shutdown.
//
// Minimal until the sound system is built: no sound is played; the calls
// keep their observable state (started, paused, counts) and start-up calls
// are noted in the log as "minimal: <call>".
#pragma once

// Configuration variable (declared over its storage in SoundSystem_minimal.cpp):
// | name      | type | flags | default | description          |
// |-----------|------|-------|---------|----------------------|
// | SoundInit | int  | 0     | 1       | "Sound initialized"  |
int& SoundInitVar();

class CSoundSys {
public:
    void ClearMusicRequests() {}
    void StopStreams() {}
    void StopAll() {}
    void ForgetListener() {}
    void ReleaseAll(int) { ++releases; }
    int releases = 0;
};
// The one sound system object; null before SoundSystemInit and after shutdown.
CSoundSys* GetSoundSys();

bool SoundSystemInit();
void SoundSystemShutdown();
void SoundSystemUpdate();
void SetSoundPaused(bool paused);
bool IsSoundPaused();
void SoundLevelReset();
int GetSoundUpdateCount();
