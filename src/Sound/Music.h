// The music group as the front end's music command drives it: start a piece
// by name, pause, release the streams, set or fade the volume.
//
// Minimal until the sound system's music is built: the calls keep the state
// a caller can observe (the piece, the pause, the volume and its fade) and
// nothing plays.
#pragma once

struct sMusicState {
    char name[260] = "";
    bool playing = false;
    bool paused = false;
    float volume = 1.0f;
    float fadeTarget = 1.0f;
    float fadeSeconds = 0.0f;
    int releases = 0;
};
sMusicState& GetMusicState();

bool PlayMusicByName(const char* name);
void SetMusicPaused(bool paused);
void ReleaseMusicStreams();
void SetMusicVolumeNow(float volume);
void SetMusicVolumeFade(float target, float seconds);
