// Glyph fonts: scanning bands of glyphs, the characters that draw nothing,
// advances and alignment, the ".mst" cache and its freshness, the table's
// bounds on damaged input, and the packing tool.
#include "TextKit.h"

#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Engine/UnicodeFont.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Gives each test a temporary data folder with a "fnt" directory, where the sheets and the tables
// derived from them are written. The Unicode font is one object shared by the whole process, so
// TearDown releases it; otherwise a map loaded by one test would still be in force in the next.
struct GlyphFontTest : ::testing::Test {
    LooseDataFolder folder;
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        mkdir("fnt", 0755);
    }
    void TearDown() override { GetUnicodeFont().Release(); }
    // Two bands of ten glyphs: widths 1..10 in the first, 11..20 in the second.
    static void TwoBands(const char* path) {
        std::vector<int> a, b;
        for (int i = 1; i <= 10; ++i) {
            a.push_back(i);
            b.push_back(10 + i);
        }
        ASSERT_TRUE(SaveGlyphSheet(path, {a, b}, 8, 256));
    }
    // Sets explicit file times, so the freshness checks don't depend on the clock or on the file
    // system's time resolution.
    static void SetTime(const char* path, time_t t) {
        struct utimbuf times = {t, t};
        utime(path, &times);
    }
};

TEST_F(GlyphFontTest, TwoBandsNumberTwentyGlyphsFromTheFirstCharacter) {
    TwoBands("fnt/bands.tga");
    CFuente3 font;
    ASSERT_TRUE(font.Create("fnt/bands.tga", nullptr, 'A', 'Z', 0, 0));
    EXPECT_FALSE(font.fromCache);
    EXPECT_EQ(font.texWidth, 256);
    EXPECT_EQ(font.texHeight, 19);
    for (int k = 0; k < 20; ++k) {
        const GlyphRect* g = font.Glyph(uint8_t('A' + k));
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR((g->right - g->left) * 256, k + 1, 1e-3) << k;
        EXPECT_NEAR(g->top * 19, k < 10 ? 1 : 10, 1e-3) << k;
        EXPECT_NEAR((g->bottom - g->top) * 19, 8, 1e-3) << k;
    }
    // the sheet ends before 'U': those characters have empty glyphs
    EXPECT_EQ(font.Glyph('U')->right - font.Glyph('U')->left, 0);
    // the second start reads the layout it wrote
    CFuente3 again;
    ASSERT_TRUE(again.Create("fnt/bands.tga", nullptr, 'A', 'Z', 0, 0));
    EXPECT_TRUE(again.fromCache);
    // All 26 characters of the range are compared, including the six after 'T' that have no glyph
    // on the sheet.
    for (int k = 0; k < 26; ++k)
        EXPECT_NEAR(again.Glyph(uint8_t('A' + k))->right, font.Glyph(uint8_t('A' + k))->right, 1e-6);
}

TEST_F(GlyphFontTest, ControlBytesOutOfRangeBytesAndZeroAlphaDrawNothing) {
    TwoBands("fnt/low.tga");
    CFuente3 font;
    ASSERT_TRUE(font.Create("fnt/low.tga", nullptr, 0, 40, 0, 0));
    // Bytes 1 and 31 have no glyph even though the range 0 to 40 covers them; byte 41 lies just
    // past it.
    EXPECT_EQ(font.Glyph(1), nullptr);
    EXPECT_EQ(font.Glyph(31), nullptr);
    EXPECT_EQ(font.Glyph(41), nullptr);
    QuadRecorder rec;
    font.Print(0, 0, "\x1f\x29\x02");
    ASSERT_EQ(rec.quads().size(), 1u); // byte 2 only; 31 never draws, 41 is past the range
    // an icon (below 32 in a font that starts below 32) draws white unless the colour is black
    font.PrintColor(0, 0, 0xFF0000FFu, "\x02");
    EXPECT_EQ(rec.quads().back().colour, 0xFFFFFFFFu);
    font.PrintColor(0, 0, 0xFF000000u, "\x02");
    EXPECT_EQ(rec.quads().back().colour, 0xFF000000u);
    // zero alpha kept: nothing drawn, the pen still advances
    const size_t before = rec.quads().size();
    font.keepAlpha = true;
    font.PrintColor(10, 0, 0x00FFFFFFu, "\x02\x03");
    EXPECT_EQ(rec.quads().size(), before);
    // The range starts at 0, so bytes 2 and 3 are the third and fourth glyphs, 3 and 4 wide: the
    // pen goes from 10 to 17.
    EXPECT_FLOAT_EQ(font.penX, 10 + 3 + 4);
}

