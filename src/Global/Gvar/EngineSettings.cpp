// Settings of the layers below the variable registry (memory pools, debug
// output, process settings, platform services, save cipher), declared here as variables over the storage those layers
// own, since the layers themselves cannot see the registry. Values their owner guards (a lock, an atomic, a range
// check) go through the owner's get/set pair.
#include "Global/Gvar/Gvar.h"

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
cIGvar ThreadAffinityGvar(
    "ThreadAffinity", 1, GetThreadAffinityVar,
    [](int value) {
        SetThreadAffinityVar(value);
        ApplyThreadAffinityChange();
    },
    0, "Thread affinity mask (0=all)");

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

} // namespace

int RegisterEngineSettings() {
    // The variables above linked themselves in when built; this call is the
    // reference that keeps this file in every program.
    return 1;
}
