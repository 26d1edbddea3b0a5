// Music calls that keep their state only.
#include "Sound/Music.h"

#include <cstdio>

// Treats the music calls as bookkeeping: they change one shared record, a static built on first
// use, and no stream is opened or played here.
sMusicState& GetMusicState() {
    static sMusicState s;
    return s;
}

bool PlayMusicByName(const char* name) {
    sMusicState& s = GetMusicState();
    // A null or empty name is refused before anything is written, so the earlier name and flags
    // stay.
    if (!name || !*name)
        return false;
    std::snprintf(s.name, sizeof(s.name), "%s", name);
    s.playing = true;
    s.paused = false;
    return true;
}

void SetMusicPaused(bool paused) {
    GetMusicState().paused = paused;
}

void ReleaseMusicStreams() {
    ++GetMusicState().releases;
}

void SetMusicVolumeNow(float volume) {
    sMusicState& s = GetMusicState();
    s.volume = s.fadeTarget = volume;
    s.fadeSeconds = 0;
}

void SetMusicVolumeFade(float target, float seconds) {
    sMusicState& s = GetMusicState();
    s.fadeTarget = target;
    s.fadeSeconds = seconds;
}
