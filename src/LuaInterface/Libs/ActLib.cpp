// Act library: works on two cursors, the current class and the current
// action. The cursors are weak references kept with the class list, so a
// class deleted by DelClass or with the list (and its actions) reads as no
// cursor instead of a dangling one.
#include "LuaInterface/Libs/ActLib.h"

#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

namespace {

const char* Name(lua_State* L) {
    const char* name = nullptr;
    LuaReadArgs(L, "s", &name);
    return name;
}

// Sets a member by the type of the value: a text as text, a number as a number.
int SetMember(lua_State* L, cBaseScriptType* object) {
    // The arguments are read straight from the Lua stack because the type of the second one is
    // known only at run time. luaL_checkstring raises a Lua error when the name is missing.
    const char* name = luaL_checkstring(L, 1);
    bool ok = false;
    // lua_type is used because lua_isstring is also true for numbers. The value 5 therefore goes
    // to the number branch, while "5" is set as text.
    if (lua_type(L, 2) == LUA_TSTRING) {
        const char* text = lua_tostring(L, 2);
        ok = ScriptAccessString(object, name, &text, true);
    } else {
        // A value that is neither text nor number, such as nil or a table, raises a Lua error
        // here, so the member is left unchanged.
        double number = luaL_checknumber(L, 2);
        ok = ScriptAccessNumber(object, name, &number, true);
    }
    return LuaPushResults(L, "b", int(ok));
}

// Reads a member as text first, then as a number.
int GetMember(lua_State* L, cBaseScriptType* object, const char* function) {
    // The name is read before the object is tested because both warnings below print it.
    const char* name = Name(L);
    if (!object) {
        DebugPrintf("Caution: SAct.%s('%s'): AuxActClass not defined.\n", function, name);
        return 0;
    }
    const char* text = nullptr;
    // The last argument selects reading; SetMember passes true to write. A text member with a null
    // value is returned as a text, so that it isn't mistaken for a missing element.
    if (ScriptAccessString(object, name, &text, false))
        return LuaPushResults(L, "s", text ? text : "");
    double number = 0;
    if (ScriptAccessNumber(object, name, &number, false))
        return LuaPushResults(L, "d", number);
    DebugPrintf("Caution: SAct.%s('%s'): element not found.\n", function, name);
    return 0;
}

int CreateClass(lua_State* L) {
    const char* name = Name(L);
    cActClassList* list = GetActClassList();
    if (!list) {
        DebugPrintf("Caution: SAct.CreateClass('%s'): there is no action-class list.\n", name);
        return 0;
    }
    cActClass* c = list->CreateClass(name);
    // The new class becomes the current one, so the SetCls and CreateAction calls that follow in
    // the script apply to it without naming it again.
    SetActCursorClass(c);
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(c));
}

int DelClass(lua_State* L) {
    const char* name = Name(L);
    cActClassList* list = GetActClassList();
    // The list is tested before it is used, so with no list the answer is 0, the same as for a
    // failed deletion.
    return LuaPushResults(L, "i", list && list->DeleteClass(name) ? 1 : 0);
}

int GetClass(lua_State* L) {
    const char* name = Name(L);
    cActClass* c = FindActClass(name);
    // The cursor is set even when nothing was found. A failed GetClass therefore leaves no current
    // class, and later SetCls calls do nothing instead of changing the class chosen before.
    SetActCursorClass(c);
    return c ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(c)) : 0;
}

int SetCls(lua_State* L) {
    cActClass* c = GetActCursorClass();
    // With no current class the call ends without a result or a warning, and the arguments are not
    // looked at.
    return c ? SetMember(L, c) : 0;
}

int GetCls(lua_State* L) {
    return GetMember(L, GetActCursorClass(), "GetCls");
}

int CreateAction(lua_State* L) {
    const char* name = Name(L);
    cActClass* c = GetActCursorClass();
    if (!c) {
        DebugPrintf("Caution: SAct.CreateAction(): AuxActClass not defined.\n");
        return 0;
    }
    // The new action becomes the current one, which is what the following SetAct and GetAct calls
    // work on.
    SetActCursorAction(c->CreateAction(name));
    return LuaPushResults(L, "i", 1);
}

int GetAction(lua_State* L) {
    const char* name = Name(L);
    cActClass* c = GetActCursorClass();
    if (!c) {
        DebugPrintf("Caution: SAct.GetAction(): AuxActClass not defined.\n");
        return 0;
    }
    cActionMove* a = c->FindAction(name);
    // A failed search clears the action cursor and returns 0. When there is no current class the
    // function has already left above, with no result and the action cursor unchanged.
    SetActCursorAction(a);
    return LuaPushResults(L, "i", a ? 1 : 0);
}

int SetAct(lua_State* L) {
    cActionMove* a = GetActCursorAction();
    if (!a) {
        DebugPrintf("Caution: SAct.SetAct(): AuxActClass not defined.\n");
        return 0;
    }
    return SetMember(L, a);
}

int GetAct(lua_State* L) {
    // A null cursor is allowed here, since GetMember tests the object itself and warns with the
    // function name given.
    return GetMember(L, GetActCursorAction(), "GetAct");
}

const luaL_Reg kActFunctions[] = {
    {"CreateClass", CreateClass}, {"DelClass", DelClass}, {"GetClass", GetClass},
    {"SetCls", SetCls},           {"GetCls", GetCls},     {"CreateAction", CreateAction},
    {"GetAction", GetAction},     {"SetAct", SetAct},     {"GetAct", GetAct},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenActLib(lua_State* state) {
    // The table is opened first, because the constants below are added to it by name. They are
    // numbered 0 to 4, so scripts can use names in place of the numbers.
    LuaOpenFiniteLibrary(state, "Act", kActFunctions);
    LuaSetLibraryConstant(state, "Act", "ROT_CTRL_OFF", 0);
    LuaSetLibraryConstant(state, "Act", "ROT_CTRL_TURN", 1);
    LuaSetLibraryConstant(state, "Act", "ROT_CTRL_NORM", 2);
    LuaSetLibraryConstant(state, "Act", "ROT_CTRL_SINGLE", 3);
    LuaSetLibraryConstant(state, "Act", "ROT_CTRL_FIXED", 4);
}

void LuaInstallActLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Act, LuaOpenActLib);
}
