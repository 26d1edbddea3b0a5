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
#include "platform/thread/ThreadPriority.h"

#include <lua.hpp>

#include <chrono>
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

// Each argument goes through the global tostring, so a script that replaces tostring changes what
// print shows. The function is fetched once and stays on top between rounds; a round pushes a copy
// of it and pops its text again.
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
    // The remainder is at most 32766, so x stays below 1 and the scaled results below cannot step
    // past their upper bound.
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
        // The width is computed in double because u - l + 1 can exceed an int: for the full int
        // range it is 4294967296. With l = 3 and u = 5 the width is 3, and a remainder of 32766
        // gives floor(2.9999) + 3 = 5.
        lua_pushnumber(L, std::floor(x * (double(u) - l + 1)) + l);
        break;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int MathRandomSeed(lua_State* L) {
    // The seed is clamped to the int range and then converted to unsigned, so -1 seeds with
    // 4294967295 and NaN with 0.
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
    // The leading @ marks the chunk name as a file name for Lua's messages. The string has to stay
    // on the stack during the load, which is given a pointer into it; afterwards it is removed
    // from beneath the function or error text.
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
    // The height before the load marks where the results start: with one argument base is 1, and a
    // chunk returning three values leaves the top at 4, so 3 results are returned.
    const int base = lua_gettop(L);
    if (LoadDataFile(L, name) != 0)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// The hook runs every STEP_HOOK_EVERY instructions and at every function
// call (a C function's work is then measured before it starts) while a step
// is running; once the step is past its limit it runs at every instruction,
// so a script that catches the error with pcall is stopped again at once
// outside it.
constexpr int STEP_HOOK_EVERY = 1000;
constexpr int STEP_HOOK_MASK = LUA_MASKCOUNT | LUA_MASKCALL;
int g_stepLimit = LUA_STEP_INSTRUCTION_LIMIT_DEFAULT;
int g_stepTimeLimitMs = LUA_STEP_TIME_LIMIT_DEFAULT_MS;
int g_memoryLimitMb = LUA_MEMORY_LIMIT_DEFAULT_MB;
// Number of LuaStepPCall calls now active; at 0 the hook and LuaStepCharge do nothing.
int g_stepDepth = 0;
long long g_stepCount = 0;
// The step's time is the main thread's processor time, so a slow disk or a
// loaded machine does not end a level's long but finite loading step.
long long g_stepStartMs = 0;
// Once the verdict leaves STEP_RUNNING it stays set until the next outermost LuaStepPCall, so
// catching the error does not give the script more time.
enum StepEnd { STEP_RUNNING, STEP_PAST_INSTRUCTIONS, STEP_PAST_TIME };
StepEnd g_stepEnd = STEP_RUNNING;
bool g_stepReported = false;
bool g_memoryReported = false;
// Total size of the blocks LuaAlloc has handed out, over all machines together; the memory limit
// is compared with it.
size_t g_machineBytes = 0;

void StepHook(lua_State* L, lua_Debug* ar);

// Ends the running step once it is past its instruction count or its time.
void CheckStep(lua_State* L) {
    if (g_stepEnd == STEP_RUNNING) {
        if (g_stepLimit > 0 && g_stepCount > g_stepLimit) {
            g_stepEnd = STEP_PAST_INSTRUCTIONS;
        } else if (g_stepTimeLimitMs > 0) {
            if (CurrentThreadCpuMs() - g_stepStartMs > g_stepTimeLimitMs)
                g_stepEnd = STEP_PAST_TIME;
        }
        if (g_stepEnd == STEP_RUNNING)
            return;
    }
    // Hooks belong to one Lua thread, so this tightens the coroutine that is running now. Another
    // coroutine of the step keeps its interval until its own next hook event, which finds the
    // verdict set and comes through here too.
    if (lua_gethookcount(L) != 1)
        lua_sethook(L, StepHook, STEP_HOOK_MASK, 1);
    const bool byTime = g_stepEnd == STEP_PAST_TIME;
    if (!g_stepReported) {
        g_stepReported = true;
        lua_Debug where;
        int line = -1;
        char source[LUA_IDSIZE] = "?";
        for (int level = 0; lua_getstack(L, level, &where); ++level) {
            // the innermost script line (a C function has none)
            if (lua_getinfo(L, "Sl", &where) && where.currentline >= 0) {
                line = where.currentline;
                std::snprintf(source, sizeof(source), "%s", where.short_src);
                break;
            }
        }
        if (byTime)
            LuaOutputHooks[LUA_OUT_ERROR]("LUA ERROR: %s:%d: script step stopped after %d ms (LuaStepTimeLimit)\n",
                                          source, line, g_stepTimeLimitMs);
        else
            LuaOutputHooks[LUA_OUT_ERROR](
                "LUA ERROR: %s:%d: script step stopped after %d instructions (LuaStepInstructionLimit)\n", source, line,
                g_stepLimit);
    }
    if (byTime)
        luaL_error(L, "script step ran past %d ms (LuaStepTimeLimit)", g_stepTimeLimitMs);
    luaL_error(L, "script step ran past %d instructions (LuaStepInstructionLimit)", g_stepLimit);
}

void StepHook(lua_State* L, lua_Debug* ar) {
    if (g_stepDepth == 0)
        return;
    const int every = lua_gethookcount(L);
    // A count event adds the whole interval, normally 1000 instructions. A call event adds nothing
    // but still has the limits checked, which notices time spent in earlier C functions.
    if (ar->event == LUA_HOOKCOUNT)
        g_stepCount += every;
    CheckStep(L);
    // Reached only while the step is within its limits. A coroutine that was tightened to 1 in an
    // earlier, stopped step is put back to the normal interval here.
    if (every != STEP_HOOK_EVERY)
        lua_sethook(L, StepHook, STEP_HOOK_MASK, STEP_HOOK_EVERY);
}

// Every script function of the standard libraries that could put a script
// function where the collector calls it (a userdata's __gc, which Lua runs
// with hooks off, so no step limit reaches it), or take the step hook away,
// is left out or kept from userdata: newproxy, debug.sethook, debug.debug
// (it reads the terminal), debug.getregistry, debug.getlocal/setlocal and
// debug.setfenv. A userdata's metatable reads as a copy, so a change made
// to it reaches no object.
void PushMetatableCopy(lua_State* L) {
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3)) {
        // The stack is original, copy, key, value. The key is duplicated and moved beneath the
        // value, so rawset uses up one key and the other remains for the next lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

int SafeGetMetatable(lua_State* L, bool honourGuard) {
    luaL_checkany(L, 1);
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    if (honourGuard) {
        lua_pushliteral(L, "__metatable");
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 1);
    }
    // Other values give their real metatable, so scripts can still edit those of their own tables;
    // a full userdata gives a copy.
    if (lua_type(L, 1) == LUA_TUSERDATA)
        PushMetatableCopy(L);
    return 1;
}

