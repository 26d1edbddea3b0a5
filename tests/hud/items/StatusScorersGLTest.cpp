// The experience counter and the stamina meter through OpenGL (EGL
// surfaceless) over a grey clear: the counter's digits in their orange, and
// the meter's slots in the orange tint of the normal mode; an enemy gauge;
// the head item's model drawn in its own box. Skipped where no OpenGL
// context starts.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/items/StatusScorers.h"
#include "hud/settings/LifeBarSettings.h"
#include "hud/settings/TextSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

IDirect3DDevice9* g_device = nullptr;

void Place(cScorerPos& pos, float x, float y) {
    pos.LocalPos[0] = x;
    pos.LocalPos[1] = y;
    pos.Align = cScorerPos::ALIGN_X_NONE | cScorerPos::ALIGN_Y_NONE;
}

cScorerPos* const kPlaced[] = {&LifeFramePos,     &LifeBarMaskPos,      &BossLifeFramePos,
                               &LightMagicFramePos, &LightMagicBarMaskPos};

struct StatusGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    cLifeBarScorer* bar = nullptr;
    cFocusScorer* focus = nullptr;

    static std::string Data() { return std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/"; }
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string cmd = "mkdir -p bmp && cp -r '" + Data() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    void TearDown() override {
        delete bar;
        delete focus;
        for (cScorerPos* p : kPlaced) {
            p->LocalPos[0] = p->LocalPos[1] = 0;
            p->Align = 0;
        }
        BuyComboIconPos.LocalPos[0] = BuyComboIconPos.LocalPos[1] = 0;
        BuyComboIconPos.Align = 0;
        FocusScorerPos.LocalPos[0] = 40;
        FocusScorerPos.LocalPos[1] = 0;
        FocusScorerPos.Align = cScorerPos::ALIGN_LEFT;
        ShutdownScorerSystem();
        ResetLifeBarSettings();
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
        g_device = device;
        GetTextureManagerHooks().device = [] { return g_device; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetRenderVars().CameraAspectRatio = 640.0f / 480.0f;
        GetRenderVars().PhysicalAspectRatio = 640.0f / 480.0f;
        SetVirtualScreenSize(640, 480);
        if (!InitScorerSystem())
            return false;
        GetScorerLayer(0)->step = 0.02f;
        ResetLifeBarSettings();
        LifeBarSettings& s = GetLifeBarSettings();
        // plain colours, no overlays
        const float green[4] = {0, 255, 0, 255}, red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
        for (int i = 0; i < 4; ++i) {
            s.LifeBarColor[i] = green[i];
            s.BossLifeBarColor[i] = red[i];
            s.LightMagicColor[i] = blue[i];
        }
        s.LifeBarOverlayColor[3] = s.BossLifeBarOverlayColor[3] = s.LightMagicOverlayColor[3] = 0;
        s.ScorerBossMaxLife = 100;
        s.ScorerBossLife = 25;
        s.ScorerLightPower = s.ScorerLightPowerMax = 3;
        Place(LifeFramePos, 100, 100);
        Place(LifeBarMaskPos, 20, 100);
        Place(BossLifeFramePos, 300, 300);
        Place(LightMagicFramePos, 500, 100);
        Place(LightMagicBarMaskPos, 4, 4);
        bar = new cLifeBarScorer;
        int f = 6;
        bar->SetProperty("PlayerFinalLightMagic", true, nullptr, nullptr, &f);
        bar->playerLife = 50;
        bar->playerMaxLife = 100;
        s.ForceShowScorer = 1;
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
    bool Green(int x, int y) const { return G(x, y) > 240 && R(x, y) < 16 && B(x, y) < 16; }
    bool Red(int x, int y) const { return R(x, y) > 240 && G(x, y) < 16 && B(x, y) < 16; }
    bool Blue(int x, int y) const { return B(x, y) > 240 && R(x, y) < 16 && G(x, y) < 16; }
    // The grey clear under the half-transparent black background.
    bool Dark(int x, int y) const { return std::abs(R(x, y) - 64) < 6 && std::abs(B(x, y) - 64) < 6; }
    bool Bright(int x, int y) const { return R(x, y) > 160 && G(x, y) > 160 && B(x, y) > 160; }
};

// Orange: red full, green about half, blue about a quarter.
bool Orange(int r, int g, int b) {
    return r > 230 && g > 100 && g < 160 && b > 40 && b < 100;
}
// Orange lit further by an additive glow: still red over green over blue.
bool WarmOrange(int r, int g, int b) {
    return r > 230 && g > 100 && g < 200 && b < g - 40;
}

TEST_F(StatusGL, ExperienceDigitsAndTheMetersSlotsInOrange) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    bar->experienceTotal = 8;
    Place(BuyComboIconPos, 300, 100);
    GetTextSettings().ScorerStaminaLevel = 100;
    focus = new cFocusScorer;
    Place(FocusScorerPos, 320, 300);
    Frame([&] {
        bar->DrawExperience(0, 0, 0.02f);
        focus->Step(0.1f, 0.02f);
    });
    GetTextSettings() = TextSettings();
    // the "8" centred on (317, 100), 8 x 10 units
    int orange = 0;
    for (int y = 96; y < 104; ++y)
        for (int x = 314; x < 321; ++x)
            orange += Orange(R(x, y), G(x, y), B(x, y)) ? 1 : 0;
    EXPECT_GT(orange, 8);
    EXPECT_EQ(focus->lastTint, 0xFF8040u);
    // the first pair's slots at x +- 99 around the anchor
    EXPECT_TRUE(WarmOrange(R(419, 300), G(419, 300), B(419, 300)))
        << R(419, 300) << " " << G(419, 300) << " " << B(419, 300);
    EXPECT_TRUE(WarmOrange(R(221, 300), G(221, 300), B(221, 300)));
}

// A gauge over a point 250 units ahead of the camera: the sheet's 64-texel
// bar at its half size, filled to 0.6 of its width in the yellow of that
// life ratio, the rest dark, centred on the point's projection, with its
// white outline. (It once took the frame's size in texels as its size
// factor and ran off the screen.)
TEST_F(StatusGL, EnemyGaugeShowsItsRatioColourCentredOverThePoint) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* status = dynamic_cast<cEnemyStatusScorer*>(GetScorerLayer(0)->NewItem("Gauges", "EnemyStatus", true, true));
    ASSERT_NE(status, nullptr);
    M4D view, projection;
    MatrixIdentity(&view);
    MatrixPerspectiveFov(&projection, 1.5707964f, 640.0f / 480.0f, 1.0f, 10000.0f);
    SetCameraMatrices(view, projection);
    const uint32_t colour = EnemyGaugeColour(0.6f, false, 0);
    ASSERT_EQ(colour, 0xFFFFFF00u);
    bool drawn = false;
    Frame([&] { drawn = status->DrawWorldGauge(V3D(0, 0, 250), 0, 0.5f, 0, 0.6f, colour); });
    ASSERT_TRUE(drawn);
    // The row through the middle of the frame: yellow, then dark, between white ends.
    int firstYellow = -1, lastYellow = -1, firstDark = -1, lastDark = -1, white = 0;
    for (int x = 0; x < 640; ++x) {
        const int r = R(x, 240), g = G(x, 240), b = B(x, 240);
        if (r > 240 && g > 240 && b < 16) {
            lastYellow = x;
            firstYellow = firstYellow < 0 ? x : firstYellow;
        } else if (r < 16 && g < 16 && b < 16) {
            lastDark = x;
            firstDark = firstDark < 0 ? x : firstDark;
        } else if (r > 240 && g > 240 && b > 240) {
            ++white;
        }
    }
    ASSERT_GE(firstYellow, 0);
    ASSERT_GE(firstDark, 0);
    EXPECT_LT(lastYellow, firstDark) << "the fill starts at the left";
    const float filled = float(lastYellow - firstYellow + 1), empty = float(lastDark - firstDark + 1);
    EXPECT_NEAR(filled / (filled + empty), 0.6f, 0.05f);
    EXPECT_NEAR(0.5f * float(firstYellow + lastDark), 320.0f, 3.0f) << "centred over the point";
    EXPECT_GE(white, 1) << "the outline's left end";
    EXPECT_EQ(R(320, 200), 128) << "nothing above the gauge";
}