TEST_F(GlyphFontTest, AdvancesAndAlignment) {
    TwoBands("fnt/adv.tga");
    CFuente3 font;
    ASSERT_TRUE(font.Create("fnt/adv.tga", nullptr, 'A', 'Z', 8, 0));
    font.SetScale(0.5f, 0.5f);
    font.fixedAdvance = true;
    QuadRecorder rec;
    // The glyphs are 1, 2 and 10 wide, yet each moves the pen by the same 4 units: 10, 14, 18 and
    // finally 22.
    font.Print(10, 0, "ABJ");
    ASSERT_EQ(rec.quads().size(), 3u);
    EXPECT_FLOAT_EQ(rec.quads()[1].x, 14);
    EXPECT_FLOAT_EQ(rec.quads()[2].x, 18);
    EXPECT_FLOAT_EQ(font.penX, 22);
    // proportional: (glyph width + spacing) x size factor; bottom-right alignment
    font.fixedAdvance = false;
    float at[2], size[2];
    // The size comes out as 4.5 + 5 = 9.5 by 4, half the glyph height of 8. With flags 3 the given
    // point is the bottom-right corner, so the text starts at (90.5, 46).
    font.Measure(100, 50, 3, "AB", at, size);
    EXPECT_FLOAT_EQ(size[0], (1 + 8) * 0.5f + (2 + 8) * 0.5f);
    EXPECT_FLOAT_EQ(size[1], 4);
    EXPECT_FLOAT_EQ(at[0], 100 - size[0]);
    EXPECT_FLOAT_EQ(at[1], 50 - size[1]);
    font.PrintFlags(100, 50, 3, 0x00FFFFFF, "AB");
    // Printing has to agree with Measure: starting at 90.5 and advancing 9.5 leaves the pen on the
    // right edge.
    EXPECT_FLOAT_EQ(font.penX, 100);
    struct Case {
        uint32_t flags;
        float x, y;
    } cases[] = {{0, 100, 50}, {1, 100 - size[0], 50}, {2, 100, 46}, {4, 100 - size[0] / 2, 48}, {9, 100, 50}};
    for (const Case& c : cases) {
        // Either output of Measure may be null; here only the position is wanted.
        font.Measure(100, 50, c.flags, "AB", at, nullptr);
        EXPECT_FLOAT_EQ(at[0], c.x) << c.flags;
        EXPECT_FLOAT_EQ(at[1], c.y) << c.flags;
    }
}

