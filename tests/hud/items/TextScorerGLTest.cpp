// The text items through OpenGL (EGL surfaceless) over a black clear, with a
// glyph font whose every glyph is a white block 4 wide and 10 high: the
// focused input field's text at its point, two hint lines centred above the
// hint item and the talk item's big message with the text effects, which go
// through the G-buffer's text target with the G-buffer on or off. Skipped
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
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/TextWrap.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/TalkScorer.h"
#include "hud/items/TextItemScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/settings/TextSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

IDirect3DDevice9* g_scorerDevice = nullptr;

struct TextGL : RenderCoreTest {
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
        GetRenderPipelineVars() = RenderPipelineVars();
        ShutdownScorerSystem();
        CloseFonts();
        SetTextFontHooks({nullptr, nullptr});
        GetScorerVars() = ScorerVars();
        GetTextSettings() = TextSettings();
        GetHudShellHooks() = sHudShellHooks();
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        RenderCoreTest::TearDown();
    }
    bool Start() {
        const std::string copy = "mkdir -p 2D/HUD && cp '" + Data() + "2D/white.alpha.tga' 2D/ && cp '" + Data() +
                                 "2D/HUD/HUD.alpha.tga' '" + Data() + "2D/HUD/HUD.alpha.index.bmp' 2D/HUD/";
        if (std::system(copy.c_str()) != 0 || !UseGL(640, 480))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        g_scorerDevice = device;
        GetTextureManagerHooks().device = [] { return g_scorerDevice; };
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
        for (const char* n : {"MessageBig", "Message", "Horatio"})
            fnt += std::string("[") + n + "]\ntexture = fnt/h.tga\nfirst = 32\nlast = 126\n";
        std::ofstream("2d/fonts/Fonts.fnt") << fnt;
        InitFonts();
        SetTextFontHooks({GetFontByName, Font2DTextWidth});
        return InitScorerSystem();
    }
    template <class Draw> void Frame(Draw draw, uint32_t clear = 0xFF000000u) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, clear, 1, 0));
        draw();
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        ASSERT_EQ(w, 640u);
    }
    int Level(int x, int y) const {
        const uint32_t p = pixels[y * w + x];
        return int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    }
    bool Lit(int x, int y) const { return Level(x, y) > 64; }
    int Red(int x, int y) const { return int((pixels[y * w + x] >> 16) & 0xFF); }
    int Green(int x, int y) const { return int((pixels[y * w + x] >> 8) & 0xFF); }
    // The box of the pixels whose red is above a level: x0, y0, x1, y1 (x0 > x1 when none).
    void RedBox(int level, int box[4]) const {
        box[0] = box[1] = 100000;
        box[2] = box[3] = -1;
        for (int y = 0; y < int(h); ++y)
            for (int x = 0; x < int(w); ++x)
                if (Red(x, y) > level) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], y);
                }
    }
    bool Dark(int x, int y) const { return Level(x, y) < 16; }
};

TEST_F(TextGL, FocusedInputFieldDrawsItsTextAtItsPoint) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cScorer* layer = GetScorerLayer(0);
    auto* t = static_cast<cTextScorer*>(layer->NewItem("Name", "Text", true, true));
    ASSERT_NE(t, nullptr);
    t->x = 100;
    t->y = 100;
    const char* hello = "AB";
    t->SetProperty("Text", true, &hello, nullptr, nullptr);
    t->onAccept.SetFunc("!EditText");
    layer->focusedName = "Name";
    Frame([&] { t->Render(0); });
    // "AB": a white block from (100, 100), 8 wide and 10 high
    EXPECT_TRUE(Lit(101, 101));
    EXPECT_TRUE(Lit(106, 108));
    EXPECT_TRUE(Dark(112, 105));
    EXPECT_TRUE(Dark(104, 113));
}

