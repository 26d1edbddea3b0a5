// The precompiled script bundle of one machine start.
//
// A ".lbt" bundle is a tag stream of records {str module key, int size, blob
// chunk} ended by exit; a chunk is kept as our compiler wrote it, check
// included, and checked when it runs. A key is the module path lower-cased
// without its extension ("scripts/init"). During a start every module asks
// the list for its key: a hit runs from memory, a miss makes an entry that
// takes the module's bytes from the packs or the disk. After the start module, in
// development (loose files) the bundle is rewritten with exactly the entries
// used; in pack mode it is only read. The list is active only during a start.
#pragma once

#include "Global/HashTable2.h"
#include "Global/Name.h"

#include <cstdint>

struct lua_State;

class LuaPrecompList {
public:
    struct Entry {
        CName key;
        int size;
        unsigned char* bytes;
        uint8_t used;
        Entry* next;
        // Allocates the entry's bytes (replacing any held).
        unsigned char* TakeBytes(int newSize);
        // Flags the entry as used; in pack mode its bytes are freed at once.
        void Done();
        // Forgets bytes that failed their check, so the module is read again.
        void DropBytes();
    };

    static void Load(const char* path, const char* folder);
    static Entry* Find(const char* key);
    static bool Contains(const char* text);
    static void SaveAndFree();
    static bool IsActive();
    static const char* GetBundlePath();
    static Entry* FirstEntry();
};

// UseLuaPrecompList (int, default 1).
int& LuaUseLuaPrecompListValue();

// Compiles a source module into a checked compiled chunk file (ScriptChunk.h).
// Failures are raised as script errors: call it inside a protected call.
void CompileScriptFile(lua_State* state, const char* sourcePath, const char* compiledPath);
