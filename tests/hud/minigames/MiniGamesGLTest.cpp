// The mini-game kit and prompts through OpenGL (EGL surfaceless) on a frame
// whose pixels are the virtual screen's, over a grey clear: a ring's band
// read back at chosen radii, a fast prompt's first frame at its place and
// the stick arrow on the prompted side; the press games' rings and bar, a
// shoulder-button key cap and a quick-time prompt over its flash; the ring's
// three strips and the moment game's fifteen on the recording device; the
// struggles' prompts: the mashing button at its place, the synchronised
// ring's pulse round the accepted button and stick game A's arrow. The GL
// cases are skipped where no context starts.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Timer.h"
#include "Input/IDevice/PcPad.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "Input/IDevice/InputActions.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PressGame.h"
#include "hud/minigames/QTEScorer.h"
#include "hud/minigames/SpecialSpeed.h"
#include "hud/minigames/StickPrompt.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/minigames/ButtonGames.h"
#include "hud/minigames/StickGames.h"
#include "hud/minigames/SyncGame.h"
#include "platform/d3d9/RecordingDevice.h"

#include <cmath>
#include <cstdlib>

namespace {

IDirect3DDevice9* g_mgDevice = nullptr;

struct MiniGameGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    int savedPad = 0;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
        savedPad = GetPCPadConnected();
    }
    void TearDown() override {
        CPadScorerManager::DestroyInstance();
        ShutdownScorerSystem();
        SetPCPadConnected(savedPad);
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start(bool gl) {
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/HUD/HUD2.alpha.tga' '" + Data() + "2D/HUD/HUD2.alpha.index.bmp' '" + Data() +
                                 "2D/HUD/HUDpcmg.alpha.tga' '" + Data() + "2D/HUD/HUDpcmg.alpha.index.bmp' 2D/HUD/" +
                                 " && cp -r '" + Data() + "2D/Veldane' 2D/";
        if (std::system(copy.c_str()) != 0)
            return false;
        if (gl) {
            if (!UseGL(640, 480))
                return false;
            device->SetKeepPresentedFrame(true);
        } else {
            UseRecording(640, 480);
        }
        Restore();
        g_mgDevice = device;
        GetTextureManagerHooks().device = [] { return g_mgDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        return InitScorerSystem();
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
    bool Grey(int x, int y) const {
        return std::abs(R(x, y) - 128) < 4 && std::abs(G(x, y) - 128) < 4 && std::abs(B(x, y) - 128) < 4;
    }
    bool White(int x, int y) const { return R(x, y) > 230 && G(x, y) > 230 && B(x, y) > 230; }
};

TEST_F(MiniGameGL, RingBandShowsBetweenItsRadiiFadingInward) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    Frame([] { DrawMiniGameRing(320, 240, 40, 80, 0x00FF0000u, 0xFFFF0000u); });
    const float kRad = 3.14159265f / 180;
    for (int deg : {10, 100, 200, 300}) {
        const float c = std::cos(deg * kRad), s = std::sin(deg * kRad);
        auto at = [&](float r, int* x, int* y) {
            *x = int(std::lround(320 + r * c));
            *y = int(std::lround(240 + r * s));
        };
        int x, y;
        at(30, &x, &y);
        EXPECT_TRUE(Grey(x, y)) << deg;
        at(90, &x, &y);
        EXPECT_TRUE(Grey(x, y)) << deg;
        // Opaque red at the outer edge, nearly clear at the inner one.
        at(77, &x, &y);
        EXPECT_GT(R(x, y), 225) << deg;
        EXPECT_LT(G(x, y), 30) << deg;
        at(43, &x, &y);
        EXPECT_LT(R(x, y), 150) << deg;
        EXPECT_GT(G(x, y), 105) << deg;
        int mx, my;
        at(60, &mx, &my);
        EXPECT_GT(R(mx, my), R(x, y)) << deg;
        EXPECT_LT(G(mx, my), G(x, y)) << deg;
    }
}

TEST_F(MiniGameGL, FastPromptsFirstFrameFlashesAroundTheEnlargedGlyph) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(1);
    GetWorldTimer()->Update(0.005f);
    const float place[2] = {200, 300};
    Frame([&] { CPadScorerManager::GetInstance()->DrawButtonFast(40, place, 1); });
    // The green glyph over the orange flash at the place.
    EXPECT_GT(G(200, 300), 200);
    EXPECT_LT(R(200, 300), 140);
    EXPECT_LT(B(200, 300), 140);
    // The flash shows round the glyph; nothing far from it.
    int orange = 0;
    for (int d = 4; d <= 8; ++d)
        for (int p : {200 - d, 200 + d - 1})
            if (R(p, 300) > 200 && G(p, 300) > 110 && G(p, 300) < 220 && B(p, 300) < 100)
                ++orange;
    EXPECT_GT(orange, 0);
    EXPECT_TRUE(Grey(200, 330));
    EXPECT_TRUE(Grey(230, 300));
    // Without a pad the glyph gives way: no green at the place.
    SetPCPadConnected(0);
    Frame([&] { CPadScorerManager::GetInstance()->DrawButtonFast(40, place, 1); });
    EXPECT_LT(G(200, 300), 230);
    EXPECT_GT(R(200, 300), 150);
}

