// Script file access. Loose files are resolved case-insensitively under the
// data root; pack mode answers from the pack index once packs are mounted.
#include "LuaInterface/ScriptFiles.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <sys/stat.h>

namespace {

// Gives false for a null name before the resolver is asked; out is a path to use only when the
// result is true.
bool DiskName(const char* name, char* out, int size) {
    return name && ResolveDataName(name, out, size);
}

bool ModifiedTime(const char* name, struct timespec* out) {
    char path[1024];
    // *out is written only on success, so callers must preset it if they read it after a false
    // result.
    struct stat st;
    if (!DiskName(name, path, sizeof(path)) || stat(path, &st) != 0)
        return false;
    *out = st.st_mtim;
    return true;
}

} // namespace

bool ScriptPacksMounted() {
    return PacksMounted();
}

bool ScriptPackContains(const char* name) {
    cFilePack file;
    return PacksMounted() && name && file.Exist(name) != 0;
}

bool ScriptFileExists(const char* name) {
    // With packs mounted the answer is final: a loose file of the same name does not count.
    if (PacksMounted())
        return ScriptPackContains(name);
    struct timespec t;
    return ModifiedTime(name, &t);
}

int ScriptCompareFileTimes(const char* a, const char* b) {
    // Both times start at zero, so two missing files pass every test below and compare equal.
    struct timespec ta {
    }, tb{};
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

bool ScriptReadFile(const char* name, std::vector<char>* bytes) {
    cFilePack file;
    if (!name || file.Open(name, FILE_MODE_READ) != 1)
        return false;
    const int size = file.GetSize();
    bool ok = size >= 0;
    if (ok) {
        bytes->resize(size_t(size));
        // An empty file succeeds without a read, and a short read fails. By then the vector is
        // already resized, so callers must go by the result, not by its length.
        ok = size == 0 || file.Read(bytes->data(), size) == size;
    }
    file.Close();
    return ok;
}
