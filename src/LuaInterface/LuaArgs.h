// The native-call frame shared by every engine function that scripts call.
//
// A native reads all its arguments with one LuaReadArgs call driven by a
// string of letters (b d f i s v o, "|" before the optional ones) and ends by
// returning LuaPushResults (b d f i s v V o). Wrong arguments are raised as
// Lua errors, which unwind (as C++ exceptions: Lua is linked in its C++ build)
// to the protected call that started the script. The letter "o" is served by
// hooks that the script machine installs, so this frame knows nothing of
// engine objects.
#pragma once

#include <cstdarg>

struct lua_State;
struct sArgCollection;

// Hooks asked first for every letter; non-zero means the letter was handled
// (the hook then took its own value from the cursor).
typedef int (*LuaPushHook)(lua_State* state, char letter, va_list* values);
typedef int (*LuaReadHook)(lua_State* state, char letter, int index, va_list* outputs);

void LuaSetPushHook(LuaPushHook hook);
void LuaSetReadHook(LuaReadHook hook);

// Reads arguments 1.. by the letters into the out-pointers; returns 1.
int LuaReadArgs(lua_State* state, const char* letters, ...);
int LuaReadArgsV(lua_State* state, const char* letters, va_list outputs);
// Pushes one result per letter; returns the number of letters.
int LuaPushResults(lua_State* state, const char* letters, ...);
int LuaPushResultsV(lua_State* state, const char* letters, va_list values);

// The value's truth; nil or absent raises the type error for "boolean".
int LuaCheckBool(lua_State* state, int index);
// The block of a full userdata with the registry metatable of that name, else
// null. Never raises and leaves the stack as it was.
void* LuaTestUserdata(lua_State* state, int index, const char* metatableName);

// Script arguments from the first index on, packed into one shared record
// (copy it before anything else runs). Null for 16 values or more. The flag
// tells whether a live engine object was among them.
sArgCollection* ReadArgCollection(lua_State* state, int firstIndex, bool* containsObject);

// Clamps a script number into the int range (NaN gives 0) and truncates.
int LuaNumberToInt(double value);

// The first argument index holding a number, or a vector3d component, that is
// NaN or infinite; 0 when every one is finite.
int LuaFindBadNumber(lua_State* state);

struct luaL_Reg;
// Registers the functions into the library table of that name (made when
// missing) the way LuaOpenLibrary does, each behind a check of its arguments:
// a call with a number that is not finite logs "WARNING : 'Library' Name: bad
// number", returns no result and does nothing, as entity members refuse one.
void LuaOpenFiniteLibrary(lua_State* state, const char* name, const luaL_Reg* functions);
