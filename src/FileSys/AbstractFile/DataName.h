// Data names on a case-sensitive disk.
//
// Data was written on Windows: names use '\' or '/' and ignore case. On disk
// each element of a relative path that does not exist as written is matched
// without regard to case against its folder's listing; listings are cached
// per folder and re-read once when a name is missing from them. Data names
// must stay inside the data root (the current folder): "..", absolute paths
// and drive letters are refused with a log line.
#pragma once

#include <string>
#include <vector>

// True when the name stays inside the data root; logs a refusal otherwise.
bool CheckDataName(const char* name);
// Disk form of any path: '\' becomes '/', and relative paths are resolved
// case-insensitively as far as they exist. False when out is too small.
bool ResolveDiskPath(const char* path, char* out, int outSize);
// ResolveDiskPath for a path already known not to exist as written: 1 when
// every element was found in some case (out may name an existing file),
// 0 when one exists in no case (nothing is there), -1 when out is too small.
int ResolveMissingDiskPath(const char* path, char* out, int outSize);
// The entry names of a folder (resolved like ResolveDiskPath, sorted), from
// the listing cache while the folder is unchanged: one check of the folder
// instead of one test per name. False when the folder is not there.
bool ListDiskFolder(const char* folder, std::vector<std::string>* names);
// A name a script gave for a file to write: CheckDataName, shorter than
// the file layer's path limit, and, when kind is given (".cst"), ending in
// that extension without regard to case. Logs each refusal.
bool CheckWriteName(const char* name, const char* kind);
// True when the name ends in an extension the game reads as its own data
// (scripts, scenes and their caches, settings, textures, shaders, sounds,
// videos, physics streams, packs): writers that take any name a script
// gives refuse these, so a script never replaces the game's files.
bool IsGameDataKind(const char* name);
// CheckDataName, then ResolveDiskPath.
bool ResolveDataName(const char* name, char* out, int outSize);
// Forgets every cached folder listing.
void FlushDiskPathCache();
