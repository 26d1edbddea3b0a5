// Texture effects: kinds from names, the 50 ms throttle, the scroll's
// period, pictures smaller than the tile, and the book page targets.
#include "Engine3d/Engine/TextureEffects.h"

#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Runs the texture effects on a clock set by hand: g_now feeds the frame time hook, so a test
// decides exactly when an update is due. Target plays the texture that owns an effect, handing it
// a file name and counting the pictures it uploads. A typical test saves a small picture, creates
// the effect, moves the clock, calls Update and checks the upload count or the working pixels. The
// hooks are global, so EffectFixture installs the clock before a test and resets them afterwards.
float g_now = 0;

struct Target : ITextureEffectTarget {
    std::string file;
    int uploads = 0;
    const char* GetResolvedFileName() const override { return file.c_str(); }
    void UploadImage(const CImageRGBA& image, int x, int y, int w, int h) override {
        ++uploads;
        // An effect has to send its whole picture from the corner; a partial upload fails here.
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, image.GetWidth());
        EXPECT_EQ(h, image.GetHeight());
    }
};

struct EffectFixture : ::testing::Test {
    LooseDataFolder folder;
    void SetUp() override {
        g_now = 0;
        // The hook is a lambda without captures, which is why the clock is a global and not a
        // member.
        GetTextureEffectHooks().frameTimeMs = [] { return g_now; };
    }
    // Resets the whole set, including the menu hooks that the book page test installs.
    void TearDown() override { GetTextureEffectHooks() = TextureEffectHooks(); }
    static void Save(const char* name, int w, int h) {
        CImageRGBA image;
        ASSERT_TRUE(image.Resize(w, h));
        // Red follows x and green follows y in steps of 2, so texels differ and the largest value
        // at 128 wide, 127 * 2 = 254, still fits a byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 2) | uint32_t(y * 2) << 8);
        ASSERT_EQ(image.Save(name, IMAGE_SAVE_REPLACE), 0);
    }
};

TEST(TextureEffectKind, TagsInNames) {
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"wall(fxlava).tga", 1},
                 {"x(fxscroll)(fxlava).tga", 2},
                 {"pg(+fx:BookRT2).tga", 5},
                 {"pg(+FX:bookrt0).tga", 3},
                 {"WALL(FXLAVA).TGA", 1},
                 {"plain.tga", 0},
                 {"a(b)(fxlava", 0},
                 {"(fxlav).tga", 0},
                 {nullptr, 0}};
    // Case is ignored, an unclosed or shortened tag counts as none, and a null name gives 0. In
    // the name with two tags the scroll wins.
    for (const Case& c : cases)
        EXPECT_EQ(GetTextureEffectKind(c.name), c.kind) << (c.name ? c.name : "null");
    Target t;
    std::unique_ptr<IFXTextura> book(CreateTextureEffect(5, &t));
    ASSERT_NE(book, nullptr);
    // Book kinds start at 3, so the page is the kind less 3: kind 5 is page 2.
    EXPECT_EQ(static_cast<CFXBookRT*>(book.get())->page, 2);
    EXPECT_EQ(CreateTextureEffect(0, &t), nullptr);
    EXPECT_EQ(CreateTextureEffect(7, &t), nullptr);
}

TEST(TextureEffectKind, LavaCosineTable) {
    EXPECT_FLOAT_EQ(LavaCos(0), 1.0f);
    EXPECT_NEAR(LavaCos(float(M_PI)), -1.0f, 1e-5);
    EXPECT_NEAR(LavaCos(float(-M_PI / 2)), 0.0f, 1e-5); // a negative angle wraps into the table
}

