// Font styles: the font file and lookup by name, the screen width the
// glyphs were drawn for, the shadow and its alpha, print flags that stay on
// the style, and measuring.
#include "TextKit.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/UnicodeFont.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

// Prints and measures text through named font styles and checks the quads or sizes that come out.
// The fixture writes a sheet of three glyphs, 4, 6 and 8 wide and 10 high, and a style file with
// two styles that draw from it; both must exist before InitFonts runs, and TearDown closes the
// fonts again. The colour test needs no fonts, and the sample font test sets up its own folder and
// opens and closes the fonts itself.
struct FontStyleTest : ::testing::Test {
    LooseDataFolder folder;
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        mkdir("fnt", 0755);
        mkdir("2d", 0755);
        mkdir("2d/fonts", 0755);
        ASSERT_TRUE(SaveGlyphSheet("fnt/h.tga", {{4, 6, 8}}, 10, 32));
        std::ofstream("2d/fonts/Fonts.fnt") << "[Horatio]\ntexture = fnt/h.tga\nfirst = 65\nlast = 67\n"
                                               "[HoratioSmall]\ntexture = fnt/h.tga\nfirst = 65\nlast = 67\n"
                                               "bres = 1280\nincx = 2\n";
        InitFonts();
    }
    void TearDown() override { CloseFonts(); }
};

TEST_F(FontStyleTest, StylesAreFoundInAnyCaseAndTheDebugStyleHasNoName) {
    CFont2D* small = GetFontByName("HoratioSmall");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(GetFontByName("horatiosmall"), small);
    EXPECT_EQ(GetFontByName("HORATIOSMALL"), small);
    EXPECT_EQ(GetFontByName("NoSuchStyle"), nullptr);
    EXPECT_EQ(GetFontByName(nullptr), nullptr);
    EXPECT_EQ(GetFontByName(""), nullptr);
    // The style file describes just Horatio and HoratioSmall; the other thirteen names must be
    // found too, so a missing section may not remove a style.
    const char* all[] = {"Terminal8",   "Terminal8Fixed", "Horatio",       "HoratioSmall",  "HoratioLittle",
                         "HoratioTiny", "HoratioBig",     "HoratioMedium", "Blood",         "BloodSmall",
                         "BloodBig",    "Message",        "MessageSmall",  "MessageLittle", "MessageBig"};
    for (const char* name : all)
        EXPECT_NE(GetFontByName(name), nullptr) << name;
    ASSERT_NE(GetDebugFontStyle(), nullptr);
    EXPECT_EQ(GetDebugFontStyle()->GetGlyphFont(), DefaultFont(2));
}

// Horatio sets neither bres nor incx, so ABC measures 4 + 6 + 8 = 18 by 10. In HoratioSmall incx
// adds 2 after every glyph, the last included, which gives 24, and a bres of 1280 halves both
// directions to 12 by 5.
TEST_F(FontStyleTest, BresScalesTheGlyphs) {
    float plain[2], small[2];
    GetFontByName("Horatio")->PrintfBox(nullptr, plain, 0, 0, "ABC");
    GetFontByName("HoratioSmall")->PrintfBox(nullptr, small, 0, 0, "ABC");
    EXPECT_FLOAT_EQ(plain[0], 4 + 6 + 8);
    EXPECT_FLOAT_EQ(plain[1], 10);
    EXPECT_FLOAT_EQ(small[0], (4 + 2 + 6 + 2 + 8 + 2) * 0.5f); // incx counts in glyph pixels
    EXPECT_FLOAT_EQ(small[1], 5);
}

TEST_F(FontStyleTest, ShadowDrawsFirstInBlackWithTheColoursAlpha) {
    CFont2D* style = GetFontByName("Horatio");
    QuadRecorder rec;
    style->PrintfShadow(10, 20, 0x80FF0000u, "A");
    ASSERT_EQ(rec.quads().size(), 2u);
    EXPECT_FLOAT_EQ(rec.quads()[0].x, 11);
    EXPECT_FLOAT_EQ(rec.quads()[0].y, 21);
    EXPECT_EQ(rec.quads()[0].colour, 0xFF000000u); // mode 10 has no 0x10: opaque
    EXPECT_FLOAT_EQ(rec.quads()[1].x, 10);
    EXPECT_EQ(rec.quads()[1].colour, 0xFFFF0000u);
    // Printf takes no colour, so the one given to PrintfShadow has stayed on the style with its
    // alpha of 0x80. Adding 0x10 to mode 10 lets that alpha through to both quads.
    style->Printf(10, 20, 10 | 0x10, "A");
    ASSERT_EQ(rec.quads().size(), 4u);
    EXPECT_EQ(rec.quads()[2].colour, 0x80000000u);
    EXPECT_EQ(rec.quads()[3].colour, 0x80FF0000u);
    // the cursor ends after the text
    EXPECT_FLOAT_EQ(style->cursorX, 14);
    EXPECT_FLOAT_EQ(style->cursorY, 20);
    EXPECT_EQ(Font2DLastPrint().style, style);
}

