// The hooks the landed services take back from the application: the script
// called after a background save, the Steam services' pause and notice,
// script output reaching the log, and the lower layers' hooks into the
// render side, the HUD and the application's modes.
#include "AppTestUtil.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AICharStGoTo.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/RenderStatistics.h"
#include "Engine3d/Engine/Texture.h"
#include "PhysX/LevelMapCollision.h"
#include "FileSys/FilePak/FileAlign.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/ViewerCamera.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Entities/ObjEntity.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/FileSysHooks.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextWrap.h"
#include "Global/SaveVars/SaveVars.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/LuaMachine.h"
#include "Net/NetData.h"
#include "Net/NetHooks.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/DebugDraw.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/Suelo.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "hud/items/LoadingScorer.h"
#include "hud/items/StatusScorers.h"
#include "hud/core/Scorer.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "hud/ScorerSystem.h"
#include "hud/BookScene.h"
#include "Main/App/Menu.h"
#include "Engine3d/Engine/TextureEffects.h"
#include "hud/settings/TextSettings.h"
#include "Global/Language/Language.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "platform/video/VideoPlayer.h"
#include "platform/TempUserHome.h"
#include "platform/steam/SteamServices.h"

#include "Engine3d/Engine/ModelManager.h"

#include <gtest/gtest.h>

#include <memory>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

