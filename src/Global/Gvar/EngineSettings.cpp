// Settings of the layers below the variable registry (memory pools, debug
// output, process settings, platform services, save cipher, render device),
// declared here as variables over the storage those layers own, since the
// layers themselves cannot see the registry. Values their owner guards (a
// lock, an atomic, a range check) go through the owner's get/set pair.
#include "Global/Gvar/Gvar.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugVars.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/savecipher/SaveCipher.h"
#include "platform/steam/SteamServices.h"

namespace {

// Memory pools
cIGvar FixMemBlockToleranceGvar("FixMemBlockTolerance", 0, GetFixMemBlockTolerance, SetFixMemBlockTolerance, 0,
                                "in steps of 4 bytes the tolerance to waste memory blocks");

// Debug output
cIGvar DebugGvar("debug", 0, GetDebugLevel, SetDebugLevel, GV_COMMAND,
                 "0 = Nothing, 1 = Something, 2 = Everything, 3 = Everything and much more");
cFGvar DebugLineArrowLGvar("DebugLineArrowL", 5.0f, GetDebugLineArrowL, SetDebugLineArrowL, 0,
                           "Size of the debug line arrow");
cFGvar DebugLineArrowHGvar("DebugLineArrowH", 30.0f, GetDebugLineArrowH, SetDebugLineArrowH, 0,
                           "Size of the debug line arrow");

// Process settings
cSGvar ProcessPriorityGvar(
    "ProcessPriority", "Normal", [] { return GetProcessPriorityVar(); },
    [](const char* text) {
        SetProcessPriorityVar(text);
        return true;
    },
    0, "Process priority class");
cIGvar ThreadAffinityGvar("ThreadAffinity", 1, GetThreadAffinityVar, SetThreadAffinityVar, 0,
                          "Thread affinity mask (0=all)");

// The save cipher's key: write-only, never listed or stored; its built-in
// value stays inside the cipher.
cSGvar SaveCipherKeyGvar(
    "SaveCipherKey", "", [] { return std::string(); }, [](const char* text) { return SetSaveCipherKey(text); },
    GV_SECRET, "Key of the save cipher");

// Platform services. The achievement masks are unsigned words; the
// variables see them as the same bits in a signed int.
SteamVars& S = GetSteamVars();
cBGvar UseSteamCloudGvar(
    "UseSteamCloud", true, [] { return GetSteamVars().UseSteamCloud.load(); },
    [](bool on) { GetSteamVars().UseSteamCloud.store(on); }, GV_COMMAND, "Use Steam cloud");
cBGvar SteamInitializedGvar("SteamInitialized", &S.SteamInitialized, 0, "Steam has been initalized");
cBGvar SteamAchievementsInitializedGvar("SteamAchievementsInitialized", &S.SteamAchievementsInitialized, 0,
                                        "Steam achievements data has been initalized");
cBGvar SteamOverlayActivatedGvar("SteamOverlayActivated", &S.SteamOverlayActivated, 0, "SteamOverlay is visible");
cBGvar IsSteamOverlayEnabledGvar("IsSteamOverlayEnabled", &S.IsSteamOverlayEnabled, 0, "SteamOverlay can be activated");
cIGvar SteamVersionGvar("SteamVersion", &S.SteamVersion, 0, "Number saved in Stat version on Steam");
cIGvar ConfigVersionGvar("ConfigVersion", &S.ConfigVersion, GV_PRG_CFG, "Number saved in config file");
cIGvar UnlockedAchievements1Gvar("UnlockedAchievements1", reinterpret_cast<int*>(&S.UnlockedAchievements1), GV_CONSOLE,
                                 "Achievements 1 unlocked");
cIGvar UnlockedAchievements2Gvar("UnlockedAchievements2", reinterpret_cast<int*>(&S.UnlockedAchievements2), GV_CONSOLE,
                                 "Achievements 2 unlocked");
cIGvar Achievements1StatusGvar("Achievements1Status", reinterpret_cast<int*>(&S.Achievements1Status), GV_CONSOLE,
                               "Achievements 1 status");
cIGvar Achievements2StatusGvar("Achievements2Status", reinterpret_cast<int*>(&S.Achievements2Status), GV_CONSOLE,
                               "Achievements 2 status");

// Render device: values and the defaults the video-card presets write.
RenderVars& R = GetRenderVars();
RenderVars& RD = GetRenderVarDefaults();
#define RENDER_INT(name, flags, text) cIGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
#define RENDER_FLOAT(name, flags, text) cFGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
#define RENDER_TEXT(name, flags, text) cSGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
RENDER_INT(FullScreen, GV_PRG_CFG, "Full screen");
RENDER_INT(VideoWidth, GV_PRG_CFG, "Video width");
RENDER_INT(VideoHeight, GV_PRG_CFG, "Video height");
RENDER_INT(WindowWidth, GV_PRG_CFG, "Window width");
RENDER_INT(WindowHeight, GV_PRG_CFG, "Window height");
RENDER_INT(WindowPosX, GV_PRG_CFG, "Window position");
RENDER_INT(WindowPosY, GV_PRG_CFG, "Window position");
RENDER_INT(gvWindowMaximized, GV_PRG_CFG, "Window maximized");
RENDER_INT(gvWindowMinimized, 0, "Window minimized");
RENDER_INT(gvWindowHasFocus, 0, "Window has focus");
RENDER_INT(RP_Antialias, GV_PRG_CFG, "Antialias");
RENDER_INT(RP_Antialias_Menu, GV_PRG_CFG, "Antialias in menu");
RENDER_INT(RT_AmbientOcclusion, GV_PRG_CFG, "Ambient occlusion");
RENDER_INT(R_ShadowMaps, GV_PRG_CFG, "Shadow maps");
RENDER_INT(R_ShadowMapsSize, GV_PRG_CFG, "Shadow map size");
RENDER_INT(R_Anisotropy, GV_PRG_CFG, "Anisotropy");
RENDER_INT(RT_PixelMotionBlur, GV_PRG_CFG, "Pixel motion blur");
RENDER_FLOAT(R_ShadowMapsSelfBias, 0, "Shadow map self bias");
RENDER_FLOAT(RT_AOIntensity, 0, "Ambient occlusion intensity");
RENDER_INT(R_DrawFrame, 0, "Next frame will be presented");
RENDER_INT(MaxMipCount, GV_PRG_CFG, "Max mip count");
RENDER_FLOAT(CameraAspectRatio, 0, "Camera aspect ratio");
RENDER_FLOAT(PhysicalAspectRatio, 0, "Physical aspect ratio");
RENDER_TEXT(RenderGameVersion, 0, "Render game version");
RENDER_TEXT(RenderGameVersionInMenu, 0, "Render game version in menu");
RENDER_FLOAT(RT_CopySharpen, 0, "Copy sharpen");
#undef RENDER_INT
#undef RENDER_FLOAT
#undef RENDER_TEXT

} // namespace

int RegisterEngineSettings() {
    // The variables above linked themselves in when built; this call is the
    // reference that keeps this file in every program.
    return 1;
}
