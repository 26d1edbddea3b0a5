// Game library: logging and configuration variables.
//
// Scripts reach every configuration variable by name: GVar hands out the
// variable itself, Set/Get/Def move values by the variable's type code, and
// CreateGvar/CreateCfgGvar make run-time variables kept in the save block or
// in the configuration file. A name that is not a variable, or a value of
// the wrong script type, is a log line and no result, never a script error;
// only a wrong number of arguments raises one.
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/Libs/IFGvar.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Shared lookup for the functions that take an existing variable's name. It logs a miss itself, so
// callers only need to test for null and return no result.
cGvar* FindNamedGvar(const char* name) {
    cGvar* var = FindGvar(name);
    if (!var)
        DebugPrintf("ERROR: '%s' global variable not defined\n", name);
    return var;
}

int ConsoleError(lua_State* L) {
    const char* text = "";
    LuaReadArgs(L, "s", &text);
    return 0;
}

int Log(lua_State* L) {
    const char* text = "";
    int channel = 3;
    // The text goes out through "%s" below, so a percent sign in a script's message is printed and
    // not read as a format. No line break is added; the script supplies its own.
    LuaReadArgs(L, "s|i", &text, &channel);
    // The channel only picks a colour, which this log does not show.
    DebugPrintf("%s", text);
    return 0;
}

int GVar(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cGvar* var = FindNamedGvar(name);
    return var ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(var)) : 0;
}

// Common body of CreateGvar and CreateCfgGvar, which differ only in the creator passed in. The
// description is optional, and a creator that returns null gives the script no result.
int CreateGvarWith(lua_State* L, cGvar* (*create)(const char*, const char*, const char*)) {
    const char* name = "";
    const char* type = "";
    const char* description = "Lua Created Global Variable";
    LuaReadArgs(L, "ss|s", &name, &type, &description);
    cGvar* var = create(name, type, description);
    return var ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(var)) : 0;
}

int CreateGvarLua(lua_State* L) {
    return CreateGvarWith(L, CreateSaveGvar);
}
int CreateCfgGvar(lua_State* L) {
    return CreateGvarWith(L, CreateConfigGvar);
}

int ShowGVars(lua_State* L) {
    // Stays null when the script gives no prefix, and is handed to PrintGvars that way.
    const char* prefix = nullptr;
    LuaReadArgs(L, "|s", &prefix);
    PrintGvars(prefix);
    return LuaPushResults(L, "i", 1);
}

// The value's own checks (read-only) refuse; the script gets no result.
int SetResult(lua_State* L, cGvar* var, bool done) {
    if (!done) {
        DebugPrintf("ERROR: '%s' write only\n", var->GetName());
        return 0;
    }
    // Success is the number 1 while a refusal returns nothing, so a script can test the result of
    // Set directly.
    return LuaPushResults(L, "i", 1);
}

// Switches on the Lua type of the value first and then compares the variable's type code. Each
// static_cast is valid only because of the comparison right before it, so a new case needs its own
// check. No conversion between types is made: the string "5" for an integer variable is logged and
// dropped.
int Set(lua_State* L) {
    // Two values of any type: the letters cannot say that, so only the count
    // and the name go through the reader.
    const int found = lua_gettop(L);
    // Checked before anything is read, because the code below takes stack positions 1 and 2 for
    // granted. luaL_error does not return.
    if (found != 2)
        return luaL_error(L, "%d parameters need, %d parameters found", 2, found);
    const char* name = luaL_checkstring(L, 1);
    cGvar* var = FindNamedGvar(name);
    if (!var)
        return 0;
    const int type = var->GetType();
    switch (lua_type(L, 2)) {
    case LUA_TSTRING: {
        const char* text = lua_tostring(L, 2);
        if (type == GVAR_TYPE_STRING)
            return SetResult(L, var, static_cast<cSGvar*>(var)->SetValue(text));
        if (type == GVAR_TYPE_FUNCTION)
            return SetResult(L, var, static_cast<cPyGvar*>(var)->SetValue(text));
        DebugPrintf("ERROR: '%s' global variable must be string\n", name);
        return 0;
    }
    case LUA_TBOOLEAN:
        if (type == GVAR_TYPE_BOOL)
            return SetResult(L, var, static_cast<cBGvar*>(var)->SetValue(lua_toboolean(L, 2) != 0));
        DebugPrintf("ERROR: '%s' global variable must be boolean\n", name);
        return 0;
    case LUA_TNUMBER: {
        const double number = lua_tonumber(L, 2);
        // An integer variable takes a Lua number through LuaNumberToInt, while a float variable
        // only loses precision in the cast below.
        if (type == GVAR_TYPE_INT)
            return SetResult(L, var, static_cast<cIGvar*>(var)->SetValue(LuaNumberToInt(number)));
        if (type == GVAR_TYPE_FLOAT)
            return SetResult(L, var, static_cast<cFGvar*>(var)->SetValue(float(number)));
        // Only one element of the list is written, the one at its current index. Without a current
        // index, Set ends with no result and no log line from here.
        if (type == GVAR_TYPE_INDEXED_FLOAT) {
            cIFGvar* list = static_cast<cIFGvar*>(var);
            int index;
            if (!list->GetCurrentIndex(&index))
                return 0;
            return SetResult(L, var, list->SetValue(index, float(number)));
        }
        DebugPrintf("ERROR: '%s' global variable must be integer or float\n", name);
        return 0;
    }
    case LUA_TUSERDATA: {
        const float* v = LuaToVector(L, 2);
        // LuaToVector gives null for userdata that is not a vector, so this test has to come
        // before the four components are read.
        if (!v || type != GVAR_TYPE_VECTOR) {
            DebugPrintf("ERROR: '%s' is not a vector\n", name);
            return 0;
        }
        return SetResult(L, var, static_cast<cVGvar*>(var)->SetValue(v[0], v[1], v[2], v[3]));
    }
    // Reached by nil, tables, functions and other values no variable can hold.
    default:
        DebugPrintf("ERROR: '%s' global variable must included a valid value\n", name);
        return 0;
    }
}

