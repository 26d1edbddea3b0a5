// Bit set sizing, caller buffers and bit layout.
#include "Fx/Engine/BitSet/BitSet.h"

#include <gtest/gtest.h>

// Unrounded, the count is (bits + 7) / 8: 9 bits take 2 bytes, 100 take 13. With roundUp it is
// (bits / 32 + 1) * 4, so 32 bits, already a full word, take 8 bytes and 0 bits take 4.
TEST(CBitSet, ByteCounts) {
    struct Case {
        uint32_t bits;
        bool roundUp;
        uint32_t bytes;
    } cases[] = {
        {1, false, 1},  {8, false, 1}, {9, false, 2}, {9, true, 4},     {0, true, 4},
        {32, false, 4}, {32, true, 8}, {33, true, 8}, {100, false, 13},
    };
    for (const Case& c : cases) {
        CBitSet set;
        ASSERT_TRUE(set.Init(c.bits, true, c.roundUp, nullptr, 0)) << c.bits;
        EXPECT_EQ(set.GetByteCount(), c.bytes) << c.bits << " roundUp " << c.roundUp;
        EXPECT_TRUE(set.OwnsBuffer());
    }
    uint8_t byte = 0;
    CBitSet none;
    // Zero bits need zero bytes, so a caller buffer of size 0 is accepted.
    ASSERT_TRUE(none.Init(0, true, false, &byte, 0));
    EXPECT_EQ(none.GetByteCount(), 0u);
}

TEST(CBitSet, BitLayout) {
    CBitSet set;
    ASSERT_TRUE(set.Init(16, true, false, nullptr, 0));
    // Bit n sits in byte n / 8 under the mask 1 << (n % 8): 10 goes to byte 1 as 1 << 2 = 0x04.
    set.Set(10);
    EXPECT_EQ(set.GetBuffer()[0], 0x00);
    EXPECT_EQ(set.GetBuffer()[1], 0x04);
    set.Set(0);
    EXPECT_EQ(set.GetBuffer()[0], 0x01);
    EXPECT_TRUE(set.Test(10));
    EXPECT_FALSE(set.Test(11));
    set.Reset(10);
    EXPECT_EQ(set.GetBuffer()[1], 0x00);
}

TEST(CBitSet, CallerBuffer) {
    uint8_t small[3] = {0xFF, 0xFF, 0xFF};
    CBitSet set;
    // 32 bits need 4 bytes and 3 are offered; Init must refuse without writing to the buffer.
    EXPECT_FALSE(set.Init(32, true, false, small, sizeof(small)));
    EXPECT_EQ(set.GetBuffer(), nullptr); // a refused buffer is not kept
    EXPECT_EQ(small[0], 0xFF);

    uint8_t block[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_TRUE(set.Init(20, true, false, block, sizeof(block)));
    EXPECT_EQ(set.GetByteCount(), 3u);
    EXPECT_FALSE(set.OwnsBuffer());
    EXPECT_EQ(block[2], 0x00);
    EXPECT_EQ(block[3], 0xAA); // only the set's bytes are cleared
    ASSERT_TRUE(set.Init(8, false, false, block, sizeof(block)));
    EXPECT_EQ(block[0], 0x00); // not cleared again
}

TEST(CBitSet, ResizingAnOwnedSetOntoACallerBuffer) {
    // The set must neither leak its own buffer nor free the caller's one later.
    uint8_t block[4] = {};
    {
        // The inner scope ends the set first, so block is read after the destructor has run and
        // must still hold bit 3, 1 << 3 = 0x08.
        CBitSet set;
        ASSERT_TRUE(set.Init(64, true, false, nullptr, 0));
        ASSERT_TRUE(set.Init(16, true, false, block, sizeof(block)));
        EXPECT_FALSE(set.OwnsBuffer());
        set.Set(3);
    }
    EXPECT_EQ(block[0], 0x08);
}
