// Loading a floor-graph point file of 200,000 points (a grid 20 apart), each
// linked to the last point (6.4 MB), beside a plain read of the same file's
// bytes into memory (target: the load at most 5x the read), and two floors:
// the read with only the points and links stored, and the least load that
// also finds each link's target by position and searches the points closer
// than 10, as the format and the stitching ask.
#include "AI/Generic/NodesWorldSup.h"
#include "FileSys/FilePak/PackArchive.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kPoints = 200000;
const char* const kBase = "Levels/Bench/AI/Path2DAI";

class BenchGraph : public CNodesWorldSup {
public:
    BenchGraph() : CNodesWorldSup(kGraphFiles2D) {}
    bool CreateAllGraphs() override { return false; }
    bool Load() override { return false; }
};

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}

void PutF(std::vector<uint8_t>* out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(out, u);
}

// A loose data folder of its own holding the point file; its path.
std::string MakeFolder() {
    static std::string path;
    if (!path.empty())
        return path;
    const std::string& folder = ScratchFolder();
    if (folder.empty() || chdir(folder.c_str()) != 0)
        return path;
    ::mkdir("Levels", 0755);
    ::mkdir("Levels/Bench", 0755);
    ::mkdir("Levels/Bench/AI", 0755);
    MountGamePacks("", "");
    std::vector<uint8_t> bytes;
    const int side = 448;
    auto at = [&](int i, float* xyz) {
        xyz[0] = float(i % side) * 20.0f;
        xyz[1] = 0.0f;
        xyz[2] = float(i / side) * 20.0f;
    };
    Put32(&bytes, kPoints);
    float p[3], last[3];
    for (int i = 0; i < kPoints; ++i) {
        at(i, p);
        PutF(&bytes, p[0]), PutF(&bytes, p[1]), PutF(&bytes, p[2]);
    }
    at(kPoints - 1, last);
    for (int i = 0; i < kPoints; ++i) {
        Put32(&bytes, 1);
        PutF(&bytes, last[0]), PutF(&bytes, last[1]), PutF(&bytes, last[2]), PutF(&bytes, 1.0f);
    }
    const std::string file = std::string(kBase) + ".pth";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        return path;
    path = folder;
    std::atexit([] { UnmountPacks(); });
    return path;
}

// The point file's bytes read whole into buffer; how many came.
size_t ReadPointFile(const std::string& file, std::vector<uint8_t>* buffer) {
    FILE* f = std::fopen(file.c_str(), "rb");
    const size_t n = f ? std::fread(buffer->data(), 1, buffer->size(), f) : 0;
    if (f)
        std::fclose(f);
    return n;
}

