// The sprite item, an anchor's debug cross and the bevel box through OpenGL
// (EGL surfaceless) on a frame whose pixels are the virtual screen's, over a
// grey clear: the HUD sheet's checker frame lands texel-exact at the pivot,
// its shadow and glow show beside it, a frame the sheet lacks draws nothing.
// Skipped where no OpenGL context starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Gvar/Gvar.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerDraw.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/SpriteScorer.h"

#include <cstdlib>

namespace {

IDirect3DDevice9* g_spriteDevice = nullptr;

struct SpriteGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    void TearDown() override {
        delete item;
        ShutdownScorerSystem();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start() {
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/HUD/HUD.alpha.tga' '" + Data() + "2D/HUD/HUD.alpha.index.bmp' 2D/HUD/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_spriteDevice = device;
        GetTextureManagerHooks().device = [] { return g_spriteDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        // The checker: frame 6 of the sheet, 16 x 16 texels in cells of 4,
        // white at the top-left; its top-left corner on the item's point.
        item = new cSpriteScorer;
        int on = 1, frame = 6;
        const char* file = "2D/HUD/HUD.alpha.tga";
        item->SetProperty("IsMultiSprite", true, nullptr, nullptr, &on);
        item->SetProperty("File", true, &file, nullptr, nullptr);
        item->SetProperty("SpriteIndex", true, nullptr, nullptr, &frame);
        item->SetSpritePivot(0, 0);
        item->x = 100;
        item->y = 100;
        return true;
    }
    template <class Draw> void Frame(Draw draw) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
        draw();
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
    bool White(int x, int y) const { return R(x, y) > 240 && G(x, y) > 240 && B(x, y) > 240; }
    bool Blue(int x, int y) const { return R(x, y) < 16 && G(x, y) < 16 && B(x, y) > 240; }
    bool Grey(int x, int y) const {
        return std::abs(R(x, y) - 128) < 4 && std::abs(G(x, y) - 128) < 4 && std::abs(B(x, y) - 128) < 4;
    }

    cSpriteScorer* item = nullptr;
};

TEST_F(SpriteGL, CheckerFrameLandsTexelExactAtThePivot) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_GE(item->SubSprites, 7);
    Frame([&] { item->Render(0); });
    // Cells of 4 from (100, 100): the cell edges fall between pixels 103 and 104.
    EXPECT_TRUE(White(100, 100));
    EXPECT_TRUE(White(103, 103));
    EXPECT_TRUE(Blue(104, 100));
    EXPECT_TRUE(Blue(100, 104));
    EXPECT_TRUE(White(104, 104));
    EXPECT_TRUE(Blue(115, 111));
    EXPECT_TRUE(White(115, 115));
    EXPECT_TRUE(Grey(99, 100));
    EXPECT_TRUE(Grey(100, 99));
    EXPECT_TRUE(Grey(116, 115));
    EXPECT_TRUE(Grey(115, 116));

    // The frame's size in pixels, halved while WideScale is on.
    float dim[4] = {};
    item->VectorProperty("BmpDim", false, &dim[0], &dim[1], &dim[2], &dim[3]);
    EXPECT_EQ(dim[0], 8);
    EXPECT_EQ(dim[1], 8);
    int off = 0;
    item->SetProperty("WideScale", true, nullptr, nullptr, &off);
    item->VectorProperty("BmpDim", false, &dim[0], &dim[1], &dim[2], &dim[3]);
    EXPECT_EQ(dim[0], 16);
    EXPECT_EQ(dim[1], 16);
}

TEST_F(SpriteGL, ShadowAndGlowShowBesideTheSprite) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    item->ShadowX = 20;
    item->ShadowY = 30;
    item->ShadowZ = 128;
    Frame([&] { item->Render(0); });
    // The shadow: the frame's shape at the offset, black at half opacity.
    EXPECT_NEAR(R(125, 135), 64, 3);
    EXPECT_NEAR(B(125, 135), 64, 3);
    EXPECT_NEAR(R(135, 145), 64, 3);
    EXPECT_TRUE(Grey(137, 135));
    EXPECT_TRUE(White(101, 101)); // the sprite over it
    // No opacity, no shadow; no offset, no shadow either, even one drawn
    // larger than the sprite.
    item->ShadowZ = 0;
    Frame([&] { item->Render(0); });
    EXPECT_TRUE(Grey(125, 135));
    item->ShadowX = item->ShadowY = 0;
    item->ShadowZ = 255;
    item->ShadowScaleX = item->ShadowScaleY = 2;
    Frame([&] { item->Render(0); });
    EXPECT_TRUE(Grey(120, 120));
    EXPECT_TRUE(White(101, 101));

