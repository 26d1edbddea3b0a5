// Small-block pools and the arena allocator against the C library heap.
//
// Each workload keeps a ring of live blocks and replaces one per step (free,
// then allocate with the next size of a pre-drawn list), run once through the
// measured allocator and once through malloc/free with the same sizes. The
// program prints the throughput ratio (reference time / measured time).
#include "Global/Malloc2/Malloc2.h"
#include "Global/fixmempool/FixMemPool.h"
#include "platform/arena/Arena.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const size_t kSizeCount = 1 << 16;

// 4..128 bytes, weighted like the shared pool's block counts (its tuned usage).
const std::vector<size_t>& SmallSizes() {
    static std::vector<size_t> sizes = [] {
        std::mt19937 rng(7);
        std::discrete_distribution<int> cls(g_GenericPoolCounts, g_GenericPoolCounts + FixMemPool::kClasses);
        std::vector<size_t> v(kSizeCount);
        for (size_t& s : v)
            s = size_t(4 * cls(rng) + 1 + rng() % 4);
        return v;
    }();
    return sizes;
}

// 16 B .. 64 KB, log-uniform.
const std::vector<size_t>& LargeSizes() {
    static std::vector<size_t> sizes = [] {
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> e(std::log(16.0), std::log(65536.0));
        std::vector<size_t> v(kSizeCount);
        for (size_t& s : v)
            s = size_t(std::exp(e(rng)));
        return v;
    }();
    return sizes;
}

template <class Alloc, class Free>
void Ring(benchmark::State& state, const std::vector<size_t>& sizes, size_t live, Alloc alloc, Free release) {
    std::vector<void*> ring(live);
    for (size_t i = 0; i < live; ++i)
        ring[i] = alloc(sizes[i]);
    size_t k = live;
    for (auto _ : state) {
        size_t slot = k & (live - 1);
        release(ring[slot]);
        void* p = alloc(sizes[k & (kSizeCount - 1)]);
        *static_cast<char*>(p) = 1;
        ring[slot] = p;
        ++k;
    }
    for (void* p : ring)
        release(p);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_PoolAlloc(benchmark::State& state) {
    void* keep = PoolAlloc(4, 0); // the shared pool lives while one block does
    Ring(
        state, SmallSizes(), 4096, [](size_t n) { return PoolAlloc(n, 0); }, [](void* p) { PoolFree(p, 0); });
    PoolFree(keep, 0);
}

void BM_PoolMalloc(benchmark::State& state) {
    Ring(
        state, SmallSizes(), 4096, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_Arena(benchmark::State& state) {
    const size_t size = 256 << 20;
    void* base = ArenaReserve(size);
    Arena arena = ArenaCreate(base, size);
    Ring(
        state, LargeSizes(), 1024, [arena](size_t n) { return ArenaAlloc(arena, n); },
        [arena](void* p) { ArenaFree(arena, p); });
    ArenaRelease(base, size);
}

void BM_ArenaMalloc(benchmark::State& state) {
    Ring(
        state, LargeSizes(), 1024, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

// The manager as callers see it: the arena behind its lock and statistics.
void BM_MemAlloc(benchmark::State& state) {
    Ring(
        state, LargeSizes(), 1024, [](size_t n) { return MemAlloc(n, __FILE__, __LINE__, 0); },
        [](void* p) { MemFree(p); });
}

BENCHMARK(BM_PoolAlloc);
BENCHMARK(BM_PoolMalloc);
BENCHMARK(BM_Arena);
BENCHMARK(BM_ArenaMalloc);
BENCHMARK(BM_MemAlloc);

void PrintRatio(const RatioReporter& rep, const char* what, const char* measured, const char* reference,
                double target) {
    double m = rep.Fastest(measured), r = rep.Fastest(reference);
    if (m <= 0 || r <= 0)
        return;
    double ratio = r / m;
    std::printf("%-44s %6.2fx malloc throughput (target >= %.1fx) %s\n", what, ratio, target,
                ratio >= target ? "ok" : "BELOW TARGET");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "PoolAlloc/PoolFree, 4-128 B", "BM_PoolAlloc", "BM_PoolMalloc", 2.0);
    PrintRatio(reporter, "arena alloc/free, 16 B-64 KB", "BM_Arena", "BM_ArenaMalloc", 1.0);
    PrintRatio(reporter, "MemAlloc/MemFree (lock + stats), 16 B-64 KB", "BM_MemAlloc", "BM_ArenaMalloc", 0.0);
    benchmark::Shutdown();
    return 0;
}