TEST(Wiring, BackgroundSaveResultReachesTheAfterSaveScript) {
    ResetAppState();
    TempUserHome home;
    InstallLandedServices();
    CallRecorder rec;
    {
        ASSERT_TRUE(SteamStartup()); // the cloud store the save goes to
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test"); // starts the level's script machine
        ASSERT_NE(GetLuaState(), nullptr);
        RunConsoleLine("Rec = {} function Rec.Done(r) Rec.result = r end");
        cGvar* after = FindGvar("AfteHardSaveGame");
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(after->GetType(), GVAR_TYPE_FUNCTION);
        ASSERT_TRUE(static_cast<cPyGvar*>(after)->SetValue("Rec.Done"));

        // A hard save stores what a soft save put into the block.
        ASSERT_TRUE(SoftSaveAutoSave());
        ASSERT_EQ(RequestHardSave(true), 0);
        // The frame driver completes the save after each drawn frame.
        for (int i = 0; i < 500 && IsHardSavePending(); ++i) {
            app.clock += 0.01;
            app.RunFrame(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(IsHardSavePending());
        RunConsoleLine("print('after save ' .. tostring(Rec.result))");
        EXPECT_TRUE(rec.Has("after save 0\n"));

        static_cast<cPyGvar*>(after)->SetValue("");
        app.ResetLevel();
        SetApp(nullptr);
        SteamShutdown();
    }
    ResetAppServices();
}

TEST(Wiring, AConsoleLineRunsBetweenAPhysicsFetchAndAStep) {
    ResetAppState();
    InstallLandedServices();
    CallRecorder rec;
    ASSERT_TRUE(InitPhysics());
    {
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test");
        ASSERT_NE(GetWorld(), nullptr);
        ASSERT_NE(GetWorld()->GetPhysicsScene()->GetScene(), nullptr);
        EXPECT_FALSE(IsPhysicsFetchPending());
        RunConsoleLine("Seen = 1");
        EXPECT_TRUE(IsPhysicsFetchPending()); // a 1/60 s step started after the line
        RunConsoleLine("Seen = Seen + 1");    // fetched before it, so the next step starts
        EXPECT_TRUE(IsPhysicsFetchPending());
        for (const std::string& line : rec.lines)
            EXPECT_EQ(line.find("Fetch Pending"), std::string::npos) << line;
        RunConsoleLine("print('seen ' .. Seen)");
        EXPECT_TRUE(rec.Has("seen 2\n"));
        app.ResetLevel();
        SetApp(nullptr);
    }
    ShutdownPhysics();
    ResetAppServices();
}

// The viewer tool's camera follows the composite camera node of the model of
// "ViewerModel" while it becomes the active camera, then lets the node go.
TEST(Wiring, TheViewerCameraTakesTheViewerModelsCameraNode) {
    ResetAppState();
    LooseDataFolder folder;
    std::filesystem::create_directories("Models/Cameras");
    std::filesystem::copy(std::string(DUSKMIRE_SAMPLE_DATA) + "/Models/Cameras", "Models/Cameras",
                          std::filesystem::copy_options::recursive);
    InstallLandedServices();
    {
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test");
        ASSERT_NE(GetWorld(), nullptr);
        CModelCamera probe;
        ASSERT_NE(GetViewerCameraHooks().attachToViewerModel, nullptr);
        EXPECT_FALSE(GetViewerCameraHooks().attachToViewerModel(&probe)); // no "ViewerModel" yet
        auto* viewer = static_cast<cObjEntity*>(GetWorld()->CreateEntity("ViewerModel", 0, 0, 0, EntityType::Obj));
        ASSERT_NE(viewer, nullptr);
        viewer->LoadModel("Models/Cameras/CameraRig/CameraRig.M3D", 1, 1, 1, 1, 0);
        ASSERT_TRUE(GetViewerCameraHooks().attachToViewerModel(&probe));
        ASSERT_NE(probe.GetNodeEntry(), nullptr);
        EXPECT_STREQ(probe.GetNodeEntry()->node->GetName(), "D_Cam-Composite");
        GetViewerCameraHooks().detach(&probe);
        EXPECT_EQ(probe.GetNodeEntry(), nullptr);

        GetViewerCameraVars().ViewerCameraAnim = 1;
        CreateViewerCamera();
        ASSERT_NE(GetViewerCamera(), nullptr);
        EXPECT_EQ(GetActiveCamera(), GetViewerCamera());
        EXPECT_EQ(GetViewerCamera()->GetNodeEntry(), nullptr);
        ReleaseViewerCamera();
        GetViewerCameraVars().ViewerCameraAnim = 0;
        app.ResetLevel();
        ReleaseAllModels(true); // as the program's shutdown does
        SetApp(nullptr);
    }
    ResetAppServices();
}

// The overlay's and the level memory report's counters come from their owners.
TEST(Wiring, StatisticsCountersReadTheLevelsGridTexturesAndLights) {
    ResetAppState();
    InstallLandedServices();
    FrontEndStatisticsSources& report = GetFrontEndStatisticsSources();
    RenderStatisticsSources& overlay = GetRenderStatisticsSources();
    ASSERT_NE(report.collisionGridMemory, nullptr);
    ASSERT_NE(report.mapCollisionMemory, nullptr);
    ASSERT_NE(report.textureMemoryKb, nullptr);
    ASSERT_NE(overlay.textureMemoryBytes, nullptr);
    ASSERT_NE(overlay.lightCounts, nullptr);
    uint32_t bytes = 7;
    EXPECT_FALSE(report.collisionGridMemory(&bytes)); // no world
    {
        TestApp app;
        SetApp(&app);
        app.StartLevel("Levels/Test");
        ASSERT_NE(GetWorld(), nullptr);
        EXPECT_TRUE(report.collisionGridMemory(&bytes));
        EXPECT_EQ(bytes, uint32_t(GetWorld()->GetCollisionGrid().GetMemoryUsed()));
        EXPECT_GT(bytes, 0u);
        EXPECT_EQ(report.mapCollisionMemory(&bytes), CurrentMapCollision() != nullptr);
        app.ResetLevel();
        SetApp(nullptr);
    }
    EXPECT_EQ(overlay.textureMemoryBytes(), uint32_t(GetTextureMemoryTotal()));
    ASSERT_NE(overlay.packSeekCounters, nullptr);
    FileAlignSeekCounters()[FILE_ALIGN_SEEK_NEXT] = 5;
    int seeks[4] = {-1, -1, -1, -1};
    overlay.packSeekCounters(seeks);
    EXPECT_EQ(seeks[FILE_ALIGN_SEEK_NEXT], 5);
    ResetFileAlignSeekCounters();
    CLuz light;
    int counts[6] = {-1, -1, -1, -1, -1, -1};
    overlay.lightCounts(counts);
    EXPECT_EQ(counts[0], GetLightCounters().existing);
    EXPECT_GE(counts[0], 1);
    ResetAppServices();
}

TEST(Wiring, SteamServicesPauseTheApplicationAndShowTheNotice) {
    ResetAppState();
    InstallLandedServices();
    const SteamAppHooks* hooks = GetSteamAppHooks();
    ASSERT_NE(hooks, nullptr);
    {
        TestApp app;
        SetApp(&app);
        hooks->setPaused(true);
        EXPECT_TRUE(app.IsPaused());
        EXPECT_TRUE(hooks->getPaused());
        hooks->setPaused(false);
        EXPECT_FALSE(app.IsPaused());
        hooks->showAchievementPopup(7);
        EXPECT_EQ(AchievementBannerQueue()[0], 7);
        ClearAchievementBannerQueue();
        SetApp(nullptr);
    }
    // Without an application the hooks answer and change nothing.
    EXPECT_FALSE(hooks->getPaused());
    hooks->setPaused(true);
    ReleaseAchievementPopup();
    ResetAppServices();
}

TEST(Wiring, LowerLayersReachTheHigherOnesThroughTheirHooks) {
    ResetAppState();
    InstallLandedServices();
    // The file layer advances the loading screen in the HUD's modes.
    ResetLoadingState();
    GetFrontEndVars().ShowProgressBar = 0;
    LoadingScreenActive() = true;
    SetLoadingScreenMode(4);
    EXPECT_EQ(GetFileSysHooks().loadingScreenMode(), 4);
    GetFileSysHooks().loadingProgressTick("Levels/Test/a.bin");
    EXPECT_EQ(GetLoadingState().progressCount, 1);
    EXPECT_STREQ(GetLoadingScorerState().fileName, "Levels/Test/a.bin");
    ResetLoadingState();
    GetFrontEndVars().ShowProgressBar = 1;
    SetLoadingScreenMode(0);
    // Text measures in the 2D fonts; the debug font and named-style prints of
    // the lower layers reach the font styles.
    InitFonts();
    CFont2D* terminal = GetFontByName("Terminal8");
    ASSERT_NE(terminal, nullptr);
    EXPECT_FLOAT_EQ(MeasureTextWidth(3, "abc", terminal), Font2DTextWidth(terminal, 3, "abc"));
    DebugFontPrint(1, 2, 0xFF00FF, "dbg");
    EXPECT_EQ(Font2DLastPrint().style, GetDebugFontStyle());
    EXPECT_EQ(Font2DLastPrint().colour, 0xFF00FFu);
    StyleTextPrint("Terminal8Fixed", 3, 4, "pool");
    EXPECT_EQ(Font2DLastPrint().style, GetFontByName("Terminal8Fixed"));
    EXPECT_STREQ(Font2DLastPrint().text, "pool");
    CloseFonts();
    // The script machine reads the application's modes.
    GetAppVars().ToolMode = 1;
    EXPECT_EQ(LuaToolMode(), 1);
    GetAppVars().ToolMode = 0;
    EXPECT_EQ(LuaToolMode(), 0);
    // The render passes ask the HUD whether an item is drawing its own 3D view.
    ASSERT_NE(GetGBufferHooks().hudItemDrawing, nullptr);
    EXPECT_FALSE(GetGBufferHooks().hudItemDrawing());
    std::unique_ptr<cScorerItem> head(NewStatusItem("Head"));
    HUDRenderItem() = head.get();
    EXPECT_TRUE(GetGBufferHooks().hudItemDrawing());
    HUDRenderItem() = nullptr;
    ResetFileSysHooks();
    SetTextFontHooks({nullptr, nullptr});
    ResetAppServices();
}

// Once the program is closing, the texture manager reads no file any more.
TEST(Wiring, TextureLoadsStopWhenTheProgramCloses) {
    ResetAppState();
    InstallLandedServices();
    TextureManagerHooks& hooks = GetTextureManagerHooks();
    ASSERT_NE(hooks.abortRequested, nullptr);
    {
        TestApp app;
        SetApp(&app);
        EXPECT_FALSE(hooks.abortRequested());
        app.SetQuit(true);
        EXPECT_TRUE(hooks.abortRequested());
        SetApp(nullptr);
    }
    EXPECT_FALSE(hooks.abortRequested());
    ResetAppServices();
}

// The sound listener that follows a target hears it where it is drawn, at
// its speed.
TEST(Wiring, TheFollowedListenerTakesAnObjectsDrawnPlacement) {
    ResetAppState();
    InstallLandedServices();
    ASSERT_NE(WorldServices().renderedPlacement, nullptr);
    cObjEntity o("Heard", 10, 20, 30);
    o.SetVelocity(V3D(1, 2, 3));
    V3D at(-1, -1, -1), speed;
    WorldServices().renderedPlacement(&o, &at, &speed);
    EXPECT_EQ(at, o.GetDrawPosition());
    EXPECT_EQ(at, V3D(10, 20, 30));
    EXPECT_EQ(speed, V3D(1, 2, 3));
    ResetAppServices();
}

// The network code reads the application's clock, net flags and level name
// and asks it for levels through the hooks the wiring installs.
TEST(Wiring, TheNetworkCodeReachesTheApplicationThroughItsHooks) {
    ResetAppState();
    InstallLandedServices();
    TestApp app;
    SetApp(&app);
    app.clock = 12.3456;
    EXPECT_EQ(NetNowMs(), 12345u);
    EXPECT_STREQ(NetResourceName(7), "Offline");
    app.SetNetFlags(NET_FLAG_GAME);
    EXPECT_TRUE(NetworkMode());
    EXPECT_EQ(AddResource("Sword"), AddResource("sword"));
    NetRequestLevelLoad("Levels/Crypt");
    EXPECT_STREQ(app.GetRequestedLevel(), "Levels/Crypt");
    app.SetNetFlags(0);
    NetResetNames();
    SetApp(nullptr);
    ResetAppServices();
}

int g_debugTriangles = 0;
void CountTriangles(const V3D*, int count, uint32_t) {
    g_debugTriangles += count == 3 ? 1 : 0;
}

// The game frame's physics display draws the level's map collision while
// "ShowMapCollision" is on: in mode 1 the triangles the queries tested since
// the last frame, whose run-time flags the drawing clears.
TEST(Wiring, TheGameFrameDrawsTheMapCollisionViewWhenAsked) {
    ResetAppState();
    InstallLandedServices();
    setenv("DUSKMIRE_RENDER", "recording", 1);
    ASSERT_TRUE(InitEngine3D());
    CreateWorld3D();
    ASSERT_NE(GetWorld3D(), nullptr);
    CSuelo suelo;
    suelo.grid.Setup(V3D(0, -50, 0), V3D(100, 50, 100), 1, 10.0f, V3D(0, 0, 0), V3D(100, 0, 100));
    CMallaTri source;
    CornerRecord c[3] = {};
    const float corners[3][3] = {{10, 0, 10}, {10, 0, 20}, {20, 0, 10}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            c[k].position[i] = corners[k][i];
    source.AddTriangle(c[0], c[1], c[2], nullptr, 0);
    sCollisionMesh& mesh = suelo.grid.meshes[0][0]; // the level's own kind-1 mesh without a sector
    suelo.AddMesh(&mesh, &source, nullptr);
    GetWorld3D()->mapCollision = &suelo;
    SetDebugPrimitiveSink(CountTriangles);
    MapDebugVars& view = GetMapDebugVars();
    const MapDebugVars saved = view;

    struct Case {
        int show;
        bool tested;
        bool drawn;
    };
    const Case cases[] = {{0, true, false}, {1, false, false}, {1, true, true}, {2, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.show << " tested " << k.tested);
        mesh.triangles[0].flags = k.tested ? COLTRI_TESTED : 0;
        view.ShowMapCollision = k.show;
        g_debugTriangles = 0;
        GetMotorApp()->RenderFrame();
        EXPECT_EQ(g_debugTriangles > 0, k.drawn);
        if (k.show) {
            EXPECT_EQ(mesh.triangles[0].flags & COLTRI_TESTED, 0);
        }
    }

    view = saved;
    SetDebugPrimitiveSink(nullptr);
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    CloseEngine3D();
    ResetAppServices();
}

// The world's curve and jump tests ask the 3D graph's visibility of a body,
// not only its centre line.
bool WallBesideTheLine(const V3D& a, const V3D& b, V3D* point, sWorldLineHit*, unsigned) {
    *point = b;
    return a.z > 40.0f && b.x > 400.0f; // a pillar 40 to the side, halfway along
}

TEST(Wiring, TheWorldAsksTheGraphsVisibilityOfABody) {
    ResetAppState();
    InstallLandedServices();
    SetWorldLine3DTestHook(&WallBesideTheLine);
    AIObstacleFilter filter;
    AIDefaultObstacleFilter(&filter, 50.0f);
    EXPECT_FALSE(AIGraphArePointsVisible(V3D(0, 0, 0), V3D(1000, 0, 0), filter));
    AIDefaultObstacleFilter(&filter, 30.0f);
    EXPECT_TRUE(AIGraphArePointsVisible(V3D(0, 0, 0), V3D(1000, 0, 0), filter));
    SetWorldLine3DTestHook(nullptr);
    ResetAppServices();
}

} // namespace

namespace {

// A subtitled movie hands its line's key to the HUD and draws the HUD's big
// message over the picture: the line shows in white, centred above the
// subtitle point, with the speaker's name when names are on.
TEST(Wiring, MovieSubtitlesBecomeTheBigMessageDrawnOverTheVideo) {
    ResetAppState();
    InstallLandedServices();
    InitFonts();
    SetTextFontHooks({GetFontByName, Font2DTextWidth});
    std::string lang = "Speaker_Kestrel\tKestrel\nSub_Test\tSpeaker_Kestrel>Cold down here.\n";
    cFileMem file(&lang[0], int(lang.size()), 0);
    ASSERT_EQ(file.Open("lang", FILE_MODE_READ), 1);
    ASSERT_TRUE(LoadLanguageFile("Test", &file));
    VideoPlayerHooks& video = GetVideoPlayerHooks();
    ASSERT_TRUE(video.appendSubtitleText && video.drawBigMessage && video.createSubtitleBackdrop);
    void* backdrop = video.createSubtitleBackdrop();
    GetTextSettings().UseNamesOnSubtitles = true;
    video.appendSubtitleText("Sub_Test");
    Font2DLastPrint().text[0] = 0;
    video.drawBigMessage(320, 400, backdrop);
    EXPECT_STREQ(Font2DLastPrint().text, "Kestrel: Cold down here.");
    EXPECT_EQ(Font2DLastPrint().style, GetFontByName("MessageBig"));
    EXPECT_EQ(Font2DLastPrint().printFlags, 4);
    EXPECT_EQ(Font2DLastPrint().colour & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(Font2DLastPrint().x, 320);
    EXPECT_LT(Font2DLastPrint().y, 400);
    // with subtitles off nothing is drawn
    GetTextSettings().ShowSubtitles = 0;
    Font2DLastPrint().text[0] = 0;
    video.drawBigMessage(320, 400, backdrop);
    EXPECT_STREQ(Font2DLastPrint().text, "");
    video.releaseSubtitleBackdrop(backdrop);
    GetTextSettings() = TextSettings();
    ClearLanguage();
    CloseFonts();
    SetTextFontHooks({nullptr, nullptr});
    ResetAppServices();
}

} // namespace

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AICharSpec.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// The smart-object manager hands a use point to a specialised character and
// takes the dropped object back through the hooks the wiring installs.
TEST(Wiring, SmartObjectsAndSpecialisedCharactersReachEachOther) {
    ResetAppState();
    InstallLandedServices();
    cWorld* world = new cWorld;
    SetWorld(world);
    cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 0, 0, 0, EntityType::WalkChar));
    ASSERT_NE(w, nullptr);
    w->SetLife(100);
    auto* ai = new cAICharSpec(w, nullptr, "Guards");
    w->SetAIChar(ai);
    CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
    CSmartObject* lever = manager->CreateSmartObject();
    lever->Name = "Lever";
    CSmartData* data = lever->CreateSmartData();
    data->UsableBy = "Guards";
    data->Pos = V3D(300, 0, 0);

    manager->GoToPickSmartObject("Lever", "Guard");
    EXPECT_EQ(ai->GetAssignedSmartData(), data);
    EXPECT_EQ(lever->oOwner, "Guard");
    ai->DropSmartData();
    EXPECT_TRUE(lever->IsDropped());
    EXPECT_EQ(ai->GetAssignedSmartData(), nullptr);

    CSmartObjectManager::ReleaseInstance();
    delete world;
    SetWorld(nullptr);
    cAIBehaviourManager::Destroy();
    ResetAppServices();
}

// An AI's arrival puts its character on the point through the character's
// timed mover: eased over the time it gives, ending on the point with the
// angles it asks for (no jump at once).
TEST(Wiring, AnAIsArrivalEasesItsCharacterOntoThePoint) {
    ResetAppState();
    InstallLandedServices();
    cWorld* world = new cWorld;
    SetWorld(world);
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Tarrin", 0, 0, 0, EntityType::WalkChar));
    ASSERT_NE(w, nullptr);
    const V3D angles(0, 1, 0);
    GetAIPlacementHook()(w, V3D(300, 0, 0), &angles, 0.5f);
    V3D p;
    w->GetPosition(&p);
    EXPECT_EQ(p.x, 0.0f);
    for (int i = 0; i < 4; ++i)
        w->UpdateTimers(0.1f);
    w->GetPosition(&p);
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 300.0f);
    for (int i = 0; i < 3; ++i)
        w->UpdateTimers(0.1f);
    w->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 300.0f);
    EXPECT_FLOAT_EQ(w->GetViewAng().y, 1.0f);
    delete world;
    SetWorld(nullptr);
    ResetAppServices();
}