TEST_F(FontStyleTest, PrintFlagsStayOnTheStyleAndBoxesMeasureAligned) {
    CFont2D* style = GetFontByName("Horatio");
    QuadRecorder rec;
    // Flag 4 centres the text on the point in both directions: AB is 4 + 6 = 10 wide and 10 high,
    // so it starts 5 left of and 5 above 100, 50.
    style->PrintfColor(100, 50, 4, "AB");
    EXPECT_EQ(style->printFlags, 4);
    ASSERT_EQ(rec.quads().size(), 2u);
    EXPECT_FLOAT_EQ(rec.quads()[0].x, 100 - 5);
    EXPECT_FLOAT_EQ(rec.quads()[0].y, 50 - 5);
    style->Printf(200, 50, 1, "AB"); // mode 1: the flags kept on the style
    EXPECT_FLOAT_EQ(rec.quads()[2].x, 200 - 5);
    style->Printf(200, 50, 0, "AB"); // mode 0: no flags
    EXPECT_FLOAT_EQ(rec.quads()[4].x, 200);

    float at[2], size[2];
    // Mode 1 still centres although the print before it used mode 0, so mode 0 ignores the kept
    // flags without clearing them.
    style->PrintfBoxEx(at, size, 100, 50, 1, "%s", "AB");
    EXPECT_FLOAT_EQ(size[0], 10);
    EXPECT_FLOAT_EQ(size[1], 10);
    EXPECT_FLOAT_EQ(at[0], 95);
    EXPECT_FLOAT_EQ(at[1], 45);
    // PrintfBox takes no mode and reports the unaligned corner, whatever flags the style keeps.
    // Either output pointer may be null.
    style->PrintfBox(at, nullptr, 100, 50, "AB");
    EXPECT_FLOAT_EQ(at[0], 100);
    EXPECT_FLOAT_EQ(at[1], 50);
    EXPECT_EQ(rec.quads().size(), 6u); // measuring draws nothing
    // A count of 1 measures A alone: 4, not 10.
    EXPECT_FLOAT_EQ(Font2DTextWidth(style, 1, "AB"), 4);
}

TEST(FontColours, ConvertScaleAndAdd) {
    FontColor c, d;
    // The bytes run alpha, red, green, blue and are divided by 255: 0x33 is 51, and 51 / 255 =
    // 0.2.
    ColorFromARGB(&c, 0x80FF0033u);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    ColorScale(&d, c, 0.5f);
    // Destination and both operands are one object, so ColorAdd must work in place: 0.1 + 0.1
    // brings blue back to 0.2.
    ColorAdd(&d, d, d);
    EXPECT_FLOAT_EQ(d.b, 0.2f);
    ColorSet(&d, 1, 2, 3, 4);
    EXPECT_FLOAT_EQ(d.a, 4);
}

} // namespace

namespace {

// The sample fonts (made by scripts/make_sample_fonts.py): every style and
// default font finds its glyphs, the prompt styles carry the face-button
// icons at 0x16-0x19 and the euro sign at 0x80, and the Unicode font maps
// accented letters.
TEST(SampleFonts, EveryStyleAndDefaultFontHasItsGlyphs) {
    LooseDataFolder folder;
    const std::string data = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/";
    const std::string copy = "mkdir -p 2D bmp && cp -r '" + data + "2D/Fonts' 2D/ && cp -r '" + data + "bmp/fnt' bmp/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    InitFonts();
    const char* names[] = {"Terminal8",   "Terminal8Fixed", "Horatio",       "HoratioSmall",  "HoratioLittle",
                           "HoratioTiny", "HoratioBig",     "HoratioMedium", "Blood",         "BloodSmall",
                           "BloodBig",    "Message",        "MessageSmall",  "MessageLittle", "MessageBig"};
    // An entry with an empty rectangle fails just like a missing one.
    auto drawn = [](const CFuente3* f, unsigned char c) {
        const GlyphRect* g = f->Glyph(c);
        return g && g->right > g->left && g->bottom > g->top;
    };
    for (const char* name : names) {
        const CFuente3* f = GetFontByName(name)->GetGlyphFont();
        EXPECT_GT(f->texWidth, 0) << name;
        EXPECT_TRUE(drawn(f, 'A') && drawn(f, '~')) << name;
    }
    const CFuente3* prompts = GetFontByName("Message")->GetGlyphFont();
    for (unsigned char c : {0x16, 0x17, 0x18, 0x19, 0x80})
        EXPECT_TRUE(drawn(prompts, c)) << int(c);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(drawn(DefaultFont(i), 'A') && drawn(DefaultFont(i), 0xE9)) << i;
    ASSERT_TRUE(IsUnicodeFontReady());
    int glyph = 0;
    // The escape is byte 1 followed by four hex digits. The literal is split because \x takes in
    // as many hex digits as follow it and would swallow 00e9.
    ASSERT_TRUE(GetUnicodeFont().ParseEscape("\x01"
                                             "00e9",
                                             &glyph));
    EXPECT_GT(GetUnicodeFont().GlyphWidth(glyph, 10), 0);
    // a map value past the frame table has no glyph: it measures and draws nothing
    EXPECT_EQ(GetUnicodeFont().GlyphWidth(5000, 10), 0);
    EXPECT_FALSE(GetUnicodeFont().SetGlyph(5000, 10, 10));
    CloseFonts();
    EXPECT_FALSE(IsUnicodeFontReady());
}

} // namespace
