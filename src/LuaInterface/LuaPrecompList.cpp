// Precompiled list and the compilation of one module.
//
// The bundle reader trusts nothing it reads: a record whose items are not
// str, int, blob in turn, or whose size does not fit what is left, ends the
// read with a log line; the entries read so far stay usable.
#include "LuaInterface/LuaPrecompList.h"

#include "FileSys/AbstractFile/DataName.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/TextHelpers.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaSingleTable.h"
#include "LuaInterface/ScriptChunk.h"
#include "LuaInterface/ScriptFiles.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// With 0, or in a tool mode, Load returns before it sets a bundle path, and Find gives null while
// no path is set.
int g_useLuaPrecompList = 1;
cIGvar UseLuaPrecompList("UseLuaPrecompList", &g_useLuaPrecompList, 0, "Use LuaPrecompList (0/1)");

// A non-null path is what makes the list active. g_entries owns the entries, newest first; g_index
// maps a key's hash to the same pointers and owns nothing, so both must be emptied together.
char* g_bundlePath = nullptr;
LuaPrecompList::Entry* g_entries = nullptr;
CHashTable2 g_index(457);

bool ListAllowed() {
    return g_useLuaPrecompList != 0 && LuaToolMode() == 0;
}

char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC(n + 1, MEMORY_TYPE_Unknown));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

void FreeBytes(LuaPrecompList::Entry* e) {
    MemFree(e->bytes);
    e->bytes = nullptr;
    e->size = 0;
}

} // namespace

int& LuaUseLuaPrecompListValue() {
    return g_useLuaPrecompList;
}

// Allocates one byte more than asked, so an empty chunk still gets a non-null pointer and null can
// mean failure. A negative size leaves the entry without bytes.
unsigned char* LuaPrecompList::Entry::TakeBytes(int newSize) {
    FreeBytes(this);
    if (newSize < 0)
        return nullptr;
    bytes = static_cast<unsigned char*>(MEM_ALLOC(size_t(newSize) + 1, MEMORY_TYPE_Unknown));
    size = bytes ? newSize : 0;
    return bytes;
}

void LuaPrecompList::Entry::Done() {
    used = 1;
    // With loose files the bytes stay, because SaveAndFree writes them into the new bundle.
    if (ScriptPacksMounted())
        FreeBytes(this);
}

void LuaPrecompList::Entry::DropBytes() {
    FreeBytes(this);
}

bool LuaPrecompList::IsActive() {
    return g_bundlePath != nullptr;
}
const char* LuaPrecompList::GetBundlePath() {
    return g_bundlePath;
}
LuaPrecompList::Entry* LuaPrecompList::FirstEntry() {
    return g_entries;
}

void LuaPrecompList::Load(const char* path, const char* folder) {
    if (!ListAllowed() || !path)
        return;
    // Comes before the shared table gets its new TargetFile, since SaveAndFree writes the old
    // bundle through that same table.
    SaveAndFree();
    char full[1024];
    if (folder && *folder)
        FormatString(full, sizeof(full), "%s/%s", folder, path);
    else
        StrCopyN(full, path, sizeof(full));
    // Set before the file is looked for: with no bundle yet the list is active but empty, and
    // SaveAndFree can create the file.
    g_bundlePath = CopyText(full);
    if (!g_bundlePath || !ScriptFileExists(full))
        return;
    cSingleTable& table = SharedSingleTable();
    table.TargetFile = full;
    if (!table.LoadFile())
        return;
    char key[256];
    while (table.GetTag() != ST_TAG_EXIT) {
        int size = 0;
        // The chunk size is stored twice, as the int and as the blob's own length, and both must
        // agree before memory is taken: int 100 with a blob of 96 ends the read.
        if (!table.ReadString(key, sizeof(key)) || !table.ReadInt(&size) || size < 0 || table.PeekBlobSize() != size) {
            DebugPrintf("ERROR : LuaPrecompList: damaged bundle '%s'\n", full);
            break;
        }
        // Find makes the entry. A key that occurs twice gets the same entry back, and TakeBytes
        // replaces its bytes with those of the later record.
        Entry* entry = Find(key);
        if (!entry || !entry->TakeBytes(size) || !table.ReadBlob(entry->bytes, size)) {
            if (entry)
                FreeBytes(entry);
            DebugPrintf("ERROR : LuaPrecompList: damaged bundle '%s'\n", full);
            break;
        }
    }
    table.FreeInput();
}

