// Path and folder operations beside the file kinds.
//
// Folder walks for pack mounting, path-token templates ("<D>", "<N>", "<E>",
// "<U>") for derived file names, folder creation along a path, and small text
// helpers. Paths live in 260-byte buffers; outputs are cut to their size.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"

bool FileExists(const char* path);

// Called with (folder + name, name, user value, 1 for a folder).
typedef void (*FindFilesCallback)(const char* fullPath, const char* fileName, void* user, int isDirectory);
// Walks the folder of pattern for entries whose names match its last part
// (case-insensitively); hidden entries, "." and ".." are skipped. Recursive
// walks go through subfolders after the folder's own entries and never
// follow a symbolic link to a folder. Returns the number of callbacks made.
int FindFiles(const char* pattern, FindFilesCallback callback, void* user, bool recursive);

// Fills templ from path's parts into out (outSize bytes, cut to fit).
char* ExpandPathTokens(char* out, const char* path, const char* templ, int outSize = FILE_PATH_SIZE);

// Creates every folder along path; the part after the last separator is not
// created. False when a folder could not be made.
bool MakeDirectories(const char* path);

bool SetCurrentFolderFromPath(const char* path, const char* subfolder);
bool SetFileReadOnly(const char* path, bool readOnly);

// Removes CR and LF and the blanks at both ends; returns the length before
// the trailing blanks were cut.
int TrimLine(char* text);

// True when name matches one of the patterns of list (split at any of the
// separator characters, blanks trimmed), without regard to case.
bool MatchAnyPattern(const char* list, const char* name, const char* separators);

const char* TranslateDataPath(const char* path);
