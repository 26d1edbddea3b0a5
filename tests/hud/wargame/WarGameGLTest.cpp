// The war game's life bars through OpenGL (EGL surfaceless) over a grey
// clear, under a fixed camera: while "Parry" is held, a piece at full energy
// shows a green bar and one at half energy a yellow bar half as long, each
// over its piece; without "Parry", with no energy set or no maximum, nothing.
// Skipped where no OpenGL context starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/wargame/WarGame.h"

#include <cstdlib>
#include <string>

namespace {

IDirect3DDevice9* g_wgDevice = nullptr;

struct WarGameGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    cInputAction* parry = nullptr;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/"; }
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
        parry = FindAction("Walk", "Parry");
        ASSERT_NE(parry, nullptr);
    }
    void TearDown() override {
        parry->current[0] = 0;
        WarGameManager::Close();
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
                                 "2D/HUD/HUD.alpha.tga' '" + Data() + "2D/HUD/HUD.alpha.index.bmp' '" + Data() +
                                 "2D/HUD/HUDNoise.bmp' '" + Data() + "2D/HUD/HUD2.alpha.tga' '" + Data() +
                                 "2D/HUD/HUD2.alpha.index.bmp' 2D/HUD/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_wgDevice = device;
        GetTextureManagerHooks().device = [] { return g_wgDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        M4D view, projection;
        MatrixIdentity(&view);
        MatrixPerspectiveFov(&projection, 1.5707964f, 640.0f / 480.0f, 1.0f, 10000.0f);
        SetCameraMatrices(view, projection);
        return true;
    }
    // Two pieces: the first 160 units left of the view's axis, the second
    // 160 right, their bars' points 250 units ahead.
    void Frame(float second) {
        WarGameManager* game = WarGameManager::GetInstance();
        game->Init(V3D(-2000, 0, -2000), 64); // the board far off: only the two pieces matter
        cPiece* a = game->GetTopPlayer()->Pieces[0];
        cPiece* b = game->GetBottomPlayer()->Pieces[0];
        for (cGamePlayer* p : {game->GetTopPlayer(), game->GetBottomPlayer()})
            for (cPiece* piece : p->Pieces)
                piece->iEnergy = -1; // unset: no bar
        a->v3Pos = V3D(-160, 0, 370);
        b->v3Pos = V3D(160, 0, 370);
        a->iEnergy = a->iMaxEnergy = 80;
        b->iMaxEnergy = 80;
        b->iEnergy = int(80 * second);
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
        game->UpdatePlayers();
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    int R(int x, int y) const { return (pixels[y * w + x] >> 16) & 0xFF; }
    int G(int x, int y) const { return (pixels[y * w + x] >> 8) & 0xFF; }
    int B(int x, int y) const { return pixels[y * w + x] & 0xFF; }
    bool Grey(int x, int y) const { return R(x, y) == 128 && G(x, y) == 128 && B(x, y) == 128; }
    // The pixels of one colour on the row through the bars: how many, the first.
    int Run(int from, int to, bool (*colour)(int, int, int), int* first) const {
        int n = 0;
        *first = -1;
        for (int x = from; x < to; ++x)
            if (colour(R(x, 240), G(x, 240), B(x, 240))) {
                ++n;
                *first = *first < 0 ? x : *first;
            }
        return n;
    }
};

bool GreenBar(int r, int g, int b) {
    return g > 200 && r < 60 && b < 60;
}
bool YellowBar(int r, int g, int b) {
    return r > 200 && g > 200 && b < 60;
}

TEST_F(WarGameGL, LifeBarsShowTheirRatioOverTheirPiecesWhileParryIsHeld) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    parry->current[0] = 1;
    Frame(0.5f);
    int greenFirst = -1, yellowFirst = -1;
    const int full = Run(0, 320, GreenBar, &greenFirst);
    const int half = Run(320, 640, YellowBar, &yellowFirst);
    ASSERT_GT(full, 8) << "the full bar over the left piece";
    ASSERT_GT(half, 4) << "the half bar over the right piece";
    // the outline, in the bar's colour, adds its ends to the half bar's count
    EXPECT_NEAR(float(half) / float(full), 0.5f, 0.1f) << full << " " << half;
    // each bar starts a quarter of its frame's texel width (at scale 1 this
    // near) left of its point's projection
    ScreenPoint left, right;
    float depth = 0;
    ASSERT_TRUE(ProjectToScreen(V3D(-160, 0, 250), &left, &depth, true));
    ASSERT_TRUE(ProjectToScreen(V3D(160, 0, 250), &right, &depth, true));
    int frameW = 0, frameH = 0;
    ASSERT_TRUE(GetHudSprite()->GetFrameRect(103, &frameW, &frameH));
    EXPECT_NEAR(float(greenFirst), left.x - float(frameW) / 4, 2.0f);
    EXPECT_NEAR(float(yellowFirst), right.x - float(frameW) / 4, 2.0f);
    EXPECT_TRUE(Grey(320, 200)) << "nothing between and above";

    // a fifth of the energy: red; a piece without a maximum or without energy: nothing
    Frame(0.2f);
    int redFirst = -1;
    EXPECT_GT(Run(
                  320, 640, [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; }, &redFirst),
              2);
    WarGameManager* game = WarGameManager::Find();
    game->GetBottomPlayer()->Pieces[0]->iMaxEnergy = 0;
    game->GetTopPlayer()->Pieces[0]->iEnergy = -1;
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
    game->UpdatePlayers();
    EndVertexBatch();
    cache->EndScene();
    device->Present();
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    int drawn = 0;
    for (int x = 0; x < 640; ++x)
        drawn += Grey(x, 240) ? 0 : 1;
    EXPECT_EQ(drawn, 0);
}

TEST_F(WarGameGL, NoLifeBarsWithoutParry) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    parry->current[0] = 0.4f;
    Frame(1.0f);
    int drawn = 0;
    for (int x = 0; x < 640; ++x)
        drawn += Grey(x, 240) ? 0 : 1;
    EXPECT_EQ(drawn, 0);
}

} // namespace
