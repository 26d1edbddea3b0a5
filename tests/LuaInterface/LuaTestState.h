// A bare script state for tests: the standard libraries, print captured into
// a string, vector3d opened. The machine's own start is tested apart.
#pragma once

#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaVector.h"

#include <lua.hpp>

#include <cstdarg>
#include <cstdio>
#include <string>

// A local static in an inline function is one string for the whole program, shared by the test
// files that include this header.
inline std::string& CapturedPrint() {
    static std::string text;
    return text;
}

inline std::string& CapturedError() {
    static std::string text;
    return text;
}

// Appends at most 2047 characters, but returns vsnprintf's count, which is the full length even
// when the text was cut.
inline int CapturePrint(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    CapturedPrint() += buffer;
    return n;
}

inline int CaptureError(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    CapturedError() += buffer;
    return n;
}

// Owns its Lua state. Hold one at a time: the output hooks and captured texts are global, and a
// new object clears them.
class LuaTestState {
public:
    LuaTestState() {
        L = lua_newstate(LuaAlloc, nullptr);
        LuaOpenStandardLibraries(L);
        LuaOpenVector(L);
        CapturedPrint().clear();
        CapturedError().clear();
        LuaOutputHooks[LUA_OUT_PRINT] = CapturePrint;
        LuaOutputHooks[LUA_OUT_ERROR] = CaptureError;
    }
    ~LuaTestState() {
        // Closing comes before the hooks are reset, so output from finalizers is still captured.
        lua_close(L);
        LuaResetOutputHooks();
    }
    // Runs text; "" on success, else the error text.
    std::string Run(const char* text) {
        // A failed load skips the call; either failure leaves one error value, popped to keep the
        // stack level.
        if (luaL_loadstring(L, text) || lua_pcall(L, 0, 0, 0)) {
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
    // Evaluates an expression to a string through tostring.
    std::string Eval(const std::string& expr) {
        // tostring looks at its first argument only, so "1, 2" gives "1".
        std::string code = "return tostring(" + expr + ")";
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
            std::string e = "ERR:" + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_pop(L, 1);
            return e;
        }
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return r;
    }
    // A failing expression leaves an error text on the stack, which reads as 0.
    double Number(const std::string& expr) {
        std::string code = "return " + expr;
        luaL_loadstring(L, code.c_str());
        lua_pcall(L, 0, 1, 0);
        const double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return n;
    }
    lua_State* L;
};