int BaseGetMetatable(lua_State* L) {
    return SafeGetMetatable(L, true);
}

int DebugGetMetatable(lua_State* L) {
    return SafeGetMetatable(L, false);
}

int DebugSetMetatable(lua_State* L) {
    const int t = lua_type(L, 2);
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    if (lua_type(L, 1) == LUA_TUSERDATA)
        return luaL_error(L, "a userdata's metatable cannot be changed");
    lua_settop(L, 2);
    lua_pushboolean(L, lua_setmetatable(L, 1));
    return 1;
}

// A C function's upvalues stay the engine's.
int DebugUpvalue(lua_State* L, bool set) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Returns nothing for C functions, for example the closures of LuaPushTextClosure, whose
    // upvalue is the method name MethodCall looks up.
    if (lua_iscfunction(L, 1))
        return 0;
    const int n = luaL_checkint(L, 2);
    if (set) {
        luaL_checkany(L, 3);
        lua_settop(L, 3);
        const char* name = lua_setupvalue(L, 1, n);
        if (!name)
            return 0;
        lua_pushstring(L, name);
        return 1;
    }
    const char* name = lua_getupvalue(L, 1, n);
    if (!name)
        return 0;
    lua_pushstring(L, name);
    lua_insert(L, -2);
    return 2;
}

int DebugGetUpvalue(lua_State* L) {
    return DebugUpvalue(L, false);
}

int DebugSetUpvalue(lua_State* L) {
    return DebugUpvalue(L, true);
}

