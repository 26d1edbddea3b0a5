// The "Act" script library: action classes and their actions, built and
// parameterised by name from the action data scripts.
#pragma once

struct lua_State;

// Opens the table "Act" with its rotation-control constants.
void LuaOpenActLib(lua_State* state);
// Installs the opener into the machine's "Act" slot.
void LuaInstallActLibrary();
