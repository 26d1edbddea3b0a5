// Replays compiled chunks through the script loader's check: any input is
// either refused or handed to Lua's loader (load only, never run), which must
// end without a crash, a hang or an allocation past the machine's limit.
// Inputs the check refuses are also sealed afresh and loaded, as a chunk
// damaged before its check was made would be. With FUZZ_WRITE_SEEDS=<folder>
// it writes seeds compiled by our own compiler.
#include "FileSys/FilePak/PackArchive.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaPrecompList.h"
#include "LuaInterface/ScriptChunk.h"

#include <lua.hpp>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const kSources[][2] = {
    {"init", "function init.main() Ran = (Ran or 0) + 1 end\n"},
    {"empty", ""},
    {"module", "local t = {1, 2.5, 'three', x = {y = true}}\n"
               "local function count(...) local n = select('#', ...) return n, ... end\n"
               "function Module.main()\n"
               "  local s = 0\n"
               "  for i, v in ipairs(t) do if type(v) == 'number' then s = s + v * i end end\n"
               "  local up = 0\n"
               "  local inc = function(d) up = up + d return up end\n"
               "  while s > 1 do s = s / 2 inc(1) end\n"
               "  return count(s, up, t.x.y, nil, -1e300, 'a\\0b')\n"
               "end\n"},
};

struct CompileNames {
    const char* source;
    const char* compiled;
};

int Compile(lua_State* L) {
    const CompileNames* n = static_cast<const CompileNames*>(lua_touserdata(L, 1));
    CompileScriptFile(L, n->source, n->compiled);
    return 0;
}

[[noreturn]] void WriteSeeds(const std::string& folder) {
    char templ[] = "/tmp/fuzzchunkXXXXXX";
    if (!mkdtemp(templ) || chdir(templ) != 0)
        exit(1);
    UnmountPacks();
    LoadPackFile("Data", "."); // no pack here: loose files, where the compiler writes
    lua_State* L = luaL_newstate();
    for (const auto& s : kSources) {
        const std::string source = std::string(s[0]) + ".lua", compiled = std::string(s[0]) + ".lc";
        std::ofstream(source, std::ios::binary) << s[1];
        CompileNames names = {source.c_str(), compiled.c_str()};
        if (lua_cpcall(L, Compile, &names) != 0) {
            std::fprintf(stderr, "seed %s: %s\n", s[0], lua_tostring(L, -1));
            exit(1);
        }
        std::stringstream bytes;
        bytes << std::ifstream(compiled, std::ios::binary).rdbuf();
        std::ofstream(folder + "/" + compiled, std::ios::binary) << bytes.str();
    }
    lua_close(L);
    std::ofstream(folder + "/source.lua", std::ios::binary) << kSources[2][1];
    exit(0);
}

void Load(const void* bytes, size_t size) {
    lua_State* L = lua_newstate(LuaAlloc, nullptr);
    if (!L)
        return;
    LoadCheckedBuffer(L, bytes, size, "=fuzz");
    lua_close(L);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = getenv("FUZZ_WRITE_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    const char* run;
    size_t runSize;
    if (CheckScriptChunk(data, size, &run, &runSize) != SCRIPT_CHUNK_REFUSED) {
        Load(data, size);
        return 0;
    }
    const size_t skip = size >= SCRIPT_CHUNK_HEADER_SIZE ? size_t(SCRIPT_CHUNK_HEADER_SIZE) : 0;
    const std::string sealed = SealScriptChunk(data + skip, size - skip);
    Load(sealed.data(), sealed.size());
    return 0;
}
