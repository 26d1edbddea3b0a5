// The "Editor" script library: the editor's message box and file dialogs,
// small file and text services (inside the data folders only), the
// collision groups' debug drawing, the testers, the undo history, the
// properties dialogs, the track timing manager and the grass painter.
// Opening it also sets the property types' constants ("ESD_BOOLEAN" ...).
#pragma once

#include <string>

struct lua_State;

// Puts the opener into the machine's "Editor" slot.
void LuaInstallEditorLibrary();
void LuaOpenEditorLib(lua_State* state);

// A collision group's number by its name ("COLLISION_GROUP_NONE" 0 to
// "COLLISION_GROUP_AI_AUX" 12) or by "1" to "13"; -1 for anything else.
int EditorCollisionGroup(const char* name);
// The text as a quoted script string.
std::string EditorPrintableString(const char* text);
// The first and last frame in a compact scene file's header; false when the
// bytes are not one or hold no frame range.
bool ReadM3DFrameRange(const std::string& bytes, int* first, int* last);