TEST_F(GlyphFontTest, LayoutCacheBytesAndFreshness) {
    ASSERT_TRUE(SaveGlyphSheet("fnt/c.tga", {{2, 3}}, 4, 16));
    CFuente3 font;
    // Creating the font also writes its layout beside the picture, and that file is what the test
    // reads back.
    ASSERT_TRUE(font.Create("fnt/c.tga", nullptr, 'a', 'c', 0, 0));
    void* data = nullptr;
    uint32_t size = 0;
    ASSERT_NE(LoadFileToMemory("fnt/c.mst", &data, &size, 0), nullptr);
    // The size field counts what follows its own 8 byte header: 56 - 8 = 48. Entries are four 16
    // bit values x, y, w, h, and entry 0 is an empty one ahead of the characters, so three
    // characters make four entries. 'b' starts at 4 because 'a' takes columns 1 and 2 and column 3
    // separates them.
    const uint8_t golden[] = {'M', 'S', 'T', 0, 48, 0, 0, 0, 100, 0, 0, 0, 16, 0, 0, 0,
                              6,   0,   0,   0, 4,  0, 0, 0, 0,   0, 0, 0, 0,  0, 0, 0, // entry 0
                              1,   0,   1,   0, 2,  0, 4, 0,                            // 'a'
                              4,   0,   1,   0, 3,  0, 4, 0,                            // 'b'
                              0,   0,   0,   0, 0,  0, 0, 0};                           // 'c': not on the sheet
    // The comparison below reads size bytes from both buffers, so a different length must end the
    // test here.
    ASSERT_EQ(size, sizeof(golden));
    EXPECT_EQ(std::memcmp(data, golden, size), 0);
    MemFree(data);
    CMultiSprite table;
    ASSERT_TRUE(table.Load("fnt/c.mst"));
    EXPECT_EQ(table.width, 16);
    EXPECT_EQ(table.GetCount(), 4);
    // A character's entry is its distance from the font's first character plus one, so 'b' is
    // entry 2.
    EXPECT_EQ(table.Entry(2)->x, 4);

    // a cache older than its picture or its index bitmap is not taken
    SetTime("fnt/c.mst", 1000);
    SetTime("fnt/c.tga", 2000);
    CFuente3 stale;
    stale.Create("fnt/c.tga", nullptr, 'a', 'c', 0, 0);
    EXPECT_FALSE(stale.fromCache);
    // The table is now newer than the picture (3000 against 2000), which leaves the index bitmap
    // at 4000 as the one reason to refuse it.
    SetTime("fnt/c.mst", 3000);
    SaveIndexBitmap("fnt/c.index.bmp", 4, 4, [](int, int) { return 1; });
    SetTime("fnt/c.index.bmp", 4000);
    CFuente3 older;
    older.Create("fnt/c.tga", nullptr, 'a', 'c', 0, 0);
    EXPECT_FALSE(older.fromCache);
    // At 5000 the table is newer than both of its sources and is taken again.
    SetTime("fnt/c.mst", 5000);
    CFuente3 fresh;
    fresh.Create("fnt/c.tga", nullptr, 'a', 'c', 0, 0);
    EXPECT_TRUE(fresh.fromCache);
}

TEST_F(GlyphFontTest, DamagedTablesAreRefusedAndShortTablesGiveNoGlyph) {
    CMultiSprite table;
    table.width = 32;
    table.height = 16;
    table.entries = {{0, 0, 0, 0}, {1, 2, 3, 4}};
    std::vector<uint8_t> bytes;
    table.SaveToMemory(&bytes);
    CMultiSprite back;
    ASSERT_TRUE(back.LoadFromMemory(bytes.data(), bytes.size(), false));
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Entry(2), nullptr);
    // a count the chunk cannot hold, a body past the file, a wrong tag
    std::vector<uint8_t> big = bytes;
    // Byte 20 is the low byte of the entry count. Three entries need 24 bytes, but the chunk holds
    // 16.
    big[20] = 3;
    EXPECT_FALSE(back.LoadFromMemory(big.data(), big.size(), false));
    // A refused load leaves the table empty; the two entries read before are not kept.
    EXPECT_EQ(back.GetCount(), 0);
    // With the last byte gone, the size in the header reaches past the end of the data.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(back.LoadFromMemory(cut.data(), cut.size(), false));
    std::vector<uint8_t> tag = bytes;
    tag[0] = 'X';
    EXPECT_FALSE(back.LoadFromMemory(tag.data(), tag.size(), false));

    // a table shorter than the font's range: the missing glyphs are empty
    ASSERT_TRUE(SaveGlyphSheet("fnt/s.tga", {{2}}, 4, 8));
    // Saved after the picture, so that it isn't older than the sheet and Create takes it as the
    // font's cache.
    ASSERT_TRUE(table.Save("fnt/s.mst"));
    CFuente3 font;
    font.Create("fnt/s.tga", nullptr, 'a', 'z', 0, 0);
    ASSERT_TRUE(font.fromCache);
    // The fraction is taken from the table's own width of 32, not from the sheet's 8. 'b' would
    // need entry 2, which this table lacks, so its rectangle is empty.
    EXPECT_NEAR(font.Glyph('a')->left * 32, 1, 1e-4);
    EXPECT_EQ(font.Glyph('b')->right, 0);
}

