// The puzzle items through OpenGL (EGL surfaceless) on a frame whose pixels
// are the virtual screen's, over a grey clear, with the sample pictures: the
// gong's left bar in green to the envelope's width, the music strip's new
// colour on its right part, a roller's window on its set-up symbol with the
// first blinking roller's highlight, and the solved panel's highlighted runes.
// Skipped where no OpenGL context starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "World/World.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/PuzzleScorers.h"

#include <cstdlib>

namespace {

IDirect3DDevice9* g_puzzleDevice = nullptr;

void SetF(const char* name, float v) {
    static_cast<cFGvar*>(FindGvar(name))->SetValue(v);
}
void SetI(const char* name, int v) {
    static_cast<cIGvar*>(FindGvar(name))->SetValue(v);
}

struct PuzzleGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    cWorld* world = nullptr;
    cScorerItem* item = nullptr;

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
        delete world;
        SetWorld(nullptr);
        ShutdownScorerSystem();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start(const char* kind) {
        const std::string copy = "mkdir -p 2D && cp -r '" + Data() + "2D/Puzzles' 2D/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_puzzleDevice = device;
        GetTextureManagerHooks().device = [] { return g_puzzleDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        world = new cWorld;
        SetWorld(world);
        world->SetPlayerSlot(0, new cEntity("Kestrel", 0, 0, 0));
        item = NewPuzzleItem(kind);
        return item != nullptr;
    }
    void Set(const char* name, const char* file) { item->SetProperty(name, true, &file, nullptr, nullptr); }
    void Set(const char* name, int v) { item->SetProperty(name, true, nullptr, nullptr, &v); }
    void Frame() {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
        item->Render(0);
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
};

TEST_F(PuzzleGL, GongBarIsGreenToTheEnvelopesWidth) {
    if (!Start("GongSlider"))
        GTEST_SKIP() << "no OpenGL context";
    Set("File", "2D/Puzzles/Gong.alpha.tga");
    double one = 1;
    item->SetProperty("GongTime", true, nullptr, &one, nullptr);
    // A quarter second into the swell: the bar (36 pixels wide) shows half,
    // from 302 to the centre.
    SetF("LeftGongTimer", 0.25f);
    Frame();
    for (int x : {304, 310, 316}) {
        EXPECT_GT(G(x, 398), 220) << x;
        EXPECT_LT(R(x, 398), 40) << x;
    }
    // Left of it the dark backdrop; the right bar is not drawn.
    EXPECT_LT(G(298, 398), 60);
    EXPECT_LT(G(326, 398), 60);
    EXPECT_TRUE(Grey(270, 398));
}

TEST_F(PuzzleGL, MusicStripShowsTheNewColourOnItsRightPart) {
    if (!Start("MusicBoxSlider"))
        GTEST_SKIP() << "no OpenGL context";
    Set("File1", "2D/Puzzles/MusicScore.alpha.tga");
    Set("File2", "2D/Puzzles/MusicFrame.alpha.tga");
    Set("IgnoreTimer", 1);
    float c[4] = {255, 0, 0, 255};
    item->VectorProperty("NewColor", true, &c[0], &c[1], &c[2], &c[3]);
    // Halfway through the sweep: the right half of the 64-pixel strip (288
    // to 352, from y 400) is red, the left half white.
    SetF("MusicBoxNewSpriteTexMinX.Value", 0.25f);
    Frame();
    EXPECT_GT(R(340, 406), 220);
    EXPECT_LT(G(340, 406), 40);
    EXPECT_GT(G(300, 406), 220);
    EXPECT_GT(B(300, 406), 220);
    EXPECT_TRUE(Grey(360, 406));
    EXPECT_TRUE(Grey(300, 420));
}

TEST_F(PuzzleGL, RollerWindowShowsItsSymbolAndOnlyTheFirstBlinkingRollerGlows) {
    if (!Start("EclipseSlider"))
        GTEST_SKIP() << "no OpenGL context";
    const char* files[5] = {"EclipsePanel", "EclipseRollerA", "EclipseRollerB", "EclipseRollerC", "EclipseHighlight"};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "File" + std::to_string(i + 1);
        Set(name.c_str(), ("2D/Puzzles/" + std::string(files[i]) + ".alpha.tga").c_str());
    }
    Set("InitA", 3);
    Set("InitB", 1);
    Set("Setup", 1);
    Set("BlinkingB", 1);
    Set("BlinkingC", 1);
    Frame();
    // Roller A at (48, 380), symbol 3: red 24, green 231; B at (111, 380),
    // symbol 1: red 8, green 247, blue 80.
    EXPECT_NEAR(R(54, 383), 24, 3);
    EXPECT_NEAR(G(54, 383), 231, 3);
    EXPECT_NEAR(B(54, 383), 40, 3);
    EXPECT_NEAR(R(116, 383), 8, 3);
    EXPECT_NEAR(B(116, 383), 80, 3);
    // The highlight's left edge beside roller B, not beside C (layer clock 0:
    // full alpha).
    EXPECT_GT(R(98, 379) + G(98, 379) + B(98, 379), 700);
    EXPECT_TRUE(Grey(160, 379));
    SetI("EclipseBlinkingB", 0);
    SetI("EclipseBlinkingC", 0);
}

TEST_F(PuzzleGL, SolvedPanelShowsItsRunesHighlighted) {
    if (!Start("PanSlider"))
        GTEST_SKIP() << "no OpenGL context";
    Set("File", "2D/Puzzles/Runes.alpha.tga");
    PanMainPos.LocalPos[0] = -60;
    PanMainPos.LocalPos[1] = -20;
    cScorerPos* slots[5] = {&PanFirstRunePos, &PanSecondRunePos, &PanThirdRunePos, &PanFourthRunePos, &PanFifthRunePos};
    for (int j = 0; j < 5; ++j) {
        slots[j]->LocalPos[0] = -52.0f + 20.0f * float(j);
        slots[j]->LocalPos[1] = -8;
    }
    auto* pan = static_cast<cPanSliderScorer*>(item);
    Set("PlayingPuzzle", 1);
    for (int j = 1; j <= 4; ++j) {
        Set("NumSlot", j);
        Set("NumIndexInSlot", j);
    }
    pan->slotFlashTime = 0;
    Frame();
    // Slot 1 at (268, 232), 16 pixels square: its slate rune, not highlighted.
    EXPECT_NEAR(R(280, 236), 60, 3);
    EXPECT_NEAR(B(280, 236), 120, 3);
    Set("NumSlot", 5);
    Set("NumIndexInSlot", 5);
    ASSERT_TRUE(pan->solved);
    Frame();
    for (int j = 0; j < 5; ++j) {
        const int x = 280 + 20 * j;
        EXPECT_GT(R(x, 236), 240) << j;
        EXPECT_GT(G(x, 236), 215) << j;
        EXPECT_LT(B(x, 236), 60) << j;
    }
    for (cScorerPos* p : slots)
        p->LocalPos[0] = p->LocalPos[1] = 0;
    PanMainPos.LocalPos[0] = PanMainPos.LocalPos[1] = 0;
}

} // namespace