TEST_F(TextGL, HintLinesStandCentredAboveTheItem) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    cScorer* layer = GetScorerLayer(0);
    auto* hint = static_cast<cHintScorer*>(layer->NewItem("Hint", "Hint", true, true));
    cScorerItem* field = layer->NewItem("Field", "Text", true, true);
    ASSERT_TRUE(hint && field);
    hint->x = 320;
    hint->y = 400;
    field->hint = "AB CD";
    field->hintWidth = 10;
    field->onAccept.SetFunc("!EditText");
    layer->focusedName = "Field";
    layer->focusTime = 0;
    layer->time = 1;
    Frame([&] { hint->Render(0); });
    // two lines 12 apart, centred on x 320, the last one's centre on y 400:
    // "AB" on y 383..392, "CD" on y 395..404, x 316..323 (shadow one lower right)
    EXPECT_TRUE(Lit(318, 387));
    EXPECT_TRUE(Lit(318, 399));
    EXPECT_TRUE(Dark(318, 379));
    EXPECT_TRUE(Dark(330, 399));
    EXPECT_TRUE(Dark(310, 399));
    EXPECT_TRUE(Dark(318, 410));
}

// The talk item's big message is drawn with the darkness effect: its glyphs
// in the message's colour where the text lies (not the whole screen pressed
// into the text's box) over a shadow that darkens the grey beside them. The
// burn and shine effects of the same font draw its glyphs too. The effects
// draw through the G-buffer's text target, lent also where the G-buffer is off.
TEST_F(TextGL, TheTalkItemsBigMessageDrawsWithEachTextEffect) {
    InstallRenderPasses();
    struct Case {
        int gbuffer;
        uint32_t effect; // 0: the talk item's own (darkness)
    } cases[] = {{0, 0}, {1, 0}, {0, TEXT_FX_BURN}, {1, TEXT_FX_BURN}, {0, TEXT_FX_SHINE}, {1, TEXT_FX_SHINE}};
    GetRenderPipelineVars().RT_GBuffer = 1;
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "G-buffer " << c.gbuffer << " effect 0x" << std::hex << c.effect);
        const std::string name = "Talk" + std::to_string(made++);
        GetRenderPipelineVars().RT_GBuffer = c.gbuffer;
        ResetDeviceState();
        Restore();
        EXPECT_EQ(g_pRenderFrame && g_pRenderFrame->GetEffect(25) != nullptr, c.gbuffer != 0);
        cScorer* layer = GetScorerLayer(0);
        auto* talk = static_cast<cTalkScorer*>(layer->NewItem(name.c_str(), "Talk", true, true));
        ASSERT_NE(talk, nullptr);
        talk->x = 320;
        talk->y = 240;
        GetTextSettings().TimeToOpenTalkTime = 0;
        SetMessageBig("ABCD", 5, 255, 0, 0);
        CFont2D* font = GetFontByName("MessageBig");
        ASSERT_NE(font, nullptr);
        Frame(
            [&] {
                if (c.effect == 0) {
                    talk->Render(0);
                    return;
                }
                font->printFlags = TEXT_ALIGN_CENTER;
                font->colour = 0xFFFF0000u;
                font->effectBits = c.effect;
                font->Printf(320, 235, 27, "%s", "ABCD");
            },
            0xFF404040u);
        talk->visible = false;
        // "ABCD": 16 wide and 10 high, centred on x 320 just above y 240
        int box[4];
        RedBox(150, box);
        ASSERT_LE(box[0], box[2]) << "nothing red drawn";
        EXPECT_GE(box[0], 310);
        EXPECT_LE(box[2], 330);
        EXPECT_GE(box[2] - box[0], 12) << "the glyphs at their size";
        EXPECT_GE(box[1], 225);
        EXPECT_LE(box[3], 245);
        const int midX = (box[0] + box[2]) / 2, midY = (box[1] + box[3]) / 2;
        if (c.effect == TEXT_FX_SHINE)
            EXPECT_GT(Green(midX, midY), 150) << "the shine's glow over the red";
        else
            EXPECT_LT(Green(midX, midY), 150) << "the message's red, not white";
        if (c.effect == 0) {
            EXPECT_LT(Level(box[2] + 2, midY), 0x40 - 8) << "the shadow beside the glyphs";
            EXPECT_GE(Level(box[2] + 40, midY), 0x40 - 2) << "the grey away from them";
        }
    }
}

} // namespace
