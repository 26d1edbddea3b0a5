// The information items through OpenGL (EGL surfaceless) over a grey clear,
// with a glyph font whose every glyph is a white block 4 wide and 10 high:
// a credits row in white over its black outline, the mission dots in their
// colours, the modal box with its centred lines and a network statistics
// column's bars. The render passes are installed as the game's wiring does,
// so text with effects draws through the G-buffer's text target. Skipped
// where no OpenGL context starts.
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/TextKit.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Language/Language.h"
#include "Global/TextWrap.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/InfoScorers.h"
#include "hud/settings/LoadingSettings.h"
#include "hud/settings/TextSettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

IDirect3DDevice9* g_device = nullptr;

struct InfoGL : RenderCoreTest {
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
        RT::CGBuffer::ReleaseTextTarget();
        ShutdownScorerSystem();
        CloseFonts();
        ClearLanguage();
        SetTextFontHooks({nullptr, nullptr});
        GetScorerVars() = ScorerVars();
        GetTextSettings() = TextSettings();
        GetLoadingSettings() = LoadingSettings();
        GetMissionState() = sMissionState();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start() {
        InstallRenderPasses();
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/HUD/HUDpcmg.alpha.tga' '" + Data() + "2D/HUD/HUDpcmg.alpha.index.bmp' 2D/HUD/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_device = device;
        GetTextureManagerHooks().device = [] { return g_device; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        mkdir("fnt", 0755);
        mkdir("2d", 0755);
        mkdir("2d/fonts", 0755);
        if (!SaveGlyphSheet("fnt/h.tga", {std::vector<int>(95, 4)}, 10, 480))
            return false;
        std::string fnt;
        for (const char* n : {"HoratioSmall", "HoratioLittle", "Horatio"})
            fnt += std::string("[") + n + "]\ntexture = fnt/h.tga\nfirst = 32\nlast = 126\n";
        std::ofstream("2d/fonts/Fonts.fnt") << fnt;
        InitFonts();
        SetTextFontHooks({GetFontByName, Font2DTextWidth});
        if (!InitScorerSystem())
            return false;
        GetScorerLayer(0)->step = 0;
        return true;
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
    int Level(int x, int y) const { return (R(x, y) + G(x, y) + B(x, y)) / 3; }
    bool White(int x, int y) const { return R(x, y) > 230 && G(x, y) > 230 && B(x, y) > 230; }
    bool Grey(int x, int y) const { return std::abs(Level(x, y) - 128) < 8; }
    std::string At(int x, int y) const {
        return std::to_string(R(x, y)) + " " + std::to_string(G(x, y)) + " " + std::to_string(B(x, y));
    }
};

TEST_F(InfoGL, CreditsRowIsWhiteOverItsBlackOutline) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    std::string table = "CREDIT_0\t3>ABCD\n";
    cFileMem file(&table[0], int(table.size()), 0);
    ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
    ASSERT_TRUE(LoadLanguageFile("Test", &file));
    GetTextSettings().CreditsLines = 1; // the one row is fully shown at scroll 0
    cCreditsScorer credits;
    Frame([&] { credits.Render(0); });
    // The row is centred on (320, 150): find its white run on the middle line.
    int first = -1, last = -1;
    for (int x = 280; x < 360; ++x)
        if (White(x, 150)) {
            first = first < 0 ? x : first;
            last = x;
        }
    ASSERT_GE(first, 0) << At(320, 150);
    EXPECT_NEAR((first + last) / 2.0, 320, 3);
    // One unit outside the text on each side: the black outline; further out, the grey clear.
    EXPECT_LT(Level(first - 1, 150), 40) << At(first - 1, 150);
    EXPECT_LT(Level(last + 1, 150), 40) << At(last + 1, 150);
    EXPECT_TRUE(Grey(first - 6, 150)) << At(first - 6, 150);
}

TEST_F(InfoGL, MissionDotsInTheirColours) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cMissionScorer mission;
    mission.IsMultiSprite = true;
    mission.LoadSprite(0, "2D/HUD/HUDpcmg.alpha.tga");
    ASSERT_NE(mission.GetSprite(), nullptr);
    mission.x = 200;
    mission.y = 200;
    int frame = 5; // white frames, lit by the dot colour
    mission.SetProperty("PrimaryIndex", true, nullptr, nullptr, &frame);
    frame = 11;
    mission.SetProperty("SecondaryIndex", true, nullptr, nullptr, &frame);
    int on = 1;
    mission.SetProperty("Status0", true, nullptr, nullptr, &on);
    mission.SetProperty("Status2", true, nullptr, nullptr, &on);
    double solid = 1;
    mission.SetProperty("SolidTime", true, nullptr, &solid, nullptr);
    Frame([&] { mission.Render(0); });
    // State 0's yellow about (223.5, 240), state 2's blue about (231, 232.5).
    EXPECT_TRUE(R(221, 244) > 230 && G(221, 244) > 230 && B(221, 244) < 60) << At(221, 244);
    EXPECT_TRUE(R(234, 230) < 60 && G(234, 230) > 100 && G(234, 230) < 140 && B(234, 230) > 230) << At(234, 230);
    EXPECT_TRUE(Grey(180, 250)) << At(180, 250);
}

