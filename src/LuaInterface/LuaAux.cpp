// Allocation and output hooks, chunk runners, the dump writer and the
// replaced print, math.random, dofile and loadfile.
//
// math.random draws from the engine's shared generator, so scripts and engine
// code share one reproducible sequence per thread. print never treats a
// script's text as a format. dofile and loadfile read through the data layer
// like every script module (packs, then loose data; names outside the data
// root refused), never straight from the disk.
#include "LuaInterface/LuaAux.h"

#include "Global/Math/Random.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/ScriptChunk.h"
#include "LuaInterface/ScriptFiles.h"

#include <lua.hpp>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int DefaultPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(stdout, format, args);
    va_end(args);
    return n;
}

int DefaultError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(stderr, format, args);
    va_end(args);
    return n;
}

void* DefaultRealloc(void* block, size_t size) {
    return std::realloc(block, size);
}
void DefaultFree(void* block) {
    std::free(block);
}

LuaReallocFn g_realloc = DefaultRealloc;
LuaFreeFn g_free = DefaultFree;

int Print(lua_State* L) {
    const int n = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* s = lua_tostring(L, -1);
        if (!s)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            line += '\t';
        line.append(s, lua_strlen(L, -1));
        lua_pop(L, 1);
    }
    line += '\n';
    LuaOutputHooks[LUA_OUT_PRINT]("%s", line.c_str());
    return 0;
}

