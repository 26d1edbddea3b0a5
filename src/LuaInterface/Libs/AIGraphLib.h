// The navigation-graph functions of the "AI" script library: loading and
// building the level's graphs, the floor graph's walk and jump tests, the
// graph checks and the graph objects themselves.
#pragma once

struct lua_State;

// Opens the table "AI" with the graph functions (the machine's opener).
void LuaOpenAIGraphLib(lua_State* state);
// Installs the opener into the machine's "AI" slot.
void LuaInstallAIGraphLibrary();
