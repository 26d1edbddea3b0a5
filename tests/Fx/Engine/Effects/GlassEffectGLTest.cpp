// The breakable glass as the player sees it, drawn on OpenGL (EGL
// surfaceless) through the sample glass file: a pane before a coloured
// background tints it, and once a shot has broken it and the pieces have
// flown for two seconds the background shows again at the impact. Skipped
// where no OpenGL context starts.
#include "EffectsGLFixture.h"
#include "Fx/Engine/Effects/EffectGlass.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"

#include <cstdlib>

using namespace Effects;

namespace {

constexpr uint32_t kBackground = 0x3060A0u;

struct GlassGL : EffectsGLTest {
    // The view centred on the test layout's first pane (x -400..-300, y
    // 200..300), a hundred units to a half screen.
    bool Start() {
        clearColour = 0xFF000000u | kBackground;
        view.m[12] = 350;
        view.m[13] = -250;
        projection.m[0] = projection.m[5] = 0.01f;
        projection.m[10] = 0.001f;
        projection.m[14] = 0.5f;
        return StartEffects();
    }
    uint32_t Pixel(uint32_t x, uint32_t y) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        return device->GetPresentedFrame(&w, &h, &pixels) ? pixels[y * w + x] & 0xFFFFFFu : 0xDEADBEEFu;
    }
};

} // namespace

TEST_F(GlassGL, APaneTintsTheBackgroundUntilAShotBreaksItAway) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    const std::string copy = "mkdir -p FX && cp -r '" + SourceData() + "FX/Glass' FX/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    ASSERT_TRUE(fx->InitEffect("EFFECT_GLASS", 1, ""));
    ASSERT_TRUE(fx->BeginEffect("EFFECT_GLASS", "glass", "FX/Glass/Glass.ps.xml")) << log;
    ASSERT_TRUE(fx->EffectSet("EFFECT_GLASS", "glass", "Build"));

    Frame(0.05f);
    EXPECT_EQ(Pixel(32, 4), kBackground) << "above the pane";
    const int impact[4][2] = {{32, 32}, {30, 33}, {34, 31}, {31, 30}};
    for (const auto& p : impact)
        EXPECT_NE(Pixel(uint32_t(p[0]), uint32_t(p[1])), kBackground)
            << "the glass tints what lies behind it " << std::hex << Pixel(uint32_t(p[0]), uint32_t(p[1])) << "\n"
            << log;

    ASSERT_TRUE(fx->EffectSet("EFFECT_GLASS", "glass", "TryToBreak_Proyectile (-350,250,-100),(-350,250,100)"));
    for (int i = 0; i < 40; ++i)
        Frame(0.05f);
    for (const auto& p : impact)
        EXPECT_EQ(Pixel(uint32_t(p[0]), uint32_t(p[1])), kBackground)
            << "the pieces have flown " << std::hex << Pixel(uint32_t(p[0]), uint32_t(p[1]));
    EXPECT_EQ(log.find("Effects CEffectGlass::"), std::string::npos) << log;
}