// The loading screen's clocks stand still while the window is minimised or
// the device lost, and drawn over the game it runs the application's
// time-out: past it the time-out's script runs and the loader's bar stops.
TEST(Wiring, TheLoadingScreenPausesWhileMinimisedAndRunsTheTimeOut) {
    ResetAppState();
    InstallLandedServices();
    static uint32_t ms = 0;
    ms = 100000;
    GetLoadingScreenHooks().milliseconds = [] { return ms; };
    static std::vector<std::string> called;
    called.clear();
    GetAppServices().callScriptFunction = [](const char* n) { called.push_back(n); };
    TestApp app;
    SetApp(&app);
    sLoadingScorerHooks& hooks = GetLoadingScorerHooks();
    ASSERT_NE(hooks.paused, nullptr);
    ASSERT_NE(hooks.timeOut, nullptr);
    SetLoadingScreenMode(1);
    BeginLoadingScreen();
    sLoadingScorerState& s = GetLoadingScorerState();
    s.speechStart = 50;
    RenderLoadingScorer();
    for (int* flag : {&GetRenderVars().gvWindowMinimized, &GetAppVars().IsLostDevice}) {
        *flag = 1;
        EXPECT_TRUE(hooks.paused());
        RenderLoadingScorer();
        ms += 5000;
        RenderLoadingScorer();
        *flag = 0;
        EXPECT_FALSE(hooks.paused());
        RenderLoadingScorer();
    }
    EXPECT_DOUBLE_EQ(s.speechStart, 60) << "the voice-over's end moved by both pauses";

    GetAppVars().TimeOutTime = 0.5f;
    GetAppVars().TimeOutFunc.name = "Game.TimeOut";
    LoadingScreenActive() = true;
    SetLoadingProgress(2, 10);
    SetLoadingRenderInGame(true);
    for (int i = 0; i < 2; ++i) {
        ms += 200;
        RenderLoadingScorer();
    }
    EXPECT_TRUE(called.empty());
    EXPECT_TRUE(LoadingScreenActive());
    ms += 200;
    RenderLoadingScorer();
    EXPECT_EQ(called, std::vector<std::string>{"Game.TimeOut"});
    EXPECT_FALSE(LoadingScreenActive()) << "the loader's progress is off";
    SetLoadingRenderInGame(false);
    FreeLoadingScreenImage();
    GetLoadingScorerState() = sLoadingScorerState();
    GetLoadingScreenHooks().milliseconds = nullptr;
    GetAppVars().TimeOutTime = 0;
    SetApp(nullptr);
    ResetAppServices();
}

} // namespace