// A red square facing the head item's camera, written as a model file and
// held by the layer: the item draws it inside its box through its own
// camera, and nothing outside the box; the kept camera and the frame's view
// come back. A second model of the same file, placed aside and made ready
// by the frame's model lists between the head's frames (as the sample's
// player is), shares its nodes: the head is still drawn at its own place.
TEST_F(StatusGL, TheHeadDrawsItsModelInsideItsBoxOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_EQ(std::system(("cp '" + Data() + "bmp/rgb_white.tga' .").c_str()), 0);
    m3dw::Scene scene;
    scene.sceneName = "head.max";
    m3dw::Material paint;
    paint.name = "Paint";
    paint.twoSided = true;
    m3dw::Map map;
    map.bitmap = "rgb_white.tga";
    paint.maps.push_back(map);
    scene.materials = {paint};
    m3dw::Object square;
    square.name = "Face";
    square.kind = "Geometria";
    // File axes: z up, the engine's z is the file's y.
    square.mesh.vertices = {{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}};
    square.mesh.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    square.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    square.mesh.uvFaces = {{0, 1, 2}, {0, 2, 3}};
    square.mesh.vertexColors.values = {{1, 0, 0}};
    square.mesh.vertexColors.faces = {{0, 0, 0}, {0, 0, 0}};
    scene.objects.push_back(square);
    ASSERT_TRUE(m3dw::WriteFile(scene, m3dw::Options(), "Head.M3D"));
    SetCameraObjectSource([](CCamara* camera, CameraObjectView* out) {
        if (!camera->GetProjection(&out->projection))
            return false;
        camera->GetViewMatrix(&out->view);
        out->nearPlane = camera->nearPlane;
        out->farPlane = camera->farPlane;
        return true;
    });
    cScorer* layer = GetScorerLayer(0);
    ASSERT_NE(layer->AddModel("Face", "Head", "", 0, 40, 0, false), nullptr);
    auto* head = dynamic_cast<cHeadScorer*>(layer->NewItem("HeadBox", "Head", true, true));
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(head->SetHeadModel("Face"));
    head->x = 400;
    head->y = 100;
    head->VW = 160;
    head->VH = 120;
    CModelCamera world;
    world.position = V3D(0, 0, -5000);
    world.target = V3D(0, 0, 0);
    SetActiveCamera(&world);
    SetCamera(world.GetCamera());
    const M4D view = GetViewMatrix();
    Frame([&] { head->Render(0); });
    // The world's own model of the file, seen by the frame's model lists.
    CModeloHandle other("Head.M3D");
    other.SetPosition(V3D(300, 0, 0));
    BuildVisibleModelList();
    UpdateModelVisibility();
    Frame([&] { head->Render(0); });
    EXPECT_EQ(GetActiveCamera(), &world);
    EXPECT_EQ(HUDRenderItem(), nullptr) << "no item draws its own view after the head";
    EXPECT_EQ(std::memcmp(&GetViewMatrix(), &view, sizeof(M4D)), 0) << "the frame's view comes back";
    SetActiveCamera(nullptr);
    SetCameraObjectSource(nullptr);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 640; x += 2) {
            // the red square (its shade varies across it) over the grey clear
            const bool red = G(x, y) < 8 && B(x, y) < 8;
            const bool in = x >= 400 && x < 560 && y >= 100 && y < 220;
            (in ? inside : outside) += red ? 1 : 0;
        }
    EXPECT_GT(inside, 600) << "the square fills much of the box";
    EXPECT_LT(inside, 80 * 60 / 2) << "of the box's 80 x 60 samples, the square takes less than half";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(G(480, 160), 0) << "the box's centre: the square";
    EXPECT_EQ(R(100, 100), 128) << "the clear elsewhere";
    ReleaseAllModels(true);
}

