// Settings of the pack archives.
//
// PathInPackFile is put before every data name: for lookups, for loose
// opening and in the used-file list. CurrentPackFileOpen names the data file
// opened last. The Build* values are declared for pack building and read by
// nothing at run time.
//
// Configuration variables (all flags 0):
// | name                | type   | default | flags | description |
// |---------------------|--------|---------|-------|---------------------------------------------------------------------|
// | PathInPackFile      | string | ""      | 0     | "Used to convert the system to the new pack system..." | |
// CurrentPackFileOpen | string | ""      | 0     | "Current file open by packer" | | AlwaysFlush2bpack   | int    | 1
// | 0     | "Always flush 2bpack file (0/1)"                                    | | UseUnknownFiles     | bool   |
// false   | 0     | "true to load the a default file if the desired one is not found." | | BuildPackName       | string
// | "Data"  | 0     | "Name of packfile to create"                                        | | BuildPackInclude    |
// string | ""      | 0     | "Pack build filelist inclusion pattern"                             | | BuildPackExclude
// | string | ""      | 0     | "Pack build filelist exclusion pattern"                             | | BuildPackFlags
// | int    | 0       | 0     | "Pack build flags"                                                  | | BuildExit | int
// | 1       | 0     | "Exit on end build"                                                 | | BuildListInclude    |
// string | ""      | 0     | "File with list of files to be included"                            | | BuildListExclude
// | string | ""      | 0     | "File with list of files to be excluded"                            |
#pragma once

// Accessors of the variables; text values never read as null ("" when empty).
const char* GetPathInPackFile();
void SetPathInPackFile(const char* text);
const char* GetCurrentPackFileOpen();
void SetCurrentPackFileOpen(const char* text);
int GetAlwaysFlush2bpack();
void SetAlwaysFlush2bpack(int value);
bool GetUseUnknownFiles();
void SetUseUnknownFiles(bool value);

const char* GetBuildPackName();
const char* GetBuildPackInclude();
const char* GetBuildPackExclude();
int GetBuildPackFlags();
int GetBuildExit();
const char* GetBuildListInclude();
const char* GetBuildListExclude();

// Puts every value above back to its default.
void ResetPackSettings();