TEST_F(InfoGL, ModalBoxAndItsCentredLines) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    CModalMsg modal;
    modal.Show("AB", 0, "CD");
    modal.pulseTimer = 1; // the acknowledgement line fully faded in
    Frame([&] { modal.Render(0); });
    // Four lines (title, two empty, body) from y = 240 every 28 units; the
    // acknowledgement line carries the darkness effect: its glyphs in its
    // white over a dark shadow just beside them, the grey clear further out.
    int title = 0, first = -1, last = -1;
    for (int x = 310; x < 330; ++x) {
        title += White(x, 240) ? 1 : 0;
        if (White(x, 324)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    EXPECT_GE(title, 6) << At(320, 240);
    ASSERT_GE(first, 0) << "the acknowledgement line's glyphs: " << At(320, 324);
    EXPECT_GE(last - first, 6) << "the glyphs at their size";
    EXPECT_LT(Level(first - 1, 324), 40) << At(first - 1, 324);
    EXPECT_LT(Level(last + 1, 324), 40) << At(last + 1, 324);
    EXPECT_TRUE(Grey(300, 324)) << At(300, 324);
    EXPECT_FALSE(White(320, 268));
    // The half-black box band behind the first lines; the clear above it.
    EXPECT_LT(Level(40, 250), 90) << At(40, 250);
    EXPECT_TRUE(Grey(40, 150)) << At(40, 150);
}

TEST_F(InfoGL, NetStatsColumnBars) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    GetLoadingSettings().ShowNetStatus = 1;
    cNetStatsScorer stats;
    stats.x = 100;
    stats.y = 300;
    stats.receivedHeight[2] = 40;
    stats.sentHeight[2] = 20;
    stats.lastReceive[2] = 0.3f; // 0.3 s after the one before: a dark red bar 60 high
    Frame([&] { stats.Render(0); });
    // Column 2 spans x 116..124: green up from the line, blue down, the
    // interval bar (x 118..122) over both.
    EXPECT_TRUE(G(117, 280) > 230 && R(117, 280) < 30 && B(117, 280) < 30) << At(117, 280);
    EXPECT_TRUE(B(123, 310) > 230 && R(123, 310) < 30 && G(123, 310) < 30) << At(123, 310);
    EXPECT_TRUE(R(120, 290) > 110 && R(120, 290) < 145 && G(120, 290) < 20) << At(120, 290);
    EXPECT_TRUE(R(120, 325) > 110 && G(120, 325) < 20) << At(120, 325);
    EXPECT_TRUE(Grey(120, 335)) << At(120, 335);
    EXPECT_TRUE(Grey(110, 280)) << At(110, 280);
}

} // namespace
