// The application's settings and the by-name table the shell's console
// hooks and the video-card presets use.
//
// Every setting of the shell is a plain global in AppVars (defaults in a
// second AppVars) and a configuration variable over that storage
// (AppVars.cpp); the table maps a name (any case) to its type code, storage
// and default storage, including the render, sound, world and HUD settings
// the shell writes. Script-function settings hold "Library.Function" texts.
#pragma once

#include <string>

// Configuration variables:
// | name                      | type | default       | flags | description |
// |---------------------------|------|---------------|-------|-------------|
// | VideoCardPower            | int  | 5             | 0x01  | "Video card power" |
// | IsEyefinity               | bool | false         | 0x04  | "IsEyefinity" |
// | iMap                      | text | "Levels/Menu" | 0x04  | "The first map that will be loaded" |
// | ModFileName               | text | ""            | 0x04  | "Modification file name." |
// | ModPathName               | text | ""            | 0x04  | "Modification path name." |
// | Viewer                    | int  | 0             | 0x04  | " 0(default) : Normal game,  1 : Init Viewer" |
// | PreloadMode               | int  | 0             | 0     | " 0(default) : Normal game,  1 : Preload mode" |
// | ToolMode                  | int  | 0             | 0x04  | " 0(default) : Normal game,  1 : Tool mode" |
// | LoserMode                 | int  | 1             | 0x04  | " 1 for losers (default), 0 for real experts." |
// | GameRecorder              | int  | 0             | 0x04  | " 0 (default): none,  1: record,  2: playback, 3:
// playback frame to frame (not to be used by the user)" | | LoadSaveVars              | bool | false         | 0     |
// "true if the next level will load de variables." | | ForceReload               | int  | 0             | 0     | " if
// set to 1, the nex level will be fully reloaded." | | NumLoadLevels             | int  | 0             | 0     |
// "Number of times of level loads." | | iLoadMsgString            | int  | 0             | 0x08  | "Loading Message
// Counter\n" | | LoadMsgString             | text | ""            | 0     | "Message that is show while loading" | |
// ReRunAtExitParams         | text | ""            | 0     | "empty string is not rerun. else... the parameters." | |
// Platform                  | text | "PC"          | 0     | "Current running platform." | | InGameMenu | int  | 0 | 0
// | "Indicates whether the in-game menu is active" | | DisableSkipSlot           | int  | 0             | 0     |
// "Don't skip slots in low framerates (0/1)" | | MaxTimeSlotSize           | float| 0.1           | 0     |
// "MaxTimeSlotSize" | | SmoothSlotTime            | int  | 1             | 0     | "SmoothSlotTime" | | WorldTimerSpeed
// | float| 1.0           | 0     | "Time of the world (must be used only for debuging purposes." | | TimeOutFunc | func
// | ""            | 0     | "Time Out function to launch.\n" | | TimeOutTime               | float| 0             | 0
// | "Time Out time in seconds to launch the Function." | | DrawNextFrame             | int  | 0             | 0     |
// "If the next frame will be drawed...." | | FrameCounter              | int  | 0             | 0     | "Counts the
// number of frames rendered." | | AfterDrawCallback         | func | ""            | 0     | "This function will be
// called after draw and reseted." | | SaveGameAfterDrawCallback | func | ""            | 0     | "This function will be
// called after draw and reseted." | | IsConsoleDashboard        | bool | false         | 0     | "true if the console
// dashboard is activated." | | IsControllerDisconnected  | bool | false         | 0     | "true if the main controller
// is disconnected." | | MediaCenter               | int  | 0             | 0x04  | "non zero if media center is
// initialized" | | InactiveBackgroundApp     | int  | 0             | 0     | "1=application inactive in background" |
// | FreeAspectRatio           | bool | false         | 0x04  | "Free Aspect Ratio" |
// | IsLostDevice              | int  | 0             | 0     | "1=lost device" |
// | IsRestoringDevice         | int  | 0             | 0     | "1=restoring device" |
// | WasLostDevice             | int  | 0             | 0     | "1=lost device" |
// The language is the language texts' `SelectedLanguage`; PlayingDLC is the
// "AISpec" script library's.

// A script-function setting: "Library.Function" or empty.
struct AppScriptFunc {
    std::string name;
    bool IsSet() const { return !name.empty(); }
    // Runs the function once and empties the setting; false when empty.
    bool CallOnce();
};

struct AppVars {
    int VideoCardPower = 5;
    bool IsEyefinity = false;
    std::string iMap = "Levels/Menu";
    std::string ModFileName;
    std::string ModPathName;
    int Viewer = 0;
    int PreloadMode = 0;
    int ToolMode = 0;
    int LoserMode = 1;
    int GameRecorder = 0;
    bool LoadSaveVars = false;
    int ForceReload = 0;
    int NumLoadLevels = 0;
    int iLoadMsgString = 0;
    std::string LoadMsgString;
    std::string ReRunAtExitParams;
    std::string Platform = "PC";
    int InGameMenu = 0;
    int DisableSkipSlot = 0;
    float MaxTimeSlotSize = 0.1f;
    int SmoothSlotTime = 1;
    float WorldTimerSpeed = 1.0f;
    AppScriptFunc TimeOutFunc;
    float TimeOutTime = 0;
    int DrawNextFrame = 0;
    int FrameCounter = 0;
    AppScriptFunc AfterDrawCallback;
    AppScriptFunc SaveGameAfterDrawCallback;
    bool IsConsoleDashboard = false;
    bool IsControllerDisconnected = false;
    int MediaCenter = 0;
    int InactiveBackgroundApp = 0;
    bool FreeAspectRatio = false;
    int IsLostDevice = 0;
    int IsRestoringDevice = 0;
    int WasLostDevice = 0;
};
AppVars& GetAppVars();
// The defaults (the video-card preset and the level start write them).
AppVars& GetAppVarDefaults();
// Restores every setting to its default (tests).
void ResetAppVars();