TEST_F(GlyphFontTest, FindMultiSpriteFilePrefersTheBigEndianTableAndReadsItSwapped) {
    CMultiSprite table;
    table.width = 300;
    table.height = 20;
    // 258 is 0x0102, whose two bytes differ: read in the wrong order it becomes 513, so a missing
    // swap can't go unnoticed.
    table.entries = {{0, 0, 0, 0}, {258, 2, 3, 4}};
    std::vector<uint8_t> le;
    table.SaveToMemory(&le);
    // the same table big-endian: every field after the tag byte-swapped
    std::vector<uint8_t> be = le;
    // Bytes 4 to 23 are five 32 bit header fields, and from byte 24 on the entries are 16 bit
    // values, so the two parts are swapped in different units. The tag keeps its order.
    for (size_t i = 4; i < 24; i += 4)
        std::swap(be[i], be[i + 3]), std::swap(be[i + 1], be[i + 2]);
    for (size_t i = 24; i < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    auto write = [](const char* path, const std::vector<uint8_t>& b) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    };
    // The files are added from the least to the most preferred, so each new one has to win over
    // those already there: .mst, .msf, .mstl, .mstb. The name asked for stays the same.
    write("fnt/t.mst", le);
    EXPECT_EQ(FindMultiSpriteFile("fnt/t.mst"), "fnt/t.mst");
    write("fnt/t.msf", le);
    EXPECT_EQ(FindMultiSpriteFile("fnt/t.mst"), "fnt/t.msf");
    write("fnt/t.mstl", le);
    EXPECT_EQ(FindMultiSpriteFile("fnt/t.mst"), "fnt/t.mstl");
    write("fnt/t.mstb", be);
    EXPECT_EQ(FindMultiSpriteFile("fnt/t.mst"), "fnt/t.mstb");
    CMultiSprite back;
    ASSERT_TRUE(back.Load("fnt/t.mst"));
    EXPECT_EQ(back.width, 300);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Entry(1)->x, 258);
    EXPECT_EQ(back.Entry(1)->h, 4);
}

TEST_F(GlyphFontTest, BuildFontPacksRowsOfEightAndClipsWhatDoesNotFit) {
    // 64 glyphs of 30 by 12. Eight to a row need 8 * 31 + 1 = 249 columns and eight rows need 8 *
    // 13 + 1 = 105 lines, so all fit into 256 by 128.
    std::vector<int> band(16, 30);
    ASSERT_TRUE(SaveGlyphSheet("fnt/sheet.tga", {band, band, band, band}, 12, 512));
    ASSERT_TRUE(build_font("fnt/sheet.tga", 256, 128));
    CMultiSprite table;
    ASSERT_TRUE(table.Load("fnt/sheet.alpha.msf"));
    // One entry for each glyph plus the empty entry 0.
    ASSERT_EQ(table.GetCount(), 65);
    for (int i = 0; i < 64; ++i) {
        const MultiSpriteEntry* e = table.Entry(i + 1);
        // Steps are the glyph size plus one separating pixel. Glyph 9 is the second in the second
        // row, at x = 32, y = 14.
        EXPECT_EQ(e->x, 1 + (i % 8) * 31) << i;
        EXPECT_EQ(e->y, 1 + (i / 8) * 13) << i;
        EXPECT_EQ(e->w, 30) << i;
    }
    CImageRGBA packed;
    ASSERT_EQ(packed.Load("fnt/sheet.alpha.tga", 0), 0);
    EXPECT_EQ(packed.GetWidth(), 256);
    EXPECT_EQ(packed.GetPixel(1, 1), 0xFFFFFFFFu); // glyph: white, alpha from green
    EXPECT_EQ(packed.GetPixel(0, 0), 0x00F5F5F5u); // background
    // a target too small: reported, clipped, still written
    ASSERT_TRUE(build_font("fnt/sheet.tga", 64, 20));
    ASSERT_TRUE(table.Load("fnt/sheet.alpha.msf"));
    for (int i = 1; i < table.GetCount(); ++i) {
        const MultiSpriteEntry* e = table.Entry(i);
        // At a step of 31 the third column starts at 63 and has one pixel left in a target of 64,
        // so both position and width have to be limited for the later glyphs.
        EXPECT_LE(e->x + e->w, 64) << i;
        EXPECT_LE(e->y + e->h, 20) << i;
    }
    // names from scripts stay inside the data
    EXPECT_FALSE(build_font("../sheet.tga", 256, 128));
    EXPECT_FALSE(build_font("fnt/none.tga", 256, 128));
    EXPECT_FALSE(build_font("fnt/sheet.tga", -1, 128));
}