// Body of both Get and Def: the flag chooses between the default and the current value. The number
// and kind of results follow the variable's type code, not anything the script asks for.
int PushValue(lua_State* L, bool defaults) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cGvar* var = FindNamedGvar(name);
    if (!var)
        return 0;
    switch (var->GetType()) {
    case GVAR_TYPE_STRING: {
        cSGvar* s = static_cast<cSGvar*>(var);
        return LuaPushResults(L, "s", defaults ? s->GetDefault() : s->GetValue());
    }
    case GVAR_TYPE_INT: {
        cIGvar* i = static_cast<cIGvar*>(var);
        return LuaPushResults(L, "i", defaults ? i->GetDefault() : i->GetValue());
    }
    case GVAR_TYPE_FLOAT: {
        cFGvar* f = static_cast<cFGvar*>(var);
        return LuaPushResults(L, "f", double(defaults ? f->GetDefault() : f->GetValue()));
    }
    // Text blocks give the same placeholder to Get and Def. For a function variable only Def gets
    // a placeholder, while Get returns its current value.
    case GVAR_TYPE_TEXT_BLOCK:
        return LuaPushResults(L, "s", "<function>");
    case GVAR_TYPE_FUNCTION:
        return LuaPushResults(L, "s", defaults ? "<Script function>" : static_cast<cPyGvar*>(var)->GetValue());
    case GVAR_TYPE_VECTOR: {
        cVGvar* v = static_cast<cVGvar*>(var);
        // Both calls yield a pointer to four floats, which are then passed one by one as doubles,
        // as the "V" letter is used here.
        const float* f = defaults ? v->GetDefault() : v->GetValue();
        return LuaPushResults(L, "V", double(f[0]), double(f[1]), double(f[2]), double(f[3]));
    }
    case GVAR_TYPE_BOOL: {
        cBGvar* b = static_cast<cBGvar*>(var);
        return LuaPushResults(L, "b", int(defaults ? b->GetDefault() : b->GetValue()));
    }
    case GVAR_TYPE_INDEXED_FLOAT: {
        cIFGvar* list = static_cast<cIFGvar*>(var);
        int index;
        float value;
        // The order matters: index is uninitialised until GetCurrentIndex succeeds, and the short
        // circuit keeps the value lookup from using it before that. Either failure leaves value
        // unset too, so nothing is pushed.
        if (!list->GetCurrentIndex(&index) ||
            !(defaults ? list->GetDefault(index, &value) : list->GetValue(index, &value)))
            return 0;
        return LuaPushResults(L, "f", double(value));
    }
    default:
        return 0;
    }
}

int Get(lua_State* L) {
    return PushValue(L, false);
}
int Def(lua_State* L) {
    return PushValue(L, true);
}

// Returns the descriptor text of the variable, or nothing after the logged miss.
int Des(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cGvar* var = FindNamedGvar(name);
    return var ? LuaPushResults(L, "s", var->GetDescriptor()) : 0;
}

// Turns one named flag on or off. The variable is looked up before the flag name, so with both
// names wrong only the missing variable is logged. The script gets no result in either case.
int SetFlag(lua_State* L) {
    const char* name = "";
    const char* flagName = "";
    bool on = false;
    LuaReadArgs(L, "ssb", &name, &flagName, &on);
    cGvar* var = FindNamedGvar(name);
    if (!var)
        return 0;
    // Script spellings and the bits they stand for. The comparison is exact, so "readonly" is not
    // found. A flag that scripts should be able to change has to be added here.
    static const struct {
        const char* name;
        int bits;
    } kFlags[] = {{"READONLY", GV_READONLY}, {"PRG_CFG", GV_PRG_CFG}, {"COMMAND", GV_COMMAND}, {"CONSOLE", GV_CONSOLE}};
    for (const auto& flag : kFlags) {
        if (std::strcmp(flag.name, flagName) == 0) {
            var->SetFlag(flag.bits, on);
            return 0;
        }
    }
    DebugPrintf("ERROR: '%s' not a valid Global variable flag\n", flagName);
    return 0;
}

// The null pair marks the end for Lua's registration loop, so new entries go before it.
const luaL_Reg kConfigFunctions[] = {
    {"ConsoleError", ConsoleError},
    {"Log", Log},
    {"GVar", GVar},
    {"CreateGvar", CreateGvarLua},
    {"CreateCfgGvar", CreateCfgGvar},
    {"ShowGVars", ShowGVars},
    {"Set", Set},
    {"Get", Get},
    {"Def", Def},
    {"Des", Des},
    {"SetFlag", SetFlag},
    {nullptr, nullptr},
};

} // namespace

// The table is static, so the pointer stays valid for the life of the program and the caller must
// not free it.
const luaL_Reg* GameLibConfigFunctions() {
    return kConfigFunctions;
}
