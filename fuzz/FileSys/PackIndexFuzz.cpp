// Fuzzes the pack index reader on a memory copy of the input, then mounts the
// input as a pack and loads every entry it names.
#include "FileSys/AbstractFile/FileMem.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "FuzzScratch.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    cFileMem mem(copy.data(), int(copy.size()), 0);
    mem.Open("fuzz", FILE_MODE_READ);
    std::vector<PackIndexEntry> entries;
    std::vector<char> names;
    if (ReadPackIndex(mem, size, "fuzz", entries, names, nullptr)) {
        for (const PackIndexEntry& e : entries) {
            if (e.nameOffset + e.nameLength >= names.size() || names[e.nameOffset + e.nameLength] != 0 ||
                uint64_t(e.offset) + PACK_ENTRY_MIN_BYTES > size)
                __builtin_trap();
        }
    }
    mem.Close();

    if (!EnterFuzzScratch() || !WriteInput("Data00.dat", data, size))
        return 0;
    if (MountNumberedPacks("Data")) {
        for (const PackIndexEntry& e : entries) {
            if (e.size > (1u << 20))
                continue;
            void* loaded = LoadFileToMemory(names.data() + e.nameOffset, nullptr, nullptr, 0);
            if (loaded)
                MemFree(loaded);
        }
    }
    UnmountPacks();
    return 0;
}
