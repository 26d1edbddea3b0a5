// Fuzz target: the cloth state reader. The input is a state file in the
// data folder, read for a cloth of 25 particles and for the count it claims
// (bounded); any input gives a state of exactly that many finite particles
// or none, never a crash. With FUZZ_WRITE_SEEDS=<folder> the target writes
// states of a hanging sheet with the state writer as seeds.
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

void Check(uint32_t particles) {
    std::vector<NxVec3> p, v;
    if (!ReadClothStateFile("state.cst", particles, &p, &v))
        return;
    if (p.size() != particles || v.size() != particles)
        std::abort();
    for (const NxVec3& e : p)
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z))
            std::abort();
}

void WriteSeeds(const char* folder) {
    if (!EnterFuzzScratch())
        return;
    // a 5 x 5 sheet at rest and one swinging, and an empty cloth
    for (int kind = 0; kind < 3; ++kind) {
        const int n = kind == 2 ? 0 : 25;
        std::vector<NxVec3> p, v;
        for (int i = 0; i < n; ++i) {
            p.push_back(NxVec3(10.0f * float(i % 5), 100.0f - 10.0f * float(i / 5), 0.0f));
            v.push_back(kind == 1 ? NxVec3(0.0f, -5.0f * float(i / 5), 3.0f) : NxVec3());
        }
        if (!WriteClothStateFile("seed.cst", p, v))
            continue;
        std::ifstream in("seed.cst", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(std::string(folder) + "/sheet_" + std::to_string(kind), std::ios::binary) << bytes;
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
    if (!EnterFuzzScratch() || !WriteInput("state.cst", data, size))
        return 0;
    Check(25);
    uint32_t claimed = 0;
    if (size >= 4)
        std::memcpy(&claimed, data, 4);
    Check(claimed % 70000);
    return 0;
}
