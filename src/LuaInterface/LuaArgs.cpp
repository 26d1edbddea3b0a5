// Reading arguments and pushing results by letters.
//
// Both routines walk the letters once; a hook installed by the script machine
// is asked first (it serves "o"), then the built-in table. Every failure is a
// Lua error raised with luaL_error/luaL_typerror, so the caller never sees it
// return.
#include "LuaInterface/LuaArgs.h"

#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cmath>
#include <climits>

namespace {
// Both hooks are optional and are asked before the built-in letters, so a hook can also take over
// one of those. Returning true means the letter was handled; setting a new hook replaces the old
// one.
LuaPushHook g_pushHook = nullptr;
LuaReadHook g_readHook = nullptr;
} // namespace

void LuaSetPushHook(LuaPushHook hook) {
    g_pushHook = hook;
}
void LuaSetReadHook(LuaReadHook hook) {
    g_readHook = hook;
}

int LuaNumberToInt(double value) {
    // NaN must be caught first, since it fails both range tests and would reach the cast, which is
    // undefined for values an int cannot hold. Examples: 3.9 gives 3, -3.9 gives -3 and 1e10 gives
    // INT_MAX.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value); // truncates toward zero
}

// Returns the stack index of the first bad argument, or 0 for none, which is free because Lua
// indices start at 1. Strings and the contents of tables are not looked into.
int LuaFindBadNumber(lua_State* state) {
    const int top = lua_gettop(state);
    for (int i = 1; i <= top; ++i) {
        if (lua_type(state, i) == LUA_TNUMBER) {
            if (!std::isfinite(lua_tonumber(state, i)))
                return i;
        } else if (const float* v = LuaToVector(state, i)) {
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(v[k]))
                    return i;
        }
    }
    return 0;
}

namespace {

// Upvalues: the library's own function, the library name, the function name.
int FiniteCall(lua_State* state) {
    if (LuaFindBadNumber(state)) {
        DebugPrintf("WARNING : '%s' %s: bad number\n", lua_tostring(state, lua_upvalueindex(2)),
                    lua_tostring(state, lua_upvalueindex(3)));
        // No results and no Lua error: the script carries on and sees nil where it expected a
        // value.
        return 0;
    }
    // A direct C call keeps the same stack, so the function finds its arguments from index 1 and
    // its result count is passed on. Any upvalue it read would be one of FiniteCall's.
    return lua_tocfunction(state, lua_upvalueindex(1))(state);
}

} // namespace

void LuaOpenFiniteLibrary(lua_State* state, const char* name, const luaL_Reg* functions) {
    static const luaL_Reg kNone[] = {{nullptr, nullptr}};
    // Opening with an empty list creates or finds the library table and leaves it on the stack for
    // the loop to fill.
    luaL_openlib(state, name, kNone, 0);
    for (const luaL_Reg* f = functions; f && f->name; ++f) {
        // The push order fixes the upvalue numbers 1, 2 and 3 that FiniteCall reads.
        lua_pushcfunction(state, f->func);
        lua_pushstring(state, name);
        lua_pushstring(state, f->name);
        lua_pushcclosure(state, FiniteCall, 3);
        lua_setfield(state, -2, f->name);
    }
    lua_pop(state, 1);
}

int LuaReadArgsV(lua_State* state, const char* letters, va_list outputs) {
    int index = 1;
    bool required = true;
    va_list cursor;
    // Working on a local copy gives a true va_list whose address the hook can take; a va_list
    // parameter may have decayed to a pointer.
    va_copy(cursor, outputs);
    for (const char* p = letters; *p; ++p) {
        const char letter = *p;
        if (letter == '|') {
            required = false;
            continue;
        }
        // Only a truly absent argument ends the reading. With "s|ddb" and two arguments, name and
        // volume are filled and the third letter returns here; an explicit nil would go on and
        // fail the number check.
        if (!required && lua_type(state, index) == LUA_TNONE) {
            va_end(cursor);
            return 1; // the remaining outputs keep the caller's defaults
        }
        // The hook takes its own output from the shared cursor, which keeps later letters matched
        // to their pointers.
        if (g_readHook && g_readHook(state, letter, index, &cursor)) {
            ++index;
            continue;
        }
        switch (letter) {
        case 'b':
            *va_arg(cursor, bool*) = LuaCheckBool(state, index) != 0;
            break;
        case 'd':
            *va_arg(cursor, double*) = luaL_checknumber(state, index);
            break;
        case 'f':
            *va_arg(cursor, float*) = static_cast<float>(luaL_checknumber(state, index));
            break;
        case 'i':
            *va_arg(cursor, int*) = LuaNumberToInt(luaL_checknumber(state, index));
            break;
        case 's':
            *va_arg(cursor, const char**) = luaL_checkstring(state, index);
            break;
        case 'v':
            *va_arg(cursor, float**) = LuaCheckVector(state, index);
            break;
        default:
            va_end(cursor);
            return luaL_error(state, "invalid format in function call '%c'", letter);
        }
        ++index;
    }
    va_end(cursor);
    const int found = lua_gettop(state);
    const int needed = index - 1;
    // Reached when every letter was used, so this catches surplus arguments: "s" called with two
    // values needs 1 and finds 2.
    if (found != needed)
        return luaL_error(state, "%d parameters need, %d parameters found", needed, found);
    return 1;
}

