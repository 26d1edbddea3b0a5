// Front-end commands that scripts reach: the music command.
#pragma once

// Commands without regard to case: "play" (the default), "pause", "stop",
// "volume" (value at once), "mainvol" (nothing), "fadeout" (to silence over
// value seconds). False for any other command.
bool MusicPlayerCommand(const char* file, const char* command, float value);
