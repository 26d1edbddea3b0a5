// The life bar through OpenGL (EGL surfaceless) on a frame whose pixels are
// the virtual screen's, over a grey clear: the player's bar body at half of
// its scale in its colour, the boss bar filled from the right, a magic bar's
// height and three digits of the number drawer. Skipped where no OpenGL
// context starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/settings/LifeBarSettings.h"

#include <cstdlib>

namespace {

// The device hook installed in Start() is a lambda without captures, so it reaches the fixture's
// device through this pointer.
IDirect3DDevice9* g_lifeBarDevice = nullptr;

// With both alignments off, x and y stand as plain virtual screen units, which the pixel checks
// below rely on.
void Place(cScorerPos& pos, float x, float y) {
    pos.LocalPos[0] = x;
    pos.LocalPos[1] = y;
    pos.Align = cScorerPos::ALIGN_X_NONE | cScorerPos::ALIGN_Y_NONE;
}

// Start() writes to these positions, which are globals that outlive the fixture. TearDown() zeroes
// what is listed here, so a newly placed position has to be added too.
cScorerPos* const kPlaced[] = {&LifeFramePos,     &LifeBarMaskPos,      &BossLifeFramePos,
                               &LightMagicFramePos, &LightMagicBarMaskPos};

// Start() is kept apart from SetUp() because it may fail without that being an error: the test
// turns its false into a skip. Frame() then draws one frame and leaves its pixels in the members
// for the colour checks.
struct LifeBarGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    cLifeBarScorer* bar = nullptr;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    void SetUp() override {
        RenderDataTest::SetUp();
        // The shaders go into the working directory under the relative path bmp/vsh. A failed copy
        // here fails the test, while a failed copy in Start() ends in a skip.
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    void TearDown() override {
        // The item goes first, while the scorer system and the textures still exist. It is null
        // when Start() gave up early, which delete accepts.
        delete bar;
        for (cScorerPos* p : kPlaced) {
            p->LocalPos[0] = p->LocalPos[1] = 0;
            p->Align = 0;
        }
        ShutdownScorerSystem();
        ResetLifeBarSettings();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        // The hook would otherwise go on handing this test's device to later tests.
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start() {
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/HUD/HUD.alpha.tga' '" + Data() + "2D/HUD/HUD.alpha.index.bmp' '" + Data() +
                                 "2D/HUD/HUDNoise.bmp' 2D/HUD/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_lifeBarDevice = device;
        GetTextureManagerHooks().device = [] { return g_lifeBarDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        // Virtual screen, back buffer and aspect ratio agree at 640 x 480, so one unit is one
        // pixel and the checks can use layout coordinates directly.
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        // The step is set by hand because no clock runs here. The slide in takes 0.08 s, so one
        // step of 0.02 s moves it by a quarter.
        GetScorerLayer(0)->step = 0.02f;
        ResetLifeBarSettings();
        LifeBarSettings& s = GetLifeBarSettings();
        // plain colours, no overlays
        const float green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
        for (int i = 0; i < 4; ++i) {
            s.LifeBarColor[i] = green[i];
            s.BossLifeBarColor[i] = red[i];
            s.LightMagicColor[i] = blue[i];
        }
        s.LifeBarOverlayColor[3] = s.BossLifeBarOverlayColor[3] = s.LightMagicOverlayColor[3] = 0;
        s.ScorerBossMaxLife = 100;
        s.ScorerBossLife = 25;
        s.ScorerLightPower = s.ScorerLightPowerMax = 3;
        // The mask positions are relative to their frames: 100 + 20 and 100 + 100 put the life bar
        // at (120, 200), and 500 + 4 and 100 + 4 put the light bar at (504, 104).
        Place(LifeFramePos, 100, 100);
        Place(LifeBarMaskPos, 20, 100);
        Place(BossLifeFramePos, 300, 300);
        Place(LightMagicFramePos, 500, 100);
        Place(LightMagicBarMaskPos, 4, 4);
        // The constructor copies values such as the light power out of the settings, so the
        // settings have to be filled in before this line.
        bar = new cLifeBarScorer;
        int f = 6;
        bar->SetProperty("PlayerFinalLightMagic", true, nullptr, nullptr, &f);
        bar->playerLife = 50;
        bar->playerMaxLife = 100;
        // Without the request the first frame would just take over the life, and the panel would
        // stay hidden.
        s.ForceShowScorer = 1;
        return true;
    }
    // The ASSERT_ macros need a function returning void, so the result is handed over in w, h and
    // pixels. These describe the latest frame and are replaced by the next call.
    template <class Draw> void Frame(Draw draw) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
        draw();
        // Sprites still waiting in the batch have to be sent before the scene ends, or they would
        // be missing from the frame that is read back.
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
    bool Green(int x, int y) const { return G(x, y) > 240 && R(x, y) < 16 && B(x, y) < 16; }
    bool Red(int x, int y) const { return R(x, y) > 240 && G(x, y) < 16 && B(x, y) < 16; }
    bool Blue(int x, int y) const { return B(x, y) > 240 && R(x, y) < 16 && G(x, y) < 16; }
    // The grey clear under the half-transparent black background.
    bool Dark(int x, int y) const { return std::abs(R(x, y) - 64) < 6 && std::abs(B(x, y) - 64) < 6; }
    // The limit of 160 lies above the grey clear at 128, so the background alone does not count as
    // part of a digit.
    bool Bright(int x, int y) const { return R(x, y) > 160 && G(x, y) > 160 && B(x, y) > 160; }
};

TEST_F(LifeBarGL, BarsAndDigitsLandWhereTheyBelong) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // Five frames of 0.02 s slide the panel fully in.
    for (int i = 0; i < 5; ++i)
        Frame([&] {
            bar->DrawHud(32, 24, nullptr);
            bar->DrawMagicBar(true, 1);
            bar->DrawNumber(105, 200, 400, 1, false, true, 0xFFFFFF, 1, false);
        });
    // The positions below hold only with the panel at rest, so the end of the slide is checked
    // first.
    ASSERT_FLOAT_EQ(bar->GetFadeFactor(), 1);

    // The player's bar from (120, 200): 126 x 11.5, half of it green.
    EXPECT_TRUE(Green(122, 205));
    EXPECT_TRUE(Green(150, 210));
    EXPECT_TRUE(Dark(200, 205));
    EXPECT_TRUE(Dark(244, 205));
    EXPECT_FALSE(Dark(248, 205));

    // The boss bar from (329, 313), 121 wide: the last quarter red.
    EXPECT_TRUE(Red(445, 320));
    EXPECT_TRUE(Red(422, 316));
    EXPECT_TRUE(Dark(360, 320));
    EXPECT_TRUE(Dark(415, 320));

    // The light bar from (504, 104), 10 x 82: 3 of 6 fill its lower 41.
    EXPECT_TRUE(Blue(512, 175));
    EXPECT_TRUE(Blue(512, 184));
    EXPECT_TRUE(Dark(512, 130));
    EXPECT_FALSE(Blue(512, 188));

    // 1, 0 and 5 centred on x = 200, 208 and 216 (8 x 10 units each): the
    // "1" lights only its right column, the "0" both.
    auto bright = [&](int x0, int x1) {
        int n = 0;
        for (int y = 395; y < 405; ++y)
            for (int x = x0; x < x1; ++x)
                n += Bright(x, y) ? 1 : 0;
        return n;
    };
    // The digit cells are 196 to 204, 204 to 212 and 212 to 220. The first two are split into
    // halves of 4 columns by 10 rows, which tells a "1" from a "0".
    EXPECT_EQ(bright(196, 200), 0);
    EXPECT_GT(bright(200, 204), 3);
    EXPECT_GT(bright(204, 208), 3);
    EXPECT_GT(bright(208, 212), 3);
    EXPECT_GT(bright(212, 220), 6);
    EXPECT_EQ(bright(221, 230), 0);
}

} // namespace
