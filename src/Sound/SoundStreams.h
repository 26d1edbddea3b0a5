// The sound system's numbered music streams as the loading screen uses them
// (stream 6 carries the loading voice-over).
//
// Minimal until the streams are built: a stream opens under its name but no
// stream plays, so the time-left question fails.
#pragma once

// False when the file cannot be opened as that stream.
bool SoundOpenStream(int stream, const char* file, int loop);
bool SoundPlayStream(int stream);
// False when the stream is not playing; else the seconds left.
bool SoundGetStreamTimeLeft(int stream, float* seconds);
// The file the stream was last opened with ("" when none).
const char* SoundStreamName(int stream);