// The menu frame draws the book's picture only with the menu's switch, the
// item's request and a book scene shown.
TEST(Wiring, TheBookScenePictureNeedsTheSwitchTheRequestAndTheItem) {
    ResetAppState();
    InstallLandedServices();
    bool (*picture)() = GetEngineSceneHooks().bookScenePicture;
    ASSERT_NE(picture, nullptr);
    const int savedShow = MenuVars().ShowAldricOnBook, savedAsk = GetTextSettings().RenderThisFrameAldricOnBook;
    const uint8_t savedActive = BookSceneActive;
    const struct {
        int show, ask;
        uint8_t active;
        bool drawn;
    } cases[] = {{1, 1, 1, true}, {0, 1, 1, false}, {1, 0, 1, false}, {1, 1, 0, false}};
    for (const auto& c : cases) {
        MenuVars().ShowAldricOnBook = c.show;
        GetTextSettings().RenderThisFrameAldricOnBook = c.ask;
        BookSceneActive = c.active;
        EXPECT_EQ(picture(), c.drawn) << c.show << c.ask << int(c.active);
    }
    MenuVars().ShowAldricOnBook = savedShow;
    GetTextSettings().RenderThisFrameAldricOnBook = savedAsk;
    BookSceneActive = savedActive;
    ResetAppServices();
}

