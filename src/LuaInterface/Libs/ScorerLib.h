// The "Scorer" script library: the HUD's four layers (number first), their
// items, menu handlers, sprites, models and scheduled calls, and the anchors.
#pragma once

struct lua_State;

// Opens the table "Scorer" with its filter constants (the machine's opener).
void LuaOpenScorerLib(lua_State* state);
// Installs the opener into the machine's "Scorer" slot.
void LuaInstallScorerLibrary();
