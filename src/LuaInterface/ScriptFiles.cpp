// Script file access. Loose files are resolved case-insensitively under the
// data root; pack mode answers from the pack index once packs are mounted.
#include "LuaInterface/ScriptFiles.h"

#include "FileSys/AbstractFile/DataName.h"
#include "Main/Debug/DebugOutput.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

bool DiskName(const char* name, char* out, int size) { return name && ResolveDataName(name, out, size); }

bool ModifiedTime(const char* name, struct timespec* out)
{
    char path[1024];
    struct stat st;
    if (!DiskName(name, path, sizeof(path)) || stat(path, &st) != 0)
        return false;
    *out = st.st_mtim;
    return true;
}

} // namespace

bool ScriptPacksMounted() { return false; }

bool ScriptPackContains(const char*) { return false; }

bool ScriptFileExists(const char* name)
{
    struct timespec t;
    return ModifiedTime(name, &t);
}

int ScriptCompareFileTimes(const char* a, const char* b)
{
    struct timespec ta {}, tb {};
    const bool ha = ModifiedTime(a, &ta);
    const bool hb = ModifiedTime(b, &tb);
    if (ha != hb)
        return ha ? 1 : -1;
    if (ta.tv_sec != tb.tv_sec)
        return ta.tv_sec > tb.tv_sec ? 1 : -1;
    if (ta.tv_nsec != tb.tv_nsec)
        return ta.tv_nsec > tb.tv_nsec ? 1 : -1;
    return 0;
}

bool ScriptReadFile(const char* name, std::vector<char>* bytes)
{
    char path[1024];
    if (!DiskName(name, path, sizeof(path)))
        return false;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bytes->clear();
    char chunk[16384];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
