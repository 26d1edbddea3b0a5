// The configuration variables of the pack archives.
#include "FileSys/FilePak/PackSettings.h"

#include "Global/Gvar/Gvar.h"

namespace {

// Keeps the pack settings as configuration variables private to this file and offers them through
// plain functions, so callers need not know the variable types. Text values pass through one
// helper that replaces null with "". The Build values have getters but no setters here, and
// ResetPackSettings restores everything.
cSGvar PathInPackFile("PathInPackFile", "", 0, "Used to convert the system to the new pack system...");
cSGvar CurrentPackFileOpen("CurrentPackFileOpen", "", 0, "Current file open by packer");
cIGvar AlwaysFlush2bpack("AlwaysFlush2bpack", 1, 0, "Always flush 2bpack file (0/1)");
cBGvar UseUnknownFiles("UseUnknownFiles", false, 0, "true to load the a default file if the desired one is not found.");
cSGvar BuildPackName("BuildPackName", "Data", 0, "Name of packfile to create");
cSGvar BuildPackInclude("BuildPackInclude", "", 0, "Pack build filelist inclusion pattern");
cSGvar BuildPackExclude("BuildPackExclude", "", 0, "Pack build filelist exclusion pattern");
cIGvar BuildPackFlags("BuildPackFlags", 0, 0, "Pack build flags");
cIGvar BuildExit("BuildExit", 1, 0, "Exit on end build");
cSGvar BuildListInclude("BuildListInclude", "", 0, "File with list of files to be included");
cSGvar BuildListExclude("BuildListExclude", "", 0, "File with list of files to be excluded");

// Passes on the variable's own pointer without copying, so fetch the text again after a set or a
// reset instead of keeping it.
const char* Text(const cSGvar& v) {
    return v.GetValue() ? v.GetValue() : "";
}

// Takes text variables only, which is why ResetPackSettings writes out the same step for the int
// and bool ones.
void Reset(cSGvar& v) {
    v.SetValue(v.GetDefault());
}

} // namespace

const char* GetPathInPackFile() {
    return Text(PathInPackFile);
}
// RecordUsedFile joins this prefix to the name with no separator, so the value must bring its own:
// "data/" and "sky.tga" give "data/sky.tga".
void SetPathInPackFile(const char* text) {
    PathInPackFile.SetValue(text ? text : "");
}
const char* GetCurrentPackFileOpen() {
    return Text(CurrentPackFileOpen);
}
void SetCurrentPackFileOpen(const char* text) {
    CurrentPackFileOpen.SetValue(text ? text : "");
}
// RecordUsedFile treats every nonzero value as on.
int GetAlwaysFlush2bpack() {
    return AlwaysFlush2bpack.GetValue();
}
void SetAlwaysFlush2bpack(int value) {
    AlwaysFlush2bpack.SetValue(value);
}
bool GetUseUnknownFiles() {
    return UseUnknownFiles.GetValue();
}
void SetUseUnknownFiles(bool value) {
    UseUnknownFiles.SetValue(value);
}

const char* GetBuildPackName() {
    return Text(BuildPackName);
}
const char* GetBuildPackInclude() {
    return Text(BuildPackInclude);
}
const char* GetBuildPackExclude() {
    return Text(BuildPackExclude);
}
int GetBuildPackFlags() {
    return BuildPackFlags.GetValue();
}
int GetBuildExit() {
    return BuildExit.GetValue();
}
const char* GetBuildListInclude() {
    return Text(BuildListInclude);
}
const char* GetBuildListExclude() {
    return Text(BuildListExclude);
}

// Names each of the eleven variables by hand, so a new one must be added here as well.
void ResetPackSettings() {
    Reset(PathInPackFile);
    Reset(CurrentPackFileOpen);
    AlwaysFlush2bpack.SetValue(AlwaysFlush2bpack.GetDefault());
    UseUnknownFiles.SetValue(UseUnknownFiles.GetDefault());
    Reset(BuildPackName);
    Reset(BuildPackInclude);
    Reset(BuildPackExclude);
    BuildPackFlags.SetValue(BuildPackFlags.GetDefault());
    BuildExit.SetValue(BuildExit.GetDefault());
    Reset(BuildListInclude);
    Reset(BuildListExclude);
}
