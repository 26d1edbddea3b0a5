// A scratch folder, made once per fuzz run, that becomes the current folder
// so the file layer reads its inputs from disk like game data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string& FuzzScratchFolder() {
    static std::string folder;
    return folder;
}

inline void RemoveFuzzScratch() {
    std::string cmd = "rm -rf '" + FuzzScratchFolder() + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", FuzzScratchFolder().c_str());
}

inline bool EnterFuzzScratch() {
    if (FuzzScratchFolder().empty()) {
        // In memory where there is such a folder: every input is written
        // and read back, and a disk makes that the whole cost of a run.
        char memory[] = "/dev/shm/fuzzfsXXXXXX";
        char disk[] = "/tmp/fuzzfsXXXXXX";
        const char* made = mkdtemp(memory);
        if (!made)
            made = mkdtemp(disk);
        if (!made || chdir(made) != 0)
            return false;
        FuzzScratchFolder() = made;
        std::atexit(RemoveFuzzScratch);
    }
    return true;
}

inline bool WriteInput(const char* path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The bytes of a file, empty when it cannot be read; round-trip checks
// compare what two writes left on disk.
inline std::vector<uint8_t> ReadFuzzFile(const char* path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}
