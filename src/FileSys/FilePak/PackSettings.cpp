// Plain storage of the pack settings until they become configuration
// variables; the table of names, defaults and descriptions is in the header.
#include "FileSys/FilePak/PackSettings.h"

#include "Global/Name.h"

namespace {

struct PackSettings {
    CName pathInPackFile;
    CName currentPackFileOpen;
    int alwaysFlush2bpack = 1;
    bool useUnknownFiles = false;
    CName buildPackName{"Data"};
    CName buildPackInclude;
    CName buildPackExclude;
    int buildPackFlags = 0;
    int buildExit = 1;
    CName buildListInclude;
    CName buildListExclude;
};

PackSettings& Settings()
{
    static PackSettings settings;
    return settings;
}

const char* Text(const CName& name) { return name.c_str() ? name.c_str() : ""; }

} // namespace

const char* GetPathInPackFile() { return Text(Settings().pathInPackFile); }
void SetPathInPackFile(const char* text) { Settings().pathInPackFile = text ? text : ""; }
const char* GetCurrentPackFileOpen() { return Text(Settings().currentPackFileOpen); }
void SetCurrentPackFileOpen(const char* text) { Settings().currentPackFileOpen = text ? text : ""; }
int GetAlwaysFlush2bpack() { return Settings().alwaysFlush2bpack; }
void SetAlwaysFlush2bpack(int value) { Settings().alwaysFlush2bpack = value; }
bool GetUseUnknownFiles() { return Settings().useUnknownFiles; }
void SetUseUnknownFiles(bool value) { Settings().useUnknownFiles = value; }

const char* GetBuildPackName() { return Text(Settings().buildPackName); }
const char* GetBuildPackInclude() { return Text(Settings().buildPackInclude); }
const char* GetBuildPackExclude() { return Text(Settings().buildPackExclude); }
int GetBuildPackFlags() { return Settings().buildPackFlags; }
int GetBuildExit() { return Settings().buildExit; }
const char* GetBuildListInclude() { return Text(Settings().buildListInclude); }
const char* GetBuildListExclude() { return Text(Settings().buildListExclude); }

void ResetPackSettings() { Settings() = PackSettings(); }