TEST_F(MiniGameGL, StickArrowShowsOnThePromptedSide) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(0);
    GetWorldTimer()->Update(0.5f);
    const float place[2] = {320, 240};
    Frame([&] { CPadScorerManager::GetInstance()->ShowStickRight(place, false, 0); });
    // 25 x 0.9 to the right: white there, grey at the other sides.
    EXPECT_TRUE(White(342, 240));
    EXPECT_TRUE(Grey(297, 240));
    EXPECT_TRUE(Grey(320, 217));
    EXPECT_TRUE(Grey(320, 263));
    EXPECT_TRUE(Grey(320, 240));
    Frame([&] { CPadScorerManager::GetInstance()->ShowStickUp(place, false, 0); });
    // Up's arrow stands below the centre.
    EXPECT_TRUE(White(320, 262));
    EXPECT_TRUE(Grey(320, 217));
}

TEST_F(MiniGameGL, RingIsThreeStripsOfSixtyTrianglesOnTheRecordingDevice) {
    ASSERT_TRUE(Start(false));
    ASSERT_NE(Control(), nullptr);
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    Control()->ClearDraws();
    DrawMiniGameRing(320, 240, 40, 80, 0x00FFFFFFu, 0xFFFFFFFFu);
    EndVertexBatch();
    cache->EndScene();
    int strips = 0;
    for (const RecordedDraw& d : Control()->Draws())
        if (d.type == D3DPT_TRIANGLESTRIP && d.primCount == 60)
            ++strips;
    EXPECT_EQ(strips, 3);
    EXPECT_EQ(Control()->InvalidCalls(), 0);
}

void Quiet(cAbstractFile*) {}

// The moment game 0.97 s into its second: the moving ring has shrunk to 35
// pixels, the target band glows white at 120, the shade between them darkens.
struct PressGL : MiniGameGL {
    void TearDown() override {
        PressMomentGameCallback().Clear();
        PressSpeedGameCallback().Clear();
        GetPressGameVars() = saved;
        GetMiniGameVars().PressGameType = 0;
        MiniGameGL::TearDown();
    }
    PressGameVars saved = GetPressGameVars();
};

TEST_F(PressGL, MomentRingsNearTheWindowsEnd) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    GetWorldTimer()->Update(2.0f);
    PressMomentGameCallback().SetNative(&Quiet);
    GetPressGameVars().PressMomentGameStartTime = GetWorldTimer()->GetRealTime() - 0.97f;
    GetMiniGameVars().PressGameType = 0;
    cPressGameScorer game;
    Frame([&] { game.Render(0); });
    EXPECT_TRUE(White(320 + 118, 240));
    EXPECT_TRUE(White(320, 240 - 118));
    EXPECT_TRUE(White(320 - 118, 240));
    // The shade between the rings: darker than the clear grey.
    EXPECT_LT(R(320 + 75, 240), 110);
    EXPECT_GT(R(320 + 75, 240), 70);
    EXPECT_TRUE(Grey(320 + 160, 240));
    EXPECT_TRUE(Grey(320, 240));
}

