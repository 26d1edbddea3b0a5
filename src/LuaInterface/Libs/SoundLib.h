// The "Sound" script library: samples, flat and placed plays, music and
// voice-over streams, named positional sounds, weapon hit sounds and combat
// music.
#pragma once

struct lua_State;

// Puts the opener into the machine's "Sound" slot.
void LuaInstallSoundLibrary();
void LuaOpenSoundLib(lua_State* state);
