// Helpers shared by the two parts of the save block (folder-private).
#pragma once

class cAbstractFile;

// Reads the tag and the version; false (logged) unless both are ours.
bool ReadSaveHeader(cAbstractFile* file, const char* what);
bool WriteSaveHeader(cAbstractFile* file);
// A u32 length and the bytes; false when the write was refused.
bool WriteSaveText(cAbstractFile* file, const char* text);

// The name index of the save variables lives with the block.
void CreateSaveVarIndex();
void DestroySaveVarIndex();