TEST_F(GlyphFontTest, UnicodeEscapesAndTheCodeMap) {
    UnicodeFont& uni = GetUnicodeFont();
    // The map starts with its first and last code as little-endian 16 bit values. Here the first,
    // 0x10, is above the last, 0x0F.
    const uint8_t refused[] = {0x10, 0, 0x0F, 0};
    EXPECT_FALSE(uni.LoadMap(refused, sizeof(refused)));
    EXPECT_FALSE(uni.IsLoaded());
    // The range E0 to E9 needs ten glyph numbers, but only one follows.
    const uint8_t cut[] = {0xE0, 0, 0xE9, 0, 1, 0};
    EXPECT_FALSE(uni.LoadMap(cut, sizeof(cut)));
    // a damaged map file is named in the log
    static std::string logged;
    logged.clear();
    SetDebugSink([](DebugChannel, const char* text, void*) { logged += text; }, nullptr);
    mkdir("2D", 0755);
    mkdir("2D/Fonts", 0755);
    FILE* damaged = fopen("2D/Fonts/Unicode.alpha.uct", "wb");
    ASSERT_NE(damaged, nullptr);
    fwrite(cut, 1, sizeof(cut), damaged);
    // Closing flushes the bytes to disk before Load reads the file.
    fclose(damaged);
    uni.Load();
    SetDebugSink(nullptr, nullptr);
    EXPECT_FALSE(uni.IsLoaded());
    EXPECT_NE(logged.find("WARNING : UnicodeFont: '2D/Fonts/Unicode.alpha.uct' refused"), std::string::npos) << logged;
    // A complete map: code E0 is glyph 1 and so on up to E9, which is glyph 10.
    std::vector<uint8_t> map = {0xE0, 0, 0xE9, 0};
    for (int i = 0; i < 10; ++i)
        map.insert(map.end(), {uint8_t(i + 1), 0});
    ASSERT_TRUE(uni.LoadMap(map.data(), map.size()));
    int glyph = -1;
    // The byte 1 and the digits are separate literals because a hex escape in C++ takes in every
    // hex digit after it. The last column is also checked when no escape is found: glyph is then
    // set to 0, not left as it was.
    struct Case {
        const char* text;
        bool escape;
        int glyph;
    } cases[] = {{"\x01"
                  "00e9",
                  true, 10},
                 {"\x01"
                  "00E0",
                  true, 1},
                 {"\x01"
                  "00g9",
                  false, 0},
                 {"\x01"
                  "0100",
                  true, 0}, // past the map: glyph 0, escape still taken
                 {"00e9", false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(uni.ParseEscape(c.text, &glyph), c.escape) << c.text + 1;
        EXPECT_EQ(glyph, c.glyph) << c.text + 1;
    }
    // a glyph font shorter than its reference glyph measures Unicode glyphs by its first
    uni.table.width = 64;
    uni.table.height = 64;
    // Entry 0 plus the ten glyphs the map can name, each 16 by 8; the map loaded above is still in
    // use.
    uni.table.entries.assign(11, MultiSpriteEntry{0, 0, 16, 8});
    uni.table.entries[0] = MultiSpriteEntry{0, 0, 0, 0};
    ASSERT_TRUE(SaveGlyphSheet("fnt/u.tga", {{3, 5}}, 6, 16));
    CFuente3 font;
    font.Create("fnt/u.tga", nullptr, 'a', 'b', 0, 0);
    float size[2];
    font.Measure(0, 0, 0,
                 "a\x01"
                 "00e9b",
                 nullptr, size);
    // The Unicode glyph is scaled from its height of 8 to the font's 6, so 16 becomes 12, plus 1
    // of spacing: 3 + 13 + 5 = 21.
    EXPECT_FLOAT_EQ(size[0], 3 + (16.0f * 6 / 8 + 1) + 5);
    EXPECT_FLOAT_EQ(size[1], 6);
    // a code past the map consumes its escape and advances the empty glyph's width
    font.Measure(0, 0, 0,
                 "a\x01"
                 "0100b",
                 nullptr, size);
    EXPECT_FLOAT_EQ(size[0], 3 + (0 + 1) + 5);
}

} // namespace
