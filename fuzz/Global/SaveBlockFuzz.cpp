// Feeds arbitrary bytes to the save block readers: the first byte picks the
// part (even: save variables, odd: configuration variables), the rest is the
// part's contents. With FUZZ_WRITE_SEEDS=<folder> it writes seeds made by
// our own writers.
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/SaveVars/SaveVars.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
cIGvar FzKills("FzKills", 3, GV_CONSOLE, "int");
cSGvar FzLevels("FzLevels", "a,b", GV_CONSOLE, "text");
cBGvar FzSeen("FzSeen", true, GV_CONSOLE, "bool");

void WriteSeed(const char* folder, const char* name, uint8_t selector, const uint8_t* part, size_t max) {
    // Our writers leave the rest of the part zero: keep only what they wrote.
    size_t n = max;
    while (n > 0 && part[n - 1] == 0)
        --n;
    n += 8;
    std::string path = std::string(folder) + "/" + name;
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(&selector, 1, 1, f);
        fwrite(part, 1, n < max ? n : max, f);
        fclose(f);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureSaveData();
    if (const char* folder = getenv("FUZZ_WRITE_SEEDS")) {
        SetSaveVar("Chapter", "3", 'S');
        CreateSaveVar("Gold", "120", 'N');
        CreateSaveVar("Door", "true", 'B');
        CreateSaveVar("Spawn", "1.000000,2.000000,3.000000,0.000000", 'V');
        if (SoftSaveAutoSave()) {
            WriteSeed(folder, "savevars", 0, GetSaveData(), SAVE_VARS_SIZE);
            WriteSeed(folder, "config", 1, GetSaveData() + SAVE_CONFIG_OFFSET, SAVE_CONFIG_SIZE);
        }
        exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    uint8_t* block = GetSaveData();
    if (data[0] & 1) {
        size_t n = size - 1 < SAVE_CONFIG_SIZE ? size - 1 : SAVE_CONFIG_SIZE;
        memset(block + SAVE_CONFIG_OFFSET, 0, SAVE_CONFIG_SIZE);
        memcpy(block + SAVE_CONFIG_OFFSET, data + 1, n);
        SoftCompareConfig();
        SoftLoadConfig();
    } else {
        std::vector<uint8_t> part(data + 1, data + size);
        cFileMem file(part.data(), int(part.size()), 0);
        file.Open("part", FILE_MODE_READ);
        ReadSaveVars(&file);
        DeleteSaveVars("", true);
    }
    return 0;
}
