// The HUD layer's debug drawing and a frame box through OpenGL (EGL
// surfaceless) on a frame whose pixels are the virtual screen's: item boxes,
// the focused item's white frame and the red bands outside the valid
// rectangle read back at chosen pixels; the mini-games' sheet's frame box
// shows its corner, edge and centre frames. Skipped where no OpenGL context
// starts.
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/LoadingScorer.h"
#include "hud/settings/LoadingSettings.h"

#include <algorithm>
#include <cstdlib>

namespace {

IDirect3DDevice9* g_device = nullptr;

struct BoxItem : cScorerItem {
    void Render(int) override {}
};

struct ScorerGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;

    // The sample data seen from this test folder (two levels below the root).
    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    void SetUp() override {
        RenderDataTest::SetUp(); // the render-core fixture's set-up, with this folder's data path
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    void TearDown() override {
        CloseFonts();
        ShutdownScorerSystem();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    // A frame of width x height pixels over the HUD's 640 x 480 virtual
    // screen, the camera at the frame's aspect.
    bool Start(uint32_t width = 640, uint32_t height = 480) {
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/HUD/HUDpcmg.alpha.tga' '" + Data() + "2D/HUD/HUDpcmg.alpha.index.bmp' 2D/HUD/";
        if (std::system(copy.c_str()) != 0 || !UseGL(width, height))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_device = device;
        GetTextureManagerHooks().device = [] { return g_device; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        // Virtual pixels are frame pixels.
        GetRenderVars().CameraAspectRatio = float(width) / float(height);
        GetRenderVars().PhysicalAspectRatio = float(width) / float(height);
        SetVirtualScreenSize(640, 480);
        return InitScorerSystem();
    }
    template <class Draw> void Frame(Draw draw) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
        draw();
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    // Two items, the second focused, drawn by a debug frame of layer 0.
    void DrawDebugItems() {
        cScorer* layer = GetScorerLayer(0);
        auto* plain = new BoxItem;
        plain->name = "Plain";
        auto* focused = new BoxItem;
        focused->name = "Focused";
        plain->next = focused;
        layer->firstItem = plain;
        plain->x = 100;
        plain->y = 100;
        plain->w = plain->h = 60;
        focused->x = 300;
        focused->y = 200;
        focused->w = focused->h = 80;
        layer->focusedName = "Focused";
        GetScorerVars().RenderDebugScorer = 1;
        Frame([&] {
            layer->Update(0);
            layer->Render(0);
        });
    }
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
};

TEST_F(ScorerGL, DebugBoxesFocusFrameAndBandsReadBack) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    DrawDebugItems();
    // An item's box: white at an eighth; outside it the clear colour.
    EXPECT_NEAR(G(130, 130), 32, 12);
    EXPECT_EQ(G(200, 130), 0);
    // The focused item's 2-pixel frame is white; its inside only the box.
    EXPECT_GT(G(300, 240), 200);
    EXPECT_GT(G(379, 240), 200);
    EXPECT_GT(G(340, 200), 200);
    EXPECT_NEAR(G(340, 240), 32, 12);
    // The bands outside the valid rectangle (48, 36)-(592, 444) are red.
    EXPECT_NEAR(R(320, 10), 32, 12);
    EXPECT_EQ(G(320, 10), 0);
    EXPECT_NEAR(R(20, 240), 32, 12);
    EXPECT_NEAR(R(620, 460), 32, 12);
    EXPECT_EQ(R(320, 60), 0);
}

// At 16:9 (a 640 x 360 frame) the 640 x 480 screen keeps its proportions:
// y scales by 0.75 and x maps to 0.75 (x - 320) + 320, so the 4:3 screen
// sits centred. The valid rectangle widens to (-43, 36)-(683, 444), which
// lands on frame pixels (48, 27)-(592, 333).
TEST_F(ScorerGL, WideFrameKeepsBoxesFocusFrameAndBandsInProportion) {
    if (!Start(640, 360))
        GTEST_SKIP() << "no OpenGL context";
    DrawDebugItems();
    ASSERT_EQ(h, 360u);
    EXPECT_NEAR(G(180, 97), 32, 12); // the plain box: (155, 75)-(200, 120)
    EXPECT_EQ(G(220, 97), 0);
    EXPECT_EQ(G(180, 130), 0);
    EXPECT_GT(G(305, 180), 200); // the focused frame (305, 150)-(365, 210): left edge
    EXPECT_GT(G(364, 180), 200); // right edge
    EXPECT_GT(G(335, 150), 200); // top edge
    EXPECT_NEAR(G(335, 180), 32, 12);
    EXPECT_NEAR(R(320, 10), 32, 12); // top band
    EXPECT_EQ(R(320, 30), 0);
    EXPECT_NEAR(R(320, 350), 32, 12); // bottom band
    EXPECT_NEAR(R(20, 180), 32, 12); // side bands
    EXPECT_EQ(R(60, 180), 0);
    EXPECT_NEAR(R(620, 180), 32, 12);
    EXPECT_EQ(R(580, 180), 0);
}

TEST_F(ScorerGL, FrameBoxDrawsCornersEdgesAndCentre) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    CSprite2D* sheet = GetDefaultLoadingSprite();
    ASSERT_NE(sheet, nullptr);
    ASSERT_GE(sheet->GetFrameCount(), 4);
    sheet->colour = 0xFFFFFFFF;
    Frame([&] { DrawFrameBox(sheet, 1, 100, 100, 70, 42); });
    EXPECT_GT(R(103, 103), 200); // corner frame: red
    EXPECT_LT(G(103, 103), 60);
    EXPECT_GT(R(166, 138), 200); // the opposite corner
    EXPECT_GT(G(130, 103), 200); // top edge: green
    EXPECT_LT(R(130, 103), 60);
    EXPECT_GT(G(103, 110), 200); // left edge
    EXPECT_GT(B(130, 120), 200); // centre: blue
    EXPECT_EQ(R(180, 120) + G(180, 120) + B(180, 120), 0); // outside
}

TEST_F(ScorerGL, VersionTextShowsAtTheTopRight) {
    const std::string fonts =
        "mkdir -p 2D bmp && cp -r '" + Data() + "2D/Fonts' 2D/ && cp -r '" + Data() + "bmp/fnt' bmp/";
    ASSERT_EQ(std::system(fonts.c_str()), 0);
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    InitFonts();
    const std::string saved = GetRenderVars().RenderGameVersion;
    auto bright = [&] {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 540; x < 640; ++x)
                n += G(x, y) > 150;
        return n;
    };
    Frame([] { UpdateAndRenderScorers(); });
    EXPECT_EQ(bright(), 0);
    GetRenderVars().RenderGameVersion = "1";
    Frame([] { UpdateAndRenderScorers(); });
    GetRenderVars().RenderGameVersion = saved;
    EXPECT_GT(bright(), 10);
    int leftOfIt = 0; // nothing is written left of its start
    for (int y = 0; y < 24; ++y)
        for (int x = 400; x < 550; ++x)
            leftOfIt += G(x, y) > 150;
    EXPECT_EQ(leftOfIt, 0);
}

