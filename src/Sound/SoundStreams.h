// The sound system's numbered streams as the loading screen uses them
// (stream 6 carries the loading voice-over). Stream n is voice slot n of the
// sound system: it opens, plays, fades and ends as that voice, in the "story"
// group (no reverb, not paused with the game) for streams 6 and 7.
#pragma once

// Opens the file (a name beginning with "!" through the file layer, any
// other with its extension made ".ogg") as stream 0..7. A non-zero flag
// lowers the music while the stream plays. False when there is no sound
// system or the file cannot be opened; the name is kept either way.
bool SoundOpenStream(int stream, const char* file, int flag);
// Starts the opened stream; false when it cannot start.
bool SoundPlayStream(int stream);
// False when the stream holds no sound (never opened, failed, or ended and
// released); else the seconds left to play.
bool SoundGetStreamTimeLeft(int stream, float* seconds);
// The file the stream was last opened with ("" when none).
const char* SoundStreamName(int stream);
