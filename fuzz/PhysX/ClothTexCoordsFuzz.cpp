// Fuzz target: the cloth texture-coordinate (".tc") reader. The input is a
// ".tc" file in the data folder, read for cloths of several vertex counts;
// any input gives two coordinates per vertex or none, never a crash. With
// FUZZ_WRITE_SEEDS=<folder> the target writes the coordinates of a few
// grids with the ".tc" writer as seeds.
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothFiles.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

void WriteSeeds(const char* folder) {
    for (int n : {2, 5, 9}) {
        std::vector<float> uvs;
        for (int i = 0; i < n * n; ++i) {
            uvs.push_back(float(i % n) / float(n - 1));
            uvs.push_back(float(i / n) / float(n - 1));
        }
        std::ofstream(std::string(folder) + "/grid_" + std::to_string(n), std::ios::binary) << WriteClothTexCoords(uvs);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    LoadPackFile("NoPack", "./"); // loose mode: data files come from disk
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!EnterFuzzScratch() || !WriteInput("cloth.tc", data, size))
        return 0;
    for (uint32_t vertices : {0u, 4u, 25u, 81u, uint32_t(size / 8), uint32_t(size / 8 + 1)}) {
        std::vector<float> uvs;
        if (ReadClothTexCoordsFile("cloth.tc", vertices, &uvs) && uvs.size() != size_t(vertices) * 2)
            std::abort();
    }
    return 0;
}