    // The glow: five copies in the glow colour, four of them 4 pixels out.
    item->GlowColor = 0xFFFF0000u;
    Frame([&] { item->Render(0); });
    EXPECT_GT(R(97, 108), 160);
    EXPECT_NEAR(G(97, 108), 128, 4); // added: the grey's other channels stay
    EXPECT_GT(R(108, 118), 160);
    EXPECT_TRUE(Grey(94, 108)); // beyond the reach of the copies
}

TEST_F(SpriteGL, FrameTheSheetLacksDrawsNothing) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    int frame = 200;
    item->SetProperty("SpriteIndex", true, nullptr, nullptr, &frame);
    item->GlowColor = 0xFFFF0000u;
    item->ShadowX = item->ShadowY = 5;
    item->ShadowZ = 255;
    const V3D quad[4] = {V3D(0, 0, 0), V3D(16, 0, 0), V3D(16, 16, 0), V3D(0, 16, 0)};
    Frame([&] {
        item->Render(0);
        item->DrawFramePrimitive(quad, nullptr, 4, 6);
    });
    for (int y = 90; y < 130; y += 3)
        for (int x = 90; x < 130; x += 3)
            EXPECT_TRUE(Grey(x, y)) << x << "," << y;
    float dim[4] = {1, 1, 0, 0};
    item->VectorProperty("BmpDim", false, &dim[0], &dim[1], &dim[2], &dim[3]);
    EXPECT_EQ(dim[0], 0);
}

TEST_F(SpriteGL, AnchorDebugCrossAndItsAlignmentLines) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cScorerPos probe("GLProbe", 100, 200, cScorerPos::ALIGN_LEFT | cScorerPos::ALIGN_UP, "", 0);
    auto* actual = static_cast<cSGvar*>(FindGvar("ActualScorerPos"));
    ASSERT_NE(actual, nullptr);
    actual->SetValue("GLProbe");
    GetScorerVars().RenderDebugScorer = 1;
    Frame([] { EndScorerPosFrame(); });
    actual->SetValue("");
    // The valid rectangle at 0.85 runs (48, 36)-(592, 444): the "up" line on
    // its top, the "left" line on its left; the cross at (148, 236).
    EXPECT_GT(R(320, 36), 240);
    EXPECT_LT(G(320, 36), 16);
    EXPECT_TRUE(Grey(320, 38));
    EXPECT_GT(R(48, 300), 240);
    EXPECT_LT(G(48, 300), 16);
    EXPECT_TRUE(White(146, 236));
    EXPECT_TRUE(White(150, 236));
    EXPECT_TRUE(White(148, 234));
    EXPECT_TRUE(White(148, 238));
    EXPECT_TRUE(Grey(151, 236));
    EXPECT_TRUE(Grey(147, 234));
    EXPECT_EQ(FirstVisibleScorerPos(), nullptr); // the frame's end empties the list
}

TEST_F(SpriteGL, BevelBoxShowsItsThreeColours) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // Inside +-40 x +-20 about (320, 240), border 8 by 6.
    Frame([] { DrawBevelBox(GetWhiteSprite(), 320, 240, 20, 10, 8, 6, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u); });
    EXPECT_GT(R(320, 258), 200); // the top colour's edge
    EXPECT_LT(B(320, 258), 40);
    EXPECT_GT(B(320, 222), 200); // the bottom colour's edge
    EXPECT_LT(R(320, 222), 40);
    // The border blends from the inside's colour to its own at the outer edge
    // (266 and 214 down, 368 and 272 across).
    EXPECT_GT(G(320, 265), 180);
    EXPECT_LT(R(320, 265), 80);
    EXPECT_GT(G(320, 215), 180);
    EXPECT_LT(B(320, 215), 80);
    EXPECT_GT(G(367, 240), 180);
    EXPECT_GT(G(273, 240), 180);
    EXPECT_TRUE(Grey(320, 270));
    EXPECT_TRUE(Grey(372, 240));
}

} // namespace
