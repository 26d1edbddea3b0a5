// The "AITeamList" script library: AI teams and meta-teams for the level
// scripts, forwarding to the team list (made on first use).
#pragma once

struct lua_State;

// Opens the table "AITeamList" (the machine's opener).
void LuaOpenAITeamListLib(lua_State* state);
// Installs the opener into the machine's "AITeamList" slot.
void LuaInstallAITeamListLibrary();