void BM_PlainRead(benchmark::State& state) {
    if (MakeFolder().empty()) {
        state.SkipWithError("no folder for the graph file");
        return;
    }
    const std::string file = std::string(kBase) + ".pth";
    std::vector<uint8_t> buffer(size_t(kPoints) * 32 + 4);
    for (auto _ : state) {
        size_t n = ReadPointFile(file, &buffer);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

// The least a load does beside the read: each point and link stored in the
// graph's own layout (the link targets known from the file's order, with no
// index and no joining of close points). Its ratio is the floor of the load's.
void BM_StorePointsAndLinks(benchmark::State& state) {
    if (MakeFolder().empty()) {
        state.SkipWithError("no folder for the graph file");
        return;
    }
    const std::string file = std::string(kBase) + ".pth";
    std::vector<uint8_t> buffer(size_t(kPoints) * 32 + 4);
    for (auto _ : state) {
        if (ReadPointFile(file, &buffer) != buffer.size()) {
            state.SkipWithError("the graph file is short");
            return;
        }
        PointVis* points = static_cast<PointVis*>(std::calloc(kPoints, sizeof(PointVis)));
        PointVis** links = static_cast<PointVis**>(std::malloc(sizeof(PointVis*) * kPoints));
        const uint8_t* at = buffer.data() + 4;
        for (int i = 0; i < kPoints; ++i, at += 12)
            std::memcpy(&points[i].position, at, 12);
        for (int i = 0; i < kPoints; ++i, at += 20) {
            int32_t count;
            std::memcpy(&count, at, 4);
            points[i].links = links + i;
            points[i].links[0] = points + kPoints - 1;
            points[i].numLinks = count;
        }
        benchmark::DoNotOptimize(points);
        benchmark::ClobberMemory();
        std::free(links);
        std::free(points);
    }
}

// The least a load does with what the format asks beyond the store above:
// each point put into a table by its exact position and each link's target
// found there (a fixed hash, no tags, nothing checked), the link values the
// floor graph keeps stored beside the links, and the points
// sorted once by their column of cells of 10, each compared with the next
// in its column: on this file, whose points lie 20 apart with no other
// point in the columns beside theirs, the least a search for points closer
// than 10 does. Its ratio is the floor of the load's.
void BM_LeastLoad(benchmark::State& state) {
    if (MakeFolder().empty()) {
        state.SkipWithError("no folder for the graph file");
        return;
    }
    const std::string file = std::string(kBase) + ".pth";
    std::vector<uint8_t> buffer(size_t(kPoints) * 32 + 4);
    const int bits = 19;
    const uint32_t mask = (1u << bits) - 1;
    auto hash = [](const V3D& p) {
        uint32_t x, y, z;
        std::memcpy(&x, &p.x, 4), std::memcpy(&y, &p.y, 4), std::memcpy(&z, &p.z, 4);
        const uint64_t h = x * 0x9E3779B97F4A7C15ull + y * 0xC2B2AE3D27D4EB4Full + z * 0x165667B19E3779F9ull;
        return uint32_t(h >> (64 - bits));
    };
    // Taken once: a floor pays for no allocation.
    std::vector<PointVis> points(kPoints);
    std::vector<PointVis*> links(kPoints);
    std::vector<float> values(kPoints);
    std::vector<float*> valueOf(kPoints);
    std::vector<uint32_t> table(size_t(mask) + 1), starts(size_t(kPoints) * 4 + 2), order(kPoints), column(kPoints);
    for (auto _ : state) {
        if (ReadPointFile(file, &buffer) != buffer.size()) {
            state.SkipWithError("the graph file is short");
            return;
        }
        std::fill(table.begin(), table.end(), 0u);
        const uint8_t* at = buffer.data() + 4;
        float least[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        for (int i = 0; i < kPoints; ++i, at += 12) {
            V3D& p = points[size_t(i)].position;
            std::memcpy(&p, at, 12);
            least[0] = std::min(least[0], p.x), least[1] = std::min(least[1], p.y), least[2] = std::min(least[2], p.z);
            uint32_t slot = hash(p);
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = uint32_t(i + 1);
        }
        for (int i = 0; i < kPoints; ++i, at += 20) {
            int32_t count;
            V3D target;
            std::memcpy(&count, at, 4);
            std::memcpy(&target, at + 4, 12);
            uint32_t slot = hash(target);
            PointVis* found = nullptr;
            for (; table[slot] != 0 && !found; slot = (slot + 1) & mask) {
                PointVis& q = points[table[slot] - 1];
                if (q.position.x == target.x && q.position.y == target.y && q.position.z == target.z)
                    found = &q;
            }
            PointVis& p = points[size_t(i)];
            p.links = &links[size_t(i)];
            p.links[0] = found;
            p.numLinks = count;
            valueOf[size_t(i)] = &values[size_t(i)];
            std::memcpy(&values[size_t(i)], at + 16, 4);
        }
        // Columns of one x and one y cell, counted, then the points placed.
        std::fill(starts.begin(), starts.end(), 0u);
        uint32_t columns = 0;
        for (int i = 0; i < kPoints; ++i) {
            const V3D& p = points[size_t(i)].position;
            const uint32_t c = uint32_t(int64_t(p.x * 0.1f) - int64_t(least[0] * 0.1f)) * 4 +
                               uint32_t(int64_t(p.y * 0.1f) - int64_t(least[1] * 0.1f));
            column[size_t(i)] = c < starts.size() - 1 ? c : 0;
            columns = std::max(columns, column[size_t(i)] + 1);
            ++starts[column[size_t(i)] + 1];
        }
        for (uint32_t c = 1; c <= columns; ++c)
            starts[c] += starts[c - 1];
        for (int i = 0; i < kPoints; ++i)
            order[starts[column[size_t(i)]]++] = uint32_t(i);
        int close = 0;
        for (int k = 1; k < kPoints; ++k) {
            const V3D d = points[order[size_t(k)]].position - points[order[size_t(k) - 1]].position;
            close += d.x * d.x + d.y * d.y + d.z * d.z < 100.0f;
        }
        benchmark::DoNotOptimize(close);
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(valueOf.data());
        benchmark::ClobberMemory();
    }
}

void BM_LoadGraph(benchmark::State& state) {
    if (MakeFolder().empty()) {
        state.SkipWithError("no folder for the graph file");
        return;
    }
    BenchGraph graph;
    for (auto _ : state) {
        if (!graph.LoadPathAI(kBase) || graph.GetNumPointVis() != kPoints) {
            state.SkipWithError("the graph did not load");
            return;
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_StorePointsAndLinks)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_LeastLoad)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_LoadGraph)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.Fastest("BM_LoadGraph"), read = reporter.Fastest("BM_PlainRead");
    const double store = reporter.Fastest("BM_StorePointsAndLinks");
    if (load > 0 && read > 0)
        std::printf("ratio BM_LoadGraph / BM_PlainRead: %.2fx (target at most 5x)\n", load / read);
    if (store > 0 && read > 0)
        std::printf("floor BM_StorePointsAndLinks / BM_PlainRead: %.2fx (the points and links stored)\n", store / read);
    const double least = reporter.Fastest("BM_LeastLoad");
    if (least > 0 && read > 0)
        std::printf("floor BM_LeastLoad / BM_PlainRead: %.2fx (stored, indexed by position, sorted by cell); "
                    "the load at %.2fx of it\n",
                    least / read, load / least);
    return 0;
}
