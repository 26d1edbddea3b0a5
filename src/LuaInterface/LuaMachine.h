// The script machine: the one Lua 5.1 state of the running level.
//
// LuaStart creates it when a level starts (and once in preload mode), opens
// the standard and engine libraries, and runs the start module; LuaClose ends
// it at the level reset, so script globals never survive a level change.
// Every engine routine that talks to scripts first tests GetLuaState(). A
// module is loaded from the precompiled bundle, else from the packs, else from
// its loose source (recompiled when newer); its chunk fills a fresh global
// table named after it and then its main() runs in a protected call. No script
// error ever leaves this file as anything but a result and a report.
#pragma once

#include <cstddef>

struct lua_State;

// The machine, null when none exists.
lua_State* GetLuaState();
// Counts machine starts, so that state kept for an old machine can be told apart.
unsigned LuaGetMachineGeneration();

void LuaStart();
void LuaClose();
void LuaCollectGarbageStep();
bool LoadScriptModule(lua_State* state, const char* path, const char* moduleName, bool runMain);

// Last script error text (255 characters at most), shown by the frame.
const char* LuaGetLastError();
void LuaSetLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Console hooks read by the console executor. They hold the executor's
// fallback until the first machine starts and are null after a close.
typedef void (*LuaConsoleHook)(const char* text);
LuaConsoleHook LuaGetConsoleLineHook();
LuaConsoleHook LuaGetQuickConsoleHook();
// The executor's not-executable report, installed until a machine starts.
void LuaSetConsoleFallback(LuaConsoleHook fallback);
void RunConsoleLine(const char* text);
void RunQuickConsole(const char* text);

// Engine libraries are opened in a fixed order of slots. A library folder
// installs its opener at start-up; an empty slot is skipped.
typedef void (*LuaLibraryOpener)(lua_State* state);
enum LuaLibrarySlot {
    LUA_LIB_Game,
    LUA_LIB_Input,
    LUA_LIB_Scorer,
    LUA_LIB_Sound,
    LUA_LIB_Act,
    LUA_LIB_Net,
    LUA_LIB_Editor,
    LUA_LIB_FX,
    LUA_LIB_Physics,
    LUA_LIB_AI,
    LUA_LIB_AIBehav,
    LUA_LIB_AITeamList,
    LUA_LIB_AISpec,
    LUA_LIB_AIWarGame,
    LUA_LIB_SteeringBehaviours,
    LUA_LIB_GameSpec,
    LUA_LIB_DebugDraw,
    LUA_LIB_BaseScript,
    LUA_LIB_BaseTypeMeta,
    LUA_LIB_AIBehaviourMeta,
    LUA_LIB_COUNT
};
void LuaSetLibraryOpener(LuaLibrarySlot slot, LuaLibraryOpener opener);

// Services of higher layers that the machine calls when they are installed:
// the physics step around console lines (the world exists while both are
// set), the editor's release of its script objects at close, and the
// application's level name and modes (each 0 while not installed).
struct LuaMachineServices {
    void (*fetchSimulation)();
    void (*startSimulation)(float seconds);
    void (*releaseEditorScriptObjects)();
    const char* (*currentLevelName)();
    int (*toolMode)();    // "ToolMode": the editor's tool mode
    int (*preloadMode)(); // "PreloadMode": the preload run before the first level
    int (*viewer)();      // "Viewer": the viewer instead of the game
};
void LuaSetMachineServices(const LuaMachineServices& services);

// Script memory booked by the machine's allocation hooks.
struct LuaMemoryStats {
    size_t bytes, peakBytes;
    int blocks, peakBlocks;
    int allocations, releases;
};
const LuaMemoryStats& LuaGetMemoryStats();

// Configuration variables of the machine: InitLuaLine, LuaGCStep, LuaGCLoadDivisor.
int& LuaGCStepValue();
int& LuaGCLoadDivisorValue();
// The application's tool mode, through the machine's services (0 without).
int LuaToolMode();
// The name of the level being played, through the same services ("" without).
const char* LuaCurrentLevelName();
