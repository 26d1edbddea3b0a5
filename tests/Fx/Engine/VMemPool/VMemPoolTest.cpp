// The fixed-size block pool: layout sizes, address and reuse order, the
// overflow into the general allocator (one block or a chunk at a time), and
// blocks freed twice or foreign.
#include "Fx/Engine/VMemPool/VMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint8_t* At(VMemPool& p, uint32_t i) {
    return static_cast<uint8_t*>(p.BlockAt(i));
}

} // namespace

TEST(VMemPool, SizesFollowTheBitMapRule) {
    struct Case {
        uint32_t blocks, blockBytes, bitMap, total;
    } cases[] = {{16384, 12, 2052, 264200}, {0, 12, 4, 8}, {4, 12, 4, 4 * 12 + 16 + 4 + 4}, {32, 8, 8, 256 + 132 + 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(VMemPool::BitMapBytes(c.blocks), c.bitMap) << c.blocks;
        EXPECT_EQ(VMemPool::TotalBytes(c.blocks, c.blockBytes), c.total) << c.blocks;
    }
}

TEST(VMemPool, HandsOutInAddressOrderAndReusesInFreeOrder) {
    for (bool overflow : {false, true}) {
        VMemPool p;
        p.SetOverflow(overflow);
        ASSERT_TRUE(p.Init(4, 12));
        void* b[4];
        for (uint32_t i = 0; i < 4; ++i) {
            b[i] = p.Alloc();
            EXPECT_EQ(b[i], p.BlockAt(i));
            EXPECT_EQ(p.IndexOf(b[i]), int32_t(i));
        }
        EXPECT_EQ(p.InUse(), 4);
        void* fifth = p.Alloc();
        if (!overflow) {
            EXPECT_EQ(fifth, nullptr);
            EXPECT_EQ(p.Extra(), 0);
        } else {
            ASSERT_NE(fifth, nullptr);
            EXPECT_FALSE(p.Owns(fifth));
            EXPECT_EQ(p.Extra(), 1);
        }
        p.Free(b[2]);
        p.Free(b[0]);
        if (overflow) {
            // With an overflow block outstanding array blocks still go back to the ring.
            EXPECT_EQ(p.Extra(), 1);
            p.Free(fifth);
            EXPECT_EQ(p.Extra(), 0);
        }
        EXPECT_EQ(p.InUse(), 2);
        EXPECT_EQ(p.Alloc(), b[2]);
        EXPECT_EQ(p.Alloc(), b[0]);
        p.Free(b[0]);
        p.Free(b[1]);
        p.Free(b[2]);
        p.Free(b[3]);
        EXPECT_EQ(p.InUse(), 0);
    }
}

TEST(VMemPool, ZeroSlotsServeEverythingFromTheGeneralAllocator) {
    VMemPool p;
    ASSERT_TRUE(p.Create(0, 32));
    VMemPoolInfo info;
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(p.Alloc());
    p.GetInfo(&info);
    EXPECT_EQ(info.pool, 0);
    EXPECT_EQ(info.bs, 4);
    EXPECT_EQ(info.fq, 4);
    EXPECT_EQ(info.total, 8);
    EXPECT_EQ(info.extra, 3);
    EXPECT_EQ(info.inPool, 0);
    for (void* b : blocks)
        p.Free(b);
    EXPECT_EQ(p.Extra(), 0);
}

// Blocks past the slots stop at the pool's ceiling (set small here), plain
// or chunked, and come again once some are back.
TEST(VMemPool, BlocksPastTheSlotsStopAtTheCeiling) {
    for (uint32_t chunk : {0u, 4u}) {
        VMemPool p;
        p.SetOverflowChunk(chunk);
        ASSERT_TRUE(p.Create(2, 64));
        p.SetMaxPastBytes(3 * 64);
        std::vector<void*> blocks;
        for (int i = 0; i < 5; ++i)
            blocks.push_back(p.Alloc());
        EXPECT_EQ(p.Extra(), 3) << chunk;
        EXPECT_TRUE(p.AtCeiling());
        EXPECT_EQ(p.Alloc(), nullptr) << chunk;
        p.Free(blocks.back());
        blocks.pop_back();
        EXPECT_FALSE(p.AtCeiling());
        blocks.push_back(p.Alloc());
        EXPECT_NE(blocks.back(), nullptr) << chunk;
        for (void* b : blocks)
            p.Free(b);
        EXPECT_EQ(p.Extra(), 0);
    }
}

TEST(VMemPool, ChunkedOverflowStaysContiguousAndShrinksWhenAllAreBack) {
    VMemPool p;
    p.SetOverflowChunk(4);
    ASSERT_TRUE(p.Create(2, 12));
    std::vector<uint8_t*> b;
    for (int i = 0; i < 11; ++i)
        b.push_back(static_cast<uint8_t*>(p.Alloc()));
    EXPECT_EQ(p.InUse(), 2);
    EXPECT_EQ(p.Extra(), 9);
    // Past the array, each chunk's blocks follow one another at a pointer-aligned stride.
    for (size_t i = 2; i < b.size(); ++i) {
        ASSERT_NE(b[i], nullptr);
        EXPECT_FALSE(p.Owns(b[i]));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b[i]) % alignof(void*), 0u);
    }
    for (size_t first : {2, 6})
        for (size_t k = 1; k < 4; ++k)
            EXPECT_EQ(b[first + k] - b[first + k - 1], 16) << first + k;
    for (size_t i = 2; i < b.size(); ++i)
        std::memset(b[i], 0x5A, 12);
    // A freed overflow block is the next one handed out; an array block goes back to the ring.
    p.Free(b[4]);
    EXPECT_EQ(p.Extra(), 8);
    EXPECT_EQ(p.Alloc(), b[4]);
    p.Free(b[0]);
    EXPECT_EQ(p.Alloc(), b[0]);
    // With every overflow block back, the first chunk serves again from its start.
    for (size_t i = 2; i < b.size(); ++i)
        p.Free(b[i]);
    EXPECT_EQ(p.Extra(), 0);
    EXPECT_EQ(p.InUse(), 2);
    EXPECT_EQ(p.Alloc(), b[2]);
    EXPECT_EQ(p.Alloc(), b[3]);
    p.Free(b[2]);
    p.Free(b[3]);
    p.Free(b[0]);
    p.Free(b[1]);
    EXPECT_EQ(p.InUse(), 0);
}