TEST_F(PressGL, SpeedBarSplitsAtThePosition) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(1);
    PressSpeedGameCallback().SetNative(&Quiet);
    PressGameVars& v = GetPressGameVars();
    v.PressSpeedGameShowBar = 1;
    v.PressSpeedAcceleration = 0;
    v.PressSpeedGamePos = 0.25f;
    GetMiniGameVars().PressGameType = 1;
    cPressGameScorer game;
    GetScorerLayer(0)->step = 0;
    Frame([&] { game.Render(0); });
    // Green to 160 + 79, red on to 476, a white frame round both.
    EXPECT_GT(G(200, 405), 200);
    EXPECT_LT(R(200, 405), 60);
    EXPECT_GT(R(300, 405), 200);
    EXPECT_LT(G(300, 405), 60);
    EXPECT_GT(R(470, 405), 200);
    EXPECT_TRUE(White(300, 398));
    EXPECT_TRUE(White(300, 413));
    EXPECT_TRUE(Grey(300, 420));
    EXPECT_TRUE(Grey(490, 405));
}

TEST_F(MiniGameGL, SpecialSpeedKeyCapOverItsBacking) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    CSpecialSpeedMiniGame game;
    CSpecialSpeedMiniGame::LogicPos = 0.5f;
    GetScorerLayer(0)->time = 0;
    // At time 0 the left cap sits low (215, 400), covering its backing but for
    // the backing's right edge; the right cap sits high (365, 395).
    Frame([&] { game.Draw(0); });
    EXPECT_TRUE(White(220, 403));
    EXPECT_LT(R(268, 410), 30);
    EXPECT_TRUE(White(380, 398));
    EXPECT_LT(R(418, 412), 30);
    EXPECT_TRUE(Grey(240, 425));
    // The bar: red then green, split at the middle.
    EXPECT_GT(G(260, 354), 200);
    EXPECT_GT(R(360, 354), 200);
    EXPECT_LT(G(360, 354), 60);
}

TEST_F(MiniGameGL, QuickTimeUpPromptOverItsFlash) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(0);
    const int set = GetCurrentActionSet();
    ASSERT_TRUE(SetCurrentActionSet(ACTIONSET_INACTIVE));
    cQTEScorer qte;
    qte.QTELaunchSequence("U");
    // A time at which the flash is opaque.
    GetWorldTimer()->SetTime(512.0f + 1.5f / 1024.0f);
    Frame([&] { qte.Render(0); });
    SetCurrentActionSet(set);
    // Up's picture (cyan, 16 pixels) at (320, 100) over the white flash (32).
    EXPECT_LT(R(320, 100), 40);
    EXPECT_GT(G(320, 100), 215);
    EXPECT_GT(B(320, 100), 215);
    EXPECT_TRUE(White(332, 100));
    EXPECT_TRUE(White(320, 112));
    EXPECT_TRUE(Grey(350, 100));
    EXPECT_TRUE(Grey(320, 240));
}

TEST_F(PressGL, MomentDrawsFiveRingsOnTheRecordingDevice) {
    ASSERT_TRUE(Start(false));
    ASSERT_NE(Control(), nullptr);
    PressMomentGameCallback().SetNative(&Quiet);
    GetPressGameVars().PressMomentGameStartTime = GetWorldTimer()->GetRealTime() - 0.5f;
    GetMiniGameVars().PressGameType = 0;
    cPressGameScorer game;
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    Control()->ClearDraws();
    game.Render(0);
    EndVertexBatch();
    cache->EndScene();
    int strips = 0;
    for (const RecordedDraw& d : Control()->Draws())
        if (d.type == D3DPT_TRIANGLESTRIP && d.primCount == 60)
            ++strips;
    EXPECT_EQ(strips, 15);
    EXPECT_EQ(Control()->InvalidCalls(), 0);
}

