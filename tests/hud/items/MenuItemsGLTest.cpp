// The menu widgets through OpenGL (EGL surfaceless) on a frame whose pixels
// are the virtual screen's, over a grey clear, with the sample widget sheet:
// a half-filled bar's two colours, a button's frame corners and its pulsing
// highlight, the slider's knob at its value, a gradient's four corner
// colours and the notch of a tab panel. Skipped where no OpenGL context
// starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/MenuItems.h"
#include "hud/settings/TextSettings.h"

#include <cstdlib>

namespace {

// Each test drives one menu widget through the real renderer and judges the pixels read back from
// the presented frame. A test must call Start first, then write properties with Set and Num, then
// call Frame, and only then use the pixel readers, which index whatever the last Frame left. The
// widget is created alone and owned by the fixture, which deletes it before the scorer system goes
// down. The device is also kept in a file-level pointer, because the texture manager asks for it
// through a hook that carries no context.
IDirect3DDevice9* g_menuItemsDevice = nullptr;

struct MenuGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    cScorerItem* item = nullptr;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    // Data files are copied into the working directory, since the code under test opens them by
    // relative paths. The settings are process-wide and are put back to defaults, so a test does
    // not inherit another one's values.
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
        GetTextSettings() = TextSettings();
    }
    // The item goes first, while the scorer system is still up. A skipped test may have no item,
    // and deleting null is harmless. The hooks are put back to defaults so that a later test does
    // not reach this test's device through them.
    void TearDown() override {
        delete item;
        ShutdownScorerSystem();
        GetScorerVars() = ScorerVars();
        GetTextSettings() = TextSettings();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    // False comes from a failed copy, a missing context, a scorer system that does not start or a
    // kind that gives no item; the tests skip on any of them. Files are copied before the item
    // exists, so a later File property can find its sheet.
    bool Start(const char* kind) {
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/HUD/MenuWidgets.alpha.tga' '" + Data() +
                                 "2D/HUD/MenuWidgets.alpha.index.bmp' '" + Data() +
                                 "2D/white.alpha.tga' 2D/HUD/ && cp '" + Data() + "2D/white.alpha.tga' 2D/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        // Frame reads the pixels after Present, so the device has to keep the presented frame.
        device->SetKeepPresentedFrame(true);
        Restore();
        g_menuItemsDevice = device;
        // The lambda captures nothing and takes no argument, so the global set just above is its
        // only way to the device.
        GetTextureManagerHooks().device = [] { return g_menuItemsDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        // Both aspect ratios and the virtual screen match the 640 by 480 target, so no scaling
        // comes in: an item at X 100 starts at pixel column 100.
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        item = NewMenuItem(kind);
        if (item)
            item->name = "W";
        return item != nullptr;
    }
    // SetProperty has one pointer for each value type: text, number, integer. The one that is not
    // null picks the type, and true means write.
    void Set(const char* name, const char* file) { item->SetProperty(name, true, &file, nullptr, nullptr); }
    void Set(const char* name, int v) { item->SetProperty(name, true, nullptr, nullptr, &v); }
    void Num(const char* name, double v) { item->SetProperty(name, true, nullptr, &v, nullptr); }
    // A failed ASSERT leaves only this method, not the test that called it. Every successful call
    // replaces pixels, so values of one frame must be checked before the next is drawn.
    void Frame() {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
        item->Render(0);
        // Ends the batch while the scene is still open, so that what the item queued belongs to
        // this frame.
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    // Pixels are 32-bit with red in bits 16 to 23, in rows of w: (120, 105) is index 105 * 640 +
    // 120 = 67320. There is no range check, and a Frame must have succeeded before.
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
    // True where the clear colour 0x808080 still shows, each channel between 125 and 131; the
    // tests use it to prove that nothing was drawn there.
    bool Grey(int x, int y) const {
        return std::abs(R(x, y) - 128) < 4 && std::abs(G(x, y) - 128) < 4 && std::abs(B(x, y) - 128) < 4;
    }
    std::string At(int x, int y) const {
        return std::to_string(R(x, y)) + "," + std::to_string(G(x, y)) + "," + std::to_string(B(x, y));
    }
};

TEST_F(MenuGL, HalfFilledBarShowsItsFillThenItsEmptyPart) {
    if (!Start("Bar"))
        GTEST_SKIP() << "no OpenGL context";
    Set("IsMultiSprite", 1);
    Set("File", "2D/HUD/MenuWidgets.alpha.tga");
    Set("MainBarIndex", 32);
    Set("BlackBarIndex", 33);
    // The empty part's colour starts with alpha 0, so it would not show without this.
    Set("BlackAlpha", 255);
    Num("MaxValue", 10);
    Num("Value", 5);
    Num("X", 100);
    Num("Y", 100);
    // The test writes no width or height; the bar arrives at this size by itself.
    EXPECT_EQ(item->w, 100);
    EXPECT_EQ(item->h, 10);
    Frame();
    // Value 5 of 10 fills x 100 to 150, so 120 lies in the fill and 180 in the empty part. The
    // grey samples lie 5 pixels below the bottom edge at 110 and 5 pixels past the right edge at
    // 200.
    EXPECT_NEAR(R(120, 105), 230, 4) << At(120, 105);
    EXPECT_NEAR(G(120, 105), 140, 4) << At(120, 105);
    EXPECT_NEAR(R(180, 105), 40, 4) << At(180, 105);
    EXPECT_TRUE(Grey(120, 115)) << At(120, 115);
    EXPECT_TRUE(Grey(205, 105)) << At(205, 105);
}

TEST_F(MenuGL, ButtonFrameCornersAndItsPulsingHighlight) {
    if (!Start("Button"))
        GTEST_SKIP() << "no OpenGL context";
    Set("File", "2D/HUD/MenuWidgets.alpha.tga");
    Set("SpriteIndex", 16);
    Set("FocusSpriteIndex", 25);
    Set("Highlight", 1);
    Set("Text", "");
    Set("ForceWidth", 60);  // 4 cells
    Set("ForceHeight", 40); // 2 cells
    Num("X", 100);
    Num("Y", 100);
    // Forcing the cells does not resize the item, so the size is written as well.
    Num("W", 60);
    Num("H", 40);
    Frame();
    // Corners grey-white, the edge darker grey, the centre dark blue.
    EXPECT_NEAR(R(102, 102), 220, 4) << At(102, 102);
    EXPECT_NEAR(R(152, 132), 220, 4) << At(152, 132);
    EXPECT_NEAR(R(125, 102), 170, 4) << At(125, 102);
    EXPECT_NEAR(B(125, 118), 90, 6) << At(125, 118);
    EXPECT_LT(R(125, 118), 60) << At(125, 118);
    EXPECT_TRUE(Grey(165, 145)) << At(165, 145);
    // Focused: the highlight corner centred on the bottom-right corner,
    // fully shown at layer time 0 and at half alpha 0.1875 s later.
    GetScorerLayer(0)->focusedName = "W";
    GetScorerLayer(0)->time = 0;
    Frame();
    EXPECT_GT(R(162, 142), 245) << At(162, 142);
    GetScorerLayer(0)->time = 0.1875f;
    Frame();
    // The sample lies outside the 60 by 40 frame, over the clear: white at half alpha on 128 gives
    // about (255 + 128) / 2 = 191.
    EXPECT_NEAR(R(162, 142), 191, 6) << At(162, 142);
}

TEST_F(MenuGL, SliderKnobSitsAtItsValue) {
    if (!Start("Slider"))
        GTEST_SKIP() << "no OpenGL context";
    Set("File", "2D/HUD/MenuWidgets.alpha.tga");
    Set("BackSpriteIndex", 29);
    Set("SliderSpriteIndex", 30);
    Num("MaxValue", 10);
    Num("Value", 5);
    Num("X", 100);
    Num("Y", 200);
    Frame();
    // The 128-wide bar from x 100, the 8-wide knob centred on 164.
    EXPECT_NEAR(R(163, 212), 230, 4) << At(163, 212);
    EXPECT_NEAR(B(163, 212), 60, 4) << At(163, 212);
    // Row 204 crosses the bar and is sampled near both ends. Row 212 lies below the bar, where
    // only the knob reaches, so 175 there shows the clear.
    EXPECT_NEAR(R(110, 204), 90, 4) << At(110, 204);
    EXPECT_NEAR(R(220, 204), 90, 4) << At(220, 204);
    EXPECT_TRUE(Grey(175, 212)) << At(175, 212);
}

TEST_F(MenuGL, GradientCarriesItsFourCornerColours) {
    if (!Start("Gradient"))
        GTEST_SKIP() << "no OpenGL context";
    Num("X", 100);
    Num("Y", 300);
    Num("ScaleX", 10);
    Num("ScaleY", 5);
    const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        // The colour properties write to the selected corner, so the selection has to come first.
        Set("ColorSelected", i);
        Set("Red", colours[i][0]);
        Set("Green", colours[i][1]);
        Set("Blue", colours[i][2]);
    }
    Num("ShadowX", 5);
    Num("ShadowZ", 200);
    Frame();
    // Corners run clockwise from the top left: red, green, blue, white. The samples sit just
    // inside each corner, because the colours blend towards the middle.
    EXPECT_GT(R(101, 301), 230) << At(101, 301);
    EXPECT_LT(G(101, 301), 30) << At(101, 301);
    EXPECT_GT(G(178, 301), 230) << At(178, 301);
    EXPECT_GT(B(178, 338), 230) << At(178, 338);
    EXPECT_LT(R(178, 338), 30) << At(178, 338);
    EXPECT_GT(R(101, 338) + G(101, 338) + B(101, 338), 700) << At(101, 338);
    EXPECT_TRUE(Grey(185, 345)) << "no shadow " << At(185, 345);
}

TEST_F(MenuGL, TabPanelLeavesTheBackNotchInItsBottomEdge) {
    if (!Start("Tab"))
        GTEST_SKIP() << "no OpenGL context";
    Set("File", "2D/HUD/MenuWidgets.alpha.tga");
    Set("TabSpriteIndex", 1);
    Set("Type", 2);
    Num("X", 100);
    Num("Y", 100);
    Num("SizeX", 280); // 20 columns: the notch spans columns 5 to 15
    Num("SizeY", 98);  // 7 rows
    Frame();
    // Pixel centres of a 14-pixel cell, counted from the panel's corner at 100: column 10 gives
    // 247 and row 6, the last of the seven, gives 191.
    auto cx = [](int c) { return 100 + 14 * c + 7; };
    auto cy = [](int r) { return 100 + 14 * r + 7; };
    EXPECT_TRUE(Grey(cx(10), cy(6))) << "the notch " << At(cx(10), cy(6));
    EXPECT_NEAR(R(cx(10), cy(5)), 170, 5) << "the raised edge " << At(cx(10), cy(5));
    EXPECT_NEAR(R(cx(2), cy(6)), 170, 5) << "the bottom edge " << At(cx(2), cy(6));
    EXPECT_NEAR(R(cx(0), cy(6)), 200, 5) << "the corner " << At(cx(0), cy(6));
    EXPECT_LT(R(cx(10), cy(3)), 70) << "the fill " << At(cx(10), cy(3));
}

} // namespace
