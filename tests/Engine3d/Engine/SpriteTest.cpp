// Sprites: flags to sizes and load options, unit size, frames from the
// index bitmap (and the table built from it), mirroring, frame sizes.
#include "TextKit.h"
#include "TextureFixture.h"

#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/Material.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>

namespace {

// Frames 1..4 are 16 x 8 along the top, 7 is 32 x 32 lower down; 5 and 6 are unused.
int PictureFrame(int x, int y) {
    // Integer division cuts the top strip into four frames of 16 pixels: x = 0..15 gives 1 and x =
    // 48..63 gives 4.
    if (y < 8 && x < 64)
        return 1 + x / 16;
    // Rows count from the top of the picture, so this block starts at y = 64, halfway down the 128
    // rows.
    if (x < 32 && y >= 64 && y < 96)
        return 7;
    return 0;
}

// Gives each test the same picture and index bitmap and collects the debug text the engine writes.
// TearDown undoes the process-wide state in an order that matters: the sink goes first, because it
// holds a pointer to this fixture, and the base class goes last.
struct SpriteTest : TextureFixture {
    std::vector<std::string> log;
    void SetUp() override {
        TextureFixture::SetUp();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        // The fixture's address comes back to Sink as its user pointer, so it has to be withdrawn
        // before the fixture dies.
        SetDebugSink(&SpriteTest::Sink, this);
        MakeDir("s");
        SavePicture("s/pic.tga", 256, 128, 3, true);
        // The bitmap has the same size as the picture, so one index pixel stands for one picture
        // pixel.
        SaveIndexBitmap("s/pic.index.bmp", 256, 128, PictureFrame);
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        FreeTextureFrameTables();
        GetGlobalMaterialList().DeleteAll(); // shared 2D materials hold this test's textures
        SetMaterialTextureHooks(MaterialTextureHooks());
        TextureFixture::TearDown();
    }
    // Static because the sink is a plain function; the fixture is reached through the user
    // pointer.
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<SpriteTest*>(user)->log.push_back(text);
    }
    // The quad's size in virtual pixels, as the draw record lays it out.
    static void QuadSize(const CSprite2D& s, float* w, float* h) {
        // Reads the draw record, not the sprite's own fields, so a sprite has to be drawn before
        // its size is asked for.
        const Draw2DRecord& r = *s.GetRecord();
        // With an absolute size the texture must not count, so both factors stay 1 and size times
        // scale is already in pixels. Otherwise the texture's size is multiplied in: a 256 x 128
        // texture at scale 1 with full UVs gives 256 x 128.
        int tw = 1, th = 1;
        if (!r.absoluteSize)
            r.material->maps[MAT_SLOT_DIFFUSE]->GetSize(&tw, &th);
        *w = r.sizeX * r.scaleX * float(tw) * std::fabs(r.rightU - r.leftU);
        *h = r.sizeY * r.scaleY * float(th) * std::fabs(r.bottomV - r.topV);
    }
};

