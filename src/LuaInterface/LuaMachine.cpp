// Script machine life cycle, module loading and the console runners.
//
// Lua errors never leave this file: chunks run through LuaDoBuffer (a
// protected call), a module's main() through lua_pcall, and the compilation
// of a stale source inside lua_cpcall, so a broken script is reported and
// the game goes on. A compiled chunk reaches Lua only when its check holds
// (ScriptChunk.h); a refused one is logged and the module is read again from
// its file, then from its source.
#include "LuaInterface/LuaMachine.h"

#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Global/Script/BaseScriptAccess.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/LuaPrecompList.h"
#include "LuaInterface/LuaVector.h"
#include "LuaInterface/ScriptChunk.h"
#include "LuaInterface/ScriptFiles.h"
#include "LuaInterface/StaticBuffer.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
int g_luaGCStep = 8;
int g_luaGCLoadDivisor = 100;
cSGvar InitLuaLine("InitLuaLine", "", 0, "this line will be executed after init lua and cleared");
cIGvar LuaGCStepGvar("LuaGCStep", &g_luaGCStep, 0, "Garbage Collection Step Size");
cIGvar LuaStepInstructionLimitGvar("LuaStepInstructionLimit", &LuaStepInstructionLimit(), 0,
                                   "Lua instructions one script step may run before it is stopped, 0 no limit");
cIGvar LuaStepTimeLimitGvar("LuaStepTimeLimit", &LuaStepTimeLimit(), 0,
                             "Milliseconds of processor time one script step may use before it is stopped, 0 no limit");
cIGvar LuaMemoryLimitGvar("LuaMemoryLimit", &LuaMemoryLimit(), 0,
                          "Megabytes the script machine may hold; a script asking for more gets an error, 0 no limit");
GvarRange LuaStepInstructionLimitRange(LuaStepInstructionLimitGvar, 0, 2147483647);
GvarRange LuaStepTimeLimitRange(LuaStepTimeLimitGvar, 0, 3600 * 1000);
GvarRange LuaMemoryLimitRange(LuaMemoryLimitGvar, 0, 65536);
cIGvar LuaGCLoadDivisorGvar("LuaGCLoadDivisor", &g_luaGCLoadDivisor, 0, "-1 none, 0 full, else divisor of bytes");

lua_State* g_state = nullptr;
char g_lastError[256];
bool g_quickConsoleLoaded = false;
LuaConsoleHook g_consoleFallback = nullptr;
LuaConsoleHook g_lineHook = nullptr;
LuaConsoleHook g_quickHook = nullptr;
bool g_machineStarted = false;
LuaLibraryOpener g_openers[LUA_LIB_COUNT];
LuaMachineServices g_services = {};

int ServiceMode(int (*mode)()) {
    return mode ? mode() : 0;
}
unsigned g_generation = 0;
LuaMemoryStats g_memory;

// Script memory comes from the engine's small-block pools under its own type;
// the pools do not report a block's size, so the machine keeps a header.
struct BlockHeader {
    size_t size;
    size_t pad;
};

void* MachineRealloc(void* block, size_t size) {
    BlockHeader* old = block ? static_cast<BlockHeader*>(block) - 1 : nullptr;
    const size_t oldSize = old ? old->size : 0;
    BlockHeader* h = static_cast<BlockHeader*>(PoolRealloc(old, size + sizeof(BlockHeader), MEMORY_TYPE_LuaPoolAlloc));
    if (!h)
        return nullptr;
    h->size = size;
    g_memory.bytes += size - oldSize;
    if (!old) {
        ++g_memory.blocks;
        ++g_memory.allocations;
    }
    if (g_memory.bytes > g_memory.peakBytes)
        g_memory.peakBytes = g_memory.bytes;
    if (g_memory.blocks > g_memory.peakBlocks)
        g_memory.peakBlocks = g_memory.blocks;
    return h + 1;
}

