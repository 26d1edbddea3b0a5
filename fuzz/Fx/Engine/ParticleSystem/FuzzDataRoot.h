// A private temporary folder, packs in loose mode, and the input written
// there as one data file so the loaders read it as the game does. Each run
// enters the folder as the data root and leaves it again (the fuzzer names
// its corpus folders relative to the folder it started in).
#pragma once

#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

struct InFuzzFolder {
    InFuzzFolder() {
        if (!getcwd(old, sizeof(old)) || chdir(FuzzScratchFolder().c_str()) != 0)
            std::abort();
    }
    ~InFuzzFolder() {
        if (chdir(old) != 0)
            std::abort();
    }
    char old[4096];
};

inline void EnterFuzzDataRoot() {
    char pattern[] = "/tmp/psfuzzXXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    FuzzScratchFolder() = pattern;
    std::atexit(RemoveFuzzScratch);
    // Mounted from inside the folder: loose mode's used-file list goes there,
    // never into the folder the fuzzer was started in.
    InFuzzFolder inside;
    MountGamePacks("", "");
}

// The input as the named file of the folder (the current folder).
inline bool WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    // Each input is a new file: never served from the last one's cache.
    XML::FlushXmlFileCache();
    return ok;
}