// A returned entry may hold no bytes, which the caller must treat as a miss. Null means an
// inactive list, a null key or no memory.
LuaPrecompList::Entry* LuaPrecompList::Find(const char* key) {
    if (!g_bundlePath || !key)
        return nullptr;
    const uint32_t hash = HashString32(key, false);
    uintptr_t words[3] = {0, 0, 0};
    if (g_index.Lookup(hash, words)) {
        Entry* e = reinterpret_cast<Entry*>(words[0]);
        // With loose files a held chunk may be stale. For "scripts/init" it is dropped when
        // scripts/init.lc is missing, or when scripts/init.lua is newer than the .lc or the
        // bundle.
        if (e->bytes && !ScriptPacksMounted()) {
            char source[512], compiled[512];
            FormatString(source, sizeof(source), "%s.lua", key);
            FormatString(compiled, sizeof(compiled), "%s.lc", key);
            if (NeedsRebuild(source, compiled) || NeedsRebuild(source, g_bundlePath))
                FreeBytes(e);
        }
        return e;
    }
    Entry* e = new (std::nothrow) Entry{CName(key), 0, nullptr, 0, g_entries};
    if (!e)
        return nullptr;
    g_entries = e;
    words[0] = reinterpret_cast<uintptr_t>(e);
    g_index.InsertUnique(hash, words, true);
    return e;
}

// Unlike Find this adds no entry, and it is true also for an entry without bytes.
bool LuaPrecompList::Contains(const char* text) {
    uintptr_t words[3];
    return text && g_index.Lookup(HashString32(text, false), words);
}

void LuaPrecompList::SaveAndFree() {
    if (!g_bundlePath)
        return;
    if (!ScriptPacksMounted()) {
        cSingleTable& table = SharedSingleTable();
        table.TargetFile = g_bundlePath;
        if (table.BeginWrite()) {
            for (Entry* e = g_entries; e; e = e->next) {
                // Modules that this start did not use drop out of the bundle here.
                if (!e->used || !e->bytes)
                    continue;
                table.WriteString(e->key.c_str());
                table.WriteInt(e->size);
                table.WriteBlob(e->bytes, e->size);
            }
            table.EndWrite();
        }
    }
    MemFree(g_bundlePath);
    g_bundlePath = nullptr;
    while (g_entries) {
        Entry* next = g_entries->next;
        FreeBytes(g_entries);
        delete g_entries;
        g_entries = next;
    }
    g_index.Clear();
}

void CompileScriptFile(lua_State* state, const char* sourcePath, const char* compiledPath) {
    std::vector<char> source;
    if (!ScriptFileExists(sourcePath))
        luaL_error(state, "Error al abrir el archivo de lua '%s':\n%s", sourcePath, "file not found");
    if (!ScriptReadFile(sourcePath, &source))
        luaL_error(state, "Error al leer el archivo de lua '%s':\n%s", sourcePath, "read failed");
    char chunkName[256];
    // The leading '@' tells Lua that the chunk name is a file name, so script errors show the
    // path.
    FormatString(chunkName, sizeof(chunkName), "@%s", sourcePath);
    if (LoadCheckedBuffer(state, source.data(), source.size(), chunkName) != 0) {
        const char* message = lua_tostring(state, -1);
        luaL_error(state, "Error al precompilar el archivo de lua '%s':\n%s", sourcePath, message ? message : "");
    }
    std::string chunk;
    const bool dumped = DumpCheckedChunk(state, &chunk);
    lua_pop(state, 1);
    char disk[1024];
    FILE* out = nullptr;
    if (CheckDataName(compiledPath) && ResolveDiskPath(compiledPath, disk, sizeof(disk)))
        out = std::fopen(disk, "wb");
    if (!out)
        luaL_error(state, "Error al crear el archivo de lua precompilado");
    const bool written = dumped && std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size();
    // fclose writes out what is still buffered, so a full disk may show up just here; its result
    // counts as much as that of fwrite.
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed)
        luaL_error(state, "No se ha podido escribir el archivo de lua precompilado");
}