// The compiler cannot check the outputs against the letters. Each pointer must have the exact type
// its letter writes, for instance double* for 'd' but float* for 'f'.
int LuaReadArgs(lua_State* state, const char* letters, ...) {
    va_list outputs;
    va_start(outputs, letters);
    const int result = LuaReadArgsV(state, letters, outputs);
    va_end(outputs);
    return result;
}

// Returns the number of letters, which a library function hands back to Lua as its result count.
// Each letter, including one served by the hook, must therefore push exactly one value.
int LuaPushResultsV(lua_State* state, const char* letters, va_list values) {
    int count = 0;
    va_list cursor;
    va_copy(cursor, values);
    for (const char* p = letters; *p; ++p, ++count) {
        const char letter = *p;
        if (g_pushHook && g_pushHook(state, letter, &cursor))
            continue;
        switch (letter) {
        case 'b':
            // Only the low byte is tested, so 1 pushes true but 256 pushes false.
            lua_pushboolean(state, (va_arg(cursor, int) & 0xFF) != 0);
            break;
        case 'd':
        // One case serves both letters because a float passed through "..." arrives as a double.
        case 'f':
            lua_pushnumber(state, va_arg(cursor, double));
            break;
        case 'i':
            lua_pushnumber(state, va_arg(cursor, int));
            break;
        case 's': {
            const char* text = va_arg(cursor, const char*);
            if (text)
                lua_pushstring(state, text);
            else
                lua_pushnil(state);
            break;
        }
        case 'v': {
            const float* v = va_arg(cursor, const float*);
            LuaPushVector(state, v[0], v[1], v[2], v[3]);
            break;
        }
        // Takes four separate doubles from the caller but still pushes a single vector, so the
        // count stays right.
        case 'V': {
            const double x = va_arg(cursor, double);
            const double y = va_arg(cursor, double);
            const double z = va_arg(cursor, double);
            const double w = va_arg(cursor, double);
            LuaPushVector(state, float(x), float(y), float(z), float(w));
            break;
        }
        default:
            va_end(cursor);
            return luaL_error(state, "invalid format in function call '%c'", letter);
        }
    }
    va_end(cursor);
    return count;
}

int LuaPushResults(lua_State* state, const char* letters, ...) {
    va_list values;
    va_start(values, letters);
    const int count = LuaPushResultsV(state, letters, values);
    va_end(values);
    return count;
}

int LuaCheckBool(lua_State* state, int index) {
    const int truth = lua_toboolean(state, index);
    // Of the values that read as false, only a real false is accepted; nil and a missing argument
    // raise an error. Everything else is true, the number 0 included.
    if (!truth && lua_type(state, index) != LUA_TBOOLEAN)
        luaL_typerror(state, index, "boolean");
    return truth;
}

void* LuaTestUserdata(lua_State* state, int index, const char* metatableName) {
    void* block = lua_touserdata(state, index);
    // The type test is needed because lua_touserdata also answers for light userdata.
    // lua_getmetatable pushes nothing when it fails, so this early return leaves the stack level.
    if (!block || lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index))
        return nullptr;
    lua_getfield(state, LUA_REGISTRYINDEX, metatableName);
    // The metatables are compared by identity, and both are popped whatever the outcome. An
    // unregistered name yields nil, which does not match.
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same ? block : nullptr;
}
