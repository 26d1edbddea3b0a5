// The Game library's environment and sector presets.
//
// Level scripts create the environment presets and fill them with
// properties, start the manager, force a preset with a blend time and hand
// the choice back to the cameras; they create sector presets from the
// level's sectors and layers, read them from the shared tag stream and force
// one by name.
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/SectorPresets.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <string>
#include <vector>

#include <lua.hpp>

namespace {

// Lua bindings over two managers, one for environment presets and one for sector presets, fetched
// through their getters on each use, so this code holds no preset state of its own. A binding
// reads its arguments with LuaReadArgs, calls its manager and returns how many results it pushed,
// 0 when it only acts. Preset objects reach Lua through one push helper and preset names through a
// table builder. Loading sector presets takes its input from the shared single table instead of
// from arguments, so that table must name a file before the call.
int PushObject(lua_State* L, cBaseScriptType* object) {
    return LuaPushResults(L, "o", object);
}

// Leaves one new table on top of the stack. Lua arrays count from 1, so names[0] goes to key 1.
// Index -2 is the table because the string lies above it, and lua_rawseti pops that string, which
// keeps the stack level. No names give an empty table, not nil.
void PushNameTable(lua_State* L, const std::vector<std::string>& names) {
    lua_newtable(L);
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushstring(L, names[i].c_str());
        lua_rawseti(L, -2, int(i + 1));
    }
}

// Environment --------------------------------------------------------------------------------

int CreateEnviromentPreset(lua_State* L) {
    const char* name = "";
    bool scene = false;
    LuaReadArgs(L, "sb", &name, &scene);
    return PushObject(L, GetEnvironmentPresetManager()->CreatePreset(name, scene));
}

// Scripts pass the index as a float; LuaNumberToInt settles how it becomes an int.
int GetEnviromentPreset(lua_State* L) {
    float index = 0;
    LuaReadArgs(L, "f", &index);
    return PushObject(L, GetEnvironmentPresetManager()->GetPresetByIndex(LuaNumberToInt(index)));
}

int GetEnviromentPresetCount(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "i", GetEnvironmentPresetManager()->GetPresetCount());
}

int ForceEnviromentPreset(lua_State* L) {
    const char* name = "";
    float time = 0;
    LuaReadArgs(L, "sf", &name, &time);
    GetEnvironmentPresetManager()->SetPreset(name, time);
    return 0;
}

// Clearing is a SetPreset call with the name "NONE", so the release takes a time just as forcing
// does.
int ClearForcedEnviromentPreset(lua_State* L) {
    float time = 0;
    LuaReadArgs(L, "f", &time);
    GetEnvironmentPresetManager()->SetPreset("NONE", time);
    return 0;
}

int InitializeEnviroment(lua_State* L) {
    LuaReadArgs(L, "");
    GetEnvironmentPresetManager()->Initialize();
    return 0;
}

// The three numbers arrive as one vector, whose elements 0, 1 and 2 are passed on in that order.
int AddMinMaxStepValues(lua_State* L) {
    const char* name = "";
    float* v = nullptr;
    LuaReadArgs(L, "sv", &name, &v);
    GetEnvironmentPresetManager()->AddMinMaxStep(name, v[0], v[1], v[2]);
    return 0;
}

// Sectors ------------------------------------------------------------------------------------

int CreateSectorPreset(lua_State* L) {
    const char* name = "";
    bool scene = false;
    // The bar makes scene optional here, false when left out; CreateEnviromentPreset requires it.
    LuaReadArgs(L, "s|b", &name, &scene);
    return PushObject(L, GetSectorPresetManager()->CreatePreset(name, scene));
}

int GetSectorPreset(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return PushObject(L, GetSectorPresetManager()->FindPreset(name));
}

int GetSectorPresetNames(lua_State* L) {
    LuaReadArgs(L, "");
    PushNameTable(L, GetSectorPresetManager()->GetPresetNames());
    // PushNameTable has already pushed the table, so the result count is given by hand.
    return 1;
}

int GetSectorLayer(lua_State* L) {
    const char *preset = "", *sector = "", *layer = "";
    LuaReadArgs(L, "sss", &preset, &sector, &layer);
    return PushObject(L, GetSectorPresetManager()->GetLayer(preset, sector, layer));
}

int ApplySectorPreset(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    GetSectorPresetManager()->SetForcedPreset(name);
    return 0;
}

// Reads the file the shared tag stream names (its "TargetFile").
int LoadSectorPreset(lua_State* L) {
    LuaReadArgs(L, "");
    cSingleTable& table = SharedSingleTable();
    // Copied before LoadFile works on the same table. The null test matters because a std::string
    // must not be built from a null pointer.
    const std::string file = table.TargetFile.c_str() ? table.TargetFile.c_str() : "";
    // A failed load is logged and returns nothing to the script; the sector manager is not called.
    if (!table.LoadFile()) {
        DebugPrintf("Error in %s\n", file.c_str());
        return 0;
    }
    GetSectorPresetManager()->LoadPresets(table, file.c_str());
    // LoadPresets is handed the table, so its input is released only after that call returns.
    table.FreeInput();
    return 0;
}

// The null pair marks the end of the list, so new entries go before it.
const luaL_Reg kFunctions[] = {{"CreateEnviromentPreset", CreateEnviromentPreset},
                               {"GetEnviromentPreset", GetEnviromentPreset},
                               {"GetEnviromentPresetCount", GetEnviromentPresetCount},
                               {"ForceEnviromentPreset", ForceEnviromentPreset},
                               {"ClearForcedEnviromentPreset", ClearForcedEnviromentPreset},
                               {"InitializeEnviroment", InitializeEnviroment},
                               {"AddMinMaxStepValues", AddMinMaxStepValues},
                               {"CreateSectorPreset", CreateSectorPreset},
                               {"GetSectorPreset", GetSectorPreset},
                               {"GetSectorPresetNames", GetSectorPresetNames},
                               {"GetSectorLayer", GetSectorLayer},
                               {"ApplySectorPreset", ApplySectorPreset},
                               {"LoadSectorPreset", LoadSectorPreset},
                               {nullptr, nullptr}};

} // namespace

const luaL_Reg* GameLibPresetFunctions() {
    return kFunctions;
}
