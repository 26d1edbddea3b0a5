// Fuzz target: the world dummy file ".dum", read from a scratch level folder.
// A failed read must leave the list untouched; a read that succeeds is
// written again and must read back to the same bytes. With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the file's own
// writer.
#include "Engine3d/Engine/WorldDummies.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

const char* const kLevel = "Map3D.m3d";
const char* const kFile = "Map3D.dum";

void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    CWorldDummy* one = new CWorldDummy("DM_Start", V3D(10, 0, -5), V3D(0, 1.5f, 0));
    WriteDummyFile(kLevel, one);
    std::rename(kFile, "single.dum");
    CWorldDummy* two = new CWorldDummy("DM_Gate", V3D(1, 2, 3), V3D(0.1f, 0.2f, 0.3f));
    two->settings = new CIniFile();
    two->settings->SetString("Gate", "Opens", "North");
    two->settings->SetInt("Gate", "Width", 3);
    one->next = two;
    WriteDummyFile(kLevel, one);
    std::rename(kFile, "settings.dum");
    FreeDummyList(&one);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    if (!EnterFuzzScratch())
        std::abort();
    LoadPackFile("NoData", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteInput(kFile, data, size))
        return 0;
    CWorldDummy* keep = new CWorldDummy("DM_Keep", V3D(), V3D());
    CWorldDummy* list = keep;
    if (ReadDummyFile(kLevel, &list) != 0) {
        if (list != keep)
            std::abort();
        FreeDummyList(&list);
        return 0;
    }
    if (WriteDummyFile(kLevel, list) != 0)
        std::abort();
    const std::vector<uint8_t> first = ReadFuzzFile(kFile);
    CWorldDummy* again = nullptr;
    if (ReadDummyFile(kLevel, &again) != 0 || WriteDummyFile(kLevel, again) != 0 || ReadFuzzFile(kFile) != first)
        std::abort();
    FreeDummyList(&again);
    FreeDummyList(&list);
    return 0;
}
