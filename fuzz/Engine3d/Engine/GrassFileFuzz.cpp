// Fuzz target: the grass map "Grass.bin", read into a grid over a small box
// against two current grass materials. Whatever the bytes, every point read
// must carry a value of the renumbering table (0, 1 or 2). With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by SaveGrassMap.
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/PointGrid.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

const char* const kLevel = "Map3D.m3d";
const char* const kFile = "Grass.bin";
const char* const kNames[2] = {"bmp/mtl/Map/grass.mtl#Short", "Levels/A/Map/grass.mtl#Tall"};

int Count() {
    return 2;
}
void Name(int preset, char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s", kNames[preset]);
}

void Setup() {
    GrassPresetSource s;
    s.count = &Count;
    s.name = &Name;
    SetGrassPresetSource(s);
    GrassInit(kLevel, V3D(-3000, -100, -3000), V3D(3000, 600, 3000));
}

void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    Setup();
    SaveGrassMap();
    std::rename(kFile, "empty.bin");
    for (int i = 0; i < 300; ++i)
        GrassInsertPoint(
            new sGridPoint{float(i % 20) * 90.0f - 900.0f, 0.0f, float(i / 20) * 90.0f - 700.0f, uint32_t(i % 3)});
    SaveGrassMap();
    std::rename(kFile, "field.bin");
    GrassRelease();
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
    Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteInput(kFile, data, size))
        return 0;
    LoadGrassMap();
    GrassGrid()->ForEach([](const sGridPoint& p) {
        if (p.value > 2)
            std::abort();
    });
    GrassGrid()->Clear();
    return 0;
}
