// Text through OpenGL (EGL surfaceless): a line in a sample font style,
// drawn with its shadow over a grey frame, reads back glyph pixels of its
// colour inside the box the style measures, and the shadow one pixel right
// and down. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/Screen2D.h"

#include <cstdlib>

namespace {

IDirect3DDevice9* g_device = nullptr;

struct TextGL : RenderCoreTest {
    void TearDown() override {
        CloseFonts();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
};

bool Red(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 200 && g < 90 && b < 90;
}

bool Dark(uint32_t p) {
    return ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40;
}

} // namespace

TEST_F(TextGL, StyledLineShowsItsColourInsideItsBoxAndItsShadowBelowRight) {
    const std::string copy =
        "mkdir -p 2D bmp && cp -r '" + SourceData() + "2D/Fonts' 2D/ && cp -r '" + SourceData() + "bmp/fnt' bmp/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    if (!UseGL(640, 480))
        GTEST_SKIP() << "no OpenGL context";
    device->SetKeepPresentedFrame(true);
    Restore();
    g_device = device;
    GetTextureManagerHooks().device = [] { return g_device; };
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
    SetTextureNameTemplates(none);
    const float savedAspect = GetRenderVars().CameraAspectRatio;
    GetRenderVars().CameraAspectRatio = 640.0f / 480.0f; // virtual pixels are frame pixels
    SetVirtualScreenSize(640, 480);
    GetRenderVars().CameraAspectRatio = savedAspect;
    InitFonts();
    CFont2D* style = GetFontByName("HoratioBig");
    ASSERT_NE(style, nullptr);
    ASSERT_GT(style->GetGlyphFont()->texWidth, 0);

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1, 0));
    style->PrintfShadow(100, 100, 0xFFFF0000u, "HHHH");
    EndVertexBatch();
    cache->EndScene();
    device->Present();
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    ASSERT_EQ(w, 640u);

    float at[2], size[2];
    style->PrintfBox(at, size, 100, 100, "HHHH");
    ASSERT_GT(size[0], 4);
    int red = 0, outside = 0, dark = 0, darkBelowRight = 0;
    for (uint32_t y = 1; y < h; ++y) {
        for (uint32_t x = 1; x < w; ++x) {
            const uint32_t p = pixels[y * w + x];
            if (Red(p)) {
                ++red;
                if (x + 1 < at[0] || x > at[0] + size[0] + 1 || y + 1 < at[1] || y > at[1] + size[1] + 1)
                    ++outside;
            } else if (Dark(p)) {
                ++dark;
                if (Red(pixels[(y - 1) * w + x - 1]))
                    ++darkBelowRight;
            }
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(dark, 0);
    // the shadow shows where the text does not cover it: right of and below the glyphs' strokes
    EXPECT_GT(darkBelowRight * 2, dark);
}
