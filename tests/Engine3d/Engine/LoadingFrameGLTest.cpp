// A loading-tick frame through OpenGL (EGL, surfaceless): the sample level's
// loading picture fills the frame with its colours, and the frame-counter
// line of the statistics overlay leaves text pixels where it stands. Skipped
// where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool Near(uint32_t p, int r, int g, int b) {
    return std::abs(int((p >> 16) & 0xFF) - r) < 12 && std::abs(int((p >> 8) & 0xFF) - g) < 12 &&
           std::abs(int(p & 0xFF) - b) < 12;
}

struct LoadingFrameGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "mkdir -p bmp 2D && cp -r '" + SourceData() + "bmp/vsh' '" + SourceData() +
                          "bmp/fnt' bmp/ &&" + " cp -r '" + SourceData() + "2D/Fonts' '" + SourceData() +
                          "2D/Loading' 2D/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

TEST_F(LoadingFrameGL, TheLoadingPictureAndTheFrameLineReadBack) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    // the texture manager as the program wires it, before the fonts load
    GetTextureManagerHooks().device = []() -> IDirect3DDevice9* {
        return GetMotorApp() ? GetMotorApp()->GetDevice() : nullptr;
    };
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
    SetTextureNameTemplates(none);
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        setenv("DUSKMIRE_RENDER", "recording", 1);
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    EngineAppVars saved = GetEngineAppVars();
    GetEngineAppVars().R_ShowFrame = 1;

    ShowSplashScreen("2D/Loading/Levels/Menu.dds");
    ASSERT_TRUE(BackgroundPictureLoaded());
    DrawLoadingTickFrame();

    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    ASSERT_GT(w, 0u);
    // the picture: its band across the middle, its base colour above it
    EXPECT_TRUE(Near(pixels[(h / 2) * w + w / 2], 140, 220, 140)) << std::hex << pixels[(h / 2) * w + w / 2];
    EXPECT_TRUE(Near(pixels[(h / 4) * w + w / 2], 30, 110, 40)) << std::hex << pixels[(h / 4) * w + w / 2];
    // the frame line at (200, 0) of the virtual screen: light text over the dark picture
    int text = 0;
    for (uint32_t y = 0; y < h * 12 / 480; ++y)
        for (uint32_t x = w * 200 / 640; x < w * 420 / 640; ++x) {
            uint32_t p = pixels[y * w + x];
            if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150)
                ++text;
        }
    EXPECT_GT(text, 10);
    int textElsewhere = 0;
    for (uint32_t y = h / 8; y < h / 4; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = pixels[y * w + x];
            if (((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150)
                ++textElsewhere;
        }
    EXPECT_EQ(textElsewhere, 0);

    GetEngineAppVars() = saved;
    ReleaseSplashPictures();
    CloseEngine3D();
    FreeAllTextures();
    GetTextureManagerHooks() = TextureManagerHooks();
    SetMaterialTextureHooks(MaterialTextureHooks());
    setenv("DUSKMIRE_RENDER", "recording", 1);
}

} // namespace