// Opaque black bars 60 units high over a white screen, at once.
TEST_F(ScorerGL, CinemaBarsAreBlackAndSixtyHigh) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cScorer* layer = GetScorerLayer(0);
    layer->fade.Start(0xFFFFFFFFu, 0xFFFFFFFFu, 0);
    layer->cinema.Set(true, 0);
    Frame([&] {
        layer->fade.Update(0.02f);
        layer->cinema.Update(0.02f);
    });
    EXPECT_EQ(G(320, 2), 0);
    EXPECT_EQ(G(320, 58), 0);
    EXPECT_GT(G(320, 62), 200);
    EXPECT_GT(G(320, 417), 200);
    EXPECT_EQ(G(320, 422), 0);
    EXPECT_EQ(G(320, 478), 0);
}

// The marker's four corners frame the focused item in the marker colour; the
// item's middle stays clear.
TEST_F(ScorerGL, FocusMarkerCornersSurroundTheFocusedItem) {
    const std::string marker = "mkdir -p 2D && cp '" + Data() + "2D/Marker.alpha.tga' 2D/";
    ASSERT_EQ(std::system(marker.c_str()), 0);
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cScorer* layer = GetScorerLayer(0);
    auto* item = new BoxItem;
    item->name = "Target";
    item->x = 200;
    item->y = 200;
    item->w = 160;
    item->h = 100;
    layer->firstItem = item;
    layer->focusedName = "Target";
    const float rect[4] = {200, 200, 360, 300};
    std::copy(rect, rect + 4, layer->markerRect);
    layer->markerAlpha = 1;
    layer->step = 0.01f;
    layer->time = 0;
    Frame([&] { layer->DrawFocusMarker(); });
    auto yellow = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += R(x, y) > 120 && G(x, y) > 120 && B(x, y) < 60;
        return n;
    };
    // Corners reach 3 s and 2 s outwards (s = 1.99 at time 0).
    EXPECT_GT(yellow(190, 192, 210, 210), 0);
    EXPECT_GT(yellow(350, 192, 370, 210), 0);
    EXPECT_GT(yellow(350, 290, 370, 308), 0);
    EXPECT_GT(yellow(190, 290, 210, 308), 0);
    EXPECT_EQ(yellow(250, 230, 310, 270), 0);
}

