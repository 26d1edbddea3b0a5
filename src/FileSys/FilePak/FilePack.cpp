// cFilePack over the pack index and the shared pack readers.
//
// An entry's reads are cut to the bytes left in the entry, and a file whose
// pack reader has since been moved to another entry reads nothing (with a
// log line) instead of handing out the other entry's bytes.
#include "FileSys/FilePak/FilePack.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FileSysHooks.h"
#include "FileSys/FilePak/FileZLibPack.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/PackSettings.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The two overloads let one lambda serve std::binary_search, which passes the element and the key
// in either order. Both use strcmp byte order, so the listing has to be sorted that way too.
int Compare(const std::string& a, const char* b) {
    return std::strcmp(a.c_str(), b);
}
int Compare(const char* a, const std::string& b) {
    return std::strcmp(a, b.c_str());
}

// snprintf returns the length the full text needs, so a result of FILE_PATH_SIZE or more means the
// path was cut. Such a name is refused, since a cut path could match a different file.
bool PrefixedPath(const char* name, char* path) {
    int n = std::snprintf(path, FILE_PATH_SIZE, "%s%s", GetPathInPackFile(), name);
    return n >= 0 && n < FILE_PATH_SIZE;
}

} // namespace

cFilePack::cFilePack() : m_entryOffset(0), m_entrySize(0), m_pack(-1), m_generation(0) {}

cFilePack::~cFilePack() {
    if (IsEntry())
        ForgetEntry();
}

// Drops only this object's claim on the entry. The pack's shared reader stays open, and m_pack =
// -1 is what makes IsEntry() false again.
void cFilePack::ForgetEntry() {
    FreeName();
    m_entryOffset = 0;
    m_entrySize = 0;
    m_pack = -1;
}

int cFilePack::Open(const char* name, int mode) {
    // An entry has no stream of its own, so cFile::Close is only for loose files. After this step
    // m_pack is -1, and the early returns below leave it so.
    if (IsEntry())
        ForgetEntry();
    else
        cFile::Close();
    if (!name)
        return 0;
    SetCurrentPackFileOpen(name);
    char path[FILE_PATH_SIZE];
    if (!PrefixedPath(name, path)) {
        DebugPrintf("ERROR : cFilePack::Open : name too long: %s\n", name);
        return 0;
    }
    if (!CheckDataName(path))
        return 0;
    GetFileSysHooks().loadingProgressTick(path);

    if (!PacksMounted()) {
        RecordUsedFile(name);
        return cFile::OpenWithRetry(path, mode);
    }
    if (mode != FILE_MODE_READ) {
        DebugPrintf("ERROR : cFilePack::Open : no writing in pack mode: %s\n", path);
        return 0;
    }
    const PackEntryInfo* e = FindPackEntry(path);
    if (!e)
        return 0;
    int pack = e->pack;
    uint32_t offset = e->offset, size = e->size;
    cFile2* reader = GetPackReader(pack);
    if (!reader)
        return 0;
    // Taken before OpenEntry moves the reader, so a file still holding the old number is cut off
    // even if this open then fails.
    m_generation = BumpPackReaderGeneration(pack);
    if (!reader->OpenEntry(int(offset), int(size), path)) {
        DebugPrintf("ERROR : cFilePack::Open : entry can not be read: %s\n", path);
        return 0;
    }
    // The count runs in pack positions, and Tell() subtracts the entry offset. With an entry at
    // 5000, 300 bytes read bring the count to 5300 and Tell() gives 300.
    reader->SetPositionCount(int(offset));
    m_entryOffset = offset;
    m_entrySize = size;
    m_pack = pack;
    RecordName(path);
    m_mode = mode;
    return 1;
}

int cFilePack::Exist(const char* name) {
    char path[FILE_PATH_SIZE];
    if (!name || !PrefixedPath(name, path) || !CheckDataName(path))
        return 0;
    if (!PacksMounted())
        return cFile::Exist(path);
    if (FindPackEntry(path))
        return 1;
    DebugPrintf("WARNING at cFilePack::Exist : File not in pack: %s\n", path);
    return 0;
}

