// The video, banner, particle and pad items through OpenGL (EGL surfaceless)
// on a frame whose pixels are the virtual screen's, over a grey clear: a
// particle's rotated quad in its colour, the banner's plate and trophy at the
// bottom right, a lit face button beside an unlit one, and the headless
// player's blank (black) picture on the video item.
// Skipped where no OpenGL context starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Render/VideoDecoding.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/AchievementBanner.h"
#include "hud/items/PadScorer.h"
#include "hud/items/ParticleScorer.h"
#include "hud/items/VideoScorer.h"
#include "platform/bink/Bink.h"
#include "platform/video/VideoPlayer.h"

#include <cmath>
#include <cstdlib>

namespace {

// The hooks below take captureless lambdas, which cannot reach the fixture's device, so Start
// copies it here before it installs them.
IDirect3DDevice9* g_device = nullptr;
uint32_t g_ms = 0;
// Milliseconds that move only when a test adds to g_ms, so the banner's slide can be put at an
// exact point.
uint32_t TestClock() {
    return g_ms;
}
uint64_t g_us = 1;
// Microseconds for the video library. The player's sleepMs hook adds to the same counter (1 ms is
// 1000), so a wait inside the player moves this clock instead of taking real time.
uint64_t BinkClock() {
    return g_us;
}

// A test calls Start first and skips itself when that returns false. It then draws through Frame,
// and only after that may it use the pixel helpers, which read the picture the last Frame fetched.
struct MediaGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    // The shaders are copied into the working directory before Start brings up the renderer. The
    // two variable sets are process-wide, so they go back to their defaults to keep one test's
    // values out of the next.
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    // This also runs after a skipped test, so each call here has to cope with a Start that stopped
    // half way. The video shuts down while its player hooks are still installed, and the scorer
    // system goes before the textures its items draw with are freed.
    void TearDown() override {
        VideoShutdown();
        SetVideoPlayerHooks(VideoPlayerHooks());
        GetGrafico2DHooks().getVideoFrame = nullptr;
        GetGrafico2DHooks().endVideoFrame = nullptr;
        BinkSetClock(nullptr);
        BinkHeadlessClear();
        SetAchievementBannerClock(nullptr);
        ClearAchievementBannerQueue();
        ShowScorerPad() = false;
        ShutdownScorerSystem();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    // Returns false when the data copy, the OpenGL context or the scorer system fails, and the
    // tests answer each of these with a skip.
    bool Start() {
        const std::string copy = "mkdir -p 2D/HUD 2D/Menu/dds && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" +
                                 Data() + "2D/HUD/HUDpcmg.alpha.tga' '" + Data() +
                                 "2D/HUD/HUDpcmg.alpha.index.bmp' 2D/HUD/ && cp '" + Data() +
                                 "2D/Menu/dds/Trophies.dds' '" + Data() + "2D/Menu/dds/Trophies.index.bmp' '" + Data() +
                                 "2D/Menu/dds/popup_achievements.dds' 2D/Menu/dds/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        // Frame reads the picture back after Present, so the device has to keep it.
        device->SetKeepPresentedFrame(true);
        Restore();
        g_device = device;
        GetTextureManagerHooks().device = [] { return g_device; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        // With both aspects at 4:3 and a virtual screen of 640 x 480, the size of the frame
        // itself, an item's coordinates are also the pixel's coordinates.
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        return InitScorerSystem();
    }
    // Draws one whole frame and fetches its pixels. The batch is ended before EndScene so that
    // quads still collected in it belong to this picture. A failed ASSERT leaves only this
    // function; the calling test carries on.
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
    // Pixels are stored row by row as 0xAARRGGBB, so the clear colour 0xFF808080 reads as 128 in
    // each of the three channels.
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
    bool Near(int x, int y, int r, int g, int b, int tolerance = 8) const {
        return std::abs(R(x, y) - r) <= tolerance && std::abs(G(x, y) - g) <= tolerance &&
               std::abs(B(x, y) - b) <= tolerance;
    }
    // True where nothing was drawn: the clear colour, give or take 3 for rounding.
    bool Grey(int x, int y) const { return Near(x, y, 128, 128, 128, 3); }
    std::string At(int x, int y) const {
        return std::to_string(R(x, y)) + "," + std::to_string(G(x, y)) + "," + std::to_string(B(x, y));
    }
};

TEST_F(MediaGL, ParticleDrawsItsRotatedQuadInItsColour) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cParticleScorer item;
    ASSERT_NE(item.AddSprite("w", "2D/white.alpha.tga", "Blend", 0, 0), nullptr);
    cParticleScorerItem* p = item.AddParticle("w", 1, false);
    // 80 x 20 about (200, 200), turned a quarter: 20 wide and 80 high.
    p->oFrom.Pos[0] = p->oFrom.Pos[1] = 200;
    p->oFrom.Size[0] = 40;
    p->oFrom.Size[1] = 10;
    p->oFrom.Rot = 1.5707964f;
    p->oFrom.Color = 0xFFFF0000u;
    // The first step shows oFrom whatever its length, because the position is worked out before
    // the step's time is taken off. The quad therefore covers x 190 to 210 and y 160 to 240: (200,
    // 165) is inside only because it is turned, and (215, 200) lies 5 pixels beyond its side.
    Frame([&] { item.Step(0.1f, true); });
    EXPECT_TRUE(Near(200, 200, 255, 0, 0));
    EXPECT_TRUE(Near(200, 165, 255, 0, 0));
    EXPECT_TRUE(Near(205, 235, 255, 0, 0));
    EXPECT_TRUE(Grey(200, 245));
    EXPECT_TRUE(Grey(230, 200)); // where the unturned quad would reach
    EXPECT_TRUE(Grey(215, 200));
}

TEST_F(MediaGL, BannerPlateAndTrophyAtTheBottomRight) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    g_ms = 5000;
    SetAchievementBannerClock(&TestClock);
    QueueAchievementBanner(1);
    cUnlockAchievementScorer* b = GetAchievementBanner();
    ASSERT_NE(b, nullptr);
    // The slide in takes 500 ms and is timed from the moment the number was queued, not from the
    // first draw. One frame 600 ms later therefore finds the banner fully in, at state 2.
    g_ms += 600;
    // The layer's second pass draws it; the plate's right edge is the
    // screen's at 4:3, its top at 420 once it is in.
    Frame([&] { GetScorerLayer(0)->Render(0); });
    ASSERT_EQ(b->state, 2);
    // The trophy's picture is 64 x 0.7 = 44.8 pixels wide, so from (438, 428) it reaches about
    // (483, 473) and the probe at (460, 450) is near its middle. The grey probes lie 10 pixels
    // above the plate's top and to the left of the plate.
    EXPECT_TRUE(Near(600, 470, 50, 35, 25, 10)) << R(600, 470) << " " << G(600, 470) << " " << B(600, 470);
    EXPECT_TRUE(Near(639, 450, 150, 120, 80, 10)) << At(639, 450); // the plate's border
    EXPECT_TRUE(Grey(600, 410));
    EXPECT_TRUE(Grey(420, 450));
    // trophy 1 (gold) inside its ring at (438, 428), 64 texels at 0.7
    EXPECT_TRUE(Near(460, 450, 230, 180, 40, 12)) << At(460, 450) << " " << At(445, 435) << " " << At(470, 465);
}

