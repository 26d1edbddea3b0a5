// The "Editor" script library: the editor's message box, its property
// dialogs and the collision groups' debug drawing; opening it also sets the
// property types' constants ("ESD_BOOLEAN" ...).
#pragma once

struct lua_State;

// Puts the opener into the machine's "Editor" slot.
void LuaInstallEditorLibrary();
void LuaOpenEditorLib(lua_State* state);