#include "Engine3d/Render/RenderCoreKit.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputScriptHook.h"
#include "platform/bink/Bink.h"
#include "platform/input/PlatformInput.h"

namespace {

// The stop-chat filter asks the world's player 0 whether he balances: with no
// player Grip passes; a player who is not balancing loses Grip; one who
// balances keeps it, and while he holds it he cannot walk. Script handles of
// the input layer take "!name" only for a registered native function.
TEST(Wiring, TheStopChatFilterReadsTheRealPlayersBalanceMode) {
    ResetAppState();
    InstallLandedServices();
    PlatformInputSelectBackend(PlatformInputBackend::Headless);
    PlatformClearKeyboard();
    PlatformSetWindowActive(true);
    ShutdownInputDevices();
    InputReset();
    CreateInputDevices();
    ResetAllBindings();
    cWorld* world = new cWorld; // installs the filter
    SetWorld(world);
    SetCurrentActionSet(ACTIONSET_WALK);
    auto* player = static_cast<cWalkCharEntity*>(world->CreateEntity("Tarrin", 0, 0, 0, EntityType::WalkChar));
    ASSERT_NE(player, nullptr);
    InputGvars().DoingStopChat = 2;
    const struct Case {
        bool present;
        uint8_t balancing;
        bool grip;
        float forward, gripValue;
    } cases[] = {{false, 0, true, 1, 1}, {true, 0, true, 1, 0}, {true, 1, false, 1, 0}, {true, 1, true, 0, 1}};
    for (const Case& c : cases) {
        world->SetPlayerSlot(0, c.present ? player : nullptr);
        player->bEquilibriumMode = c.balancing;
        PlatformSetKeyState('W', true); // Forward
        PlatformSetKeyState('U', c.grip); // Grip
        InputUpdate(0.016f);
        EXPECT_FLOAT_EQ(GetAction(ACTIONSET_WALK, WALK_Forward)->current[0], c.forward)
            << c.present << int(c.balancing) << c.grip;
        EXPECT_FLOAT_EQ(GetAction(ACTIONSET_WALK, WALK_Grip)->current[0], c.gripValue)
            << c.present << int(c.balancing) << c.grip;
    }
    InputGvars().DoingStopChat = 0;
    cInputScriptHandle handle;
    EXPECT_FALSE(handle.SetFunc("!NoSuchNativeFunction"));
    EXPECT_FALSE(handle.IsSet());
    EXPECT_TRUE(handle.SetFunc("!EditText")) << "a registered native function";
    PlatformClearKeyboard();
    SetInputActionFilter(nullptr);
    delete world;
    SetWorld(nullptr);
    ShutdownInputDevices();
    ResetAppServices();
}

uint64_t& MovieNow() {
    static uint64_t now = 1;
    return now;
}
uint64_t MovieClock() {
    return MovieNow();
}

struct WiredMovie : RenderCoreTest {};

// A skippable waiting movie ends when Space, Return or a pad's confirm button
// goes down, and afterwards the render-state cache starts again from its
// defaults (the movie's frames left depth testing off).
TEST_F(WiredMovie, SpaceReturnOrThePadsConfirmSkipsAndTheStatesResetAfterIt) {
    ResetAppState();
    InstallLandedServices();
    UseRecording();
    PlatformInputSelectBackend(PlatformInputBackend::Headless);
    PlatformClearKeyboard();
    BinkUseBackend(BINK_BACKEND_HEADLESS);
    BinkHeadlessClear();
    BinkSetClock(MovieClock);
    ::mkdir("bik", 0777);
    char hashed[64];
    VideoHashedName(hashed, sizeof(hashed), "Video/Long.bik");
    std::fclose(std::fopen(hashed, "wb"));
    FlushDiskPathCache();
    BinkHeadlessVideo v;
    v.frames = 100;
    BinkHeadlessAddVideo(hashed, v);
    ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));
    const uint32_t defaultDepth = cache->GetDeviceState(D3DRS_ZENABLE);

    enum { SPACE, RETURN, PAD };
    int press = SPACE;
    auto setPressed = [&](bool down) {
        if (press == PAD) {
            PlatformPadState pad;
            pad.buttons = down ? uint16_t(PLATFORM_PAD_A) : 0;
            PlatformSetPadState(0, &pad);
        } else {
            PlatformSetKeyState(press == SPACE ? 0x20 : 0x0D, down);
        }
    };
    // The shell's clock, sleeps and picture stand in; the skip key and the
    // reset after the play are the wired ones.
    VideoPlayerHooks& hooks = GetVideoPlayerHooks();
    hooks.handleDeviceLost = [] { return true; }; // no render application: its device is not lost
    // Pressed at frame 10, released while the player waits for the release.
    hooks.sleepMs = [&](int ms) {
        MovieNow() += uint64_t(ms) * 1000;
        if (ms == 20 && g_VideoPlayVars.PlayVideoFrame >= 10)
            setPressed(false);
    };
    hooks.drawFrame = [&](float, float, float, float) {
        if (g_VideoPlayVars.PlayVideoFrame == 10)
            setPressed(true);
    };
    for (int p : {SPACE, RETURN, PAD}) {
        press = p;
        cache->SetZEnable(defaultDepth == 0);
        g_VideoPlayVars.PlayVideoSkippable = 1;
        const uint64_t before = BinkHeadlessDecodedFrames();
        EXPECT_EQ(VideoOpen("Video/Long", "", true, false), VIDEO_PLAYED) << p;
        EXPECT_LE(BinkHeadlessDecodedFrames() - before, 11u) << p;
        EXPECT_EQ(cache->GetDeviceState(D3DRS_ZENABLE), defaultDepth) << p;
    }
    PlatformSetPadState(0, nullptr);
    VideoShutdown();
    BinkSetClock(nullptr);
    BinkHeadlessClear();
    g_VideoPlayVars = VideoPlayVars();
    PlatformClearKeyboard();
    ResetAppServices();
}