TEST_F(MediaGL, PadPictureLightsAPressedFaceButton) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cPadScorer pad;
    pad.x = 320;
    pad.y = 240;
    pad.w = pad.h = 32;
    // Sticks, cross and triggers are switched off so that only the face buttons can colour the
    // probed pixels.
    pad.bShowLStick = pad.bShowRStick = pad.bShowCross = false;
    pad.bShowLTriggers = pad.bShowRTriggers = false;
    ShowScorerPad() = true;
    // The pad draws nothing in another action set, even with ShowScorerPad on.
    ASSERT_TRUE(SetCurrentActionSet(3));
    FindAction("Walk", "RangedAttack")->current[0] = 1;
    // The lit button spans x 382 to 398, so 383 is just inside and 402 just outside. The resting
    // one has alpha 0x40, about a quarter: 64 x 0.25 + 128 x 0.75 = 112.
    Frame([&] { pad.Render(0); });
    // frame 30 at (390, 240), 16 x 16, white
    EXPECT_TRUE(Near(390, 240, 255, 255, 255, 3)) << At(390, 240) << " " << At(386, 236) << " " << At(394, 244);
    EXPECT_TRUE(Near(383, 240, 255, 255, 255, 3)) << At(383, 240);
    EXPECT_TRUE(Near(390, 233, 255, 255, 255, 3)) << At(390, 233);
    // frame 28 at (370, 240) at rest: 0x40404040 over the grey
    EXPECT_TRUE(Near(370, 240, 112, 112, 112, 3)) << At(370, 240);
    EXPECT_TRUE(Grey(350, 240)) << At(350, 240);
    EXPECT_TRUE(Grey(402, 240)) << At(402, 240);
    // The pressed value was written straight into the shared action, so it would stay pressed for
    // later tests.
    ActionsClearAll();
}

