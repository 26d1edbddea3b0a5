// The user's own folders and how files are written into them.
//
// Configuration lives under $XDG_CONFIG_HOME (default ~/.config), saves and
// the platform store under $XDG_DATA_HOME (~/.local/share), crash reports and
// logs under $XDG_STATE_HOME (~/.local/state); relative XDG values are
// ignored, as the XDG rules ask. Every user file is replaced atomically: a
// temporary file in the same folder is written, fsync'ed and renamed over
// the old one, so a failed or interrupted write leaves the old file intact.
#pragma once

#include <cstddef>
#include <string>

// Base folders without a trailing '/'; empty when neither the XDG variable
// nor HOME gives an absolute path.
std::string GetUserConfigDir();
std::string GetUserDataDir();
std::string GetUserStateDir();

// The game's own folder under a base: base + "/Quellworks/DuskmireVyr".
// When create is set, missing folders are made (mode 0700); empty on failure.
std::string GetGameUserFolder(const std::string& base, bool create);

// Creates every missing folder of path (mode 0700). False on failure.
bool MakeFolders(const std::string& path);

// Replaces path with size bytes of data atomically. False (and a log line)
// when any step fails; the previous file is then left as it was.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);
// The same replacement for files the game can make again (compiled shader
// caches): nothing is flushed to the disk, so a power cut may leave the file
// damaged, which its reader must refuse; a crash of the game cannot.
bool WriteCacheFileAtomic(const std::string& path, const void* data, size_t size);

// A file name that is safe to join to a folder: not empty, not "." or "..",
// no '/', '\' or control characters, at most 255 bytes.
bool IsPlainFileName(const char* name);

// True for a name of WriteFileAtomic's temporary pattern; *pid is the writer.
bool IsAtomicTempName(const char* name, long* pid);
// Removes, in folder and up to depth levels below it, the temporary files
// that an interrupted WriteFileAtomic left behind (their writer no longer
// runs). Returns how many went; each is logged.
int RemoveStaleTempFiles(const std::string& folder, int depth);
// The same over the game's own configuration, data and state folders.
int RemoveStaleUserTempFiles();