// The book's page pictures: picture 0 is the menu frame's kept copy of its
// 2D layer (target 10), picture 1 the layer it draws (target 8), except
// while target 8 is the one drawn into.
TEST_F(WiredMovie, TheBookPagePicturesAreTheMenuFramesTwoLayerTargets) {
    ResetAppState();
    InstallLandedServices();
    UseRecording();
    Restore();
    ASSERT_TRUE(g_pRenderFrame && g_pRenderFrame->GetTarget(8) && g_pRenderFrame->GetTarget(10));
    IDirect3DTexture9* (*page)(int) = GetTextureEffectHooks().bookPageTexture;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page(0), g_pRenderFrame->GetTarget(10)->GetTexture());
    EXPECT_EQ(page(1), g_pRenderFrame->GetTarget(8)->GetTexture());
    EXPECT_NE(page(1), nullptr);
    EXPECT_EQ(page(2), nullptr);
    // While the book is drawn into target 8 no page reads it.
    g_pRenderFrame->GetTarget(8)->Activate();
    EXPECT_EQ(page(1), nullptr);
    EXPECT_EQ(page(0), g_pRenderFrame->GetTarget(10)->GetTexture());
    g_pRenderFrame->GetTarget(8)->Deactivate();
    ResetAppServices();
}

} // namespace
