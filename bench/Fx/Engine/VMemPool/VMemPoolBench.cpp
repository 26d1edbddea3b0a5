// Taking and giving back 8,192 blocks from a VMemPool against the tracked
// general allocator; the pool should cost at most 0.3 of it.
#include "Fx/Engine/VMemPool/VMemPool.h"
#include "Global/Malloc2/Malloc2.h"
#include "RatioReporter.h"

#include <cstdio>
#include <vector>

namespace {

// Times two loops that take the same number of equal blocks and then give them all back in the
// order taken, one through a pool and one through the general allocator, and divides the fastest
// time of the first by that of the second.
constexpr int kBlocks = 8192;
constexpr uint32_t kBlockBytes = 96;

void BM_VMemPool(benchmark::State& state) {
    VMemPool pool;
    // The capacity equals the peak demand: nothing is freed until all 8,192 blocks are out, so a
    // longer loop would need a larger pool.
    pool.Create(kBlocks, kBlockBytes);
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = pool.Alloc();
        for (int i = 0; i < kBlocks; ++i)
            pool.Free(blocks[i]);
        benchmark::DoNotOptimize(blocks.data());
    }
}
BENCHMARK(BM_VMemPool);

void BM_MemAlloc(benchmark::State& state) {
    std::vector<void*> blocks(kBlocks);
    for (auto _ : state) {
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = MemAlloc(kBlockBytes, __FILE__, __LINE__, MEMORY_TYPE_PS_vMemAlloc);
        for (int i = 0; i < kBlocks; ++i)
            MemFree(blocks[i]);
        benchmark::DoNotOptimize(blocks.data());
    }
}
BENCHMARK(BM_MemAlloc);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio is printed only when both times are positive, which also keeps the division from a
    // zero.
    const double pool = reporter.Fastest("BM_VMemPool"), general = reporter.Fastest("BM_MemAlloc");
    if (pool > 0 && general > 0)
        std::printf("VMemPool / MemAlloc: %.3f (at most 0.3)\n", pool / general);
    benchmark::Shutdown();
    return 0;
}