void MachineFree(void* block) {
    if (!block)
        return;
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    g_memory.bytes -= h->size;
    --g_memory.blocks;
    ++g_memory.releases;
    PoolFree(h, MEMORY_TYPE_LuaPoolAlloc);
}

// Both channels go to the debug log's script channel, which is silent in
// the game unless the log is switched on.
int LogOutput(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    DebugPrintfCh(DEBUG_CH_SCRIPT, "%s", buffer);
    return n;
}

// Every call into the machine is protected, so this is a fault of ours:
// Lua ends the program when it returns, and the line says why.
int Panic(lua_State* state) {
    char text[256];
    DebugPrintf("ERROR : LUA unprotected script error, the program ends: %s\n",
                LuaErrorText(state, -1, text, sizeof(text)));
    return 0;
}

struct CompileRequest {
    const char* source;
    const char* compiled;
};

int CompileProtected(lua_State* state) {
    const CompileRequest* r = static_cast<const CompileRequest*>(lua_touserdata(state, 1));
    CompileScriptFile(state, r->source, r->compiled);
    return 0;
}

// Reads the module's file into *file: its compiled form when the packs hold
// it (else the source), or in loose mode the compiled file, compiled first
// when missing or older than the source. fromSource reads the source in pack
// mode and forces the compilation in loose mode.
bool ReadModuleFile(lua_State* state, const char* path, const char* compiled, bool fromSource, std::vector<char>* file,
                    const char** opened) {
    const char* openName = compiled;
    if (ScriptPacksMounted()) {
        if (fromSource) {
            openName = path;
        } else if (!ScriptPackContains(compiled)) {
            DebugPrintf("LUA file not found in pack: %s\n", compiled);
            openName = path;
        }
    } else if (fromSource || !ScriptFileExists(compiled) || ScriptCompareFileTimes(path, compiled) > 0) {
        DebugPrintf("Compiling LUA file: %s\n", path);
        CompileRequest request = {path, compiled};
        const int status = lua_cpcall(state, CompileProtected, &request);
        if (status != 0) {
            char text[256];
            LuaSetLastError("%s", LuaErrorText(state, -1, text, sizeof(text)));
            DebugPrintf("%s\n", g_lastError);
            LuaReport(state, status);
            return false; // never run a stale chunk in place of a broken source
        }
    }
    DebugPrintf("LUA Opening %s...\n", openName);
    *opened = openName;
    if (!ScriptReadFile(openName, file)) {
        DebugPrintf("ERROR : LUA cannot open %s\n", openName);
        return false;
    }
    return true;
}

void GcAfterLoad(lua_State* state, size_t bytesRead) {
    if (g_luaGCLoadDivisor > 0)
        LuaCollectGarbage(state, LUA_GCSTEP, int(bytesRead / size_t(g_luaGCLoadDivisor)));
    else if (g_luaGCLoadDivisor == 0)
        LuaCollectGarbage(state, LUA_GCCOLLECT, 0);
}

} // namespace

lua_State* GetLuaState() {
    return g_state;
}
unsigned LuaGetMachineGeneration() {
    return g_generation;
}
const char* LuaGetLastError() {
    return g_lastError;
}

void LuaSetLastError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_lastError, sizeof(g_lastError), format, args);
    va_end(args);
}

int& LuaGCStepValue() {
    return g_luaGCStep;
}
int& LuaGCLoadDivisorValue() {
    return g_luaGCLoadDivisor;
}
int LuaToolMode() {
    return ServiceMode(g_services.toolMode);
}
const char* LuaCurrentLevelName() {
    const char* name = g_services.currentLevelName ? g_services.currentLevelName() : nullptr;
    return name ? name : "";
}
const LuaMemoryStats& LuaGetMemoryStats() {
    return g_memory;
}

void LuaSetLibraryOpener(LuaLibrarySlot slot, LuaLibraryOpener opener) {
    if (slot >= 0 && slot < LUA_LIB_COUNT)
        g_openers[slot] = opener;
}

