// The "Input" script library: action sets, bindings, text-entry keyboards,
// pad vibration and the selective entries, for menus and game scripts.
#pragma once

struct lua_State;

// Opens the table "Input" (the machine's opener).
void LuaOpenInputLib(lua_State* state);
// Installs the opener into the machine's "Input" slot.
void LuaInstallInputLibrary();
