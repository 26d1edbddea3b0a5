// Runs in its own program: nothing else may hold pool blocks here.
// Block pools: size classes, free chains in address order, spill into larger
// classes, fallback to MemAlloc, and the shared pool's tear-down and rebuild.
#include "Global/Malloc2/CMemPool.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The shared pool is global: the first non-empty PoolAlloc builds it and freeing the last live
// block destroys it. Each test must therefore start with no pool and return every block, or the
// next SetUp fails.
struct GenericPool : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(GetGenericPool(), nullptr);
        ASSERT_EQ(GetGenericPoolLiveCount(), 0);
    }
    void TearDown() override {
        // The tolerance is global as well, so it is reset here in case a test stops early at a
        // failed assertion.
        SetFixMemBlockTolerance(0);
        EXPECT_EQ(GetGenericPool(), nullptr) << "every test frees what it took";
    }
};

TEST_F(GenericPool, TableAndEmptyRequest) {
    size_t total = 0;
    // Entry i belongs to class i + 1, whose blocks are 4 * (i + 1) bytes, so the sum is the size
    // of all blocks together.
    for (int i = 0; i < FixMemPool::kClasses; ++i)
        total += size_t(4) * (i + 1) * g_GenericPoolCounts[i];
    EXPECT_EQ(total, 3774040u);
    // A request for zero bytes returns null without building the pool or counting a live block.
    EXPECT_EQ(PoolAlloc(0, 0), nullptr);
    EXPECT_EQ(GetGenericPoolLiveCount(), 0);
    EXPECT_EQ(GetGenericPool(), nullptr);
    EXPECT_EQ(PoolFree(nullptr, 0), 0);
}

TEST_F(GenericPool, ClassesChainsAndExhaustion) {
    // Five bytes round up to 8, which is class 2. Class numbers start at 1, so its count is entry
    // 1 of the table.
    void* first = PoolAlloc(5, 0);
    FixMemPool* pool = GetGenericPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->Name(), "Generic");
    EXPECT_EQ(FirstFixMemPool(0), pool);
    EXPECT_EQ(pool->ClassUsed(2), 1u);
    // The free chain runs in address order.
    std::vector<void*> eight{first};
    // The loop starts at 1 because the first block is already taken; it then empties the class
    // completely.
    for (uint32_t i = 1; i < g_GenericPoolCounts[1]; ++i) {
        eight.push_back(PoolAlloc(5, 0));
        ASSERT_EQ(static_cast<char*>(eight[i]), static_cast<char*>(eight[i - 1]) + 8);
    }
    EXPECT_EQ(pool->ClassUsed(2), pool->ClassCount(2));
    void* spill = PoolAlloc(5, 0);
    EXPECT_FALSE(pool->InArena(spill)) << "a full class goes to MemAlloc";
    EXPECT_TRUE(GetMemPool()->InArena(spill));

    // A tolerance of 2 lets a request move on from its full class to larger ones, here from class
    // 2 to the 12-byte class 3.
    SetFixMemBlockTolerance(2);
    void* twelve = PoolAlloc(5, 0);
    EXPECT_EQ(pool->ClassUsed(3), 1u);
    EXPECT_TRUE(pool->InArena(twelve));
    // An 8-byte request may hold a pointer: the 12-byte class is skipped.
    void* aligned = PoolAlloc(8, 0);
    EXPECT_EQ(pool->ClassUsed(4), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 8, 0u);

    // A freed block is the next one handed out.
    PoolFree(eight[100], 0);
    SetFixMemBlockTolerance(0);
    // Seven bytes also belong to class 2. Taking the block back makes the pointer in the vector
    // valid again, so the loop below frees it exactly once.
    EXPECT_EQ(PoolAlloc(7, 0), eight[100]);

    // This block came from MemAlloc but still goes back through PoolFree, which accepts both kinds
    // and keeps the live count right.
    PoolFree(spill, 0);
    PoolFree(twelve, 0);
    PoolFree(aligned, 0);
    for (void* p : eight)
        PoolFree(p, 0);
}

