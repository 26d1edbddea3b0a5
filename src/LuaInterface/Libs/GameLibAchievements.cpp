// Game library: platform achievements and the profile and dashboard calls.
//
// An achievement is unlocked at most once per run; the first unlock may also
// open its travel-book entry by running a line of the game's own scripts.
// Profiles and the platform dashboard do not exist on this platform: their
// calls keep their fixed answers so that the menus written for them still run.
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/steam/SteamServices.h"

#include <lua.hpp>

#include <cstdio>

cIGvar ShowAchievements("ShowAchievements", 1, 0, "Show the travel-book entry of a newly unlocked achievement");

namespace {

// The unlocked and status masks hold 64 achievements.
const int kAchievementCount = 64;

bool CheckAchievement(const char* function, int n) {
    if (n >= 0 && n < kAchievementCount)
        return true;
    DebugPrintf("ERROR : Game.%s: achievement %d out of range (0..%d)\n", function, n, kAchievementCount - 1);
    return false;
}

int WriteAchievement(lua_State* L) {
    int n = 0;
    LuaReadArgs(L, "i", &n);
    if (!CheckAchievement("WriteAchievement", n))
        return 0;
    const bool unlocked = UnlockTrophyOnce(n);
    if (unlocked && ShowAchievements.GetValue() != 0) {
        char line[96];
        std::snprintf(line, sizeof(line), "TravelBook.NewEntry(\"Achievements\", \"%d\")", n);
        LuaDoString(L, line);
    }
    return LuaPushResults(L, "i", unlocked ? 1 : 0);
}

int RemoveAchievement(lua_State*) {
    return 0;
}

int IsAchievementUnlocked(lua_State* L) {
    int n = 0;
    LuaReadArgs(L, "i", &n);
    if (!CheckAchievement("IsAchievementUnlocked", n))
        return 0;
    return LuaPushResults(L, "i", GetAchievementState(n));
}

int SetAchievementStatusLua(lua_State* L) {
    int n = 0, value = 0;
    LuaReadArgs(L, "ii", &n, &value);
    if (CheckAchievement("SetAchievementStatus", n))
        SetAchievementStatus(n, value);
    return 0;
}

int CreateSaveProfile(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return 0;
}

int DeleteProfile(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return LuaPushResults(L, "i", 0);
}

int SetSaveProfile(lua_State* L) {
    const char *a = "", *b = "";
    LuaReadArgs(L, "ss", &a, &b);
    return LuaPushResults(L, "i", 0);
}

int DeselectProfile(lua_State* L) {
    LuaReadArgs(L, "");
    return 0;
}

int GetFreeBlocks(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "i", 50000);
}

int LaunchDashboard(lua_State* L) {
    int page = 0;
    LuaReadArgs(L, "i", &page);
    return 0;
}

const luaL_Reg kAchievementFunctions[] = {
    {"WriteAchievement", WriteAchievement},
    {"RemoveAchievement", RemoveAchievement},
    {"IsAchievementUnlocked", IsAchievementUnlocked},
    {"SetAchievementStatus", SetAchievementStatusLua},
    {"CreateSaveProfile", CreateSaveProfile},
    {"DeleteProfile", DeleteProfile},
    {"SetSaveProfile", SetSaveProfile},
    {"DeselectProfile", DeselectProfile},
    {"GetFreeBlocks", GetFreeBlocks},
    {"LaunchDashboard", LaunchDashboard},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GameLibAchievementFunctions() {
    return kAchievementFunctions;
}