// The sample's player in the head item, with the distance and height the
// sample HUD script gives it: at every turn of its swaying camera the box
// shows the top of the figure close up, its upper end inside the box and its
// body running out at the bottom, not the whole figure standing small in the
// middle. (The figure's grey picture is replaced by a dark red one here, so
// it stands out from the grey clear.)
TEST_F(StatusGL, TheHeadBoxShowsTheTopOfTheSampleFigureCloseUp) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    std::ifstream script(Data() + "Scripts/Hud.lua");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    std::smatch numbers;
    ASSERT_TRUE(std::regex_search(
        text, numbers,
        std::regex(R"re(AddModel\(0, "KestrelHead", "([^"]+)", "([^"]+)", 1, ([0-9.]+), ([0-9.]+)\))re")))
        << "the HUD script's head model";
    ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
    ASSERT_EQ(std::system(("mkdir -p bmp && cp '" + Data() + "bmp/rgb_darkred.tga' bmp/rgb_grey.tga").c_str()), 0);
    SetCameraObjectSource([](CCamara* camera, CameraObjectView* out) {
        if (!camera->GetProjection(&out->projection))
            return false;
        camera->GetViewMatrix(&out->view);
        out->nearPlane = camera->nearPlane;
        out->farPlane = camera->farPlane;
        return true;
    });
    cScorer* layer = GetScorerLayer(0);
    ASSERT_NE(layer->AddModel("KestrelHead", numbers[1].str().c_str(), numbers[2].str().c_str(), 1,
                              std::stof(numbers[3].str()), std::stof(numbers[4].str()), false),
              nullptr);
    auto* head = dynamic_cast<cHeadScorer*>(layer->NewItem("HudHead", "Head", true, true));
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(head->SetHeadModel("KestrelHead"));
    head->x = 270;
    head->y = 20;
    head->VW = 100;
    head->VH = 100;
    CModelCamera world;
    world.position = V3D(0, 0, -5000);
    world.target = V3D(0, 0, 0);
    for (float phase : {0.0f, 1.6f, 3.1f, 4.7f, 6.3f, 9.4f}) {
        SCOPED_TRACE(phase);
        head->phase = phase;
        // the frame's model lists, as every game frame makes them
        BuildVisibleModelList();
        UpdateModelVisibility();
        SetActiveCamera(&world);
        SetCamera(world.GetCamera());
        Frame([&] { head->Render(0); });
        SetActiveCamera(nullptr);
        int top = -1, bottom = -1, widest = 0;
        for (int y = 20; y < 120; ++y) {
            int n = 0;
            for (int x = 270; x < 370; ++x)
                n += (R(x, y) > G(x, y) + 20 && G(x, y) < 60) ? 1 : 0;
            if (n > 2) {
                top = top < 0 ? y : top;
                bottom = y;
            }
            widest = std::max(widest, n);
        }
        EXPECT_GT(top, 24) << "the figure's top inside the box";
        EXPECT_LT(top, 70) << "in the box's upper part";
        EXPECT_EQ(bottom, 119) << "the body runs out at the bottom";
        EXPECT_GT(widest, 40) << "close up: the figure takes much of the box's width";
    }
    SetCameraObjectSource(nullptr);
    ReleaseAllModels(true);
}

} // namespace