void LockDownLibraries(lua_State* L) {
    // Has to run after the libraries are opened, since opening them would put the removed
    // functions back.
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    lua_register(L, "getmetatable", BaseGetMetatable);
    lua_getglobal(L, LUA_DBLIBNAME);
    if (lua_istable(L, -1)) {
        static const char* const kDropped[] = {"sethook", "debug", "getregistry", "getlocal", "setlocal", "setfenv"};
        for (const char* name : kDropped) {
            lua_pushnil(L);
            lua_setfield(L, -2, name);
        }
        static const luaL_Reg kReplaced[] = {{"getmetatable", DebugGetMetatable},
                                             {"setmetatable", DebugSetMetatable},
                                             {"getupvalue", DebugGetUpvalue},
                                             {"setupvalue", DebugSetUpvalue}};
        for (const luaL_Reg& f : kReplaced) {
            lua_pushcfunction(L, f.func);
            lua_setfield(L, -2, f.name);
        }
    }
    lua_pop(L, 1);
}

// A short write returns non-zero, which makes lua_dump stop and hand that value back to
// LuaDumpToFile.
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
    // Null selects the default, so both pointers can be called unchecked. Blocks obtained through
    // the old pair must suit the new one, because LuaAlloc resizes and frees with whichever pair
    // is current.
    g_realloc = reallocate ? reallocate : DefaultRealloc;
    g_free = release ? release : DefaultFree;
}

LuaReallocFn LuaGetReallocHook() {
    return g_realloc;
}
LuaFreeFn LuaGetFreeHook() {
    return g_free;
}

void* LuaAlloc(void*, void* block, size_t oldSize, size_t newSize) {
    const size_t held = block ? oldSize : 0;
    // Lua frees a block by asking for size 0. This comes before the limits, so memory can be
    // released even when the total is past them. The subtraction stops at 0 so that the unsigned
    // total cannot wrap.
    if (newSize == 0) {
        if (block) {
            g_free(block);
            g_machineBytes -= held < g_machineBytes ? held : g_machineBytes;
        }
        return nullptr;
    }
    // Refused here, such a size becomes Lua's "not enough memory" instead of
    // a heap failure (or a wrapped size) below.
    if (newSize > LUA_LARGEST_BLOCK)
        return nullptr;
    // Only growth is tested, because Lua expects shrinking a block to succeed. With a limit of 1
    // MB (1048576 bytes) and 1000000 bytes held, growing a block from 1000 to 50000 bytes would
    // make 1049000 and is refused.
    if (newSize > held && g_memoryLimitMb > 0 &&
        g_machineBytes - held + newSize > (size_t(g_memoryLimitMb) << 20)) {
        if (!g_memoryReported) {
            g_memoryReported = true;
            LuaOutputHooks[LUA_OUT_ERROR]("LUA ERROR: script memory stopped at %d MB (LuaMemoryLimit)\n",
                                          g_memoryLimitMb);
        }
        return nullptr;
    }
    // When this fails Lua goes on holding the old block, so the total changes only after success.
    void* grown = g_realloc(block, newSize);
    if (grown)
        g_machineBytes = g_machineBytes - held + newSize;
    return grown;
}

// The result points into the Lua value or into buffer, so it must be used before the value is
// popped; LuaReport prints first and pops afterwards for that reason.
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

int& LuaStepTimeLimit() {
    return g_stepTimeLimitMs;
}

int& LuaMemoryLimit() {
    return g_memoryLimitMb;
}

size_t LuaMachineBytes() {
    return g_machineBytes;
}

void LuaInstallStepHook(lua_State* state) {
    lua_sethook(state, StepHook, STEP_HOOK_MASK, STEP_HOOK_EVERY);
}

void LuaStepCharge(lua_State* state, int units) {
    if (g_stepDepth == 0)
        return;
    g_stepCount += units;
    CheckStep(state);
}