void cFilePack::ExistInFolder(const char* folder, const char* const* names, int count, bool* found) {
    char path[FILE_PATH_SIZE];
    std::vector<std::string> listing;
    const bool listed = !PacksMounted() && folder && PrefixedPath(folder, path) && CheckDataName(path) &&
                        ListDiskFolder(path, &listing);
    for (int i = 0; i < count; ++i) {
        found[i] = false;
        if (!listed) {
            // packs keep their own index; a folder that is not there has nothing
            if (PacksMounted() && folder && names[i]) {
                std::string name = std::string(folder) + "/" + names[i];
                // Exist adds the path prefix itself, so the joined name is passed without one.
                found[i] = cFilePack().Exist(name.c_str()) != 0;
            }
            continue;
        }
        if (!names[i])
            continue;
        // The exact match is tried first because it is cheap. Only a name that differs in case, or
        // is absent, costs the linear scan below.
        if (std::binary_search(listing.begin(), listing.end(), names[i],
                               [](const auto& a, const auto& b) { return Compare(a, b) < 0; })) {
            found[i] = true;
            continue;
        }
        for (const std::string& n : listing)
            if (strcasecmp(n.c_str(), names[i]) == 0) {
                found[i] = true;
                break;
            }
    }
}

int cFilePack::Close() {
    if (IsEntry()) {
        ForgetEntry();
        return 1;
    }
    return cFile::Close();
}

int cFilePack::Read(void* buffer, int count) {
    // The loading screen's tick may itself read another entry of this pack:
    // this entry then takes the shared reader back where it stood.
    const bool current = IsEntry() && GetPackReaderGeneration(m_pack) == m_generation;
    // Must be read before the tick, which can move the shared reader and its count to another
    // entry.
    const int at = current ? Tell() : 0;
    int mode = GetFileSysHooks().loadingScreenMode();
    if (mode == 0 || mode == 4)
        GetFileSysHooks().loadingProgressTick(nullptr);
    if (!IsEntry())
        return cFile::Read(buffer, count);
    if (!buffer || count <= 0)
        return 0;
    // Only a file that owned the reader before the tick takes it back. One displaced earlier falls
    // through to the error below.
    if (current && GetPackReaderGeneration(m_pack) != m_generation && !Resume(at))
        return 0;
    cFile2* reader = GetPackReader(m_pack);
    if (!reader || GetPackReaderGeneration(m_pack) != m_generation) {
        DebugPrintf("ERROR : cFilePack::Read : another entry of the pack was opened since '%s'\n",
                    GetName() ? GetName() : "");
        return 0;
    }
    // For a 1000-byte entry with 900 bytes read, a request for 256 is cut to 100.
    int left = int(m_entrySize) - Tell();
    if (count > left)
        count = left;
    if (count <= 0)
        return 0;
    return reader->Read(buffer, count);
}

bool cFilePack::Resume(int at) {
    cFile2* reader = GetPackReader(m_pack);
    if (!reader)
        return false;
    // Taking the reader back gives it a new generation, so the entry opened during the tick loses
    // its claim in turn.
    m_generation = BumpPackReaderGeneration(m_pack);
    if (!reader->OpenEntry(int(m_entryOffset), int(m_entrySize), GetName() ? GetName() : "")) {
        DebugPrintf("ERROR : cFilePack::Read : entry can not be read again: %s\n", GetName() ? GetName() : "");
        return false;
    }
    // Set before skipping, because the skip reads advance the count. It ends at entry offset + at,
    // which keeps Tell() right.
    reader->SetPositionCount(int(m_entryOffset));
    char skip[4096];
    // The entry is inflated front to back, so the old place is reached by reading and discarding.
    // For at = 10000 the reads ask for 4096, 4096 and 1808 bytes.
    while (at > 0) {
        const int n = reader->Read(skip, at < int(sizeof skip) ? at : int(sizeof skip));
        if (n <= 0)
            return false;
        at -= n;
    }
    return true;
}

int cFilePack::Write(const void* buffer, int count) {
    if (IsEntry())
        return 0;
    return cFile::Write(buffer, count);
}

int cFilePack::Seek(int position) {
    // An entry can only be read forward, so a seek is refused and the position stays put.
    if (IsEntry())
        return -1;
    return cFile::Seek(position);
}

int cFilePack::Tell() {
    if (!IsEntry())
        return cFile::Tell();
    cFile2* reader = GetPackReader(m_pack);
    return reader ? reader->GetPositionCount() - int(m_entryOffset) : 0;
}

int cFilePack::GetSize() {
    if (IsEntry())
        return int(m_entrySize);
    return cFile::GetSize();
}
