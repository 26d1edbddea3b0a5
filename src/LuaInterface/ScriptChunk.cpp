// Checked compiled chunks: header, hash and the guarded load.
#include "LuaInterface/ScriptChunk.h"

#include "Global/ByteOrder.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>

namespace {

// Shares its first byte with Lua's own signature, so a bare compiled chunk is never taken for
// source and fails the full comparison instead.
const char kMagic[4] = {'\x1B', 'L', 'c', 'k'};

// FNV-1a: xor comes before the multiply, and the product wraps at 64 bits by design.
uint64_t Fnv1a64(const unsigned char* bytes, size_t size) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

// lua_dump calls this once per piece; returning 0 tells it to go on.
int AppendPiece(lua_State*, const void* piece, size_t size, void* user) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(piece), size);
    return 0;
}

} // namespace

// On success run points into the caller's bytes, so they must outlive its use. A refusal leaves it
// empty.
ScriptChunkKind CheckScriptChunk(const void* bytes, size_t size, const char** run, size_t* runSize) {
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    *run = "";
    *runSize = 0;
    // Empty input counts as source that does nothing.
    if (size == 0 || !b)
        return SCRIPT_CHUNK_SOURCE;
    if (b[0] != kMagic[0]) {
        *run = static_cast<const char*>(bytes);
        *runSize = size;
        return SCRIPT_CHUNK_SOURCE;
    }
    if (size < SCRIPT_CHUNK_HEADER_SIZE || std::memcmp(b, kMagic, sizeof(kMagic)) != 0)
        return SCRIPT_CHUNK_REFUSED;
    const size_t length = LoadLE32(b + 4);
    const uint64_t hash = uint64_t(LoadLE32(b + 8)) | uint64_t(LoadLE32(b + 12)) << 32;
    const unsigned char* chunk = b + SCRIPT_CHUNK_HEADER_SIZE;
    // The order matters: the length is matched against the real size before the signature and hash
    // read that many bytes. Even one trailing byte causes refusal.
    if (length != size - SCRIPT_CHUNK_HEADER_SIZE || length < 4 || std::memcmp(chunk, LUA_SIGNATURE, 4) != 0 ||
        Fnv1a64(chunk, length) != hash)
        return SCRIPT_CHUNK_REFUSED;
    *run = reinterpret_cast<const char*>(chunk);
    *runSize = length;
    return SCRIPT_CHUNK_CHECKED;
}

// The field offsets and the low-half-first hash must match what CheckScriptChunk reads.
std::string SealScriptChunk(const void* chunk, size_t size) {
    char header[SCRIPT_CHUNK_HEADER_SIZE];
    const uint64_t hash = Fnv1a64(static_cast<const unsigned char*>(chunk), size);
    std::memcpy(header, kMagic, sizeof(kMagic));
    StoreLE32(header + 4, uint32_t(size));
    StoreLE32(header + 8, uint32_t(hash));
    StoreLE32(header + 12, uint32_t(hash >> 32));
    std::string out(header, sizeof(header));
    out.append(static_cast<const char*>(chunk), size);
    return out;
}

bool DumpCheckedChunk(lua_State* state, std::string* out) {
    std::string chunk;
    // The size limit exists because the header stores the length in 32 bits. The function stays on
    // the stack, and a failure leaves out untouched.
    if (!lua_isfunction(state, -1) || lua_dump(state, AppendPiece, &chunk) != 0 || chunk.size() > 0xFFFFFFFFu)
        return false;
    *out = SealScriptChunk(chunk.data(), chunk.size());
    return true;
}

// A refusal looks like a failed luaL_loadbuffer: a message on the stack and an error status, so
// callers handle both alike.
int LoadCheckedBuffer(lua_State* state, const void* bytes, size_t size, const char* chunkName) {
    const char* run;
    size_t runSize;
    if (CheckScriptChunk(bytes, size, &run, &runSize) == SCRIPT_CHUNK_REFUSED) {
        const char* name = chunkName ? chunkName : "?";
        // Lua marks file names with '@' and literal names with '='; the mark is dropped from the
        // message.
        if (*name == '@' || *name == '=')
            ++name;
        lua_pushfstring(state, "%s: damaged or unchecked compiled chunk refused", name);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, run, runSize, chunkName);
}