TEST_F(EffectFixture, UpdatesAreThrottledTo50Ms) {
    Save("lava.bmp", 128, 128);
    Target t;
    t.file = "lava.bmp";
    std::unique_ptr<IFXTextura> lava(CreateTextureEffect(1, &t));
    // The first update passes at 50. The one at 99 is only 49 ms later and is dropped; 100 is a
    // full 50 ms after the last accepted update, so the limit itself counts as due.
    g_now = 50;
    lava->Update(&t);
    g_now = 99;
    lava->Update(&t);
    EXPECT_EQ(t.uploads, 1);
    g_now = 100;
    lava->Update(&t);
    EXPECT_EQ(t.uploads, 2);
    // Lava draws into its owner's texture through the upload and offers none of its own.
    EXPECT_EQ(lava->GetTexture(), nullptr);
}

TEST_F(EffectFixture, ScrollReturnsToItsSourceAfter128Steps) {
    // One bright column at x = 10 on black.
    CImageRGBA band;
    ASSERT_TRUE(band.Resize(128, 2));
    band.Fill(0xFF000000u);
    band.SetPixel(10, 0, 0xFFFFFFFFu);
    band.SetPixel(10, 1, 0xFFFFFFFFu);
    ASSERT_EQ(band.Save("band.bmp", IMAGE_SAVE_REPLACE), 0);
    Target t;
    CFXTexScroll scroll("band.bmp");
    // Steps 0 to 128 are 129 updates, each 50 ms after the last so that none is throttled.
    for (int i = 0; i <= 128; ++i) {
        g_now = float(50 * (i + 1));
        scroll.Update(&t);
    }
    EXPECT_EQ(t.uploads, 129);
    // Step 128 blends the source in at its starting place, step 127 one texel to the left.
    EXPECT_EQ(scroll.working.GetPixel(10, 0) & 0xFF, 0x7Fu);
    // Each step halves what is there and adds half the source. Step 127 left 0x7F here, and step
    // 128 halved it to 0x3F.
    EXPECT_EQ(scroll.working.GetPixel(9, 1) & 0xFF, 0x3Fu);
    // Step 1 was the last to touch this column, and the halvings since then have brought it down
    // to 0.
    EXPECT_EQ(scroll.working.GetPixel(11, 1) & 0xFF, 0u);
}

TEST_F(EffectFixture, SmallAndEmptyPicturesStayInBounds) {
    Save("tiny.bmp", 5, 3);
    Target t;
    t.file = "tiny.bmp";
    CFXTexLava lava("tiny.bmp");
    CFXTexScroll scroll("tiny.bmp");
    for (int i = 0; i < 40; ++i) {
        g_now = 123456.0f + float(i * 60); // large times give negative table and tile sums
        lava.Update(&t);
        scroll.Update(&t);
    }
    // Two effects over 40 rounds, 60 ms apart, make 80 uploads: the throttle drops none of them.
    EXPECT_EQ(t.uploads, 80);
    Target missing;
    missing.file = "none.bmp";
    CFXTexLava empty("none.bmp");
    // Moves the clock well past the throttle, so the missing picture is what stops the upload.
    g_now += 100;
    EXPECT_EQ(empty.Update(&missing), 0);
    EXPECT_EQ(missing.uploads, 0);
}

TEST_F(EffectFixture, BookPagesShowTheMenusPageTarget) {
    CFXBookRT page(1);
    EXPECT_EQ(page.GetTexture(), nullptr); // no menu
    // Made-up addresses that are only compared and must never be dereferenced.
    static IDirect3DTexture9* targets[2] = {reinterpret_cast<IDirect3DTexture9*>(0x10),
                                            reinterpret_cast<IDirect3DTexture9*>(0x20)};
    // A page without a target gives -1. GetTexture has to stop there, because the next hook would
    // use it as an index into targets.
    GetTextureEffectHooks().menuPageTarget = [](int p) { return p == 1 ? 1 : -1; };
    GetTextureEffectHooks().bookPageTexture = [](int target) { return targets[target]; };
    EXPECT_EQ(page.GetTexture(), targets[1]);
    EXPECT_EQ(CFXBookRT(0).GetTexture(), nullptr); // menu hidden for that page
}

} // namespace
