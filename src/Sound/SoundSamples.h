// Samples loaded by name for the action classes' sound lists.
//
// Minimal until the sound system is built: a load records the path and its
// base name in a list that a release by base name removes again; nothing is
// decoded. The base name is the text after the last '/' or '\' without its
// extension.
#pragma once

// Writes the base name of a path into out (cut to size - 1 characters).
void SoundBaseName(const char* path, char* out, int size);
// Loads the sample of a data path; false for an empty path.
bool LoadSound(const char* path);
// Releases the sample loaded under that base name (nothing when none).
void ReleaseSound(const char* baseName);
// Samples loaded now (for tests).
int LoadedSoundCount();
bool IsSoundLoaded(const char* baseName);
