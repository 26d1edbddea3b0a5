// How the script interface reaches files: the pack layer in pack mode, the
// data folder in loose mode. Kept in one place so that the loaders above it
// read the same way whichever mode the file system runs in.
#pragma once

#include <vector>

// Pack mode: at least one "Data" pack is mounted.
bool ScriptPacksMounted();
bool ScriptPackContains(const char* name);
bool ScriptFileExists(const char* name);
// > 0 when a is newer than b (a missing file counts as oldest).
int ScriptCompareFileTimes(const char* a, const char* b);
// Reads the whole file through the pack layer; false when it cannot be opened or read.
bool ScriptReadFile(const char* name, std::vector<char>* bytes);
