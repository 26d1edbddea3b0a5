// The "Game" script library: one table filled by several parts.
//
// Game is the largest engine library, so its functions live in one file per
// theme (configuration and language texts, saves and achievements, clocks and
// numbers, and later entities, world queries, cameras ...). Each part hands
// its {name, function} array and its number constants to this file before the
// machine starts; the opener then puts every part into the one global table
// "Game". A part never edits another part: it calls GameLibAddFunctions from
// its own installer, which the application runs at start-up.
#pragma once

struct lua_State;
struct luaL_Reg;

struct GameLibConstant {
    const char* name;
    double value;
};

// Adds a part: an array ended by {nullptr, nullptr}. Adding the same array
// twice keeps one copy; arrays must live for the whole run.
void GameLibAddFunctions(const luaL_Reg* functions);
// Adds number constants: an array ended by {nullptr, 0}.
void GameLibAddConstants(const GameLibConstant* constants);

// Opens the table "Game" with every added part (the machine's opener).
void LuaOpenGameLib(lua_State* state);

// Adds the parts of this folder (configuration, language texts, logging,
// save variables, saves, achievements, clocks, scheduled calls, numbers) and
// installs the opener into the machine's "Game" slot.
void LuaInstallGameLibrary();

class cEntity;
// Drops a walking character onto the floor found within the distance below
// it, logs and leaves it where it is when there is none; false for any other entity.
bool SnapWalkCharToFloor(cEntity* entity, float distance);

// The application clock in seconds (Game.GetSysTime), installed by the
// application; a monotonic clock from the first call until then.
void GameLibSetAppClock(double (*now)());

// The parts of this folder, for the installer.
const luaL_Reg* GameLibConfigFunctions();
const luaL_Reg* GameLibLanguageFunctions();
const luaL_Reg* GameLibSaveFunctions();
const luaL_Reg* GameLibAchievementFunctions();
const luaL_Reg* GameLibClockFunctions();
// Entities, entity lists, ragdolls, object pools, map elements (also registers
// the native "MapElementsActivate").
const luaL_Reg* GameLibEntityFunctions();
// World queries and the aim choices.
const luaL_Reg* GameLibQueryFunctions();
// Cameras of the views, portals, sectors and material shader presets.
const luaL_Reg* GameLibCameraFunctions();
// Environment and sector presets.
const luaL_Reg* GameLibPresetFunctions();
// A material shader preset's value as its file writes it (false: none), and
// set from such a text (false, logged, nothing changed, when it does not parse).
bool MatShaderPresetParamText(int type, int preset, int param, char* out, int size);
bool SetMatShaderPresetParamText(int type, int preset, int param, const char* text);
// Debug bitmaps ("CreateDebugBitmap").
const luaL_Reg* GameLibDebugFunctions();
// The native "PrintMemBlockData" (the block pools' listing).
void RegisterDebugNatives();
// Zeroes the debris launch record (tests).
void GameLibResetDebrisRecord();