TEST(VMemPool, ChunkBlocksOutliveARestartAndAnotherSizeNeverReusesThem) {
    VMemPool p;
    p.SetOverflowChunk(4);
    ASSERT_TRUE(p.Create(1, 12));
    void* array = p.Alloc();
    void* out = p.Alloc();
    p.Free(array);
    // The same size again: the block out stays counted and comes back.
    ASSERT_TRUE(p.Init(1, 12));
    EXPECT_EQ(p.Extra(), 1);
    p.Free(out);
    EXPECT_EQ(p.Extra(), 0);
    // A larger size with blocks out: a small block given back is not handed
    // out again while another is still out.
    array = p.Alloc();
    out = p.Alloc();
    void* stillOut = p.Alloc();
    p.Free(array);
    ASSERT_TRUE(p.Init(1, 40));
    void* array40 = p.Alloc();
    p.Free(out);
    void* big = p.Alloc();
    EXPECT_NE(big, out);
    EXPECT_NE(big, stillOut);
    std::memset(big, 0x5A, 40);
    p.Free(stillOut);
    p.Free(big);
    p.Free(array40);
    EXPECT_EQ(p.Extra(), 0);
    EXPECT_EQ(p.InUse(), 0);
}

TEST(VMemPool, IndicesAndTheFullRing) {
    VMemPool p;
    ASSERT_TRUE(p.Init(3, 16));
    // Every index is free: the ring is full and refuses one more.
    EXPECT_FALSE(p.ReleaseIndex(0));
    EXPECT_EQ(p.TakeIndex(), 0);
    EXPECT_EQ(p.TakeIndex(), 1);
    EXPECT_EQ(p.TakeIndex(), 2);
    EXPECT_EQ(p.TakeIndex(), -1);
    EXPECT_TRUE(p.ReleaseIndex(1));
    EXPECT_EQ(p.TakeIndex(), 1);
}

