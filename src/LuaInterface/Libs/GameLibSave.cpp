// Game library: save variables, the save block and the configuration files.
//
// The storage work belongs to the save code; this part fixes what each
// script call passes and returns. Save and load results are numbers, never
// script errors. File names that scripts give for the plain save-variable
// files are names inside the user's save folder, never paths: anything that
// could reach another folder, or replace a file the game keeps there, is
// refused.
#include "Global/ConfigFile.h"
#include "Global/SaveVars/SaveVars.h"
#include "Input/IDevice/InputGvars.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/steam/SteamServices.h"
#include "platform/userfs/UserFolders.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The user folders also hold the player's profile, the recorded walks (the
// recording in use and every ".Input" file), the local store's folders and
// the local settings (where the configuration folder is the data folder):
// a script's file never replaces one, nor an atomic write's temporary file.
bool IsGameOwnedName(const char* name) {
    const char* const owned[] = {SaveProfileFileName(), GetInputFileName(), LocalConfigFileName(), "SteamCloud",
                                 "SteamStats"};
    for (const char* own : owned)
        if (own && strcasecmp(name, own) == 0)
            return true;
    const char* dot = std::strrchr(name, '.');
    long pid = 0;
    return (dot && strcasecmp(dot, ".Input") == 0) || IsAtomicTempName(name, &pid);
}

// The path of a script's save file, or "" (logged) for a name that is not a
// plain file name or when there is no user folder.
std::string ScriptSavePath(const char* function, const char* name) {
    if (!IsPlainFileName(name)) {
        DebugPrintf("ERROR : Game.%s: '%s' is not a file name of the save folder\n", function, name);
        return std::string();
    }
    if (IsGameOwnedName(name)) {
        DebugPrintf("ERROR : Game.%s: '%s' is the game's own file of the save folder\n", function, name);
        return std::string();
    }
    const std::string folder = GetGameUserFolder(GetUserDataDir(), true);
    if (folder.empty()) {
        DebugPrintf("ERROR : Game.%s: no user save folder\n", function);
        return std::string();
    }
    return folder + "/" + name;
}

int CreateSaveVarLua(lua_State* L) {
    const char *name = "", *value = "";
    LuaReadArgs(L, "ss", &name, &value);
    return LuaPushResults(L, "i", CreateSaveVar(name, value, 'S') ? 1 : 0);
}

int SetSaveVarLua(lua_State* L) {
    const char *name = "", *value = "";
    LuaReadArgs(L, "ss", &name, &value);
    return LuaPushResults(L, "i", SetSaveVar(name, value, 'S') ? 1 : 0);
}

int GetSaveVar(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    const char* value = GetSaveVarValue(name);
    return value ? LuaPushResults(L, "s", value) : 0;
}

int IncSaveVarLua(lua_State* L) {
    const char* name = "";
    int step = 1;
    LuaReadArgs(L, "s|i", &name, &step);
    return LuaPushResults(L, "i", IncSaveVar(name, step));
}

int DelSaveVars(lua_State* L) {
    const char* name = "";
    bool prefix = true;
    LuaReadArgs(L, "s|b", &name, &prefix);
    DeleteSaveVars(name, prefix);
    return 0;
}

int GetSaveVarObj(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cSaveVar* var = FindSaveVar(name);
    return var ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(var)) : 0;
}

int GetFirstVarObj(lua_State* L) {
    LuaReadArgs(L, "");
    cSaveVar* var = GetFirstSaveVar();
    return var ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(var)) : 0;
}

int SaveGameVars(lua_State* L) {
    const char *name = "", *tag = "Quell SaveGame";
    LuaReadArgs(L, "s|s", &name, &tag);
    const std::string path = ScriptSavePath("SaveGameVars", name);
    return LuaPushResults(L, "i", !path.empty() && SaveSaveVarsFile(path.c_str(), tag) ? 1 : 0);
}

int LoadGameVars(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    const std::string path = ScriptSavePath("LoadGameVars", name);
    return LuaPushResults(L, "i", !path.empty() && LoadSaveVarsFile(path.c_str()) ? 1 : 0);
}

int HardSave(lua_State* L, bool background) {
    const char* unused = "";
    LuaReadArgs(L, "|s", &unused);
    return LuaPushResults(L, "i", RequestHardSave(background));
}

int HardSaveGame(lua_State* L) {
    return HardSave(L, false);
}
int HardSaveGameBackground(lua_State* L) {
    return HardSave(L, true);
}

int HardLoadGame(lua_State* L) {
    const char* unused = "";
    LuaReadArgs(L, "|s", &unused);
    return LuaPushResults(L, "i", LoadSaveBlock());
}

int SoftSaveConfigLua(lua_State* L) {
    return LuaPushResults(L, "b", int(SoftSaveConfig()));
}

int SoftLoadConfigLua(lua_State* L) {
    return LuaPushResults(L, "b", int(SoftLoadConfig()));
}

int SoftSaveAutoSaveLua(lua_State* L) {
    return LuaPushResults(L, "b", int(SoftSaveAutoSave()));
}

int SoftLoadAutoSave(lua_State* L) {
    return LuaPushResults(L, "b", int(LoadSaveVarsFromBlock()));
}
int SoftCompareConfigLua(lua_State* L) {
    return LuaPushResults(L, "b", int(SoftCompareConfig()));
}
int CompareConfigLua(lua_State* L) {
    return LuaPushResults(L, "b", int(CompareConfig()));
}

int ResetGVarsToDefaultLua(lua_State*) {
    ResetGVarsToDefault();
    return 0;
}

int SaveConfigLua(lua_State* L) {
    LuaReadArgs(L, "");
    SaveConfig();
    return LuaPushResults(L, "i", 1);
}

int GetSaveGamesList(lua_State* L) {
    lua_newtable(L);
    return 1;
}

const luaL_Reg kSaveFunctions[] = {
    {"CreateSaveVar", CreateSaveVarLua},
    {"SetSaveVar", SetSaveVarLua},
    {"GetSaveVar", GetSaveVar},
    {"IncSaveVar", IncSaveVarLua},
    {"DelSaveVars", DelSaveVars},
    {"GetSaveVarObj", GetSaveVarObj},
    {"GetFirstVarObj", GetFirstVarObj},
    {"SaveGameVars", SaveGameVars},
    {"LoadGameVars", LoadGameVars},
    {"HardSaveGame", HardSaveGame},
    {"HardSaveGameBackground", HardSaveGameBackground},
    {"HardLoadGame", HardLoadGame},
    {"SoftSaveConfig", SoftSaveConfigLua},
    {"SoftLoadConfig", SoftLoadConfigLua},
    {"SoftSaveAutoSave", SoftSaveAutoSaveLua},
    {"SoftLoadAutoSave", SoftLoadAutoSave},
    {"SoftCompareConfig", SoftCompareConfigLua},
    {"CompareConfig", CompareConfigLua},
    {"ResetGVarsToDefault", ResetGVarsToDefaultLua},
    {"SaveConfig", SaveConfigLua},
    {"GetSaveGamesList", GetSaveGamesList},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* GameLibSaveFunctions() {
    return kSaveFunctions;
}
