// Pack reading beside plain zlib, and index lookups beside std::unordered_map.
//
// A generated pack of 20,000 compressed entries (64 MB inflated) is loaded
// entry by entry through LoadFileToMemory, and the same entries are inflated
// straight from a memory copy of the pack with zlib's uncompress. Then 50,000
// names are looked up in the pack index and in an unordered_map. The ratios
// are printed after the runs.
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "FileSys/tools/PackWriter.h"
#include "Global/ByteOrder.h"
#include "Global/Malloc2/Malloc2.h"

#include "RatioReporter.h"
#include "DataCopy.h"
#include "QuickRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace {

const int kEntries = QuickCount(20000, 200);
const size_t kTotal = size_t(QuickCount(64 << 20, 1 << 20));
const int kNames = QuickCount(50000, 500);

struct Fixture {
    std::string folder;
    std::vector<std::string> names;       // the 20,000 entries, in pack order
    std::vector<uint32_t> offsets, sizes; // of each entry
    std::vector<uint8_t> image;           // the pack file in memory
    std::vector<std::string> lookupNames; // the 50,000 names of the second pack
    std::unordered_map<std::string, PackEntryInfo> map;
};

Fixture g;

// Game-like data: words from a small vocabulary with numbers, about 3:1 in zlib.
std::string MakeData(size_t size, uint32_t& seed) {
    static const char* words[] = {"vertex", "normal", "texture", "bone", "frame", "material", "light", "shadow",
                                  "sector", "portal", "mesh",    "node", "anim",  "float",    "color", "alpha"};
    std::string s;
    s.reserve(size + 16);
    while (s.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        s += words[seed >> 28];
        s += ' ';
        s += std::to_string((seed >> 8) & 0xFFFF);
        s += (seed & 7) == 0 ? '\n' : ' ';
    }
    s.resize(size);
    return s;
}

void Build() {
    g.folder = ScratchFolder();
    if (g.folder.empty() || chdir(g.folder.c_str()) != 0) {
        std::perror("packbench");
        std::exit(1);
    }
    cPackWriter w;
    uint32_t seed = 7;
    for (int i = 0; i < kEntries; ++i) {
        seed = seed * 1664525u + 1013904223u;
        size_t size = kTotal / kEntries / 2 + (seed >> 8) % (kTotal / kEntries);
        char name[64];
        std::snprintf(name, sizeof(name), "level%02d/object%05d.bin", i % 37, i);
        std::string data = MakeData(size, seed);
        w.Add(name, data.data(), data.size());
        g.names.push_back(name);
        g.sizes.push_back(uint32_t(size));
    }
    if (!w.Build(g.image) || !WriteFileBytes("Data00.dat", g.image)) {
        std::fprintf(stderr, "packbench: cannot write the pack\n");
        std::exit(1);
    }
    g.offsets = w.GetOffsets();

    cPackWriter names;
    for (int i = 0; i < kNames; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "data/models/set%03d/model_%05d.m3d", i % 500, i);
        names.Add(name, "", 0);
        g.lookupNames.push_back(name);
        g.map[name] = PackEntryInfo{uint32_t(i), 0, 1};
    }
    if (!names.Write("Data01.dat") || !MountNumberedPacks("Data")) {
        std::fprintf(stderr, "packbench: cannot mount the packs\n");
        std::exit(1);
    }
}

void BM_LoadFileToMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& n : g.names) {
            uint32_t size = 0;
            void* data = LoadFileToMemory(n.c_str(), nullptr, &size, 0);
            if (!data)
                state.SkipWithError("entry did not load");
            benchmark::DoNotOptimize(data);
            MemFree(data);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

void BM_InflateFromMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < g.names.size(); ++i) {
            const uint8_t* at = g.image.data() + g.offsets[i];
            uint32_t packed = LoadLE32(at);
            uLongf size = g.sizes[i];
            void* data = MEM_ALLOC(size, MEMORY_TYPE_Unknown);
            if (uncompress(static_cast<Bytef*>(data), &size, at + 4, packed) != Z_OK)
                state.SkipWithError("entry did not inflate");
            benchmark::DoNotOptimize(data);
            MemFree(data);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}

void BM_PackIndexLookup(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& n : g.lookupNames)
            benchmark::DoNotOptimize(FindPackEntry(n.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

void BM_UnorderedMapLookup(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& n : g.lookupNames)
            benchmark::DoNotOptimize(g.map.find(n));
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

BENCHMARK(BM_InflateFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackIndexLookup)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's real time per iteration (ns) for the ratios.
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Build();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Nanoseconds per iteration of each one's fastest run.
    double load = reporter.Fastest("BM_LoadFileToMemory") * 1e9,
           inflate = reporter.Fastest("BM_InflateFromMemory") * 1e9;
    double index = reporter.Fastest("BM_PackIndexLookup") * 1e9, map = reporter.Fastest("BM_UnorderedMapLookup") * 1e9;
    if (load > 0 && inflate > 0)
        std::printf("pack loading: zlib from memory / LoadFileToMemory = %.3f (target >= 0.85)\n", inflate / load);
    if (index > 0 && map > 0)
        std::printf("index lookup: %.1f ns per name (target < 200), std::unordered_map %.1f ns, ratio map/index "
                    "= %.3f\n",
                    index / kNames, map / kNames, map / index);
    UnmountPacks();
    return 0;
}