// A loading frame: the bar at 37 of 100 ends in its white end piece, the
// spinner of mode 4 turns at its place, and the narration's revealed line is
// written in the ink colour.
TEST_F(ScorerGL, LoadingFrameBarSpinnerAndNarration) {
    const std::string fonts =
        "mkdir -p 2D bmp && cp -r '" + Data() + "2D/Fonts' 2D/ && cp -r '" + Data() + "bmp/fnt' bmp/";
    ASSERT_EQ(std::system(fonts.c_str()), 0);
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    InitFonts();
    sLoadingScorerHooks& hooks = GetLoadingScorerHooks();
    hooks.clock = [] { return 0.5; };
    hooks.progressActive = [] { return true; };
    sLoadingScorerState& s = GetLoadingScorerState();
    s = sLoadingScorerState();
    SetLoadingScreenMode(0);
    SetLoadingProgress(37, 100);
    Frame([] { RenderLoadingScorer(); });
    // The fill's alpha follows its luminance: a darker green on black.
    auto green = [&](int x, int y) { return G(x, y) > 80 && G(x, y) > R(x, y) + 40 && G(x, y) > B(x, y) + 40; };
    EXPECT_TRUE(green(40, 442));
    EXPECT_TRUE(green(110, 442));
    EXPECT_FALSE(green(125, 442)); // the bar stops at 115.81
    EXPECT_GT(R(117, 440), 200);   // its end piece
    EXPECT_GT(B(117, 440), 200);

    SetLoadingScreenMode(4);
    Frame([] { RenderLoadingScorer(); });
    EXPECT_GT(R(128, 395), 180); // the spinner's step: orange
    EXPECT_LT(B(128, 395), 80);
    EXPECT_FALSE(green(40, 442)); // no bar in mode 4

    // The narration's first line on a white page; a line still appearing is
    // not yet drawn.
    s.linesShown = 2;
    GetLoadingSettings().LoadingScorerLineSpeed = 1;
    cScorer* layer = GetScorerLayer(0);
    layer->fade.Start(0xFFFFFFFFu, 0xFFFFFFFFu, 0);
    Frame([&] {
        layer->fade.Update(0.02f);
        DrawLoadingMessage(".The crypt waits below\nthe chapel floor", 100, 100, 300);
    });
    int ink = 0, after = 0;
    for (int y = 176; y < 200; ++y)
        for (int x = 80; x < 320; ++x)
            ink += R(x, y) < 120 && R(x, y) > G(x, y) && G(x, y) > B(x, y);
    for (int y = 200; y < 224; ++y)
        for (int x = 80; x < 320; ++x)
            after += R(x, y) < 120;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(after, 0);
    hooks = sLoadingScorerHooks();
    GetLoadingSettings() = LoadingSettings();
    FreeLoadingScreenImage();
}

} // namespace
