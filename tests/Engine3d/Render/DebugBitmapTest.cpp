// Debug bitmaps: the registry by name in any case, the cursor's cell as a
// colour in bytes and in fractions, and files through data names.
#include "Engine3d/Render/DebugBitmap.h"

#include "Global/Script/ScriptHooks.h"

#include "../Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

namespace {

class DebugBitmapTest : public ::testing::Test {
protected:
    // The registry is global; emptying it keeps names and images from reaching the next test.
    void TearDown() override { DeleteAllDebugBitmaps(); }

    // Packs the path as the single string argument, the way a script call would, and passes no
    // place for results.
    static int Call(cDebugBitmap* b, const char* method, const char* path) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        w.WriteString(path);
        return b->CallFunction(method, &args, nullptr);
    }
};

// The first call makes a bitmap without cells. The second finds it under another case and gives it
// 64 x 32 cells. A zero in either size then means find only, so the cell pointer stays the same.
TEST_F(DebugBitmapTest, OneBitmapPerNameInAnyCaseAndZeroSizesKeepTheImage) {
    cDebugBitmap* a = FindOrCreateDebugBitmap("Heat", 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->image.Cells(), nullptr);
    EXPECT_EQ(FindOrCreateDebugBitmap("HEAT", 64, 32), a);
    int sx = 0, sy = 0;
    EXPECT_TRUE(a->AccessInt("sx", &sx, false));
    EXPECT_TRUE(a->AccessInt("sy", &sy, false));
    EXPECT_EQ(sx, 64);
    EXPECT_EQ(sy, 32);
    uint32_t* cells = a->image.Cells();
    EXPECT_EQ(FindOrCreateDebugBitmap("heat", 0, 32), a);
    EXPECT_EQ(a->image.Cells(), cells);
    EXPECT_EQ(a->image.Columns(), 64);

    EXPECT_EQ(FindOrCreateDebugBitmap("Bad", -4, 8), nullptr);
    // 2^20 x 2^20 cells are 2^40, which does not fit in 32 bits; the request must be refused and
    // not wrap to a small size.
    EXPECT_EQ(FindOrCreateDebugBitmap("Huge", 1 << 20, 1 << 20), nullptr);
    cDebugBitmap* b = FindOrCreateDebugBitmap("Other", 1, 1);
    EXPECT_EQ(FirstDebugBitmap(), b); // newest first
    EXPECT_NE(b, a);
}

// The cursor is set through cx and cy, and the colour members then work on that cell. The first
// component lies in the lowest byte: 300 is clamped to FF, -4 to 00, 12.9 is cut to 0C, and 255
// gives the top byte FF.
TEST_F(DebugBitmapTest, ColourMembersTruncateAndClampAndRefuseAnOffImageCursor) {
    cDebugBitmap* b = FindOrCreateDebugBitmap("c", 4, 4);
    int v = 2;
    ASSERT_TRUE(b->AccessInt("cx", &v, true));
    v = 3;
    ASSERT_TRUE(b->AccessInt("cy", &v, true));
    double x = 300, y = -4, z = 12.9, w = 255;
    ASSERT_TRUE(b->AccessVector4("color", &x, &y, &z, &w, true));
    EXPECT_EQ(b->image.Get(2, 3), 0xFF0C00FFu);
    ASSERT_TRUE(b->AccessVector4("colorf", &x, &y, &z, &w, false));
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    EXPECT_NEAR(z, 12.0 / 255.0, 1e-12);
    EXPECT_DOUBLE_EQ(w, 1.0);
    // 0.5 x 255 = 127.5, which is cut to 127, or 7F, and not rounded to 80.
    x = y = z = 0.5;
    w = 1;
    ASSERT_TRUE(b->AccessVector4("colorf", &x, &y, &z, &w, true));
    EXPECT_EQ(b->image.Get(2, 3), 0xFF7F7F7Fu);

    // read-only sizes, case-sensitive names, and no access off the image
    v = 99;
    EXPECT_FALSE(b->AccessInt("sx", &v, true));
    EXPECT_EQ(b->image.Columns(), 4);
    EXPECT_FALSE(b->AccessVector4("Color", &x, &y, &z, &w, false));
    // Columns run from 0 to 3, so 4 is just outside. Moving the cursor there is not what is
    // tested; reading and writing the colour must both refuse.
    v = 4;
    b->AccessInt("cx", &v, true);
    EXPECT_FALSE(b->AccessVector4("color", &x, &y, &z, &w, false));
    EXPECT_FALSE(b->AccessVector4("color", &x, &y, &z, &w, true));
    cDebugBitmap* empty = FindOrCreateDebugBitmap("empty", 0, 0);
    EXPECT_FALSE(empty->AccessVector4("color", &x, &y, &z, &w, false));
}

TEST_F(DebugBitmapTest, FilesRoundTripThroughDataNamesOnly) {
    LooseDataFolder dir;
    ASSERT_FALSE(dir.path.empty());
    cDebugBitmap* b = FindOrCreateDebugBitmap("pic", 3, 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            b->image.Set(i, j, 0x80000000u | uint32_t(i * 40 + j * 7));
    EXPECT_NE(b->CallFunction("WriteFile", nullptr, nullptr), 0); // asked: known
    EXPECT_EQ(Call(b, "WriteFile", "out.tga"), 0);
    // The call returns 0 for a refused path as well, so the result alone proves nothing and the
    // disk is checked instead.
    EXPECT_EQ(Call(b, "WriteFile", "../escape.tga"), 0);
    struct stat st;
    EXPECT_NE(stat((dir.path + "/../escape.tga").c_str(), &st), 0);

    cDebugBitmap* c = FindOrCreateDebugBitmap("copy", 0, 0);
    EXPECT_EQ(Call(c, "ReadFile", "out.tga"), 0);
    ASSERT_EQ(c->image.Columns(), 3);
    ASSERT_EQ(c->image.Rows(), 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c->image.Get(i, j), b->image.Get(i, j)) << i << "," << j;

    // A failed read also returns 0, and it drops the 3 x 2 picture loaded before instead of
    // keeping old cells.
    EXPECT_EQ(Call(c, "ReadFile", "missing.tga"), 0);
    EXPECT_EQ(c->image.Cells(), nullptr);
    EXPECT_EQ(c->image.Columns(), 0);

    // the game's own files keep their bytes: a picture, a script
    for (const char* kept : {"out.tga", "init.lua"}) {
        { std::ofstream(kept, std::ios::binary) << "kept"; }
        // The stream above is a temporary inside its own block, so the bytes are on disk before
        // this call. The first name was written by the same bitmap earlier in the test, yet now it
        // must be left alone.
        EXPECT_EQ(Call(b, "WriteFile", kept), 0);
        std::ifstream in(kept, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "kept") << kept;
    }
}

} // namespace
