// Through OpenGL (EGL surfaceless) over a blue clear: the render item shows
// the captured frame (target 11), whole without a shader filter and cropped
// to the capture's aspect with one; a scene picture half-way through its
// fade-in lies half over the clear; the book scene's picture (target 23)
// grey under its mask. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/Screen2D.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/BookSceneScorer.h"
#include "hud/items/RenderScorer.h"
#include "hud/items/TransitionScorer.h"

#include <cstdlib>
#include <memory>

namespace {

IDirect3DDevice9* g_captureDevice = nullptr;

struct CaptureGL : RenderCoreTest {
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
        ShutdownScorerSystem();
        // The book scene's preset lives in the environment manager.
        DeleteEnvironmentPresetManager();
        GetHudShellHooks() = sHudShellHooks();
        GetTransitionVars() = TransitionVars();
        GetScorerVars() = ScorerVars();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start() {
        const std::string copy = "mkdir -p 2D/Scenes && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/Scenes/CryptPicture2.alpha.tga' 2D/Scenes/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_captureDevice = device;
        GetTextureManagerHooks().device = [] { return g_captureDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        return InitScorerSystem();
    }
    // The captured frame: target 11 green with its left quarter red.
    bool FillCapture() {
        CRenderTarget* t = g_pRenderFrame ? g_pRenderFrame->GetTarget(11) : nullptr;
        if (!t || !cache->BeginScene())
            return false;
        t->Activate();
        bool cleared = ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1, 0);
        D3DVIEWPORT9 vp;
        cache->GetViewport(&vp);
        vp.Width /= 4;
        cache->SetViewport(vp);
        cleared = ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0) && cleared;
        cache->EndScene();
        return cleared;
    }
    template <class Draw> void Frame(Draw draw) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0));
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
};

TEST_F(CaptureGL, RenderItemShowsTheCaptureWholeOrCroppedToItsAspect) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(FillCapture());
    auto* item = dynamic_cast<cRenderScorer*>(GetScorerLayer(0)->NewItem("Shot", "Render", true, true));
    ASSERT_NE(item, nullptr);
    CSprite2D* sprite = item->GetSprite();
    auto square = [&] {
        sprite->unitSize = 1;
        sprite->scaleX = sprite->scaleY = 200;
        sprite->pivotX = sprite->pivotY = 0.5f;
    };
    auto red = [&](int x) { return R(x, 240) > 230 && G(x, 240) < 20 && B(x, 240) < 20; };
    auto green = [&](int x) { return G(x, 240) > 230 && R(x, 240) < 20 && B(x, 240) < 20; };
    // Without a filter the item takes its x scale from the captured aspect
    // (at least the screen's width): the whole capture, its red quarter at
    // the left of the screen.
    square();
    Frame([&] { item->Render(0); });
    EXPECT_GE(sprite->scaleX, 640.0f);
    EXPECT_TRUE(red(80)) << R(80, 240) << " " << G(80, 240) << " " << B(80, 240);
    EXPECT_TRUE(green(400));

    // With a filter and the capture twice as wide as the camera's view, only
    // the middle half shows: no red.
    GetHudShellHooks().menuState = [](sHudMenuState* out) {
        *out = sHudMenuState();
        return true;
    };
    int mask = SPR2D_FILTER_DESATURATE;
    item->SetProperty("ShaderFilterMask", true, nullptr, nullptr, &mask);
    square();
    GetRenderVars().PhysicalAspectRatio = 0.5f * GetRenderVars().CameraAspectRatio;
    Frame([&] { item->Render(0); });
    for (int x : {225, 260, 320, 380, 415})
        EXPECT_TRUE(green(x)) << x << ": " << R(x, 240) << " " << G(x, 240) << " " << B(x, 240);
    EXPECT_GT(B(200, 240), 240) << "the clear beside the square";
}

TEST_F(CaptureGL, ScenePictureHalfWayThroughItsFadeInLiesHalfOverTheClear) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_TRUE(SetCurrentActionSet(FindActionSet("Walk")));
    ApplyPendingActionSet();
    GetTransitionVars().PicPath = "2D/Scenes/CryptPicture2.alpha.tga";
    auto item = std::make_unique<cTransitionScorer>();
    const float zero[4] = {0, 0, 0, 0};
    item->Appear(1, 0, zero, zero, false, 10240);
    item->Advance(0.5f);
    const int alpha = int(item->Main()->colour >> 24);
    EXPECT_NEAR(alpha, 127, 2);
    Frame([&] { item->Advance(0); });
    // The orange picture (240, 140, 30) over the blue clear at about half.
    const float a = float(alpha) / 255.0f;
    EXPECT_NEAR(R(320, 240), 240 * a, 8);
    EXPECT_NEAR(G(320, 240), 140 * a, 8);
    EXPECT_NEAR(B(320, 240), 30 * a + 255 * (1 - a), 8);
}

// The book picture in target 23 (red) composited over the item's rectangle
// (100, 100)-(300, 300) through the sample's mask: grey (red's luminance)
// in the middle, where the mask is opaque; the blue clear in the rectangle's
// corner, where the mask is clear, and outside the rectangle. Without the
// mask file nothing is drawn.
TEST_F(CaptureGL, BookScenePictureShowsGreyInsideItsMaskOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    CRenderTarget* picture = g_pRenderFrame ? g_pRenderFrame->GetTarget(23) : nullptr;
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(cache->BeginScene());
    picture->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0));
    picture->Resolve();
    cache->EndScene();
    {
        std::unique_ptr<cBookSceneScorer> none(new cBookSceneScorer);
        EXPECT_EQ(none->mask, nullptr);
        EXPECT_FALSE(none->Composite()) << "no mask file: nothing drawn";
    }
    ASSERT_EQ(std::system(("mkdir -p 2D/Menu/dds && cp '" + Data() + "2D/Menu/dds/PiPMask.alpha.dds' 2D/Menu/dds/").c_str()),
              0);
    std::unique_ptr<cBookSceneScorer> book(new cBookSceneScorer);
    ASSERT_NE(book->maskDevice, nullptr);
    book->x = book->y = 100;
    book->w = book->h = 200;
    bool drawn = false;
    Frame([&] { drawn = book->Composite(); });
    ASSERT_TRUE(drawn);
    // 200 x 200 units on the 640 x 480 frame: the middle at (200, 200)
    EXPECT_NEAR(R(200, 200), 76, 3) << G(200, 200) << " " << B(200, 200);
    EXPECT_NEAR(G(200, 200), 76, 3);
    EXPECT_NEAR(B(200, 200), 76, 3);
    EXPECT_EQ(B(104, 104), 255) << "the rectangle's corner, outside the mask";
    EXPECT_EQ(R(104, 104), 0);
    EXPECT_EQ(B(350, 200), 255) << "outside the rectangle";
    // a device reset takes the mask away and brings it back
    BookScene_InvalidateDeviceObjects();
    EXPECT_EQ(book->mask, nullptr);
    BookScene_RestoreDeviceObjects();
    EXPECT_NE(book->maskDevice, nullptr);
}

} // namespace