int MathRandom(lua_State* L) {
    const double x = double(Rand() % 32767) / 32767.0;
    switch (lua_gettop(L)) {
    case 0:
        lua_pushnumber(L, x);
        break;
    case 1: {
        const int m = LuaNumberToInt(luaL_checknumber(L, 1));
        luaL_argcheck(L, m >= 1, 1, "interval is empty");
        lua_pushnumber(L, std::floor(x * m) + 1);
        break;
    }
    case 2: {
        const int l = LuaNumberToInt(luaL_checknumber(L, 1));
        const int u = LuaNumberToInt(luaL_checknumber(L, 2));
        luaL_argcheck(L, l <= u, 2, "interval is empty");
        lua_pushnumber(L, std::floor(x * (double(u) - l + 1)) + l);
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int MathRandomSeed(lua_State* L) {
    SRand(uint32_t(LuaNumberToInt(luaL_checknumber(L, 1))));
    return 0;
}

// Pushes the data file's chunk as a function, or an error text; Lua's status.
int LoadDataFile(lua_State* L, const char* name) {
    std::vector<char> bytes;
    if (!ScriptReadFile(name, &bytes)) {
        lua_pushfstring(L, "cannot open %s", name);
        return LUA_ERRFILE;
    }
    lua_pushfstring(L, "@%s", name);
    const int status = LoadCheckedBuffer(L, bytes.data(), bytes.size(), lua_tostring(L, -1));
    lua_remove(L, -2);
    return status;
}

int LoadFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    if (LoadDataFile(L, name) == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int DoFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const int base = lua_gettop(L);
    if (LoadDataFile(L, name) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// The hook runs every STEP_HOOK_EVERY instructions while a step is running;
// once the step is past its limit it runs at every instruction, so a script
// that catches the error with pcall is stopped again at once outside it.
constexpr int STEP_HOOK_EVERY = 1000;
int g_stepLimit = LUA_STEP_INSTRUCTION_LIMIT_DEFAULT;
int g_stepDepth = 0;
long long g_stepCount = 0;
bool g_stepReported = false;

void StepHook(lua_State* L, lua_Debug*) {
    if (g_stepDepth == 0)
        return;
    const int every = lua_gethookcount(L);
    g_stepCount += every;
    if (g_stepLimit > 0 && g_stepCount > g_stepLimit) {
        if (every != 1)
            lua_sethook(L, StepHook, LUA_MASKCOUNT, 1);
        if (!g_stepReported) {
            g_stepReported = true;
            lua_Debug where;
            int line = -1;
            char source[LUA_IDSIZE] = "?";
            if (lua_getstack(L, 0, &where) && lua_getinfo(L, "Sl", &where)) {
                line = where.currentline;
                std::snprintf(source, sizeof(source), "%s", where.short_src);
            }
            LuaOutputHooks[LUA_OUT_ERROR](
                "LUA ERROR: %s:%d: script step stopped after %d instructions (LuaStepInstructionLimit)\n", source, line,
                g_stepLimit);
        }
        luaL_error(L, "script step ran past %d instructions (LuaStepInstructionLimit)", g_stepLimit);
        return;
    }
    if (every != STEP_HOOK_EVERY)
        lua_sethook(L, StepHook, LUA_MASKCOUNT, STEP_HOOK_EVERY);
}

int DumpWriter(lua_State*, const void* piece, size_t size, void* user) {
    return std::fwrite(piece, 1, size, static_cast<FILE*>(user)) == size ? 0 : 1;
}

} // namespace

LuaOutputFn LuaOutputHooks[2] = {DefaultPrint, DefaultError};

void LuaResetOutputHooks() {
    LuaOutputHooks[LUA_OUT_PRINT] = DefaultPrint;
    LuaOutputHooks[LUA_OUT_ERROR] = DefaultError;
}

void LuaSetAllocHooks(LuaReallocFn reallocate, LuaFreeFn release) {
    g_realloc = reallocate ? reallocate : DefaultRealloc;
    g_free = release ? release : DefaultFree;
}

LuaReallocFn LuaGetReallocHook() {
    return g_realloc;
}
LuaFreeFn LuaGetFreeHook() {
    return g_free;
}

void* LuaAlloc(void*, void* block, size_t, size_t newSize) {
    if (newSize == 0) {
        if (block)
            g_free(block);
        return nullptr;
    }
    // Refused here, such a size becomes Lua's "not enough memory" instead of
    // a heap failure (or a wrapped size) below.
    if (newSize > LUA_LARGEST_BLOCK)
        return nullptr;
    return g_realloc(block, newSize);
}

const char* LuaErrorText(lua_State* state, int index, char* buffer, size_t size) {
    const int type = lua_type(state, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return lua_tostring(state, index);
    std::snprintf(buffer, size, "(error object is a %s value)", lua_typename(state, type));
    return buffer;
}

int LuaReport(lua_State* state, int status) {
    if (status) {
        char buffer[64];
        LuaOutputHooks[LUA_OUT_ERROR]("%s\n", LuaErrorText(state, -1, buffer, sizeof(buffer)));
        lua_pop(state, 1);
    }
    return status;
}

int& LuaStepInstructionLimit() {
    return g_stepLimit;
}

void LuaInstallStepHook(lua_State* state) {
    lua_sethook(state, StepHook, LUA_MASKCOUNT, STEP_HOOK_EVERY);
}

int LuaStepPCall(lua_State* state, int argCount, int resultCount) {
    if (g_stepDepth++ == 0) {
        g_stepCount = 0;
        g_stepReported = false;
        if (lua_gethook(state) == StepHook)
            lua_sethook(state, StepHook, LUA_MASKCOUNT, STEP_HOOK_EVERY);
    }
    const int status = lua_pcall(state, argCount, resultCount, 0);
    --g_stepDepth;
    return status;
}

int LuaDoCall(lua_State* state, int status) {
    if (status == 0)
        status = LuaStepPCall(state, 0, LUA_MULTRET);
    return LuaReport(state, status);
}

int LuaDoFile(lua_State* state, const char* path) {
    return LuaDoCall(state, luaL_loadfile(state, path));
}

int LuaDoBuffer(lua_State* state, const char* bytes, size_t size, const char* chunkName) {
    return LuaDoCall(state, luaL_loadbuffer(state, bytes, size, chunkName));
}

int LuaDoString(lua_State* state, const char* text) {
    return LuaDoCall(state, LoadCheckedBuffer(state, text, std::strlen(text), text));
}

bool LuaDumpToFile(lua_State* state, FILE* file) {
    if (!file || !lua_isfunction(state, -1))
        return false;
    return lua_dump(state, DumpWriter, file) == 0;
}

void LuaOpenLibrary(lua_State* state, const char* name, const luaL_Reg* functions) {
    luaL_openlib(state, name, functions, 0);
    lua_pop(state, 1);
}

void LuaSetLibraryConstant(lua_State* state, const char* library, const char* name, double value) {
    lua_getglobal(state, library);
    if (lua_istable(state, -1)) {
        lua_pushnumber(state, value);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
}

void LuaOpenStandardLibraries(lua_State* state) {
    static const luaL_Reg kLibs[] = {
        {"", luaopen_base},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& lib : kLibs) {
        lua_pushcfunction(state, lib.func);
        lua_pushstring(state, lib.name);
        lua_call(state, 1, 0);
    }
    lua_register(state, "print", Print);
    lua_register(state, "loadfile", LoadFile);
    lua_register(state, "dofile", DoFile);
    lua_getglobal(state, LUA_MATHLIBNAME);
    lua_pushcfunction(state, MathRandom);
    lua_setfield(state, -2, "random");
    lua_pushcfunction(state, MathRandomSeed);
    lua_setfield(state, -2, "randomseed");
    lua_pop(state, 1);
}
