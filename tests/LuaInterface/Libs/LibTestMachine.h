// The script machine with the engine libraries of this folder opened, for
// tests that call them from Lua. Log lines are captured.
#pragma once

#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/Libs/InputLib.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

class LibTestMachine {
public:
    static std::string& Log() {
        static std::string text;
        return text;
    }
    static void Sink(DebugChannel, const char* text, void*) { Log() += text; }

    void Start() {
        LuaInstallGameLibrary();
        LuaInstallInputLibrary();
        LuaStart(); // no start module on disk: reported, the machine still runs
        L = GetLuaState();
        Log().clear();
        SetDebugSink(Sink, nullptr);
    }
    void Stop() {
        SetDebugSink(nullptr, nullptr);
        LuaClose();
        L = nullptr;
    }
    bool Logged(const char* fragment) const { return Log().find(fragment) != std::string::npos; }

    // Runs statements: "" on success, else the error text.
    std::string Run(const std::string& code) {
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 0, 0)) {
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
    // Every result of an expression list, joined by "," through tostring.
    std::string Eval(const std::string& exprs) {
        const std::string code =
            "local function pack(...) return {n = select('#', ...), ...} end; local r = pack(" + exprs +
            "); local t = {}; for i = 1, r.n do t[i] = tostring(r[i]) end; return table.concat(t, ',')";
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
            std::string e = "ERR:" + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
            lua_pop(L, 1);
            return e;
        }
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return r;
    }
    double Number(const std::string& expr) {
        const std::string code = "return " + expr;
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return -12345.0;
        }
        const double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return n;
    }

    lua_State* L = nullptr;
};