// A world with one walking character "Hero" playing "Dance" (2 s at 25).
struct StruggleGL : MiniGameGL {
    void SetUp() override {
        MiniGameGL::SetUp();
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* k = RegisterActClass("StruggleGL");
        k->DefAction = k->CreateAction("Relax");
        for (const char* name : {"Relax", "Dance"}) {
            cActionMove* a = k->FindAction(name) ? k->FindAction(name) : k->CreateAction(name);
            a->AnmTotalTime = 2.0f;
            a->AnmFPS = 25.0f;
            a->isLoop = true;
        }
        hero = static_cast<cWalkCharEntity*>(world->CreateEntity("Hero", 0, 0, 0, EntityType::WalkChar));
        hero->SetActClass("StruggleGL");
    }
    void TearDown() override {
        CSynchronizedGameScorer().Reset();
        CPressAccumulationScorer().Stop();
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        MiniGameGL::TearDown();
    }
    bool Near(float x, float y, bool white) const {
        const int px = int(std::lround(x)), py = int(std::lround(y));
        return white ? White(px, py) : !Grey(px, py);
    }
    cWorld* world = nullptr;
    cWalkCharEntity* hero = nullptr;
};

TEST_F(StruggleGL, MashingPromptShowsAtTheMainButtonsPlace) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(1);
    GetWorldTimer()->Update(0.005f);
    CPressAccumulationScorer game;
    CPressAccumulationScorer::EntityName = "Hero";
    CPressAccumulationScorer::GameState = CPressAccumulationScorer::STATE_CHARGING;
    float main[2], area[2];
    GetMiniGameButtonPos(main, 0);
    GetMiniGameButtonPos(area, 1);
    Frame([&] { game.DrawPrompt(0); });
    EXPECT_TRUE(Near(main[0], main[1], false));
    EXPECT_TRUE(Grey(int(area[0]), int(area[1])));
    EXPECT_TRUE(Grey(320, 240));
}

TEST_F(StruggleGL, SyncRingPulsesRoundTheAcceptedButtonWithItsGlyph) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(1);
    GetWorldTimer()->Update(0.005f);
    CSynchronizedGameScorer game;
    sSyncGameState& g = GetSyncGameState();
    g.EntityName = "Hero";
    g.showBar = true;
    g.enabled = true;
    g.shift = 0;
    hero->GetActCtrl()->PlayAction("Dance", true, 0);
    hero->GetActCtrl()->SetChannelTime(0, 1.0f, false);
    // Kind 0 takes the area button: its ring and glyph at button 1's place.
    game.AddSyncEvent(0, 10, 40, true, "", 0);
    float area[2], main[2];
    GetMiniGameButtonPos(area, 1);
    GetMiniGameButtonPos(main, 0);
    auto ring = [&](float t) {
        GetScorerLayer(0)->time = t;
        Frame([&] { game.DrawPrompt(0); });
        // Near the inner edge of the band, left of the glyph.
        return R(int(area[0]) - 14, int(area[1]));
    };
    const int bright = ring(0.0f); // alpha 255 at the inner edge
    const int dim = ring(0.125f);  // alpha 127
    EXPECT_GT(bright, dim + 20);
    EXPECT_GT(dim, 128);
    EXPECT_TRUE(Near(area[0], area[1], false));
    EXPECT_TRUE(Grey(int(area[0]) - 60, int(area[1])));
    EXPECT_TRUE(Grey(int(main[0]), int(main[1])));
}

TEST_F(StruggleGL, StickGameAShowsTheUpArrowBelowItsPlace) {
    if (!Start(true))
        GTEST_SKIP() << "no OpenGL context";
    SetPCPadConnected(0);
    GetWorldTimer()->Update(0.5f);
    CStickGameScorerA game;
    GetStickGameState().phase = true;
    GetStickGameState().fade = 1;
    Frame([&] { game.DrawHint(); });
    EXPECT_TRUE(White(320, 422));
    EXPECT_TRUE(Grey(320, 377));
}

} // namespace