TEST_F(SpriteTest, FlagsSetSizeUnitSizeAndLoadOptions) {
    // These flags draw the 256 x 128 picture at half its size in each direction, hence 128 x 64
    // below.
    CSprite2D half("s/pic.tga", 0x10060);
    half.DrawAt(5, 6);
    float w, h;
    QuadSize(half, &w, &h);
    EXPECT_FLOAT_EQ(w, 128);
    EXPECT_FLOAT_EQ(h, 64);
    EXPECT_FLOAT_EQ(half.GetRecord()->x, 5);

    // Flag 4 takes the texture out of the size, so the scale alone gives the quad: 1 * 32 by 1 *
    // 16 pixels.
    CSprite2D unit("s/pic.tga", 4);
    unit.scaleX = 32;
    unit.scaleY = 16;
    unit.DrawCurrent();
    QuadSize(unit, &w, &h);
    EXPECT_FLOAT_EQ(w, 32);
    EXPECT_FLOAT_EQ(h, 16);
    EXPECT_EQ(unit.GetRecord()->absoluteSize, 1);

    CSprite2D centred("s/pic.tga", 0x80008);
    EXPECT_FLOAT_EQ(centred.pivotX, 0.5f);
    EXPECT_EQ(centred.aspectCorrection, 0);

    // Pairs of sprite flags and the texture load options they must turn into. The last row
    // combines flags that concern only the sprite and must add no load option.
    struct Case {
        uint32_t flags, options;
    } cases[] = {{0x10060, 0x40},
                 {0x10, 0x20},
                 {0x100, 0x4},
                 {0x1000, 0x8},
                 {0x2000, 0x10},
                 {0x8000, 0x80},
                 {0x40000, 0x100},
                 {0x4000, 0x400},
                 {0x100000, 0x800},
                 {0x200000, 0x1000},
                 {0x20 | 0x4 | 0x8 | 0x10000 | 0x20000 | 0x80000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SpriteLoadOptions(c.flags), c.options) << std::hex << c.flags;
    EXPECT_EQ(SpriteBlendPairs[3][0], 4);
    EXPECT_EQ(SpriteBlendPairs[3][1], 5);

    // This constructor takes the blend mode apart from the flags. Asking for the alpha mask
    // together with additive blending is accepted, but leaves a warning in the log.
    CSprite2D add("s/pic.tga", nullptr, BLENDMODE_ADD_ONE, SPR2D_ZMASK);
    EXPECT_EQ(add.GetRecord()->material->srcBlend, 1);
    EXPECT_EQ(add.GetRecord()->material->dstBlend, 1);
    // The log holds every line since SetUp, so the warning is searched for anywhere in it and not
    // expected at a fixed place.
    bool warned = false;
    for (const std::string& l : log)
        warned |= l.find("SPR2D_ZMASK: BLENDMODE_ADD_ONE does not use alpha test") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(SpriteTest, FramesComeFromTheIndexBitmapAndMirrorSwapsTheirEdges) {
    CSprite2D s("s/pic.tga", 0);
    // The count is the highest index plus one, so the gaps at 5 and 6 and the whole picture at 0
    // are counted too.
    EXPECT_EQ(s.GetFrameCount(), 8); // highest index 7, 5 and 6 unused
    int w = 0, h = 0;
    // Frame 0 is no entry of the table: the call returns false but still fills in the size of the
    // whole picture.
    EXPECT_FALSE(s.GetFrameRect(0, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    EXPECT_TRUE(s.GetFrameRect(7, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);

    // Frame 3 covers x = 32..47 and y = 0..7, so its edges are 32/256, 48/256 and 8/128.
    s.DrawFrameAt(3, 10, 20);
    // The record is updated in place by each draw, so this one reference shows the result of the
    // later draws as well.
    const Draw2DRecord& r = *s.GetRecord();
    EXPECT_FLOAT_EQ(r.leftU, 32.0f / 256);
    EXPECT_FLOAT_EQ(r.rightU, 48.0f / 256);
    EXPECT_FLOAT_EQ(r.bottomV, 8.0f / 128);
    // The frame was chosen for that one draw only; the plain DrawAt that follows shows the whole
    // picture again.
    EXPECT_EQ(s.frame, 0);
    s.DrawAt(10, 20);
    EXPECT_FLOAT_EQ(r.leftU, 0);
    EXPECT_FLOAT_EQ(r.rightU, 1);

    // Mirror value 3 sets both bits, so left and right change places and so do top and bottom. The
    // frame is still 3, with the same four edge values as before.
    s.DrawFrameEx(3, 0, 0, 1, 3);
    EXPECT_FLOAT_EQ(r.leftU, 48.0f / 256);
    EXPECT_FLOAT_EQ(r.rightU, 32.0f / 256);
    EXPECT_FLOAT_EQ(r.topV, 8.0f / 128);
    EXPECT_FLOAT_EQ(r.bottomV, 0);
    EXPECT_EQ(r.orientation, 1);
    EXPECT_EQ(s.mirror, 3); // the mirror bits stay

    float tl[2], br[2];
    EXPECT_FALSE(s.GetFrameUV(0, tl, br));
    // Frame 7 starts at row 64 of 128, which gives the 0.5 checked below.
    EXPECT_TRUE(s.GetFrameUV(7, tl, br));
    EXPECT_FLOAT_EQ(tl[1], 0.5f);
    // the table was cached beside the picture
    EXPECT_TRUE(Exists("s/pic.mst"));
}

// A sprite keeps the table it found; freeing the tables and rebuilding them
// from a changed index bitmap must reach it, not the freed table.
TEST_F(SpriteTest, ASpriteFollowsTheFrameTablesAfterTheyAreFreedAndRebuilt) {
    CSprite2D s("s/pic.tga", 0);
    // Asking for the count makes the sprite look up its table, so it holds one before the bitmap
    // changes.
    ASSERT_EQ(s.GetFrameCount(), 8);
    s.DrawFrameAt(3, 0, 0);
    // The new bitmap has the single index 2 on a 64 x 64 block, so a rebuilt table counts 3 frames
    // where the old one had 8.
    SaveIndexBitmap("s/pic.index.bmp", 256, 128, [](int x, int y) { return x < 64 && y < 64 ? 2 : 0; });
    // The cached table beside the picture has to go too, so that the rebuild reads the changed
    // bitmap.
    std::remove("s/pic.mst");
    EXPECT_EQ(s.GetFrameCount(), 8); // the same table until the tables are freed
    FreeTextureFrameTables();
    EXPECT_EQ(s.GetFrameCount(), 3);
    int w = 0, h = 0;
    EXPECT_TRUE(s.GetFrameRect(2, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
}

TEST_F(SpriteTest, UnsupportedKindsAreLoggedAndCopiesTakeTheOtherSpritesTextures) {
    CSprite2D s("s/pic.tga", 0);
    // The last argument is the primitive kind; 9 is not supported and must end in a log line.
    s.Draw(nullptr, nullptr, nullptr, 0, 9);
    bool logged = false;
    for (const std::string& l : log)
        logged |= l.find("ERROR: CSprite2D: Unsupported primitive type: 9") != std::string::npos;
    EXPECT_TRUE(logged);
    CSprite2D copy(s, 0, 0);
    ASSERT_NE(copy.GetRecord(), nullptr);
    EXPECT_STREQ(copy.GetRecord()->material->GetTextureName(MAT_SLOT_DIFFUSE), "s/pic.tga");
    EXPECT_EQ(copy.GetRecord()->material->dstBlend, 0);
    // Taken while both sprites above are alive, so the check compares against this number and not
    // against zero.
    const int live = CSprite2D::LiveCount();
    { CSprite2D temporary; }
    EXPECT_EQ(CSprite2D::LiveCount(), live);
}

TEST_F(SpriteTest, ResetRestoresTheDrawingDefaultsAndKeepsTheTexture) {
    // The flags already move some fields off their defaults at construction, so Reset has to undo
    // those as well as the assignments below.
    CSprite2D s("s/pic.tga", SPR2D_UNIT_SIZE | SPR2D_CENTRED);
    Draw2DRecord* record = s.GetRecord();
    s.x = 12;
    s.y = 34;
    s.scaleX = 3;
    s.scaleY = 0.5f;
    s.angle = 1.2f;
    s.aspectCorrection = 0;
    s.sizeX = s.sizeY = 2;
    s.leftU = 0.25f;
    s.bottomV = 0.5f;
    s.colour = 0x80FF0000;
    s.orientation = 3;
    s.mirror = 3;
    s.filterMask = SPR2D_FILTER_GLOW;
    s.frame = 3;
    s.Reset();
    EXPECT_EQ(s.GetRecord(), record);
    // Both arrays list the fields in the same order; a field added to one needs its default at the
    // same place in the other.
    const float floats[] = {s.x,     s.y,     s.pivotX, s.pivotY, s.scaleX, s.scaleY, s.angle,
                            s.sizeX, s.sizeY, s.leftU,  s.topV,   s.rightU, s.bottomV};
    const float expected[] = {0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 1, 1};
    for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i)
        EXPECT_EQ(floats[i], expected[i]) << i;
    EXPECT_EQ(s.aspectCorrection, 1);
    EXPECT_EQ(s.unitSize, 0);
    EXPECT_EQ(s.colour, 0x00FFFFFFu);
    EXPECT_EQ(s.orientation, 0);
    EXPECT_EQ(s.mirror, 0);
    EXPECT_EQ(s.filterMask, 0u);
    EXPECT_EQ(s.frame, 0);
    // Drawing copies the sprite's fields into the record, so the record shows the full picture
    // only after this call.
    s.DrawAt(0, 0);
    EXPECT_STREQ(record->material->GetTextureName(MAT_SLOT_DIFFUSE), "s/pic.tga");
    EXPECT_FLOAT_EQ(record->leftU, 0);
    EXPECT_FLOAT_EQ(record->topV, 0);
    EXPECT_FLOAT_EQ(record->rightU, 1);
    EXPECT_FLOAT_EQ(record->bottomV, 1);
}

TEST_F(SpriteTest, MissingIndexBitmapFallsBackToTheUnknownOne) {
    // This picture gets no index bitmap beside it, so the first build has nothing to read and
    // fails.
    SavePicture("s/plain.tga", 64, 64, 4, true);
    CMultiSprite table;
    EXPECT_FALSE(table.BuildFromIndexBitmap("s/plain.tga")); // no fallback either
    MakeDir("2D");
    MakeDir("2D/Unknown");
    // The left half carries index 2, so the table gets 3 entries and entry 2 measures 4 x 8, sizes
    // taken from this 8 x 8 bitmap and not from the 64 x 64 picture.
    SaveIndexBitmap("2D/Unknown/Unknown.alpha.index.bmp", 8, 8, [](int x, int) { return x < 4 ? 2 : 0; });
    ASSERT_TRUE(table.BuildFromIndexBitmap("s/plain.tga"));
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.Entry(2)->w, 4);
    EXPECT_EQ(table.Entry(2)->h, 8);
}

} // namespace
