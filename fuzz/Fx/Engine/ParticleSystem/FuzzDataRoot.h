// A private temporary folder as the data root, packs in loose mode, and the
// input written there as one data file so the loaders read it as the game does.
#pragma once

#include "FileSys/FilePak/PackArchive.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

inline void EnterFuzzDataRoot() {
    char pattern[] = "/tmp/psfuzzXXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        std::abort();
    MountGamePacks("", "");
}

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
