// The "Editor" script library.
#include "LuaInterface/Libs/EditorLib.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/PropertiesDialog.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"

#include <lua.hpp>

namespace {

int EditorMessageBoxFn(lua_State* L) {
    const char* text = "";
    const char* buttons = "";
    const char* icon = "";
    LuaReadArgs(L, "sss", &text, &buttons, &icon);
    return LuaPushResults(L, "i", EditorMessageBox(text, buttons, icon));
}

int CreatePropertiesDialog(lua_State* L) {
    const char* name = "";
    float x = 0, y = 0;
    LuaReadArgs(L, "sff", &name, &x, &y);
    CPropertiesDialog* dialog =
        CEditorInterface::GetInstance()->CreatePropertiesDialog(name, ScriptNumberToInt(x), ScriptNumberToInt(y));
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(dialog));
}

int EnableCollisionGroupVisualization(lua_State* L) {
    float group = 0;
    bool on = false;
    LuaReadArgs(L, "fb", &group, &on);
    CEditorInterface::GetInstance()->SetCollisionGroupVisible(ScriptNumberToInt(group), on);
    return 0;
}

const luaL_Reg kEditorFunctions[] = {
    {"MessageBox", EditorMessageBoxFn},
    {"CreatePropertiesDialog", CreatePropertiesDialog},
    {"EnableCollisionGroupVisualization", EnableCollisionGroupVisualization},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenEditorLib(lua_State* state) {
    LuaOpenLibrary(state, "Editor", kEditorFunctions);
    RegisterPropertyTypeConstants(state);
}

void LuaInstallEditorLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Editor, LuaOpenEditorLib);
}