TEST_F(MediaGL, VideoItemShowsThePlayersBlankPicture) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // The backend, the clock and the player hooks are all set before the video is opened, so that
    // the open already uses them.
    BinkUseBackend(BINK_BACKEND_HEADLESS);
    BinkHeadlessClear();
    g_us = 1;
    BinkSetClock(BinkClock);
    g_VideoPlayVars = VideoPlayVars();
    VideoPlayerHooks hooks;
    hooks.device = [] { return g_device; };
    hooks.sleepMs = [](int ms) { g_us += uint64_t(ms) * 1000; };
    SetVideoPlayerHooks(hooks);
    // The sprite renderer asks for the current video picture through this pair of hooks: the first
    // fetches the frame's details, the second unbinds its textures after the draw.
    GetGrafico2DHooks().getVideoFrame = [](float rect[4], bool* second, bool* grayscale) {
        return VideoGetFrameInfo(rect, second, grayscale);
    };
    GetGrafico2DHooks().endVideoFrame = [] { VideoUnbindTextures(); };
    ASSERT_TRUE(VideoCreateTextures());
    ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));

    cVideoScorer item;
    int on = 1;
    item.SetProperty("Unit", true, nullptr, nullptr, &on);
    // With the pivot at 0 the item's position is the picture's top left corner, so 160 x 90 covers
    // x 100 to 260 and y 100 to 190. The probes at 258 and 262, and at 188 and 192, sit on either
    // side of those edges.
    item.sprite->pivotX = item.sprite->pivotY = 0;
    item.sprite->scaleX = 160;
    item.sprite->scaleY = 90;
    item.x = 100;
    item.y = 100;
    // No video open: nothing drawn.
    Frame([&] { item.Render(0); });
    EXPECT_TRUE(Grey(150, 150));

    ASSERT_EQ(std::system("mkdir -p bik"), 0);
    char hashed[64];
    // The player looks a video up by its hashed name. The empty file and the headless entry both
    // use that name, so VideoOpen finds the one and the backend finds the other.
    VideoHashedName(hashed, sizeof(hashed), "Video/Blank.bik");
    ASSERT_EQ(std::system((std::string("touch ") + hashed).c_str()), 0);
    BinkHeadlessVideo blank;
    blank.frames = 50;
    BinkHeadlessAddVideo(hashed, blank);
    ASSERT_EQ(VideoOpen("Video/Blank", "", false, false), VIDEO_PLAYING);
    for (int i = 0; i < 3; ++i) {
        g_us += 40000;
        Frame([&] { item.Render(0); });
    }
    EXPECT_TRUE(Near(150, 150, 0, 0, 0, 6)) << R(150, 150);
    EXPECT_TRUE(Near(101, 101, 0, 0, 0, 6));
    EXPECT_TRUE(Near(258, 188, 0, 0, 0, 6));
    EXPECT_TRUE(Grey(262, 150));
    EXPECT_TRUE(Grey(150, 192));
    // Faded out: the picture is gone while the video plays on.
    double none = 0;
    // A fade of 0 seconds is complete by the next draw.
    item.SetProperty("FadeOut", true, nullptr, &none, nullptr);
    g_us += 40000;
    Frame([&] { item.Render(0); });
    EXPECT_TRUE(Grey(150, 150)) << At(150, 150);
    // The fade belongs to the item alone. The player stays open until TearDown shuts it down.
    EXPECT_TRUE(VideoIsOpen());
}

} // namespace
