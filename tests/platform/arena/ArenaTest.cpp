// Arena allocator: tags and bins stay consistent under random use, contents
// survive every operation, and resizing keeps blocks in place when it can.
#include "platform/arena/Arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Exercises the arena through its public calls, giving each test its own reserved region and
// arena. Blocks are filled with seeded byte patterns by Fill and checked by Holds, so an operation
// that damages a neighbour shows up as a mismatch. SetUp records the size of the top chunk while
// nothing is allocated; tests that free all their blocks compare against it to prove that the free
// space merged back into one piece.
struct ArenaFixture : ::testing::Test {
    static const size_t kSize = 8 << 20;
    void SetUp() override {
        base = ArenaReserve(kSize);
        ASSERT_NE(base, nullptr);
        arena = ArenaCreate(base, kSize);
        ASSERT_NE(arena, nullptr);
        initialTop = ArenaTopSize(arena);
    }
    void TearDown() override { ArenaRelease(base, kSize); }
    void* base = nullptr;
    Arena arena = nullptr;
    size_t initialTop = 0;
};

// Byte i is (seed * 131 + i * 7) modulo 256, so seed 1 gives 131, 138, 145. As 131 is odd, two
// seeds share a pattern only when they differ by a multiple of 256. Holds must use the same
// formula.
void Fill(void* p, size_t n, uint32_t seed) {
    unsigned char* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed * 131 + i * 7);
}

bool Holds(const void* p, size_t n, uint32_t seed) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != static_cast<unsigned char>(seed * 131 + i * 7))
            return false;
    return true;
}

TEST_F(ArenaFixture, RandomUseAgainstReference) {
    struct Live {
        void* p;
        size_t n;
        uint32_t seed;
    };
    std::vector<Live> live;
    std::mt19937 rng(1234);
    auto randomSize = [&]() -> size_t {
        // Mostly small, some large: log-uniform 1 B .. 64 KB.
        int bits = static_cast<int>(rng() % 17);
        // With bits 0 the result is 1; with bits 16 it lies in 1 to 65536. Picking the exponent
        // first makes small sizes common.
        return 1 + rng() % (size_t(1) << bits);
    };
    uint32_t seed = 0;
    for (int step = 0; step < 60000; ++step) {
        unsigned op = rng() % 10;
        // Values 0 to 4 allocate, 5 to 7 free, 8 and 9 resize. An empty list forces an allocation,
        // because the other branches compute rng() % live.size().
        if (op < 5 || live.empty()) {
            size_t n = randomSize();
            void* p = ArenaAlloc(arena, n);
            if (!p)
                continue; // arena full: the reference does not change either
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            ASSERT_GE(ArenaUsableSize(p), n);
            Fill(p, n, ++seed);
            live.push_back({p, n, seed});
        } else if (op < 8) {
            size_t i = rng() % live.size();
            ASSERT_TRUE(Holds(live[i].p, live[i].n, live[i].seed)) << "step " << step;
            ASSERT_TRUE(ArenaFree(arena, live[i].p));
            // Overwriting with the last entry removes one without shifting the rest; the order of
            // the list carries no meaning.
            live[i] = live.back();
            live.pop_back();
        } else {
            size_t i = rng() % live.size();
            size_t n = randomSize();
            void* q = ArenaResizeInPlace(arena, live[i].p, n);
            // Equal size counts as a shrink here. Only growth may return null, and then the record
            // keeps its old size and seed, so later checks prove the block was left untouched.
            if (n <= live[i].n) {
                ASSERT_EQ(q, live[i].p) << "a shrink always stays in place";
            }
            if (q) {
                ASSERT_EQ(q, live[i].p);
                ASSERT_GE(ArenaUsableSize(q), n);
                // Only the smaller of the two sizes holds known bytes: growing 100 to 500 checks
                // 100, shrinking 500 to 100 also checks 100. The block is then refilled under a
                // new seed over its whole new size.
                size_t kept = n < live[i].n ? n : live[i].n;
                ASSERT_TRUE(Holds(q, kept, live[i].seed));
                Fill(q, n, ++seed);
                live[i].n = n;
                live[i].seed = seed;
            }
        }
        if (step % 5000 == 0) {
            ASSERT_TRUE(ArenaCheck(arena)) << "step " << step;
        }
    }
    ASSERT_TRUE(ArenaCheck(arena));
    for (const Live& l : live) {
        ASSERT_TRUE(Holds(l.p, l.n, l.seed));
        ASSERT_TRUE(ArenaFree(arena, l.p));
    }
    ASSERT_TRUE(ArenaCheck(arena));
    // Everything coalesced back into the top chunk.
    EXPECT_EQ(ArenaTopSize(arena), initialTop);
}

