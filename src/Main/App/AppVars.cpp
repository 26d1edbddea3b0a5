// The shell's settings.
#include "Main/App/AppVars.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "Main/App/AppServices.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"
#include "hud/ScorerSystem.h"

#include <cstdio>

// The hook's outcome is not reported: true means only that a name was set and handed on, even if
// callScriptFunction is empty or finds no such function.
bool AppScriptFunc::CallOnce() {
    if (name.empty())
        return false;
    // The name is copied and cleared before the call, because the script may store a new name in
    // this same setting. Clearing afterwards would erase that request, and passing name.c_str()
    // itself would leave the callee with a pointer that the assignment can invalidate.
    std::string text = name;
    name.clear();
    AppServiceCallScriptFunction(text.c_str());
    return true;
}

// A function-local static is built on first use, so the references and variables below, which are
// set up during static initialisation, bind to a finished object.
AppVars& GetAppVars() {
    static AppVars vars;
    return vars;
}

// A second, separate AppVars with the same starting values: writing a default here leaves the
// current value in GetAppVars alone, and the reverse.
AppVars& GetAppVarDefaults() {
    static AppVars defaults;
    return defaults;
}

// The shell's settings as configuration variables over the same storage
// (values in GetAppVars, defaults in GetAppVarDefaults). SelectedLanguage is
// the language texts' own variable; PlayingDLC belongs to the script library.
namespace {

// V and D must stay above the variables: objects in one source file are initialised in order of
// definition, and each variable below takes addresses through them.
AppVars& V = GetAppVars();
AppVars& D = GetAppVarDefaults();

// The handle must be the address of an AppScriptFunc, as the cast is unchecked. The returned
// pointer refers to the setting's own string and holds only until the name next changes.
const char* FuncText(void* handle) {
    return static_cast<AppScriptFunc*>(handle)->name.c_str();
}
// Takes any non-null text without checking that such a function exists; the name is looked up only
// when it is called. An empty text switches the setting off, as IsSet then gives false.
bool SetFuncText(void* handle, const char* text) {
    static_cast<AppScriptFunc*>(handle)->name = text;
    return true;
}

// Read-only applies to access through the configuration variable; C++ code can still write the
// field in AppVars directly.
cIGvar VideoCardPowerGvar("VideoCardPower", &V.VideoCardPower, &D.VideoCardPower, GV_READONLY, "Video card power");
cBGvar IsEyefinityGvar("IsEyefinity", &V.IsEyefinity, &D.IsEyefinity, GV_COMMAND, "IsEyefinity");
cSGvar iMapGvar("iMap", &V.iMap, &D.iMap, GV_COMMAND, "The first map that will be loaded");
cSGvar ModFileNameGvar("ModFileName", &V.ModFileName, &D.ModFileName, GV_COMMAND, "Modification file name.");
cSGvar ModPathNameGvar("ModPathName", &V.ModPathName, &D.ModPathName, GV_COMMAND, "Modification path name.");
cIGvar ViewerGvar("Viewer", &V.Viewer, &D.Viewer, GV_COMMAND, " 0(default) : Normal game,  1 : Init Viewer");
cIGvar PreloadModeGvar("PreloadMode", &V.PreloadMode, &D.PreloadMode, 0,
                       " 0(default) : Normal game,  1 : Preload mode");
// Other code compares this with exact values: luaStart passes on whether it equals 1 to start the
// editor host, while createInputDevices opens the mouse only when it is 0.
cIGvar ToolModeGvar("ToolMode", &V.ToolMode, &D.ToolMode, GV_COMMAND, " 0(default) : Normal game,  1 : Tool mode");
cIGvar LoserModeGvar("LoserMode", &V.LoserMode, &D.LoserMode, GV_COMMAND,
                     " 1 for losers (default), 0 for real experts.");
cIGvar GameRecorderGvar(
    "GameRecorder", &V.GameRecorder, &D.GameRecorder, GV_COMMAND,
    " 0 (default): none,  1: record,  2: playback, 3: playback frame to frame (not to be used by the user)");
cBGvar LoadSaveVarsGvar("LoadSaveVars", &V.LoadSaveVars, &D.LoadSaveVars, 0,
                        "true if the next level will load de variables.");
cIGvar ForceReloadGvar("ForceReload", &V.ForceReload, &D.ForceReload, 0,
                       " if set to 1, the nex level will be fully reloaded.");
cIGvar NumLoadLevelsGvar("NumLoadLevels", &V.NumLoadLevels, &D.NumLoadLevels, 0, "Number of times of level loads.");
cIGvar iLoadMsgStringGvar("iLoadMsgString", &V.iLoadMsgString, &D.iLoadMsgString, GV_CONSOLE,
                          "Loading Message Counter\n");
cSGvar LoadMsgStringGvar("LoadMsgString", &V.LoadMsgString, &D.LoadMsgString, 0, "Message that is show while loading");
cSGvar ReRunAtExitParamsGvar("ReRunAtExitParams", &V.ReRunAtExitParams, &D.ReRunAtExitParams, 0,
                             "empty string is not rerun. else... the parameters.");
cSGvar PlatformGvar("Platform", &V.Platform, &D.Platform, 0, "Current running platform.");
cIGvar InGameMenuGvar("InGameMenu", &V.InGameMenu, &D.InGameMenu, 0, "Indicates whether the in-game menu is active");
cIGvar DisableSkipSlotGvar("DisableSkipSlot", &V.DisableSkipSlot, &D.DisableSkipSlot, 0,
                           "Don't skip slots in low framerates (0/1)");
cFGvar MaxTimeSlotSizeGvar("MaxTimeSlotSize", &V.MaxTimeSlotSize, &D.MaxTimeSlotSize, 0, "MaxTimeSlotSize");
cIGvar SmoothSlotTimeGvar("SmoothSlotTime", &V.SmoothSlotTime, &D.SmoothSlotTime, 0, "SmoothSlotTime");
cFGvar WorldTimerSpeedGvar("WorldTimerSpeed", &V.WorldTimerSpeed, &D.WorldTimerSpeed, 0,
                           "Time of the world (must be used only for debuging purposes.");
// Attaches the bounds 0 to 100 to the variable above, so it must follow it. The field is a plain
// float, so a direct write to V.WorldTimerSpeed does not pass through this range.
GvarRange WorldTimerSpeedRange(WorldTimerSpeedGvar, 0.0f, 100.0f);
// Function settings are reached through the two text helpers, with the setting's address as
// handle. No default storage is passed, so D.TimeOutFunc is not tied to this variable.
cBoundFuncGvar TimeOutFuncGvar("TimeOutFunc", &V.TimeOutFunc, FuncText, SetFuncText, 0,
                               "Time Out function to launch.\n");
cFGvar TimeOutTimeGvar("TimeOutTime", &V.TimeOutTime, &D.TimeOutTime, 0,
                       "Time Out time in seconds to launch the Function.");
cIGvar DrawNextFrameGvar("DrawNextFrame", &V.DrawNextFrame, &D.DrawNextFrame, 0,
                         "If the next frame will be drawed....");
// The engine's own count: read-only to the console, scripts and settings.
cIGvar FrameCounterGvar("FrameCounter", &V.FrameCounter, &D.FrameCounter, GV_READONLY,
                        "Counts the number of frames rendered.");
cBoundFuncGvar AfterDrawCallbackGvar("AfterDrawCallback", &V.AfterDrawCallback, FuncText, SetFuncText, 0,
                                     "This function will be called after draw and reseted.");
cBoundFuncGvar SaveGameAfterDrawCallbackGvar("SaveGameAfterDrawCallback", &V.SaveGameAfterDrawCallback, FuncText,
                                             SetFuncText, 0, "This function will be called after draw and reseted.");
cBGvar IsConsoleDashboardGvar("IsConsoleDashboard", &V.IsConsoleDashboard, &D.IsConsoleDashboard, 0,
                              "true if the console dashboard is activated.");
cBGvar IsControllerDisconnectedGvar("IsControllerDisconnected", &V.IsControllerDisconnected,
                                    &D.IsControllerDisconnected, 0, "true if the main controller is disconnected.");
cIGvar MediaCenterGvar("MediaCenter", &V.MediaCenter, &D.MediaCenter, GV_COMMAND,
                       "non zero if media center is initialized");
cIGvar InactiveBackgroundAppGvar("InactiveBackgroundApp", &V.InactiveBackgroundApp, &D.InactiveBackgroundApp, 0,
                                 "1=application inactive in background");
cBGvar FreeAspectRatioGvar("FreeAspectRatio", &V.FreeAspectRatio, &D.FreeAspectRatio, GV_COMMAND, "Free Aspect Ratio");
// InstallLandedServices also gives the addresses of this flag and the next two to the render
// device host, so the console, the shell and the render side share the same integers.
cIGvar IsLostDeviceGvar("IsLostDevice", &V.IsLostDevice, &D.IsLostDevice, 0, "1=lost device");
cIGvar IsRestoringDeviceGvar("IsRestoringDevice", &V.IsRestoringDevice, &D.IsRestoringDevice, 0, "1=restoring device");
// Separate from IsLostDevice despite the same description: the movie queue asks for each through
// its own hook.
cIGvar WasLostDeviceGvar("WasLostDevice", &V.WasLostDevice, &D.WasLostDevice, 0, "1=lost device");

} // namespace

// Assigns into the existing objects instead of replacing them, so V, D and the addresses held by
// the variables stay valid. The defaults are restored as well, since presets and the level start
// may have changed them.
void ResetAppVars() {
    GetAppVars() = AppVars();
    GetAppVarDefaults() = AppVars();
    GetRenderVars() = RenderVars();
    GetRenderVarDefaults() = RenderVars();
    GetHudVars() = HudVars();
    // These two settings lie outside the structs assigned above, so their values are written out
    // here.
    SoundInitVar() = 1;
    SplitScreenVar() = 0;
}
