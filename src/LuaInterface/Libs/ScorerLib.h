// The "Scorer" script library: the HUD's four layers (number first), their
// items, menu handlers, sprites, models and scheduled calls, and the anchors.
#pragma once

struct lua_State;

// Opens the table "Scorer" with its filter constants (the machine's opener).
void LuaOpenScorerLib(lua_State* state);
// Adds the message, speech, quick-time-event and screen functions to "Scorer".
void LuaOpenScorerMessageFunctions(lua_State* state);
// Installs the opener into the machine's "Scorer" slot.
void LuaInstallScorerLibrary();
