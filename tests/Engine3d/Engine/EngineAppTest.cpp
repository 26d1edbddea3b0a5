// The engine application and the front end over the recording device: which
// frame kind a frame draws, the game frame's order of effects and passes,
// the render clock, the fixed frame rate, the cross fade, the level hooks
// with the world's ini files, the reload's memory check, pending display
// modes and the stencil-shadow storage.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/StencilShadows.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Util/ImageRGBA.h"
#include "platform/d3d9/Direct3D.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPassHooks.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include "../../GvarTableCheck.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> g_steps;
std::string g_log;

void Record(const char* step) {
    g_steps.push_back(step);
}

void CaptureLog(DebugChannel, const char* text, void*) {
    g_log += text;
}

// An effect that is present in the frame's table with a switchable answer.
struct TestEffect : RT::CRenderEffect {
    int type;
    explicit TestEffect(int t) : type(t) {}
    int GetType() override { return type; }
    const char* GetTypeName() override { return RT::RenderEffectTypeName(type); }
    bool Create() override { return true; }
    bool Release() override { return true; }
    bool IsActive() override { return true; }
    bool Render() override { return true; }
    void Hook() override {}
};

template <int T> RT::CRenderEffect* MakeEffect() {
    return new TestEffect(T);
}

void RegisterTestEffects(bool on) {
    auto reg = [on](int type, RT::CRenderEffect* (*make)()) {
        RegisterRenderEffect(RT::RenderEffectSlot(type), {on ? make : nullptr});
    };
    reg(RT::RENDEREFFECT_SELFILUM, MakeEffect<RT::RENDEREFFECT_SELFILUM>);
    reg(RT::RENDEREFFECT_GBUFFER, MakeEffect<RT::RENDEREFFECT_GBUFFER>);
    reg(RT::RENDEREFFECT_MODELFXRENDER, MakeEffect<RT::RENDEREFFECT_MODELFXRENDER>);
    reg(RT::RENDEREFFECT_FOG, MakeEffect<RT::RENDEREFFECT_FOG>);
    reg(RT::RENDEREFFECT_ANTIALIAS, MakeEffect<RT::RENDEREFFECT_ANTIALIAS>);
    reg(RT::RENDEREFFECT_HDRFINALPASS, MakeEffect<RT::RENDEREFFECT_HDRFINALPASS>);
}

int Index(const std::string& step) {
    auto it = std::find(g_steps.begin(), g_steps.end(), step);
    return it == g_steps.end() ? -1 : int(it - g_steps.begin());
}

bool g_menu = false, g_menuOpen = false, g_capture = false, g_loadingTick = false;

struct EngineFixture : ::testing::Test {
    EngineAppVars savedVars;
    void SetUp() override {
        setenv("DUSKMIRE_RENDER", "recording", 1);
        GetRenderVars().FullScreen = 0;
        savedVars = GetEngineAppVars();
        RegisterTestEffects(true);
        ASSERT_TRUE(InitEngine3D());
        g_steps.clear();
        g_log.clear();
        g_menu = g_menuOpen = g_capture = g_loadingTick = false;
        EngineSceneHooks& h = GetEngineSceneHooks();
        h.trace = Record;
        h.menuExists = [] { return g_menu; };
        h.menuOpen = [] { return g_menuOpen; };
        h.menuCaptureRequest = &g_capture;
        h.loadingTick = [] { return g_loadingTick; };
        GetFrontEndHooks().trace = Record;
        SetDebugSink(CaptureLog, nullptr);
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        GetEngineSceneHooks() = EngineSceneHooks();
        GetFrontEndHooks() = FrontEndHooks();
        CloseEngine3D();
        RegisterTestEffects(false);
        GetEngineAppVars() = savedVars;
        GetRenderVars().R_DrawFrame = 1;
        for (int s = 0; s < 4; ++s)
            SetScenePassBits(s, 0);
    }
    CMotorApp* App() { return GetMotorApp(); }
};