TEST_F(GenericPool, ReturnedBlocksComeBackBeforeUnusedOnes) {
    std::vector<void*> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(PoolAlloc(16, 0));
    // Block 1 is freed before block 4, so the chain hands out 4 first. Both are taken again below,
    // which leaves each entry of held owned once for the final loop.
    PoolFree(held[1], 0);
    PoolFree(held[4], 0);
    // Last returned first, then the blocks never used, in address order.
    EXPECT_EQ(PoolAlloc(16, 0), held[4]);
    EXPECT_EQ(PoolAlloc(16, 0), held[1]);
    void* next = PoolAlloc(16, 0);
    // Neighbours lie exactly 16 bytes apart, with no header between them.
    EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(held[5]) + 16);
    // A block that was never used and one that came back are alike once taken.
    PoolFree(next, 0);
    EXPECT_EQ(PoolAlloc(16, 0), next);
    // Six held blocks plus this one make 7: a reused block is not counted twice.
    EXPECT_EQ(GetGenericPool()->ClassUsed(4), 7u);
    PoolFree(next, 0);
    for (void* p : held)
        PoolFree(p, 0);
}

TEST_F(GenericPool, LargeBlocksTearDownAndRebuild) {
    CMemPoolStats before, after;
    // The statistics are read before the pool exists, so they can show later whether its own
    // memory was returned.
    GetMemPool()->GetStats(&before);
    // The largest class holds 128 bytes, so 129 goes to MemAlloc. The request still builds the
    // pool and counts as live.
    void* big = PoolAlloc(129, 0);
    FixMemPool* pool = GetGenericPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->InArena(big));
    void* small = PoolAlloc(16, 0);
    EXPECT_EQ(GetGenericPoolLiveCount(), 2);
    EXPECT_EQ(PoolFree(big, 0), 1);
    EXPECT_NE(GetGenericPool(), nullptr);
    PoolFree(small, 0);
    EXPECT_EQ(GetGenericPool(), nullptr) << "last live block gone: pool destroyed";
    GetMemPool()->GetStats(&after);
    EXPECT_EQ(after.liveBlocks, before.liveBlocks) << "pool record, classes and arena all returned";

    void* again = PoolAlloc(16, 0);
    // The earlier pointer is stale once the pool has been destroyed, so it must be fetched again.
    pool = GetGenericPool();
    ASSERT_NE(pool, nullptr);
    for (int i = 1; i <= FixMemPool::kClasses; ++i)
        EXPECT_EQ(pool->ClassUsed(i), i == 4 ? 1u : 0u);
    PoolFree(again, 0);
}

