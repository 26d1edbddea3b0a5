// Loading a floor-graph point file of 200,000 points (a grid 20 apart), each
// linked to the last point (6.4 MB), beside a plain read of the same file's
// bytes into memory (target: the load at most 5x the read), and the floor:
// the read with only the points and links stored.
#include "AI/Generic/NodesWorldSup.h"
#include "FileSys/FilePak/PackArchive.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_StorePointsAndLinks)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_LoadGraph)->Unit(benchmark::kMillisecond)->Repetitions(3);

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
        std::printf("floor BM_StorePointsAndLinks / BM_PlainRead: %.2fx\n", store / read);
    return 0;
}
