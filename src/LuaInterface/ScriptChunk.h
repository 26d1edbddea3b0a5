// Checked compiled chunks: the only binary form that reaches the Lua loader.
//
// Lua 5.1 trusts a precompiled chunk completely: a damaged one can ask for
// absurd allocations, loop in the loader or corrupt memory once it runs. So
// every chunk our compiler writes (".lc" files, and through them the bundle
// entries) starts with a 16-byte header: the bytes 1B 'L' 'c' 'k', the
// chunk's length (u32) and the 64-bit FNV-1a hash of the chunk (two u32, low
// word first), all little-endian. Bytes that begin with the escape byte are
// binary and run only when that header holds; anything else is source text,
// which the parser reads safely (an empty text is an empty chunk).
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

enum { SCRIPT_CHUNK_HEADER_SIZE = 16 };

enum ScriptChunkKind {
    SCRIPT_CHUNK_SOURCE,  // text: runs as it is
    SCRIPT_CHUNK_CHECKED, // a compiled chunk whose length and hash hold
    SCRIPT_CHUNK_REFUSED, // binary without a valid check: never loaded
};

// Classifies bytes; for source and checked chunks *run / *runSize name what
// may be handed to the loader (never null, even for an empty text).
ScriptChunkKind CheckScriptChunk(const void* bytes, size_t size, const char** run, size_t* runSize);

// A checked chunk holding these bytes (header, then the bytes).
std::string SealScriptChunk(const void* chunk, size_t size);

// Dumps the function on top of the stack as a checked chunk (header and
// standard unstripped Lua 5.1 chunk) into *out; the function stays.
bool DumpCheckedChunk(lua_State* state, std::string* out);

// luaL_loadbuffer behind the check: a refused chunk leaves an error text on
// the stack and returns LUA_ERRSYNTAX, as a syntax error would.
int LoadCheckedBuffer(lua_State* state, const void* bytes, size_t size, const char* chunkName);