TEST_F(EngineFixture, EachFrameDrawsOneKindAndTheCaptureFrameIsNotPresented) {
    struct Case {
        bool loadingTick, menu, menuOpen;
        int videoRender;
        const char* kind;
    };
    const Case cases[] = {
        {true, false, false, 0, "loading tick"},
        {true, true, true, 0, "menu frame"}, // an open menu wins over the loading tick
        {false, true, true, 0, "menu frame"},
        {false, false, false, 1, "video frame"},
        {false, false, false, 0, "game frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_steps.clear();
        g_loadingTick = c.loadingTick;
        g_menu = c.menu;
        g_menuOpen = c.menuOpen;
        GetEngineAppVars().VideoRender = c.videoRender;
        uint32_t presents = PresentFrameCounter();
        App()->RenderFrame();
        int kinds = 0;
        for (const char* k : {"loading tick", "menu frame", "video frame", "game frame"})
            kinds += Index(k) >= 0 ? 1 : 0;
        EXPECT_EQ(kinds, 1);
        EXPECT_GE(Index(c.kind), 0);
        EXPECT_EQ(PresentFrameCounter(), presents + 1);
    }
    // A capture request: the game frame copies itself for the menu and is not presented.
    g_loadingTick = false;
    g_menuOpen = true;
    g_menu = true;
    g_capture = true;
    GetEngineAppVars().VideoRender = 0;
    g_steps.clear();
    uint32_t presents = PresentFrameCounter();
    App()->RenderFrame();
    EXPECT_GE(Index("game frame"), 0);
    EXPECT_GE(Index("CaptureFrameToMenuTexture"), 0);
    EXPECT_FALSE(g_capture);
    EXPECT_EQ(GetRenderVars().R_DrawFrame, 0);
    EXPECT_EQ(PresentFrameCounter(), presents);
}

// The level scene's passes are the world's published mask; a shown model in
// the self-illumination pass publishes the models' mask.
struct GameFrameScene {
    CMundo level;
    CMundo* before = nullptr;
    std::unique_ptr<CModelo> levelModel;
    ManagerReset reset;
    std::unique_ptr<CModelo> model;
    GameFrameScene() {
        CEscena* levelScene = MakeModelScene("level.M3D", 0);
        levelScene->passMask = RENDERPASS_SELFILUM | RENDERPASS_BLEND;
        levelModel.reset(MakeModel(levelScene, "level.M3D"));
        level.levelModel = levelModel.get();
        before = GetWorld3D();
        SetCurrentWorld3D(&level);
        model.reset(MakeModel(MakeModelScene("glow.M3D", 1, RENDERPASS_SELFILUM)));
        model->alwaysVisible = true;
        AddToModelList(model.get(), MODEL_LOAD_FULL);
        CModelo::SetVisible(model.get(), true);
        BuildVisibleModelList();
    }
    ~GameFrameScene() {
        CModelo::SetVisible(model.get(), false);
        RemoveFromModelList(model.get());
        SetCurrentWorld3D(before);
        level.levelModel = nullptr;
    }
    GameFrameScene(const GameFrameScene&) = delete;
    GameFrameScene& operator=(const GameFrameScene&) = delete;
};

void ExpectStepsInOrder(const std::vector<std::string>& order) {
    size_t at = 0;
    for (const std::string& name : order) {
        auto it = std::find(g_steps.begin() + long(at), g_steps.end(), name);
        ASSERT_NE(it, g_steps.end()) << name << " missing after step " << at;
        at = size_t(it - g_steps.begin()) + 1;
    }
}

// The frame of a card with deferred lighting: its effect is in the frame's
// table beside the G-buffer.
struct DeferredFrameFixture : EngineFixture {
    void SetUp() override {
        RegisterRenderEffect(RT::RenderEffectSlot(RT::RENDEREFFECT_DEFERREDLIGHTING),
                             {MakeEffect<RT::RENDEREFFECT_DEFERREDLIGHTING>});
        EngineFixture::SetUp();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        RegisterRenderEffect(RT::RenderEffectSlot(RT::RENDEREFFECT_DEFERREDLIGHTING), {nullptr});
    }
};

TEST_F(DeferredFrameFixture, GameFrameRunsEffectsAndPassesInOrder) {
    GameFrameScene scene;
    App()->RenderFrame();
    ExpectStepsInOrder({"game frame",
                        "RENDEREFFECT_GBUFFER",
                        "ParticleSystem_SyncUpdate",
                        "level scene",
                        "RENDEREFFECT_SELFILUM",
                        "RenderLightPasses",
                        "ParticleSystem_WaitWorker",
                        "particles 2",
                        "world",
                        "models",
                        "RENDEREFFECT_SELFILUM",
                        "particles 1",
                        "RENDEREFFECT_MODELFXRENDER",
                        "particles 3",
                        "RENDEREFFECT_FOG",
                        "particles 4",
                        "particles 5",
                        "particles 9",
                        "RENDEREFFECT_ANTIALIAS",
                        "RENDEREFFECT_HDRFINALPASS",
                        "particles 11",
                        "ParticleSystem_EndFrame",
                        "hud",
                        "stencil stats"});

    // Self-illumination at 1 skips both of its steps; no 2D layer removes the HUD and the overlays.
    GetEngineAppVars().RP_SelfIlum = 1;
    GetEngineAppVars().RP_Grafico2D = 0;
    g_steps.clear();
    App()->RenderFrame();
    EXPECT_EQ(Index("RENDEREFFECT_SELFILUM"), -1);
    EXPECT_EQ(Index("particles 2"), -1);
    EXPECT_EQ(Index("hud"), -1);
    EXPECT_EQ(Index("stencil stats"), -1);
    EXPECT_GE(Index("RENDEREFFECT_FOG"), 0);
}

// Without deferred lighting (a software OpenGL's preset) the level and its
// models are drawn once, forward, after the sky. Of the self-illumination
// steps only the sky's particles follow (the forward scene marks its
// geometry in the stencil for them); the level scene, whose sky the forward
// frame drew first, stays out.
TEST_F(EngineFixture, GameFrameWithoutDeferredLightingDrawsTheSceneForward) {
    GameFrameScene scene;
    App()->RenderFrame();
    ExpectStepsInOrder({"game frame", "ParticleSystem_SyncUpdate", "RenderSky", "world", "models", "particles 2",
                        "RENDEREFFECT_SELFILUM", "particles 1", "RENDEREFFECT_MODELFXRENDER", "RENDEREFFECT_FOG",
                        "RENDEREFFECT_HDRFINALPASS", "hud"});
    EXPECT_EQ(Index("level scene"), -1);
}

TEST_F(EngineFixture, CrossFadeBlendsWhilePresentingAndAlwaysCountsDown) {
    for (int draw : {1, 0}) {
        SCOPED_TRACE(draw);
        GetRenderVars().R_DrawFrame = 1;
        App()->RenderFrame(); // a presented frame to fade from
        GetEngineAppVars().R_CrossFade = 3;
        int blends = 0;
        for (int i = 0; i < 3; ++i) {
            GetRenderVars().R_DrawFrame = draw;
            g_steps.clear();
            App()->RenderFrame();
            blends += Index("cross fade blend") >= 0 ? 1 : 0;
            EXPECT_EQ(GetEngineAppVars().R_CrossFade, 2 - i);
        }
        EXPECT_EQ(blends, draw ? 3 : 0);
    }
}

// A clock app that sets the framework's time by hand.
struct ClockApp : CMotorApp {
    void Set(float t, float e) {
        m_fTime = t;
        m_fElapsedTime = e;
    }
};

TEST(RenderClock, FollowsFramesPauseAndWorldSpeed) {
    RenderClock() = sRenderClock();
    EngineAppState() = sEngineAppState();
    bool paused = false;
    static bool* s_paused = &paused;
    static float s_speed = 1.0f;
    GetEngineSceneHooks().appPaused = [] { return *s_paused; };
    GetEngineSceneHooks().worldTimerSpeed = [] { return s_speed; };
    ClockApp app;
    RenderFrameCounter() = 0;
    app.Set(0.25f, 0.05f);
    app.UpdateFrame();
    EXPECT_FLOAT_EQ(RenderClock().timeMs, 250.0f);
    EXPECT_EQ(RenderClock().timeMsInt, 250);
    EXPECT_FLOAT_EQ(RenderClock().elapsed, 0.05f);
    EXPECT_FLOAT_EQ(RenderClock().scaledElapsed, 0.05f);
    s_speed = 3.0f; // 0.15 is held to 0.1
    app.Set(0.3f, 0.05f);
    app.UpdateFrame();
    EXPECT_FLOAT_EQ(RenderClock().frameDelta, 0.05f);
    EXPECT_FLOAT_EQ(RenderClock().scaledElapsed, 0.1f);
    EXPECT_NEAR(RenderClock().gameTime, 0.15, 1e-6);
    EXPECT_EQ(RenderClock().gameTimeMs, 150);
    paused = true;
    app.Set(0.35f, 0.05f);
    app.UpdateFrame();
    EXPECT_EQ(RenderClock().elapsed, 0.0f);
    EXPECT_NEAR(RenderClock().gameTime, 0.15, 1e-6);
    // 30 frames over the next 0.6 s: measured as 50 per second.
    paused = false;
    RenderFrameCounter() = 30;
    app.Set(0.6f, 0.05f);
    app.UpdateFrame();
    EXPECT_NEAR(RenderClock().measuredFps, 50.0f, 0.01f);
    EXPECT_NEAR(GetEngineAppVars().R_FPS_Media, 50.0f, 0.01f);
    GetEngineSceneHooks() = EngineSceneHooks();
    RenderFrameCounter() = 0;
}

int64_t g_ticks = 0;
uint32_t g_ms = 0;

TEST(RenderClock, ForcedFrameRateStepsTheClockAndLetsGoWithoutAJump) {
    ResetFrameTimerState();
    FrameTimerSource source;
    source.frequency = [](int64_t* f) {
        *f = 1000000;
        return true;
    };
    // The counter follows the millisecond clock while the frequency is
    // checked, then moves only by hand.
    source.counter = [] { return int64_t(g_ms) * 1000 + g_ticks; };
    source.milliseconds = [] { return g_ms++; };
    SetFrameTimerSource(source);
    EngineAppVars saved = GetEngineAppVars();
    CMotorApp app; // no device: the frame draws nothing but still applies the rate
    GetEngineAppVars().R_ForceFPS = 30.0f;
    int64_t before = 0, after = 0;
    app.RenderFrame();
    GetTimerCounter(&before);
    for (int i = 0; i < 6; ++i) {
        g_ticks += 16667; // 60 frames a second
        app.RenderFrame();
    }
    GetTimerCounter(&after);
    EXPECT_EQ(after - before, 6 * 33333);
    GetEngineAppVars().R_ForceFPS = 0.0f;
    app.RenderFrame();
    int64_t released = 0, later = 0;
    GetTimerCounter(&released);
    EXPECT_EQ(released, after);
    g_ticks += 16667;
    GetTimerCounter(&later);
    EXPECT_EQ(later - released, 16667);
    GetEngineAppVars() = saved;
    SetFrameTimerSource(FrameTimerSource{});
    ResetFrameTimerState();
}

// Front end -----------------------------------------------------------------

struct DataFolder {
    char root[64] = "/tmp/engine3dXXXXXX";
    char previous[1024] = "";
    DataFolder() {
        if (!getcwd(previous, sizeof(previous)))
            previous[0] = 0;
        if (mkdtemp(root))
            (void)!chdir(root);
        MountGamePacks("", ""); // loose mode: data names are files here
    }
    ~DataFolder() {
        UnmountPacks();
        (void)!chdir(previous);
        std::string cmd = std::string("rm -rf ") + root;
        (void)!std::system(cmd.c_str());
    }
    void Write(const char* path, const char* text) {
        std::string p = path;
        size_t slash = p.rfind('/');
        if (slash != std::string::npos)
            (void)!std::system(("mkdir -p " + p.substr(0, slash)).c_str());
        FILE* f = std::fopen(path, "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
};

TEST_F(EngineFixture, ALevelWithoutASkyKeepsNone) {
    DataFolder data;
    data.Write("m3d.ini", "[texturas]\nruta1=Textures/Root\nextens1=dds\n");
    SetMapPath("Levels/Bare");
    ASSERT_TRUE(LevelInitEngine3D(false));
    ASSERT_NE(GetWorld3D(), nullptr);
    EXPECT_EQ(GetWorld3D()->skyPath, "");
    EXPECT_EQ(g_log.find("Models/Skies/Unknown/Sky.M3D"), std::string::npos);
    LevelEndEngine3D();
}

TEST_F(EngineFixture, LevelHooksRunInOrderAndTheLevelIniOverridesTheRoot) {
    DataFolder data;
    data.Write("m3d.ini", "[cielo]\npath=Models/Skies/Root/Sky.M3D\npos_scale=2\nrotation=10\n"
                          "[texturas]\nruta1=Textures/Root\nextens1=dds\n");
    data.Write("Levels/Two/Map/Map3D.ini", "[cielo]\nruta_m3d=Models/Skies/Two/Sky.M3D\nrotation=45\n");
    g_steps.clear();
    SetMapPath("Levels/Two");
    EXPECT_STREQ(GetMapFile(), "Levels/Two/Map/Map3D.m3d");
    ASSERT_TRUE(LevelInitEngine3D(false));
    ASSERT_NE(GetWorld3D(), nullptr);
    EXPECT_STREQ(GetSkyScenePath(), "Models/Skies/Two/Sky.M3D");
    EXPECT_FLOAT_EQ(GetSkyPositionScale(), 2.0f);
    EXPECT_FLOAT_EQ(GetSkyRotation(), 45.0f);
    EXPECT_EQ(GetTextureSearchDirCount(), 1);
    // The sky file is not there: the world falls back to the unknown sky.
    EXPECT_EQ(GetWorld3D()->skyPath, "Models/Skies/Unknown/Sky.M3D");
    EXPECT_NE(g_log.find("MISSING : Models/Skies/Two/Sky.M3D"), std::string::npos);
    EXPECT_TRUE(GetWorld3D()->lightsLoaded);
    EXPECT_TRUE(EngineAppState().levelObjectsPresent);
    LevelEndEngine3D();
    EXPECT_EQ(GetWorld3D(), nullptr);
    EXPECT_FALSE(EngineAppState().levelObjectsPresent);
    EXPECT_EQ(GetTextureSearchDirCount(), 0);
    EXPECT_LT(Index("SetMapPath"), Index("LevelInitEngine3D"));
    EXPECT_LT(Index("LevelInitEngine3D"), Index("LevelEndEngine3D"));

    // A level ini without readable keys leaves the root's values.
    data.Write("Levels/Two/Map/Map3D.ini", "[cielo\n\x01\x02garbage=\n");
    ASSERT_TRUE(LevelInitEngine3D(false));
    EXPECT_FLOAT_EQ(GetSkyRotation(), 10.0f);
    LevelEndEngine3D();
}

TEST_F(EngineFixture, GameFrameDrivesTheLevelWorldAndDeviceLossReachesIt) {
    DataFolder data;
    m3dw::Scene sky;
    sky.materials = {m3dw::Material()};
    m3dw::Object dome;
    dome.name = "Dome";
    dome.kind = "Geometria";
    dome.mesh.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    dome.mesh.faces = {{0, 1, 2, 0}};
    dome.mesh.normals = {{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}};
    sky.objects = {dome};
    const std::string bytes = m3dw::Write(sky, m3dw::Options{true, false, "TXT"});
    (void)!std::system("mkdir -p Models/Skies/S");
    FILE* f = std::fopen("Models/Skies/S/Sky.M3D", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    data.Write("m3d.ini", "[cielo]\npath=Models/Skies/S/Sky.M3D\n");
    SetMapPath("Levels/Sky");
    ASSERT_TRUE(LevelInitEngine3D(false));
    CMundo* world = GetWorld3D();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(GetLevelWorld3D(), world);
    ASSERT_NE(world->skyModel, nullptr);

    GetEngineAppVars().R_ShowInfo = 3;
    g_steps.clear();
    App()->RenderFrame();
    GetEngineAppVars().R_ShowInfo = 0;
    // The sky is placed around the current camera, so it was drawn this frame.
    EXPECT_FLOAT_EQ(world->skyModel->position.z, world->GetCurrentCamera()->position.z);
    EXPECT_TRUE(world->skyModel->alwaysVisible);
    for (const char* step : {"UpdateSectorVisibility", "UpdateWorldLevel", "RenderSky", "world pass line"})
        EXPECT_GE(Index(step), 0) << step;
    EXPECT_LT(Index("UpdateSectorVisibility"), Index("RenderSky"));
    EXPECT_LT(Index("RenderSky"), Index("RenderLightPasses"));

    // Device loss and reset go through the world: the reset reloads its light textures.
    App()->DeleteDeviceObjects(1);
    world->lightsLoaded = false;
    App()->CreateDeviceObjects(1);
    EXPECT_TRUE(world->lightsLoaded);

    // A menu-scene world current at the level end is left to its owner; the
    // level world's pointer goes with the level.
    CMundo menu;
    SetMenuWorld3D(&menu);
    SetCurrentWorld3D(&menu);
    LevelEndEngine3D();
    EXPECT_EQ(GetLevelWorld3D(), nullptr);
    EXPECT_EQ(GetWorld3D(), &menu);
    SetCurrentWorld3D(GetLevelWorld3D());
    SetMenuWorld3D(nullptr);
    EXPECT_EQ(GetWorld3D(), nullptr);
}

// A reset of an extended device keeps the device textures (that device
// keeps them itself); any other reset, and device objects deleted outside a
// reset, release them, and the next draw makes them again. The recording
// device is a plain one; OpenGL's is extended.
void CheckTexturesThroughReset(CMotorApp* app, bool extended) {
    DataFolder data;
    InstallTextureImageDecoder();
    CImageRGBA image;
    ASSERT_TRUE(image.Resize(4, 4));
    ASSERT_EQ(image.Save("wall.tga", IMAGE_SAVE_REPLACE), 0);
    ASSERT_EQ(CreateTextureObject("wall.tga", nullptr, 0, TEX_CACHE), D3D_OK);
    CTextura* t = AcquireTexture("wall.tga", nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(CTextura::GetDeviceTexture(t), nullptr);
    ASSERT_EQ(app->UsesExtendedDevice(), extended);
    IDirect3DTexture9* before = t->deviceTexture;
    ASSERT_EQ(app->Reset3D(), 0);
    if (extended)
        EXPECT_EQ(t->deviceTexture, before);
    else
        EXPECT_EQ(t->deviceTexture, nullptr);
    app->DeleteDeviceObjects(1);
    EXPECT_EQ(t->deviceTexture, nullptr);
    app->CreateDeviceObjects(1);
    EXPECT_NE(CTextura::GetDeviceTexture(t), nullptr);
    CTextura::Release(t);
}

TEST_F(EngineFixture, APlainDeviceResetReleasesTheDeviceTextures) {
    CheckTexturesThroughReset(App(), false);
}

TEST(EngineDeviceReset, AnExtendedDeviceKeepsItsTexturesThroughAReset) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        setenv("DUSKMIRE_RENDER", "recording", 1);
        GTEST_SKIP() << "no OpenGL context";
    }
    CheckTexturesThroughReset(GetMotorApp(), true);
    CloseEngine3D();
    setenv("DUSKMIRE_RENDER", "recording", 1);
}

TEST_F(EngineFixture, TextureFoldersAndTemplatesBeyondTenAreIgnoredWithALogLine) {
    ClearTextureSearchDirs();
    ClearTextureTemplates();
    for (int i = 0; i < 12; ++i) {
        std::string n = "Folder" + std::to_string(i);
        AddTextureSearchDir(n.c_str());
        AddTextureTemplate("dds");
    }
    EXPECT_EQ(GetTextureSearchDirCount(), 10);
    EXPECT_EQ(GetTextureTemplateCount(), 10);
    EXPECT_NE(g_log.find("texture search folder ignored (10 at most): Folder11"), std::string::npos);
    EXPECT_NE(g_log.find("texture name template ignored"), std::string::npos);
    ClearTextureSearchDirs();
    ClearTextureTemplates();
}

TEST_F(EngineFixture, FieldOfViewChoosesTheModelDetailDistance) {
    static float s_fov = 0;
    GetFrontEndHooks().renderCameraFov = [] { return s_fov; };
    for (auto c : {std::pair<float, float>{24.9f, 4.0f}, {25.0f, 1.0f}}) {
        s_fov = c.first;
        EngineFrameUpdate();
        EXPECT_FLOAT_EQ(GetEngineSwitches().R_DistMLOD1, c.second) << c.first;
    }
}

TEST_F(EngineFixture, ReloadEvictsOnlyBelowTheFreeMemoryLimit) {
    static uint32_t s_free = 0;
    static int s_evictions = 0;
    GetFrontEndHooks().availableTextureMemory = [] { return s_free; };
    GetFrontEndHooks().evictManagedResources = [] {
        ++s_evictions;
        return true;
    };
    struct Case {
        int limit;
        uint32_t freeMiB;
        int evictions;
    };
    for (const Case& c : {Case{0, 10, 0}, Case{64, 63, 1}, Case{64, 64, 0}}) {
        GetFrontEndVars().ReloadMinFreeMem = c.limit;
        s_free = c.freeMiB << 20;
        s_evictions = 0;
        LevelReloadEngine3D();
        EXPECT_EQ(s_evictions, c.evictions) << c.limit << " " << c.freeMiB;
    }
    EXPECT_NE(g_log.find("ResourceManagerDiscardBytes, FreeMem:63 Min:64"), std::string::npos);
    GetFrontEndVars().ReloadMinFreeMem = 0;
}

TEST_F(EngineFixture, PendingModeWithTheWindowFlagSkipsTheFullReset) {
    ASSERT_GT(GetVideoModeInfo(-1, nullptr, nullptr, nullptr), 0);
    SetPendingDisplayMode(0, 1);
    EngineFramePrepare();
    EXPECT_EQ(g_log.find("ResetEngine3D_All"), std::string::npos);
    SetPendingDisplayMode(0, -1);
    EngineFramePrepare();
    EXPECT_NE(g_log.find("ResetEngine3D_All"), std::string::npos);
    g_log.clear();
    EngineFramePrepare();
    EXPECT_EQ(g_log.find("ResetEngine3D_All"), std::string::npos);
}

const int I = GVAR_TYPE_INT, F = GVAR_TYPE_FLOAT;
const GvarRow kFrontEndRows[] = {
    {"FullScreen", I, GV_COMMAND | GV_LOCAL, "1"},
    {"VideoWidth", I, GV_COMMAND | GV_LOCAL, "1920"},
    {"VideoHeight", I, GV_COMMAND | GV_LOCAL, "1080"},
    {"WindowWidth", I, GV_COMMAND | GV_LOCAL, "0"},
    {"WindowHeight", I, GV_COMMAND | GV_LOCAL, "0"},
    {"gvWindowHasFocus", I, 0, "0"},
    {"RP_Antialias", I, GV_PRG_CFG | GV_COMMAND, "1"},
    {"RT_AmbientOcclusion", I, GV_PRG_CFG | GV_COMMAND, "1"},
    {"R_CrossFadeAlpha", F, 0, "0.5"},
    {"R_FPS_Media", F, GV_READONLY, "30"},
    {"CollisionEpsilon", F, 0, "1"},
    {"FontDarknessScale", F, 0, "1"},
    {"FontDarknessMult", F, 0, "8"},
    {"FontDarknessRHO", F, 0, "1.5"},
    {"R_StencilSelf", I, GV_PRG_CFG, "1"},
};

TEST(FrontEndSettings, DeclaredWithTheirOwnersDefaultsAndFlags) {
    CheckGvarTable(kFrontEndRows);
    // The font shader's blur reads the three darkness settings it is given.
    auto* rho = static_cast<cFGvar*>(FindGvar("FontDarknessRHO"));
    ASSERT_NE(rho, nullptr);
    rho->SetValue(2.25f);
    EXPECT_FLOAT_EQ(GetGrafico2DHooks().fontDarknessRHO, 2.25f);
    rho->SetValue(1.5f);
}

// Stencil shadows ---------------------------------------------------------------

int Bits8() {
    return 8;
}
int Bits0() {
    return 0;
}

TEST_F(EngineFixture, StencilStorageFollowsTheSettingAndTheDepthFormat) {
    StencilShadowVars& v = GetStencilShadowVars();
    StencilShadowState& s = GetStencilShadowState();
    EXPECT_EQ(GetRenderModuleHooks().restoreStencilCheck, &InitStencilShadows);

    // Off: the shadows are forced off and nothing is allocated.
    v.R_StencilShadowsInit = 0;
    v.R_StencilShadows = 1;
    InitStencilShadows();
    EXPECT_EQ(v.R_StencilShadows, 0);
    EXPECT_EQ(s.groups, nullptr);
    EXPECT_EQ(s.quadIndices, nullptr);

    // On with a D24S8 format: the tables and four buffers of their stated sizes.
    v.R_StencilShadowsInit = 1;
    SetStencilBitsSource(Bits8);
    BufferStats vb = VertexBufferStats(), ib = IndexBufferStats();
    InitStencilShadows();
    EXPECT_EQ(s.enabled, 1);
    ASSERT_NE(s.groups, nullptr);
    EXPECT_EQ(IndexBufferStats().staticHalf.bytes - ib.staticHalf.bytes, 98304u);
    EXPECT_EQ(VertexBufferStats().dynamicHalf.bytes - vb.dynamicHalf.bytes, 393216u + 2 * 884736u);
    // Four lines of zeros with R_ShowInfo 3, then the counters are cleared.
    GetEngineAppVars().R_ShowInfo = 3;
    s.stats[0] = 5;
    DrawStencilShadowStats();
    EXPECT_EQ(s.stats[0], 0);
    ReleaseStencilShadows();
    ReleaseStencilShadows(); // a second release does nothing
    EXPECT_EQ(s.groups, nullptr);
    EXPECT_EQ(s.extrusion, nullptr);

    // D24X8: no stencil bits, the state stays off.
    SetStencilBitsSource(Bits0);
    InitStencilShadows();
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.groups, nullptr);
    EXPECT_NE(g_log.find("No stencil bits"), std::string::npos);
    SetStencilBitsSource(nullptr);
    v = StencilShadowVars();
}

// The menu frame's god rays: a sun fixed behind the book, a strength of 0.9
// times the square of the book's opening, and the white occluder and the
// composite only when the effect takes the pass.
struct MenuGodRaysFixture : EngineFixture {
    RenderPassHooks savedPasses;
    void SetUp() override {
        RegisterRenderEffect(RT::RenderEffectSlot(RT::RENDEREFFECT_GODRAYS), {MakeEffect<RT::RENDEREFFECT_GODRAYS>});
        savedPasses = GetRenderPassHooks();
        EngineFixture::SetUp();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        GetRenderPassHooks() = savedPasses;
        RegisterRenderEffect(RT::RenderEffectSlot(RT::RENDEREFFECT_GODRAYS), {});
    }
};

float g_openProgress = 0;
bool g_raysAccepted = false;
std::vector<std::vector<float>> g_rayBegins;

TEST_F(MenuGodRaysFixture, StrengthFollowsTheBooksOpeningAndADeclinedPassComposesNothing) {
    GetEngineSceneHooks().menuOpenProgress = [] { return g_openProgress; };
    RenderPassHooks& p = GetRenderPassHooks();
    p.godRaysBegin = [](float value, float x, float y, float z, float extrude) {
        g_rayBegins.push_back({value, x, y, z, extrude});
        return g_raysAccepted;
    };
    p.godRaysOccluderMaterial = [] { Record("occluder"); };
    p.godRaysFinish = [] {
        Record("rays composed");
        return true;
    };
    struct Case {
        bool menu;
        float progress;
        bool accepted;
        float strength;
    };
    const Case cases[] = {
        {true, 0.0f, false, 0.0f}, // closed: nothing to shine, the effect declines
        {true, 0.5f, true, 0.225f},
        {true, 1.0f, true, 0.9f},
        {false, 1.0f, true, -1.0f}, // a game frame: the menu's rays are not asked for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        g_menu = g_menuOpen = c.menu;
        g_openProgress = c.progress;
        g_raysAccepted = c.accepted;
        g_rayBegins.clear();
        g_steps.clear();
        App()->RenderFrame();
        if (c.strength < 0) {
            EXPECT_TRUE(g_rayBegins.empty());
            EXPECT_LT(Index("occluder"), 0);
            continue;
        }
        ASSERT_EQ(g_rayBegins.size(), 1u);
        const std::vector<float>& b = g_rayBegins[0];
        EXPECT_NEAR(b[0], c.strength, 1e-6f);
        EXPECT_EQ(b[1], 0.0f);
        EXPECT_EQ(b[2], 7.0f);
        EXPECT_EQ(b[3], 15.0f);
        EXPECT_FLOAT_EQ(b[4], -0.08f);
        if (c.accepted) {
            EXPECT_GE(Index("occluder"), 0);
            EXPECT_GT(Index("rays composed"), Index("occluder"));
        } else {
            EXPECT_LT(Index("occluder"), 0);
            EXPECT_LT(Index("rays composed"), 0);
        }
    }
    EXPECT_NE(g_log.find("Menu frame: god rays of the book's opening 0.500 at strength 0.225"), std::string::npos)
        << g_log;
}

} // namespace

namespace {

int g_menuState = 0;

// The menu frame clears target 8 for the book's scene after the 2D layer's
// first pass drew into it: in the menu's states 0, 1 and 6 that picture is
// copied into target 10 first (the book pages' picture), in the page-turning
// states the copy of the last such frame stays.
TEST_F(EngineFixture, MenuFrameKeepsItsFirst2DPassInTarget10WhileNoPageTurns) {
    GetEngineSceneHooks().menuState = [] { return g_menuState; };
    SetEngineFrameCallback([] { Record("layer 0 first pass"); }, 2);
    g_menu = g_menuOpen = true;
    for (int state = 0; state <= 6; ++state) {
        SCOPED_TRACE(state);
        g_menuState = state;
        g_steps.clear();
        App()->RenderFrame();
        ASSERT_GE(Index("menu frame"), 0);
        const int pass = Index("layer 0 first pass"), kept = Index("menu 2D layer kept");
        ASSERT_GE(pass, 0);
        if (state == 0 || state == 1 || state == 6) {
            EXPECT_GT(kept, pass);
            EXPECT_LT(kept, Index("PrepareVisibleModels")); // before the scene's clear of target 8
        } else {
            EXPECT_LT(kept, 0);
        }
    }
    SetEngineFrameCallback(nullptr, 2);
}

} // namespace

namespace {

bool g_bookPicture = false;
bool g_requestDuringScene = false;

// The book scene's picture: drawn before the menu's own 2D layer with the
// capture request raised (the scene code then draws the level), copied into
// the reduced target 23, and the request lowered again; nothing of it on a
// frame that does not ask.
TEST_F(EngineFixture, MenuFrameDrawsTheBookScenePictureOnlyWhenAsked) {
    GetEngineSceneHooks().bookScenePicture = [] { return g_bookPicture; };
    GetEngineSceneHooks().trace = [](const char* step) {
        Record(step);
        if (std::string(step) == "PrepareSceneFrame")
            g_requestDuringScene = g_capture;
    };
    SetEngineFrameCallback([] { Record("layer 0 first pass"); }, 2);
    g_menu = g_menuOpen = true;
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        g_bookPicture = asked;
        g_requestDuringScene = false;
        g_steps.clear();
        App()->RenderFrame();
        ASSERT_GE(Index("menu frame"), 0);
        const int picture = Index("book scene picture");
        if (asked) {
            ASSERT_GE(picture, 0);
            EXPECT_GT(Index("PrepareSceneFrame"), picture);
            EXPECT_LT(Index("PrepareSceneFrame"), Index("layer 0 first pass"));
            EXPECT_TRUE(g_requestDuringScene);
        } else {
            EXPECT_LT(picture, 0);
            EXPECT_LT(Index("PrepareSceneFrame"), 0);
        }
        EXPECT_FALSE(g_capture);
        EXPECT_EQ(GetRenderVars().RT_PixelMotionBlur, 1);
    }
    SetEngineFrameCallback(nullptr, 2);
}

} // namespace
