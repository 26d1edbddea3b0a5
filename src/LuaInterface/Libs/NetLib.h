// The "Net" script library: thin wrappers over the network modes (server,
// client, browser, master link) and the network names.
#pragma once

struct lua_State;

// Puts the opener into the machine's "Net" slot.
void LuaInstallNetLibrary();
void LuaOpenNetLib(lua_State* state);
