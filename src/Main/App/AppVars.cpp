// The shell's settings and their by-name table.
#include "Main/App/AppVars.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "Main/App/AppServices.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"
#include "hud/ScorerSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace {

std::vector<AppVarRow>& Rows() {
    static std::vector<AppVarRow> rows;
    if (!rows.empty())
        return rows;
    AppVars& v = GetAppVars();
    AppVars& d = GetAppVarDefaults();
    RenderVars& r = GetRenderVars();
    RenderVars& rd = GetRenderVarDefaults();
    static int soundInitDefault = 1;
    static int splitDefault = 0;
    HudVars& h = GetHudVars();
    static HudVars hd;
#define ROW(name, type, field) rows.push_back(AppVarRow{#name, type, &v.field, &d.field})
#define RROW(name, type) rows.push_back(AppVarRow{#name, type, &r.name, &rd.name})
    ROW(VideoCardPower, APPVAR_INT, VideoCardPower);
    ROW(IsEyefinity, APPVAR_BOOL, IsEyefinity);
    ROW(iMap, APPVAR_TEXT, iMap);
    ROW(ModFileName, APPVAR_TEXT, ModFileName);
    ROW(ModPathName, APPVAR_TEXT, ModPathName);
    ROW(Viewer, APPVAR_INT, Viewer);
    ROW(PreloadMode, APPVAR_INT, PreloadMode);
    ROW(ToolMode, APPVAR_INT, ToolMode);
    ROW(LoserMode, APPVAR_INT, LoserMode);
    ROW(GameRecorder, APPVAR_INT, GameRecorder);
    ROW(LoadSaveVars, APPVAR_BOOL, LoadSaveVars);
    ROW(ForceReload, APPVAR_INT, ForceReload);
    ROW(NumLoadLevels, APPVAR_INT, NumLoadLevels);
    ROW(iLoadMsgString, APPVAR_INT, iLoadMsgString);
    ROW(LoadMsgString, APPVAR_TEXT, LoadMsgString);
    ROW(ReRunAtExitParams, APPVAR_TEXT, ReRunAtExitParams);
    ROW(Platform, APPVAR_TEXT, Platform);
    ROW(InGameMenu, APPVAR_INT, InGameMenu);
    ROW(DisableSkipSlot, APPVAR_INT, DisableSkipSlot);
    ROW(MaxTimeSlotSize, APPVAR_FLOAT, MaxTimeSlotSize);
    ROW(SmoothSlotTime, APPVAR_INT, SmoothSlotTime);
    ROW(WorldTimerSpeed, APPVAR_FLOAT, WorldTimerSpeed);
    ROW(TimeOutFunc, APPVAR_FUNC, TimeOutFunc);
    ROW(TimeOutTime, APPVAR_FLOAT, TimeOutTime);
    ROW(DrawNextFrame, APPVAR_INT, DrawNextFrame);
    ROW(FrameCounter, APPVAR_INT, FrameCounter);
    ROW(AfterDrawCallback, APPVAR_FUNC, AfterDrawCallback);
    ROW(SaveGameAfterDrawCallback, APPVAR_FUNC, SaveGameAfterDrawCallback);
    ROW(IsConsoleDashboard, APPVAR_BOOL, IsConsoleDashboard);
    ROW(IsControllerDisconnected, APPVAR_BOOL, IsControllerDisconnected);
    ROW(MediaCenter, APPVAR_INT, MediaCenter);
    ROW(InactiveBackgroundApp, APPVAR_INT, InactiveBackgroundApp);
    ROW(FreeAspectRatio, APPVAR_BOOL, FreeAspectRatio);
    ROW(IsLostDevice, APPVAR_INT, IsLostDevice);
    ROW(IsRestoringDevice, APPVAR_INT, IsRestoringDevice);
    ROW(WasLostDevice, APPVAR_INT, WasLostDevice);
    ROW(PlayingDLC, APPVAR_BOOL, PlayingDLC);
    RROW(FullScreen, APPVAR_INT);
    RROW(VideoWidth, APPVAR_INT);
    RROW(VideoHeight, APPVAR_INT);
    RROW(WindowWidth, APPVAR_INT);
    RROW(WindowHeight, APPVAR_INT);
    RROW(WindowPosX, APPVAR_INT);
    RROW(WindowPosY, APPVAR_INT);
    RROW(gvWindowMaximized, APPVAR_INT);
    RROW(gvWindowMinimized, APPVAR_INT);
    RROW(gvWindowHasFocus, APPVAR_INT);
    RROW(VSync, APPVAR_INT);
    RROW(RP_Antialias, APPVAR_INT);
    RROW(RP_Antialias_Menu, APPVAR_INT);
    RROW(RT_AmbientOcclusion, APPVAR_INT);
    RROW(R_ShadowMaps, APPVAR_INT);
    RROW(R_ShadowMapsSize, APPVAR_INT);
    RROW(R_Anisotropy, APPVAR_INT);
    RROW(RT_PixelMotionBlur, APPVAR_INT);
    RROW(R_ShadowMapsSelfBias, APPVAR_FLOAT);
    RROW(RT_AOIntensity, APPVAR_FLOAT);
    RROW(R_DrawFrame, APPVAR_INT);
    RROW(MaxMipCount, APPVAR_INT);
    RROW(CameraAspectRatio, APPVAR_FLOAT);
    RROW(PhysicalAspectRatio, APPVAR_FLOAT);
    RROW(RenderGameVersion, APPVAR_TEXT);
    RROW(RenderGameVersionInMenu, APPVAR_TEXT);
    RROW(RT_CopySharpen, APPVAR_FLOAT);
    rows.push_back(AppVarRow{"SoundInit", APPVAR_INT, &SoundInitVar(), &soundInitDefault});
    rows.push_back(AppVarRow{"SplitScreen", APPVAR_INT, &SplitScreenVar(), &splitDefault});
    rows.push_back(AppVarRow{"StickGameAActive", APPVAR_INT, &h.StickGameAActive, &hd.StickGameAActive});
    rows.push_back(AppVarRow{"StickGameBActive", APPVAR_INT, &h.StickGameBActive, &hd.StickGameBActive});
    rows.push_back(AppVarRow{"PlayerCharName", APPVAR_TEXT, &h.PlayerCharName, &h.PlayerCharNameDefault});
#undef ROW
#undef RROW
    return rows;
}