TEST(VMemPool, SecondFreeAndForeignBlocksChangeNothing) {
    VMemPool p;
    ASSERT_TRUE(p.Init(4, 8));
    void* a = p.Alloc();
    void* b = p.Alloc();
    p.Free(a);
    p.Free(a); // a second free must not queue the block twice
    EXPECT_EQ(p.InUse(), 1);
    uint8_t foreign[8];
    p.Free(foreign);
    p.Free(At(p, 1) + 3); // inside the pool but not a block's start
    EXPECT_EQ(p.InUse(), 1);
    // The next allocations are the free blocks, each once.
    void* c = p.Alloc();
    void* d = p.Alloc();
    void* e = p.Alloc();
    EXPECT_NE(c, d);
    EXPECT_NE(d, e);
    EXPECT_NE(c, e);
    EXPECT_EQ(p.Alloc(), nullptr);
    for (void* x : {b, c, d, e})
        p.Free(x);
    EXPECT_EQ(p.InUse(), 0);
}

// A free told the slot trusts it only where the slot holds that block: a
// wrong or stale slot takes the search, a second free is still refused.
TEST(VMemPool, FreeToldTheSlotChecksIt) {
    VMemPool p;
    p.SetOverflow(true);
    ASSERT_TRUE(p.Init(2, 8));
    int32_t i = -2, j = -2, k = -2;
    void* a = p.Alloc(&i);
    void* b = p.Alloc(&j);
    void* past = p.Alloc(&k); // past the slots: from the general allocator
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(k, -1);
    ASSERT_NE(past, nullptr);
    p.Free(a, 1); // the wrong slot: found by the search all the same
    EXPECT_EQ(p.InUse(), 1);
    p.Free(a, 0); // freed already
    EXPECT_EQ(p.InUse(), 1);
    p.Free(b, 1);
    EXPECT_EQ(p.InUse(), 0);
    EXPECT_EQ(p.Extra(), 1);
    p.Free(past, 0xFFFFFFFFu);
    EXPECT_EQ(p.Extra(), 0);
    // Each block comes out once more.
    void* c = p.Alloc();
    void* d = p.Alloc();
    EXPECT_NE(c, d);
    EXPECT_EQ(p.InUse(), 2);
}

// Both refusals say so: a foreign address with no overflow block out would
// clear a bit outside the map, a second free would hand a block out twice.
TEST(VMemPool, RefusedFreesAreLogged) {
    struct Capture {
        std::string text;
        static void Take(DebugChannel, const char* line, void* user) { static_cast<Capture*>(user)->text += line; }
    } capture;
    SetDebugSink(Capture::Take, &capture);
    VMemPool p;
    p.SetOverflow(true);
    ASSERT_TRUE(p.Init(2, 16));
    void* a = p.Alloc();
    uint8_t foreign[16];
    p.Free(foreign);
    const bool foreignLogged = capture.text.find("is not one of this pool's") != std::string::npos;
    p.Free(a);
    p.Free(a);
    const bool twiceLogged = capture.text.find("freed twice") != std::string::npos;
    SetDebugSink(nullptr, nullptr);
    EXPECT_TRUE(foreignLogged) << capture.text;
    EXPECT_TRUE(twiceLogged) << capture.text;
    EXPECT_EQ(p.InUse(), 0);
    EXPECT_EQ(p.Extra(), 0);
}

TEST(VMemPool, ListNodePoolIsSharedAndServesNodes) {
    VMemPool& pool = VoidPtrPool();
    EXPECT_EQ(&pool, &VoidPtrPool());
    if (!pool.HasMemory()) {
        ASSERT_TRUE(pool.Create(kVoidPtrPoolSlots, sizeof(VoidPtrNode)));
    }
    void* n = pool.Alloc();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(pool.Owns(n));
    pool.Free(n);
}