void LuaSetMachineServices(const LuaMachineServices& services) {
    g_services = services;
}

LuaConsoleHook LuaGetConsoleLineHook() {
    return g_lineHook;
}
LuaConsoleHook LuaGetQuickConsoleHook() {
    return g_quickHook;
}

void LuaSetConsoleFallback(LuaConsoleHook fallback) {
    g_consoleFallback = fallback;
    if (!g_machineStarted)
        g_lineHook = g_quickHook = fallback;
}

bool LoadScriptModule(lua_State* state, const char* path, const char* moduleName, bool runMain) {
    if (!state || !path || !moduleName)
        return false;
    const size_t pathLength = std::strlen(path);
    if (pathLength < 4 || pathLength >= 500) {
        DebugPrintf("ERROR : LUA bad module path: %s\n", path);
        return false;
    }
    char compiled[512], key[512];
    for (size_t i = 0; i + 3 < pathLength; ++i) {
        const char c = path[i];
        compiled[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    std::memcpy(compiled + pathLength - 3, "lc", 3);
    std::memcpy(key, compiled, pathLength - 4);
    key[pathLength - 4] = 0;

    // Bytes come from the bundle entry, else the module's file, else its
    // source: each later step is tried only when the one before gave a
    // compiled chunk that failed its check.
    const char* run = nullptr;
    size_t runSize = 0;
    size_t size = 0;
    LuaPrecompList::Entry* entry = LuaPrecompList::Find(key);
    bool usedStaging = false;
    std::vector<char> file;
    for (int step = (entry && entry->bytes) ? 0 : 1; step <= 2 && !run; ++step) {
        const char* bytes = nullptr;
        const char* from = compiled;
        if (step == 0) {
            bytes = reinterpret_cast<const char*>(entry->bytes);
            size = size_t(entry->size);
            from = key;
        } else if (ReadModuleFile(state, path, compiled, step == 2, &file, &from)) {
            bytes = file.data();
            size = file.size();
        } else {
            break;
        }
        const ScriptChunkKind kind = CheckScriptChunk(bytes, size, &run, &runSize);
        if (kind == SCRIPT_CHUNK_REFUSED) {
            DebugPrintf("ERROR : LUA damaged compiled script refused: %s\n", from);
            run = nullptr;
            if (step == 0)
                entry->DropBytes();
            continue;
        }
        if (step == 0)
            break;
        // Keep the bytes as stored (check included) where the loader and
        // the bundle writer expect them.
        const size_t offset = kind == SCRIPT_CHUNK_CHECKED ? size_t(SCRIPT_CHUNK_HEADER_SIZE) : 0;
        char* kept = nullptr;
        if (entry && entry->TakeBytes(int(size))) {
            kept = reinterpret_cast<char*>(entry->bytes);
        } else {
            kept = static_cast<char*>(GetStaticBuffer(0, size + 1));
            usedStaging = kept != nullptr;
        }
        if (kept && size)
            std::memcpy(kept, bytes, size);
        run = kept ? kept + offset : nullptr;
        break;
    }

    char chunkName[520];
    FormatString(chunkName, sizeof(chunkName), "@%s", path);
    if (runMain) {
        // Raw: a script's __newindex on the globals never runs outside a step.
        lua_pushstring(state, moduleName);
        lua_newtable(state);
        lua_rawset(state, LUA_GLOBALSINDEX);
    }
    const bool ran = run && LuaDoBuffer(state, run, runSize, chunkName) == 0;
    if (entry)
        entry->Done();
    if (usedStaging)
        ReleaseStaticBuffer(0);

    if (runMain) {
        const int status = LuaStepPCallNamed(state, moduleName, "main", 0, 0);
        if (status != 0) {
            char text[256];
            LuaSetLastError("LUA ERROR: Error at function %s.main() : %s\n", moduleName,
                            status < 0 ? "attempt to call a nil value" : LuaErrorText(state, -1, text, sizeof(text)));
            DebugPrintf("%s", g_lastError);
            if (status > 0)
                lua_pop(state, 1);
        }
    }
    GcAfterLoad(state, size);
    return ran;
}

void RunConsoleLine(const char* text) {
    if (!g_state || !text)
        return;
    const bool physics = g_services.fetchSimulation && g_services.startSimulation && LuaToolMode() == 0;
    if (physics)
        g_services.fetchSimulation();
    if (text[0] == ' ') {
        char line[1024];
        FormatString(line, sizeof(line), "print(%s)", text);
        LuaDoString(g_state, line);
    } else {
        LuaDoString(g_state, text);
    }
    if (physics)
        g_services.startSimulation(1.0f / 60.0f);
}

void RunQuickConsole(const char* text) {
    if (!g_state || !text)
        return;
    if (!g_quickConsoleLoaded) {
        LoadScriptModule(g_state, "scripts/QuickConsole.lua", "QuickConsole", true);
        g_quickConsoleLoaded = true;
    }
    LuaDoString(g_state, text);
}

void LuaStart() {
    if (g_state)
        LuaClose();
    g_lastError[0] = 0;
    InitializeAllScriptClasses();
    LuaInstallObjectLetterHooks();
    LuaOutputHooks[LUA_OUT_PRINT] = LogOutput;
    LuaOutputHooks[LUA_OUT_ERROR] = LogOutput;
    LuaSetAllocHooks(MachineRealloc, MachineFree);
    g_quickConsoleLoaded = false;

    g_state = lua_newstate(LuaAlloc, nullptr);
    ++g_generation;
    if (!g_state) {
        DebugPrintf("ERROR : LUA cannot create the script machine\n");
        return;
    }
    lua_atpanic(g_state, Panic);
    LuaInstallStepHook(g_state);
    LuaOpenStandardLibraries(g_state);
    LuaOpenVector(g_state);
    for (int slot = 0; slot < LUA_LIB_COUNT; ++slot) {
        if (slot == LUA_LIB_BaseScript)
            LuaOpenBaseScript(g_state);
        else if (slot == LUA_LIB_BaseTypeMeta)
            LuaOpenBaseType(g_state);
        else if (g_openers[slot])
            g_openers[slot](g_state);
    }

    const int preload = ServiceMode(g_services.preloadMode);
    if (preload) {
        LuaPrecompList::Load("Scripts/preload_lua.lbt", nullptr);
        LoadScriptModule(g_state, "Scripts/Preload.lua", "Preload", true);
        LuaPrecompList::SaveAndFree();
    } else if (ServiceMode(g_services.viewer)) {
        LoadScriptModule(g_state, "Scripts/Viewer.lua", "Viewer", true);
    } else {
        LuaPrecompList::Load("Scripts/CompiledLua.lbt",
                             g_services.currentLevelName ? g_services.currentLevelName() : nullptr);
        LoadScriptModule(g_state, "Scripts/init.lua", "init", true);
        LuaPrecompList::SaveAndFree();
    }
    FreeStaticBuffer(0);
    g_machineStarted = true;
    g_lineHook = RunConsoleLine;
    g_quickHook = RunQuickConsole;
    if (InitLuaLine.GetValue() && InitLuaLine.GetValue()[0] && !preload) {
        CName line(InitLuaLine.GetValue());
        InitLuaLine.SetValue("");
        LuaDoString(g_state, line.c_str());
    }
}

void LuaClose() {
    if (!g_state)
        return;
    lua_close(g_state);
    g_state = nullptr;
    g_lineHook = g_quickHook = nullptr;
    g_quickConsoleLoaded = false;
    if (g_services.releaseEditorScriptObjects)
        g_services.releaseEditorScriptObjects();
    LuaClearMemberKindCache();
}

void LuaCollectGarbageStep() {
    if (g_state)
        LuaCollectGarbage(g_state, LUA_GCSTEP, g_luaGCStep);
}
