// CArray2D: row-major cells and refused sizes.
#include "Engine3d/Util/Array2D.h"

#include <gtest/gtest.h>

TEST(Array2D, CellsAreRowAfterRowAndBadSizesLeaveItEmpty) {
    CArray2D a;
    ASSERT_NE(a.Resize(3, 2), nullptr);
    a.Set(2, 1, 0xABCD);
    // Column 2 of row 1 in a table three wide is cell 2 + 1 * 3 = 5.
    EXPECT_EQ(a.Cells()[2 + 1 * 3], 0xABCDu);
    EXPECT_EQ(a.Get(2, 1), 0xABCDu);
    EXPECT_EQ(a.CellAt(1, 1), a.Cells() + 4);
    EXPECT_TRUE(a.Contains(2, 1));
    EXPECT_FALSE(a.Contains(3, 0));
    EXPECT_FALSE(a.Contains(0, -1));

    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. A refused size also drops the cells held
    // before.
    for (auto size : {std::pair<int, int>{-1, 4}, {4, -1}, {65536, 65536}, {0x7FFFFFFF, 2}}) {
        EXPECT_EQ(a.Resize(size.first, size.second), nullptr);
        EXPECT_EQ(a.Columns(), 0);
        EXPECT_EQ(a.Rows(), 0);
        EXPECT_EQ(a.Cells(), nullptr);
        EXPECT_FALSE(a.Contains(0, 0));
    }
}
