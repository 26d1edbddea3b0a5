// Opening the "Game" table from its parts (see GameLib.h).
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/Libs/GameLibApp.h"

#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

namespace {

// Parts are few and fixed at start-up: plain arrays, no allocation.
const int kMaxParts = 32;
// Only the pointers are stored, not the entries, and only the slots below the count are filled.
const luaL_Reg* g_functionParts[kMaxParts];
int g_functionPartCount = 0;
const GameLibConstant* g_constantParts[kMaxParts];
int g_constantPartCount = 0;

// The entry with a null name ends the list; the opener's loop stops there, so new constants go
// above it.
const GameLibConstant kGameConstants[] = {
    {"LIGHT_MODE_POINT", 0},
    {"LIGHT_MODE_SPOT", 1},
    {"LIGHT_MODE_BOX", 2},
    {"HARD_SAVE_OK", 0},
    {"HARD_SAVE_FILE_NOT_FOUND", 1},
    {"HARD_SAVE_FILE_CORRUPT", 2},
    {"SELECTED_OFF", 0},
    {"SELECTED_SIGHT", 1},
    {"SELECTED_USE", 2},
    {"SELECTED_HINT", 3},
    {"VISIBLE_COLLISION_MASK", 6},
    {"CAMERA_COLLISION_MASK", 14},
    {"LOGIC_COLLISION_MASK", 1034},
    {"CHAR_COLLISION_MASK", 1050},
    {"AI3D_COLLISION_MASK", 1354},
    {"AI2D_COLLISION_MASK", 1274},
    {"AI_COLLISION_MASK", 1530},
    {nullptr, 0},
};

} // namespace

// Parts are compared by address, not by content. The duplicate test comes before the room test, so
// adding a known part to a full list stays silent.
void GameLibAddFunctions(const luaL_Reg* functions) {
    if (!functions)
        return;
    for (int i = 0; i < g_functionPartCount; ++i)
        if (g_functionParts[i] == functions)
            return;
    // Indices 0 to 31 can be used, so a 33rd part is logged and dropped while the earlier 32 stay.
    if (g_functionPartCount == kMaxParts) {
        DebugPrintf("ERROR : Game library has no room for another part\n");
        return;
    }
    g_functionParts[g_functionPartCount++] = functions;
}

void GameLibAddConstants(const GameLibConstant* constants) {
    if (!constants)
        return;
    for (int i = 0; i < g_constantPartCount; ++i)
        if (g_constantParts[i] == constants)
            return;
    if (g_constantPartCount == kMaxParts) {
        DebugPrintf("ERROR : Game library has no room for more constants\n");
        return;
    }
    g_constantParts[g_constantPartCount++] = constants;
}

void LuaOpenGameLib(lua_State* state) {
    // luaL_openlib reuses the table registered under the name, so every part
    // lands in the same "Game" table.
    static const luaL_Reg kEmpty[] = {{nullptr, nullptr}};
    // Opening with an empty list first makes the table exist even when no part was added.
    LuaOpenLibrary(state, "Game", kEmpty);
    for (int i = 0; i < g_functionPartCount; ++i)
        LuaOpenFiniteLibrary(state, "Game", g_functionParts[i]);
    // The constants come after all functions, each list being walked up to its null name.
    for (int i = 0; i < g_constantPartCount; ++i)
        for (const GameLibConstant* c = g_constantParts[i]; c->name; ++c)
            LuaSetLibraryConstant(state, "Game", c->name, c->value);
}

// This only fills the lists and stores the opener. The lists are read when LuaOpenGameLib runs, so
// a part added after that stays out of the table until the next opening. Running the installer
// twice adds no part twice, since known arrays are skipped.
void LuaInstallGameLibrary() {
    GameLibAddFunctions(GameLibConfigFunctions());
    GameLibAddFunctions(GameLibLanguageFunctions());
    GameLibAddFunctions(GameLibSaveFunctions());
    GameLibAddFunctions(GameLibAchievementFunctions());
    GameLibAddFunctions(GameLibClockFunctions());
    GameLibAddFunctions(GameLibEntityFunctions());
    GameLibAddFunctions(GameLibQueryFunctions());
    GameLibAddFunctions(GameLibCameraFunctions());
    GameLibAddFunctions(GameLibPresetFunctions());
    GameLibAddFunctions(GameLibDebugFunctions());
    GameLibAddFunctions(GameLibAppFunctions());
    RegisterDebugNatives();
    GameLibAddConstants(kGameConstants);
    LuaSetLibraryOpener(LUA_LIB_Game, LuaOpenGameLib);
}