// A block may move between the arena and MemAlloc as it grows: 10 bytes start in class 3, 100
// still fit a class, 1000 do not. Each move keeps the contents and leaves the live count as it
// was.
TEST_F(GenericPool, Realloc) {
    char* p = static_cast<char*>(PoolAlloc(10, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "0123456789", 10);
    char* q = static_cast<char*>(PoolAlloc(4, 0)); // keeps the pool alive
    FixMemPool* pool = GetGenericPool();
    char* grown = static_cast<char*>(PoolRealloc(p, 100, 0));
    EXPECT_TRUE(pool->InArena(grown));
    EXPECT_EQ(std::string(grown, 10), "0123456789");
    char* large = static_cast<char*>(PoolRealloc(grown, 1000, 0));
    EXPECT_FALSE(pool->InArena(large));
    EXPECT_EQ(std::string(large, 10), "0123456789");
    // Only the 4-byte block q is left in the arena, which shows that both earlier places of the
    // moved block were given back.
    EXPECT_EQ(pool->UsedBytes(), 4u);
    EXPECT_EQ(GetGenericPoolLiveCount(), 2);
    // A block that is not the pool's is reallocated by MemRealloc.
    void* other = PoolRealloc(nullptr, 24, 0);
    EXPECT_FALSE(pool->InArena(other));
    EXPECT_EQ(GetGenericPoolLiveCount(), 3);
    PoolFree(other, 0);
    // Zero size frees and keeps the count balanced.
    EXPECT_EQ(PoolRealloc(large, 0, 0), nullptr);
    EXPECT_EQ(GetGenericPoolLiveCount(), 1);
    PoolFree(q, 0);
}

TEST_F(GenericPool, BadFreeIsRefused) {
    char* a = static_cast<char*>(PoolAlloc(16, 0));
    char* b = static_cast<char*>(PoolAlloc(16, 0));
    std::vector<std::string> lines;
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    // The address is inside the arena but 4 bytes into a 16-byte block. The pool must log one
    // error and leave its chain and its used count of 2 alone.
    GetGenericPool()->Free(a + 4);
    // The sink holds a pointer to the local vector, so it is removed before the assertions, which
    // may leave the function early.
    SetDebugSink(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind("ERROR : ", 0), 0u);
    EXPECT_EQ(GetGenericPool()->ClassUsed(4), 2u);
    PoolFree(a, 0);
    PoolFree(b, 0);
}

TEST_F(GenericPool, DumpPrintAndSecondList) {
    // Classes left at zero have no blocks; this pool has ten of 4 bytes and two of 128.
    uint32_t counts[FixMemPool::kClasses] = {};
    counts[0] = 10;
    counts[31] = 2;
    // The 1 selects the second list, apart from list 0 where the shared pool lives.
    FixMemPool* own = FixMemPool::New("Own", counts, 1, MEMORY_TYPE_HashPoolAlloc, MEMORY_TYPE_FixMemBlock);
    ASSERT_NE(own, nullptr);
    void* x = own->Alloc(3, 0);
    void* y = own->Alloc(128, 0);
    EXPECT_TRUE(own->InArena(x) && own->InArena(y));
    void* x2 = own->Alloc(2, 0);
    void* g = PoolAlloc(20, 0);

    std::vector<std::string> lines;
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    DumpFixMemPools();
    SetDebugSink(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 2u * 36);
    EXPECT_EQ(lines[0], "static uint32 MemManagerValues[] = {\n");
    EXPECT_EQ(lines[5], "   10218,  // size =      20   usage =       1\n");
    EXPECT_EQ(lines[36 + 1], "      10,  // size =       4   usage =       2\n");
    // Two 4-byte blocks and one of 128 bytes make 136, counted in whole blocks rather than
    // requested bytes.
    EXPECT_EQ(lines[36 + 35], "// Used Size:      136 \n");

    struct Drawn {
        std::vector<std::vector<float>> bars;
        std::vector<std::string> texts;
    } drawn;
    FixMemPoolDrawer drawer = {
        [](float x, float y, float w, float h, uint32_t colour, void* user) {
            // Of the colour only bits 8 to 15 are kept, as a fifth number beside the rectangle.
            static_cast<Drawn*>(user)->bars.push_back({x, y, w, h, float((colour >> 8) & 0xff)});
        },
        [](float, float, const char* text, void* user) { static_cast<Drawn*>(user)->texts.push_back(text); }, &drawn};
    SetFixMemPoolDrawer(&drawer);
    PrintFixMemPools();
    SetFixMemPoolDrawer(nullptr);
    // Each pool draws 34 bars, so the second pool begins at index 34 and its class 32 is at 34 +
    // 31.
    ASSERT_EQ(drawn.bars.size(), 2u * 34);
    // Second pool: column 1, row 0; class 1 bar 2 of 10 used.
    const std::vector<float>& cls1 = drawn.bars[34];
    EXPECT_EQ(cls1, (std::vector<float>{220, 100, 40, 1, 4}));
    // The kept colour byte equals the block size in both checks: 4 for class 1 and 128 for class
    // 32.
    EXPECT_EQ(drawn.bars[34 + 31][4], 128.0f);
    ASSERT_EQ(drawn.texts.size(), 2u);
    EXPECT_EQ(drawn.texts[0].substr(12, 9), "  Generic");

    // Its blocks go back through the pool they came from, before that pool is destroyed.
    own->Free(x);
    own->Free(x2);
    own->Free(y);
    DestroyFixMemPools();
    EXPECT_EQ(FirstFixMemPool(1), nullptr);
    // The shared pool survives because g is still out; freeing g then destroys it, as TearDown
    // expects.
    EXPECT_EQ(FirstFixMemPool(0), GetGenericPool());
    PoolFree(g, 0);
}

} // namespace
