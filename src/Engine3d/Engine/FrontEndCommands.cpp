// The music command of the scripts over the music group.
#include "Engine3d/Engine/FrontEndCommands.h"

#include "Sound/Music.h"

#include <strings.h>

bool MusicPlayerCommand(const char* file, const char* command, float value) {
    const char* c = command && *command ? command : "play";
    if (strcasecmp(c, "play") == 0)
        return PlayMusicByName(file);
    if (strcasecmp(c, "pause") == 0) {
        SetMusicPaused(true);
        return true;
    }
    if (strcasecmp(c, "stop") == 0) {
        ReleaseMusicStreams();
        return true;
    }
    if (strcasecmp(c, "volume") == 0) {
        SetMusicVolumeNow(value);
        return true;
    }
    if (strcasecmp(c, "mainvol") == 0)
        return true;
    if (strcasecmp(c, "fadeout") == 0) {
        SetMusicVolumeFade(0.0f, value);
        return true;
    }
    return false;
}
