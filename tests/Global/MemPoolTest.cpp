// Memory manager: running statistics and page map follow the arena, blocks
// move only when they grow, memory type 15 and overflow stay on the process
// heap, and a failed allocation raises the debug level.
#include "Global/Malloc2/CMemPool.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "Main/Debug/DebugVars.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Tests the memory manager at two levels: private pools on a small arena of their own, where
// absolute counts can be checked, and the process-wide pool behind MemAlloc, where other code may
// hold blocks and counts are compared with an earlier snapshot. Blocks come from the arena unless
// their type or a lack of room sends them to the process heap, and InArena tells the two apart.
// The statistics are read before and after each step to show that every byte is accounted for.
#define MEMPOOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature. The test is nested because a preprocessor
// without that macro could not parse the call on one line.
#define MEMPOOL_TEST_ASAN 1
#endif
#endif
#ifdef MEMPOOL_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Huge requests must come back as null, not stop the sanitizer build.
extern "C" const char* __asan_default_options() {
    // The sanitizer runtime looks this function up by its C name at startup, so it has to stay
    // outside the unnamed namespace.
    return "allocator_may_return_null=1";
}

namespace {

// Gives each test a fresh 4 MB arena and pool, so the counts start from a known state and a test
// can fill the arena without affecting others.
struct PrivatePool : ::testing::Test {
    static const size_t kSize = 4 << 20;
    void SetUp() override {
        arena = ArenaReserve(kSize);
        ASSERT_NE(arena, nullptr);
        pool.reset(new CMemPool());
        ASSERT_TRUE(pool->Init(arena, kSize));
    }
    void TearDown() override {
        // The pool goes first, because its bookkeeping lives in the arena that is released next.
        pool.reset();
        ArenaRelease(arena, kSize);
    }
    CMemPoolStats Stats() {
        CMemPoolStats s;
        pool->GetStats(&s);
        return s;
    }
    // Adds up the bytes in use recorded for each page. The sum must equal bytesInUse, also when a
    // block spans several pages.
    uint64_t PageTotal() {
        uint64_t total = 0;
        for (int i = 0; i < CMemPool::kPageCount; ++i)
            total += pool->PageUsage(i);
        return total;
    }
    void* arena = nullptr;
    std::unique_ptr<CMemPool> pool;
};

TEST(MemoryTypeName, Table) {
    EXPECT_STREQ(MemoryTypeName(0), "MEMORY_TYPE_Unknown");
    EXPECT_STREQ(MemoryTypeName(15), "MEMORY_TYPE_RenderShader");
    EXPECT_STREQ(MemoryTypeName(17), "MEMORY_TYPE_cBaseScriptType");
    EXPECT_STREQ(MemoryTypeName(28), "MEMORY_TYPE_FX");
    // The table covers types 0 to 28; the numbers just outside it give null.
    EXPECT_EQ(MemoryTypeName(-1), nullptr);
    EXPECT_EQ(MemoryTypeName(29), nullptr);
}

TEST_F(PrivatePool, StatisticsFollowAllocAndFree) {
    CMemPoolStats s0 = Stats();
    EXPECT_EQ(s0.liveBlocks, 1u); // the allocator's own header
    EXPECT_EQ(s0.freeFragments, 1u);
    EXPECT_EQ(s0.freeBytes, s0.topChunkSize);
    // Free and used bytes together stay constant, so each later step is checked against this sum.
    const uint64_t total = uint64_t(s0.freeBytes) + s0.bytesInUse;
    EXPECT_EQ(PageTotal(), s0.bytesInUse);

    void* a = pool->Alloc(100, __FILE__, __LINE__, 0);
    void* b = pool->Alloc(40000, __FILE__, __LINE__, 0); // spans pages
    void* c = pool->Alloc(100, __FILE__, __LINE__, 0);
    ASSERT_TRUE(pool->InArena(a) && pool->InArena(b) && pool->InArena(c));
    CMemPoolStats s1 = Stats();
    // Three blocks and the allocator's header make four.
    EXPECT_EQ(s1.liveBlocks, 4u);
    EXPECT_EQ(s1.freeFragments, 1u);
    EXPECT_EQ(uint64_t(s1.freeBytes) + s1.bytesInUse, total);
    // Nothing has been freed yet, so all free memory is still the single chunk at the top.
    EXPECT_EQ(s1.freeBytes, s1.topChunkSize);
    EXPECT_EQ(PageTotal(), s1.bytesInUse);

    pool->Free(b); // a hole between two live blocks
    CMemPoolStats s2 = Stats();
    EXPECT_EQ(s2.liveBlocks, 3u);
    // The hole left by b and the top chunk are separate, as c lies between them.
    EXPECT_EQ(s2.freeFragments, 2u);
    EXPECT_EQ(uint64_t(s2.freeBytes) + s2.bytesInUse, total);
    EXPECT_EQ(PageTotal(), s2.bytesInUse);

    pool->Free(a); // joins the hole
    // a borders the hole, so the two merge and the count stays at 2 instead of rising to 3.
    EXPECT_EQ(Stats().freeFragments, 2u);
    pool->Free(c); // hole and top become one
    CMemPoolStats s3 = Stats();
    EXPECT_EQ(s3.liveBlocks, 1u);
    EXPECT_EQ(s3.freeFragments, 1u);
    // After the last free the pool must be back at its starting figures; a difference would mean
    // lost bytes or an unmerged fragment.
    EXPECT_EQ(s3.freeBytes, s0.freeBytes);
    EXPECT_EQ(s3.topChunkSize, s0.topChunkSize);
    // Only the first page holds the allocator's header.
    EXPECT_EQ(s3.longestFreePageRun, uint32_t((kSize / CMemPool::kPageSize - 1) * CMemPool::kPageSize));
}

TEST_F(PrivatePool, GrowMovesShrinkKeeps) {
    char* a = static_cast<char*>(pool->Alloc(1000, __FILE__, __LINE__, 0));
    std::memset(a, 'x', 1000);
    // a borders the top and could grow in place, yet growing moves it.
    char* b = static_cast<char*>(pool->Realloc(a, 5000, __FILE__, __LINE__, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(std::string(b, 1000), std::string(1000, 'x'));
    char* c = static_cast<char*>(pool->Realloc(b, 200, __FILE__, __LINE__, 0));
    // Shrinking keeps the address and gives back the tail, which the smaller BlockSize below
    // shows.
    EXPECT_EQ(c, b);
    EXPECT_GE(pool->BlockSize(c), 200u);
    EXPECT_LT(pool->BlockSize(c), 5000u);
    EXPECT_EQ(std::string(c, 200), std::string(200, 'x'));
    // A null block is a plain allocation; type 15 keeps off the arena.
    void* d = pool->Realloc(nullptr, 64, __FILE__, __LINE__, 15);
    EXPECT_FALSE(pool->InArena(d));
    std::memset(d, 1, 64);
    void* e = pool->Realloc(d, 100000, __FILE__, __LINE__, 15);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(pool->InArena(e));
    // Index 63 is the last byte of the old block, so the whole old content was copied.
    EXPECT_EQ(static_cast<unsigned char*>(e)[63], 1);
    pool->Free(e);
    pool->Free(c);
    EXPECT_EQ(Stats().liveBlocks, 1u);
    EXPECT_EQ(PageTotal(), Stats().bytesInUse);
}

TEST_F(PrivatePool, FullArenaFallsBackToHeap) {
    std::vector<void*> blocks;
    void* p;
    // Ends at the first block from outside the arena, which p then holds and which is not in the
    // list. At most 15 blocks of 256 KB fit, since 16 would need the full 4 MB and the header
    // takes some of it.
    while ((p = pool->Alloc(256 * 1024, __FILE__, __LINE__, 0)) && pool->InArena(p))
        blocks.push_back(p);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(pool->InArena(p));
    // BlockSize must work for heap blocks too, and Free must find the right owner by itself.
    EXPECT_GE(pool->BlockSize(p), 256u * 1024);
    pool->Free(p);
    for (void* b : blocks)
        pool->Free(b);
    EXPECT_EQ(Stats().liveBlocks, 1u);
}

#ifdef MEMPOOL_TEST_ASAN
// The leak checker reads the arena: a heap block that only an arena block
// holds, even one near the arena's end, is no leak.
TEST_F(PrivatePool, HeapBlocksThatArenaBlocksHoldAreNoLeaks) {
    // Takes all but 256 KB, so that the next block lies close to the end of the arena.
    void* low = pool->Alloc(kSize - (256 << 10), __FILE__, __LINE__, 0);
    void** holder = static_cast<void**>(pool->Alloc(64, __FILE__, __LINE__, 0));
    ASSERT_TRUE(low && pool->InArena(holder));
    // made on another thread, so that no stack of a live thread holds it
    std::thread([holder] { *holder = new std::string(100, 'x'); }).join();
    // Returns 0 when no leak is found. The string is reachable only through the arena, so this
    // fails if the arena is not scanned.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    delete static_cast<std::string*>(*holder);
    pool->Free(holder);
    pool->Free(low);
}
#endif

TEST_F(PrivatePool, DumpAndBadFree) {
    std::vector<std::string> lines;
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    void* a = pool->Alloc(10, __FILE__, __LINE__, 0);
    void* b = pool->Alloc(100, __FILE__, __LINE__, 0);
    // Writes a heading and one line per block, here three lines; the two refused frees add one
    // each, which makes five.
    pool->DumpMemory();
    pool->Free(a);
    pool->Free(a); // twice: refused with a log line
    // Points 8 bytes into a live block, which is not an address that Alloc returned.
    pool->Free(static_cast<char*>(b) + 8);
    // The sink holds a pointer to the local vector, so it is removed before the assertions, one of
    // which can leave the test early.
    SetDebugSink(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "CMemPool::DumpMemory\n");
    char expect[64];
    // The dump shows the size the block takes in the arena, not the request: 10 bytes are listed
    // as 32.
    std::snprintf(expect, sizeof(expect), " %08llX %d\n", (unsigned long long)(uintptr_t)a, 32);
    EXPECT_EQ(lines[1], expect);
    EXPECT_EQ(lines[3].rfind("ERROR : ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("ERROR : ", 0), 0u);
    // Left are b and the allocator's header; the refused frees changed nothing.
    EXPECT_EQ(Stats().liveBlocks, 2u);
    pool->Free(b);
}

TEST(MemAlloc, RenderShaderTypeBypassesArena) {
    CMemPool* pool = GetMemPool();
    CMemPoolStats before, after;
    pool->GetStats(&before);
    void* p = MemAlloc(500, __FILE__, __LINE__, MEMORY_TYPE_RenderShader);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(pool->InArena(p));
    pool->GetStats(&after);
    // A heap block must leave both the live count and the running total of the arena unchanged.
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.allocations, before.allocations) << "the heap's blocks are not the arena's";
    MemFree(p);
    void* q = MemAlloc(500, __FILE__, __LINE__, MEMORY_TYPE_Name);
    EXPECT_TRUE(pool->InArena(q));
    MemFree(q);
    // The statistics overlay's allocation count: one per arena block served, kept after its release.
    pool->GetStats(&after);
    EXPECT_EQ(after.allocations, before.allocations + 1);
    // Freeing null is allowed and does nothing.
    MemFree(nullptr);
}

TEST(MemAlloc, ZeroFilled) {
    unsigned char* p = static_cast<unsigned char*>(MemAlloc(300, __FILE__, __LINE__, 0));
    // Dirties a block of the same size and frees it, so the zeroed allocation is likely to reuse
    // memory that is not zero already.
    std::memset(p, 0xee, 300);
    MemFree(p);
    p = static_cast<unsigned char*>(MemAllocZero(300, __FILE__, __LINE__, 0));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(p[i], 0);
    MemFree(p);
}

TEST(MemAlloc, FailureRaisesDebugLevel) {
    // Larger than any real address space allows, so the arena and the heap both have to refuse it.
    const size_t huge = SIZE_MAX / 2;
    SetDebugLevel(0);
    EXPECT_EQ(MemAlloc(huge, __FILE__, __LINE__, 0), nullptr);
    EXPECT_EQ(GetDebugLevel(), 1);
    SetDebugLevel(3);
    EXPECT_EQ(MemAlloc(huge, __FILE__, __LINE__, MEMORY_TYPE_RenderShader), nullptr);
    // A failure lifts the level to at least 1 but never lowers a higher one.
    EXPECT_EQ(GetDebugLevel(), 3);

    SetDebugLevel(0);
    char* p = static_cast<char*>(MemAlloc(16, __FILE__, __LINE__, 0));
    std::strcpy(p, "kept");
    EXPECT_EQ(MemRealloc(p, huge, __FILE__, __LINE__, 0), nullptr);
    EXPECT_EQ(GetDebugLevel(), 1);
    EXPECT_STREQ(p, "kept"); // the old block survives a failed reallocation
    MemFree(p);

    // A zero size may answer null without it being a failure.
    SetDebugLevel(0);
    void* h = MemAlloc(16, __FILE__, __LINE__, MEMORY_TYPE_RenderShader);
    EXPECT_EQ(MemRealloc(h, 0, __FILE__, __LINE__, MEMORY_TYPE_RenderShader), nullptr);
    // Null for a zero size is told apart from a failure, so the level stays at 0.
    EXPECT_EQ(GetDebugLevel(), 0);
}

TEST(MemAlloc, ArenaIsReservedNotCommitted) {
    // One allocation makes sure that the manager and its arena exist before memory use is
    // measured.
    MemFree(MemAlloc(8, __FILE__, __LINE__, 0));
    FILE* f = std::fopen("/proc/self/status", "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    // Stays -1 if the line is not found, so the check for a positive value fails instead of
    // passing unnoticed.
    long rssKb = -1;
    while (std::fgets(line, sizeof(line), f))
        if (std::sscanf(line, "VmRSS: %ld kB", &rssKb) == 1)
            break;
    std::fclose(f);
    EXPECT_GT(rssKb, 0);
    // Resident memory counts only touched pages; touching the whole arena would by itself exceed
    // the limit of 200 MB.
    EXPECT_LT(rssKb, 200 * 1024) << "the 300 MB arena must not be touched up front";
}

TEST(MemAlloc, ThreadsShareTheManager) {
    CMemPoolStats before, after;
    GetMemPool()->GetStats(&before);
    std::atomic<int> bad{0};
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t, &bad] {
                std::vector<unsigned char*> live;
                unsigned seed = 77u + unsigned(t);
                for (int i = 0; i < 20000; ++i) {
                    // A small generator of its own gives each thread a different, repeatable
                    // pattern; unsigned arithmetic wraps without harm.
                    seed = seed * 1103515245u + 12345u;
                    // With fewer than 64 live blocks two draws in three allocate; otherwise the
                    // newest block is released.
                    if (live.size() < 64 && (seed >> 16) % 3) {
                        size_t n = 1 + (seed >> 8) % 2000;
                        unsigned char* p = static_cast<unsigned char*>(MemAlloc(n, __FILE__, __LINE__, 0));
                        // Marks both ends with the thread's number, so a block handed to two
                        // threads would show a foreign mark. The size is at least 1, so n - 1 is a
                        // valid index.
                        p[0] = p[n - 1] = static_cast<unsigned char>(t);
                        live.push_back(p);
                    } else if (!live.empty()) {
                        unsigned char* p = live.back();
                        live.pop_back();
                        if (p[0] != t)
                            bad++;
                        MemFree(p);
                    }
                }
                // Releases what is left, as the final counts must match the ones taken before.
                for (unsigned char* p : live)
                    MemFree(p);
            });
        }
        for (std::thread& th : threads)
            th.join();
    }
    EXPECT_EQ(bad.load(), 0);
    GetMemPool()->GetStats(&after);
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.bytesInUse, before.bytesInUse);
}

} // namespace
