// Path texts of the 3D engine.
//
// A path is at most 259 characters plus the terminator (callers pass 260-byte
// buffers) and divides into drive (up to the last ':'), directory (up to the
// last separator, separators kept), name and extension (the last '.' and what
// follows). Both '\' and '/' are separators and neither is converted into the
// other. Everything works on caller buffers; nothing allocates.
#pragma once

enum {
    PATH_TEXT_SIZE = 260, // whole path with terminator
    PATH_DRIVE_SIZE = 4,  // "C:" and at most one more character
    PATH_PART_SIZE = 256, // directory, name or extension with terminator
};

enum PathPartMask { PATH_PART_DRIVE = 1, PATH_PART_DIR = 2, PATH_PART_NAME = 4, PATH_PART_EXT = 8 };

// Splits a path; any output may be null. Outputs are sized PATH_DRIVE_SIZE
// (drive) and PATH_PART_SIZE (the others); longer parts are cut.
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext);
// Joins parts (null = empty) into a PATH_TEXT_SIZE output; returns it.
char* MakePath(char* out, const char* drive, const char* dir, const char* name, const char* ext);
// Each part from the path when it has it, else from the default path.
char* CombinePath(char* out, const char* path, const char* defaultPath);
// Keeps the parts selected by mask (PathPartMask bits).
char* PathParts(char* out, const char* path, int mask);
// The text after the last '/', ':' or '\' of the path.
const char* FileNamePart(const char* path);
char* FileNamePart(char* path);
// The path, ending in '\', when it is a drive alone or an existing folder;
// null otherwise. The buffer needs room for one more character.
char* CheckDirectoryPath(char* path);
// Whole-text match of '*', '?', '[set]' patterns; fold compares A-Z as a-z.
bool WildcardMatch(const char* pattern, const char* text, bool fold);