bool ParseInt(const char* text, int* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    *out = int(v);
    return true;
}

bool ParseFloat(const char* text, float* out) {
    char* end = nullptr;
    float v = std::strtof(text, &end);
    if (end == text)
        return false;
    *out = v;
    return true;
}

bool Assign(int type, void* target, const char* text) {
    switch (type) {
    case APPVAR_TEXT:
        *static_cast<std::string*>(target) = text;
        return true;
    case APPVAR_FUNC:
        static_cast<AppScriptFunc*>(target)->name = text;
        return true;
    case APPVAR_INT:
        return ParseInt(text, static_cast<int*>(target));
    case APPVAR_FLOAT:
        return ParseFloat(text, static_cast<float*>(target));
    case APPVAR_BOOL: {
        bool* b = static_cast<bool*>(target);
        if (!strcasecmp(text, "true")) {
            *b = true;
            return true;
        }
        if (!strcasecmp(text, "false")) {
            *b = false;
            return true;
        }
        int n = 0;
        if (!ParseInt(text, &n))
            return false;
        *b = n != 0;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool AppScriptFunc::CallOnce() {
    if (name.empty())
        return false;
    std::string text = name;
    name.clear();
    AppServiceCallScriptFunction(text.c_str());
    return true;
}

AppVars& GetAppVars() {
    static AppVars vars;
    return vars;
}

AppVars& GetAppVarDefaults() {
    static AppVars defaults;
    return defaults;
}

// The shell's settings as configuration variables over the same storage
// (values in GetAppVars, defaults in GetAppVarDefaults). SelectedLanguage is
// the language texts' own variable; PlayingDLC belongs to the script library.
namespace {

AppVars& V = GetAppVars();
AppVars& D = GetAppVarDefaults();

const char* FuncText(void* handle) {
    return static_cast<AppScriptFunc*>(handle)->name.c_str();
}
bool SetFuncText(void* handle, const char* text) {
    static_cast<AppScriptFunc*>(handle)->name = text;
    return true;
}

cIGvar VideoCardPowerGvar("VideoCardPower", &V.VideoCardPower, &D.VideoCardPower, GV_READONLY, "Video card power");
cBGvar IsEyefinityGvar("IsEyefinity", &V.IsEyefinity, &D.IsEyefinity, GV_COMMAND, "IsEyefinity");
cSGvar iMapGvar("iMap", &V.iMap, &D.iMap, GV_COMMAND, "The first map that will be loaded");
cSGvar ModFileNameGvar("ModFileName", &V.ModFileName, &D.ModFileName, GV_COMMAND, "Modification file name.");
cSGvar ModPathNameGvar("ModPathName", &V.ModPathName, &D.ModPathName, GV_COMMAND, "Modification path name.");
cIGvar ViewerGvar("Viewer", &V.Viewer, &D.Viewer, GV_COMMAND, " 0(default) : Normal game,  1 : Init Viewer");
cIGvar PreloadModeGvar("PreloadMode", &V.PreloadMode, &D.PreloadMode, 0,
                       " 0(default) : Normal game,  1 : Preload mode");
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
cBoundFuncGvar TimeOutFuncGvar("TimeOutFunc", &V.TimeOutFunc, FuncText, SetFuncText, 0,
                               "Time Out function to launch.\n");
cFGvar TimeOutTimeGvar("TimeOutTime", &V.TimeOutTime, &D.TimeOutTime, 0,
                       "Time Out time in seconds to launch the Function.");
cIGvar DrawNextFrameGvar("DrawNextFrame", &V.DrawNextFrame, &D.DrawNextFrame, 0,
                         "If the next frame will be drawed....");
cIGvar FrameCounterGvar("FrameCounter", &V.FrameCounter, &D.FrameCounter, 0, "Counts the number of frames rendered.");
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
cIGvar IsLostDeviceGvar("IsLostDevice", &V.IsLostDevice, &D.IsLostDevice, 0, "1=lost device");
cIGvar IsRestoringDeviceGvar("IsRestoringDevice", &V.IsRestoringDevice, &D.IsRestoringDevice, 0, "1=restoring device");
cIGvar WasLostDeviceGvar("WasLostDevice", &V.WasLostDevice, &D.WasLostDevice, 0, "1=lost device");

} // namespace

void ResetAppVars() {
    GetAppVars() = AppVars();
    GetAppVarDefaults() = AppVars();
    GetRenderVars() = RenderVars();
    GetRenderVarDefaults() = RenderVars();
    GetHudVars() = HudVars();
    SoundInitVar() = 1;
    SplitScreenVar() = 0;
}

const AppVarRow* FindAppVar(const char* name) {
    if (!name || !*name)
        return nullptr;
    for (const AppVarRow& row : Rows())
        if (!strcasecmp(row.name, name))
            return &row;
    return nullptr;
}

bool SetAppVarFromText(const char* name, const char* text, bool alsoDefault) {
    const AppVarRow* row = FindAppVar(name);
    if (!row || !text)
        return false;
    if (!Assign(row->type, row->value, text))
        return false;
    if (alsoDefault)
        Assign(row->type, row->defaultValue, text);
    return true;
}

std::string GetAppVarText(const char* name) {
    const AppVarRow* row = FindAppVar(name);
    if (!row)
        return "";
    char buf[64];
    switch (row->type) {
    case APPVAR_TEXT:
        return *static_cast<std::string*>(row->value);
    case APPVAR_FUNC:
        return static_cast<AppScriptFunc*>(row->value)->name;
    case APPVAR_INT:
        std::snprintf(buf, sizeof(buf), "%d", *static_cast<int*>(row->value));
        return buf;
    case APPVAR_FLOAT:
        std::snprintf(buf, sizeof(buf), "%g", *static_cast<float*>(row->value));
        return buf;
    case APPVAR_BOOL:
        return *static_cast<bool*>(row->value) ? "true" : "false";
    default:
        return "";
    }
}
