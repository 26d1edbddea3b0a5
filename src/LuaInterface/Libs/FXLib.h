// The "FX" script library: the effect system's pools and live effects.
#pragma once

struct lua_State;

// Puts the opener into the machine's "FX" slot.
void LuaInstallFXLibrary();
void LuaOpenFXLib(lua_State* state);