TEST_F(ArenaFixture, ResizeInPlaceGrowsIntoFreeNeighbourAndTop) {
    void* a = ArenaAlloc(arena, 100);
    void* b = ArenaAlloc(arena, 1000);
    void* c = ArenaAlloc(arena, 100);
    ASSERT_TRUE(a && b && c);
    // Next chunk in use: cannot grow.
    EXPECT_EQ(ArenaResizeInPlace(arena, a, 500), nullptr);
    // Freeing b opens room right behind a, so the same request that was just refused now succeeds
    // without moving a.
    ASSERT_TRUE(ArenaFree(arena, b));
    EXPECT_EQ(ArenaResizeInPlace(arena, a, 500), a);
    EXPECT_GE(ArenaUsableSize(a), 500u);
    // Last block grows into the top.
    EXPECT_EQ(ArenaResizeInPlace(arena, c, 100000), c);
    EXPECT_GE(ArenaUsableSize(c), 100000u);
    EXPECT_EQ(ArenaResizeInPlace(arena, c, 16), c);
    EXPECT_TRUE(ArenaCheck(arena));
    ArenaFree(arena, a);
    ArenaFree(arena, c);
    EXPECT_EQ(ArenaTopSize(arena), initialTop);
}

TEST_F(ArenaFixture, AlignedAllocation) {
    std::vector<void*> blocks;
    for (size_t align : {32, 64, 256, 4096, 65536}) {
        for (size_t n : {1, 100, 5000}) {
            void* p = ArenaAllocAligned(arena, align, n);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << align;
            EXPECT_GE(ArenaUsableSize(p), n);
            std::memset(p, 0xab, n);
            blocks.push_back(p);
        }
    }
    // All 15 blocks are still live here, so the check covers the arena with every alignment gap in
    // place.
    EXPECT_TRUE(ArenaCheck(arena));
    for (void* p : blocks)
        EXPECT_TRUE(ArenaFree(arena, p));
    EXPECT_TRUE(ArenaCheck(arena));
    EXPECT_EQ(ArenaTopSize(arena), initialTop);
}

TEST_F(ArenaFixture, WalkSeesFirstChunkBlocksAndTop) {
    void* a = ArenaAlloc(arena, 40);
    void* b = ArenaAlloc(arena, 40);
    // The live b sits between a and the top, so the freed chunk stays separate instead of merging
    // into the top.
    ArenaFree(arena, a);
    struct Seen {
        std::vector<size_t> sizes;
        std::vector<bool> used;
    } seen;
    ArenaWalk(
        arena,
        [](void*, size_t size, bool inUse, void* user) {
            static_cast<Seen*>(user)->sizes.push_back(size);
            static_cast<Seen*>(user)->used.push_back(inUse);
        },
        &seen);
    // In address order: the arena's own first chunk, reported as used, then freed a, live b and
    // the free top.
    ASSERT_EQ(seen.sizes.size(), 4u);
    EXPECT_EQ(seen.sizes[0], ArenaFirstChunkSize(arena));
    EXPECT_EQ(seen.used, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(seen.sizes[2], ArenaChunkSize(b));
    EXPECT_EQ(seen.sizes[3], ArenaTopSize(arena));
    EXPECT_TRUE(ArenaPrevChunkFree(arena, b));
    EXPECT_TRUE(ArenaNextChunkFree(arena, b)); // the top
}

TEST_F(ArenaFixture, FullArenaAndBadPointers) {
    EXPECT_EQ(ArenaAlloc(arena, kSize), nullptr);
    // Adding a header or rounding up would wrap this size round to a tiny one: 16 more gives 11.
    // It must be refused, not served as a small block.
    EXPECT_EQ(ArenaAlloc(arena, SIZE_MAX - 4), nullptr);
    void* big = ArenaAlloc(arena, ArenaTopSize(arena) - 64);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(ArenaAlloc(arena, 64), nullptr);
    EXPECT_TRUE(ArenaFree(arena, big));
    // Freed twice, or not a block of the arena: refused, nothing corrupted.
    EXPECT_FALSE(ArenaFree(arena, big));
    int local = 0;
    EXPECT_FALSE(ArenaFree(arena, &local));
    void* a = ArenaAlloc(arena, 64);
    // This address is still a multiple of 16, so alignment alone cannot expose it as the inside of
    // a block.
    EXPECT_FALSE(ArenaFree(arena, static_cast<char*>(a) + 16));
    EXPECT_TRUE(ArenaCheck(arena));
    EXPECT_EQ(ArenaCreate(base, 100), nullptr);
}

} // namespace