int LuaStepPCall(lua_State* state, int argCount, int resultCount) {
    // Only the outermost call starts a new step. A script whose engine call runs another script
    // raises the depth to 2 and goes on using the same count and start time.
    if (g_stepDepth++ == 0) {
        g_stepCount = 0;
        g_stepStartMs = CurrentThreadCpuMs();
        g_stepEnd = STEP_RUNNING;
        g_stepReported = false;
        g_memoryReported = false;
        // An earlier stopped step may have left this thread's hook at every instruction. A thread
        // without the step hook is left alone.
        if (lua_gethook(state) == StepHook)
            lua_sethook(state, StepHook, STEP_HOOK_MASK, STEP_HOOK_EVERY);
    }
    // Script errors come back as a status instead of unwinding through here, so the depth is
    // lowered again after a failure too.
    const int status = lua_pcall(state, argCount, resultCount, 0);
    --g_stepDepth;
    return status;
}

namespace {

struct NamedCall {
    const char* library;
    const char* function;
    int argCount;
    int resultCount;
    int missing;
};

// Index 1 the request, then its arguments.
int NamedCallInStep(lua_State* L) {
    NamedCall* call = static_cast<NamedCall*>(lua_touserdata(L, 1));
    lua_getglobal(L, call->library);
    if (lua_isnil(L, -1)) {
        call->missing = LUA_NAMED_NO_LIBRARY;
        return 0;
    }
    if (call->function) {
        lua_getfield(L, -1, call->function);
        lua_remove(L, -2);
    }
    if (!lua_isfunction(L, -1)) {
        call->missing = LUA_NAMED_NOT_A_FUNCTION;
        return 0;
    }
    // Moves the function into slot 1 over the request, directly beneath its arguments: request, a,
    // b, f becomes f, a, b. The call consumes them all, so the top is then the number of results.
    lua_replace(L, 1);
    lua_call(L, call->argCount, call->resultCount);
    return lua_gettop(L);
}

} // namespace

int LuaStepPCallNamed(lua_State* state, const char* library, const char* function, int argCount, int resultCount) {
    NamedCall call = {library, function, argCount, resultCount, 0};
    const int base = lua_gettop(state) - argCount;
    lua_pushcfunction(state, NamedCallInStep);
    // Turns a, b on top into NamedCallInStep, &call, a, b; the request counts as one more
    // argument.
    lua_insert(state, base + 1);
    lua_pushlightuserdata(state, &call);
    lua_insert(state, base + 2);
    const int status = LuaStepPCall(state, argCount + 1, resultCount);
    // A fixed resultCount makes Lua pad the empty return with nils, so the stack is cut back to
    // base before the code is returned.
    if (status == 0 && call.missing) {
        lua_settop(state, base);
        return call.missing;
    }
    return status;
}

void LuaCollectGarbage(lua_State* state, int what, int data) {
    struct Request {
        int what;
        int data;
    } request = {what, data};
    // The lambda captures nothing, so it converts to a plain C function. It finds the request at
    // index 1, as a pointer into this frame, which outlives the call.
    auto collect = [](lua_State* L) -> int {
        const Request* r = static_cast<const Request*>(lua_touserdata(L, 1));
        lua_gc(L, r->what, r->data);
        return 0;
    };
    if (const int status = lua_cpcall(state, collect, &request))
        LuaReport(state, status);
}

int LuaDoCall(lua_State* state, int status) {
    // A non-zero status means that loading failed with its message on top, so nothing is run and
    // LuaReport handles it. After success the chunk's results stay on the stack for the caller.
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
    // The text also serves as the chunk name, so error messages quote its beginning.
    return LuaDoCall(state, LoadCheckedBuffer(state, text, std::strlen(text), text));
}

bool LuaDumpToFile(lua_State* state, FILE* file) {
    // The function stays on the stack. lua_dump refuses a C function, so that case returns false
    // as well.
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
    // Does nothing when the library table does not exist yet, so the library has to be registered
    // first.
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
    // The replacements must follow the openers, which would otherwise overwrite them with the
    // stock functions.
    lua_register(state, "print", Print);
    lua_register(state, "loadfile", LoadFile);
    lua_register(state, "dofile", DoFile);
    lua_getglobal(state, LUA_MATHLIBNAME);
    lua_pushcfunction(state, MathRandom);
    lua_setfield(state, -2, "random");
    lua_pushcfunction(state, MathRandomSeed);
    lua_setfield(state, -2, "randomseed");
    lua_pop(state, 1);
    LuaOpenCountedPatterns(state);
    LockDownLibraries(state);
}
