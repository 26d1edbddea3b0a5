// What the engine adds around the stock Lua 5.1 library.
//
// Lua itself is not patched: its allocator, output, print and math.random are
// replaced from outside through the hooks here. The chunk runners report a
// failure's text on the error channel and return Lua's status; the dump writer
// turns a loaded chunk into a standard (unstripped) precompiled file.
#pragma once

#include <cstddef>
#include <cstdio>

struct lua_State;
struct luaL_Reg;

// Output channels: 0 print, 1 errors. Defaults write to stdout / stderr.
typedef int (*LuaOutputFn)(const char* format, ...);
enum { LUA_OUT_PRINT = 0, LUA_OUT_ERROR = 1 };
extern LuaOutputFn LuaOutputHooks[2];
void LuaResetOutputHooks();

// Allocation hooks behind LuaAlloc. Defaults: realloc and free.
typedef void* (*LuaReallocFn)(void* block, size_t size);
typedef void (*LuaFreeFn)(void* block);
void LuaSetAllocHooks(LuaReallocFn reallocate, LuaFreeFn release);
LuaReallocFn LuaGetReallocHook();
LuaFreeFn LuaGetFreeHook();
// The lua_Alloc of every machine. A block larger than any script can use is
// refused (null), so Lua reports "not enough memory", and so is any growth
// past the memory limit (MB, over every machine's blocks; 0 none), with one
// "LUA ERROR" line a step.
constexpr size_t LUA_LARGEST_BLOCK = size_t(64) << 20;
constexpr int LUA_MEMORY_LIMIT_DEFAULT_MB = 1024;
void* LuaAlloc(void* user, void* block, size_t oldSize, size_t newSize);
int& LuaMemoryLimit();
size_t LuaMachineBytes();

// The error object at index as text: a string or number as it is, any other
// value named by its type ("(error object is a table value)", in buffer).
const char* LuaErrorText(lua_State* state, int index, char* buffer, size_t size);
// Reports a failure's text (status non-zero, value on top) and pops it.
int LuaReport(lua_State* state, int status);
int LuaDoCall(lua_State* state, int status);
int LuaDoFile(lua_State* state, const char* path);
int LuaDoBuffer(lua_State* state, const char* bytes, size_t size, const char* chunkName);
int LuaDoString(lua_State* state, const char* text);

// Script steps. Every protected call the engine makes into a machine (a
// chunk, a module's main(), a script function handle) is one step; a step
// that runs more Lua instructions than the limit, or longer than the time
// limit (ms, the engine's calls it makes included), is ended with a script
// error and one "LUA ERROR" line, so a script that never returns cannot hang
// the game. The count is kept across coroutines and nested calls of the
// step; 0 turns a limit off.
constexpr int LUA_STEP_INSTRUCTION_LIMIT_DEFAULT = 100000000;
constexpr int LUA_STEP_TIME_LIMIT_DEFAULT_MS = 20000;
int& LuaStepInstructionLimit();
int& LuaStepTimeLimit();
// Installs the counting hook on a machine (coroutines made later inherit it).
void LuaInstallStepHook(lua_State* state);
// lua_pcall as one step (nested calls belong to the step already running).
int LuaStepPCall(lua_State* state, int argCount, int resultCount);
// Work of a C function (the pattern matcher) counted as instructions of the
// running step, which it ends past a limit as the hook does.
void LuaStepCharge(lua_State* state, int units);
// Calls the global library's function (function null: the global itself)
// with the argCount values on top, looked up inside the same protected step,
// so a metamethod the lookup meets is counted and its error caught. Lua's
// status, or one of these with the arguments popped and nothing pushed.
enum { LUA_NAMED_NO_LIBRARY = -1, LUA_NAMED_NOT_A_FUNCTION = -2 };
int LuaStepPCallNamed(lua_State* state, const char* library, const char* function, int argCount, int resultCount);
// lua_gc inside a protected call: a failure is reported, never raised.
void LuaCollectGarbage(lua_State* state, int what, int data);

// Writes the function on top of the stack as a precompiled chunk; true when
// every piece was written whole.
bool LuaDumpToFile(lua_State* state, FILE* file);

// Registers a library table under its global name (the table stays there).
void LuaOpenLibrary(lua_State* state, const char* name, const luaL_Reg* functions);
// Adds a number constant to the library table of that name.
void LuaSetLibraryConstant(lua_State* state, const char* library, const char* name, double value);

// Opens base (with coroutine), table, string, math and debug, then replaces
// print, math.random, math.randomseed, and dofile and loadfile by readers of
// data files, and the string patterns by the counted matcher. No io, os or
// package; none of the functions that could hand the collector a script
// function or take the step hook away (LuaAux.cpp).
void LuaOpenStandardLibraries(lua_State* state);
// string.find, match, gmatch and gsub over the counted matcher.
void LuaOpenCountedPatterns(lua_State* state);
