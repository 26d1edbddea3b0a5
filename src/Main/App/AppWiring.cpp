// The landed services wired into the shell's hook table, and the hooks the
// lower layers take back from the higher ones: the save code's clock, wait
// turn and after-save call, the input layer's clocks, the Steam services'
// pause and notice, the script calls of the input layer, the script
// machine's level name and modes, the file layer's loading screen and
// file-access question, the text helpers' fonts and the window layer's
// display backend. Each assignment is the whole wiring of one call; the
// hooks read the application pointer when they run, so they are safe before
// the application exists and after it is gone.
#include "Main/App/AppServices.h"

#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/SceneInfo.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/PackReaderOverlay.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Global/Malloc2/CMemPool.h"
#include "Main/Debug/DebugOutput.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/Effects/EffectHookDummy.h"
#include "AI/Specific/ArchfiendRing.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderScreen.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/EmitterRenderSettings.h"
#include "Fx/Engine/NodeFX/NodeFXKinds.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/RenderStatistics.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/ViewerCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "LuaInterface/Libs/EditorLib.h"
#include "LuaInterface/Libs/GameLibApp.h"
#include "LuaInterface/Libs/FXLib.h"
#include "World/EffectTargets.h"
#include "Net/NetHooks.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/VideoDecoding.h"
#include "Engine3d/Render/GammaRamp.h"
#include "Engine3d/Render/RenderUtilities.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Engine3d/Render/RenderSettings.h"
#include "FileSys/FilePak/FileAlign.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "FileSys/FileSysHooks.h"
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/SaveVars/SaveVars.h"
#include "Global/TextHelpers.h"
#include "Global/TextWrap.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputConfigHooks.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/InputScriptHook.h"
#include "Input/IDevice/PcFileInput.h"
#include "Input/IDevice/PcKeyboard.h"
#include "Input/IDevice/PcMouse.h"
#include "Input/IDevice/RumblePad.h"
#include "Input/IDevice/VirtualKeyboard.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/Libs/ActLib.h"
#include "LuaInterface/Libs/AIGraphLib.h"
#include "LuaInterface/Libs/AILib.h"
#include "LuaInterface/Libs/AITeamListLib.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AI.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/AreaManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "AI/Specific/AIDoorManager.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AIRagDoll.h"
#include "AI/Specific/AIArchfiendTrap.h"
#include "AI/Specific/AIWarthog.h"
#include "AI/Specific/AISpiderGiant.h"
#include "LuaInterface/Libs/DebugDrawLib.h"
#include "hud/MemoryOverlay.h"
#include "LuaInterface/Libs/InputLib.h"
#include "LuaInterface/Libs/ScorerLib.h"
#include "LuaInterface/Libs/LibPhysics.h"
#include "LuaInterface/Libs/NetLib.h"
#include "LuaInterface/Libs/SoundLib.h"
#include "Main/App/App.h"
#include "Main/App/AppVars.h"
#include "Main/App/ConsoleExecute.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraHooks.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/PlayerPortalTest.h"
#include "Entities/ObjEntity.h"
#include "Main/App/Menu.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponCtrl.h"
#include "character/WalkChar/WeaponWhip.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/EditorServices.h"
#include "EditorInterface/Host/RemoteEditorHost.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "EditorInterface/lightmap/AmbientOcclusion.h"
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/ModelPhysicsHooks.h"
#include "PhysX/ParticleBody.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/DynamicElement.h"
#include "PhysX/RigidBody.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "Main/App/WinApp.h"
#include "Main/App/WinMain.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/settings/LifeBarSettings.h"
#include "hud/items/BookSceneScorer.h"
#include "hud/items/LoadingScorer.h"
#include "World/WorldServices.h"
#include "Net/NetModes.h"
#include "hud/BookScene.h"
#include "hud/ScorerSystem.h"
#include "hud/wargame/WarGame.h"
#include "hud/minigames/MiniGames.h"
#include "hud/items/TalkScorer.h"
#include "hud/items/RenderScorer.h"
#include "hud/items/TransitionScorer.h"
#include "Entities/Camera/SceneImage.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Sound/SoundDebug.h"
#include "hud/core/ScorerItem.h"
#include "Sound/SoundFMod.h"
#include "Sound/SoundSystem.h"
#include "Sound/World/AnimEventCommands.h"
#include "Sound/World/SoundWorld.h"
#include "platform/bink/Bink.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/input/PlatformInput.h"
#include "platform/input/PlatformJoystick.h"
#include "platform/steam/SteamServices.h"
#include "platform/video/VideoPlayer.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/Window.h"
#include "platform/window/sdl/WindowSdl.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

// ---- statistics overlay ----

CMemPoolStats MemPoolStats() {
    CMemPoolStats s = {};
    GetMemPool()->GetStats(&s);
    return s;
}

// One overlay line into the log when it changed, at most once a second per place.
void LogStatisticsLine(float x, float y, uint32_t, const char* text) {
    struct Seen {
        std::string text;
        uint32_t ms = 0;
    };
    static std::map<std::pair<int, int>, Seen> seen;
    Seen& at = seen[{int(x), int(y)}];
    const uint32_t now = PlatformTimeGetTime();
    if (at.text == text || (at.ms && now - at.ms < 1000))
        return;
    at.text = text;
    at.ms = now;
    DebugPrintf("Statistics: %s\n", text);
}

// ---- script machine ----

void CallScriptFunction(const char* name) {
    // A handle of its own per call: the function may call another one.
    cPy_Function function;
    if (function.SetFunc(name))
        function.Call(false);
}

const char* CurrentLevelName() {
    return GetApp() ? GetApp()->GetCurrentLevel() : nullptr;
}

// The script calls of the input layer go through a script-function handle.
int CallInputScript(const char* name, const InputScriptArg* args, int count, void*) {
    cPy_Function function;
    if (!function.SetFunc(name))
        return 0;
    for (int i = 0; i < count; ++i) {
        switch (args[i].letter) {
        case 'i':
            function.PushInt(args[i].i);
            break;
        case 'f':
            function.PushFloat(args[i].f);
            break;
        case 's':
            function.PushString(args[i].s);
            break;
        default:
            break;
        }
    }
    return function.Call(false);
}

// ---- save block ----

double SaveClock() {
    return GetApp() ? GetApp()->GetTime() : PlatformTimeGetTime() * 0.001;
}

void SaveWaitTurn() {
    if (GetApp()) {
        GetApp()->Render();
        UpdateSplashPictures();
    }
    // A headless frame takes no time: without this the 400 ms wait would spin.
    if (!GetApp() || IsHeadlessWindow())
        PlatformSleepMs(1);
    // On a fixed frame clock the wait's frames are what moves its time.
    AdvanceFrameClock();
}

void HardSaveDone(cGvar* function, int result) {
    if (!function || function->GetType() != GVAR_TYPE_FUNCTION)
        return;
    cPy_Function& call = static_cast<cPyGvar*>(function)->GetFunction();
    if (!call.IsSet())
        return;
    call.PushInt(result);
    call.Call(false);
}

// ---- input ----

bool ActionControlName(char* out, int size, const char* set, const char* action, const char* device) {
    // Reserved controls allowed, short names.
    CName name = GetActionControlName(0, set, action, device, false, true);
    if (name.IsNull() || !name.c_str()[0])
        return false;
    StrCopyN(out, name.c_str(), size_t(size));
    return true;
}

bool LanguageControlName(const char* set, const char* action, const char* device, char* name, size_t size) {
    return ActionControlName(name, int(size), set, action, device);
}

float AppTotalTime() {
    return GetApp() ? float(GetApp()->GetTotalTime()) : 0.0f;
}

// ---- Steam ----

bool SteamGetPaused() {
    return GetApp() && GetApp()->IsPaused();
}

void SteamSetPaused(bool paused) {
    if (GetApp())
        GetApp()->SetPaused(paused);
}

// The render core and the HUD print through these; the debug font is the
// debug style over the third default glyph font.
void InstallFontTextOutput() {
    TextOutputHooks text;
    text.debugPrint = [](float x, float y, unsigned colour, const char* t) {
        if (CFont2D* style = GetDebugFontStyle())
            style->PrintfColor2(x, y, colour, "%s", t);
    };
    text.debugPrint3D = [](const V3D& at, unsigned colour, const char* t) {
        if (CFont2D* style = GetDebugFontStyle()) {
            style->colour = colour;
            style->Printf3D(at, 2, "%s", t);
        }
    };
    text.stylePrint = [](const char* name, float x, float y, const char* t) {
        if (CFont2D* style = GetFontByName(name))
            style->Printf(x, y, 0, "%s", t);
    };
    text.stylePrintOutlined = [](const char* name, float x, float y, unsigned colour, const char* t) {
        CFont2D* style = name ? GetFontByName(name) : GetDebugFontStyle();
        return style ? style->PrintfOutlined(x, y, colour, "%s", t) : x;
    };
    SetTextOutputHooks(text);
}

// The loading screen and the movie queue: the level being loaded, the menu,
// the message pump and the device-loss flags of the shell.
void InstallLoadingScreenWiring() {
    LoadingScreenHooks& loading = GetLoadingScreenHooks();
    loading.currentLevelName = [] { return GetApp() ? GetApp()->GetRequestedLevel() : ""; };
    loading.quitting = [] { return GetApp() && GetApp()->IsQuit(); };
    loading.pumpMessages = PumpMessages;
    loading.menuExists = [] { return GetMenu() != nullptr; };
    loading.menuShowing = [] { return GetMenu() && GetMenu()->SceneShowing(); };
    loading.menuHoldAnimations = [] {
        if (GetMenu())
            GetMenu()->SetReady(false);
    };
    loading.menuReleaseAnimations = [] {
        if (GetMenu())
            GetMenu()->SetReady(true);
    };
    loading.menuSetStartCountdown = [](int frames) {
        if (GetMenu())
            GetMenu()->SetReadyCountdown(frames);
    };
    loading.restoreDevice = [] { return GetAppVars().IsLostDevice == 0 || HandleDeviceLost(); };
    // The preset file last parsed for one level's materials is not kept for the next.
    loading.releaseMaterialParameterFiles = FreePresetCache;
    MovieQueueHooks& movies = GetMovieQueueHooks();
    movies.deviceLost = [] { return GetAppVars().IsLostDevice != 0; };
    movies.deviceRestoring = [] { return GetAppVars().IsRestoringDevice != 0; };
    movies.deviceWasLost = [] { return GetAppVars().WasLostDevice != 0; };
    movies.clearPauseRequest = [] {
        if (GetApp())
            GetApp()->SetPaused(false);
    };
    movies.steamFrame = SteamFrame;
    // A queued movie's frame is a presented frame of its own: the player draws
    // the picture between the frame's start and its present.
    movies.renderFrame = [] {
        VideoPlayerHooks& v = GetVideoPlayerHooks();
        if (v.beginFrame)
            v.beginFrame();
        bool shown = VideoRenderFrame();
        if (v.endFrame)
            v.endFrame();
        return shown;
    };
    movies.clearInputPresses = [] {
        if (GetAppServices().clearKeyboardState)
            GetAppServices().clearKeyboardState();
    };
}

// Whether the movie player's presented frame has its scene open.
bool& VideoSceneOpen() {
    static bool open = false;
    return open;
}

} // namespace

// The HUD above the world: the loading screen, the book scene and the world
// step's layer clock, input and war game reach it through hooks; it reads the
// menu and the application through its own.
void InstallHudWiring() {
    InstallMiniGameResets();
    LoadingScreenHooks& loading = GetLoadingScreenHooks();
    loading.hudSetMode = SetLoadingScreenMode;
    loading.hudGetMode = GetLoadingScreenMode;
    loading.hudBegin = BeginLoadingScreen;
    loading.hudFreeImage = FreeLoadingScreenImage;
    loading.hudSetFileName = SetLoadingFileName;
    loading.hudSetProgress = SetLoadingProgress;
    loading.hudSetFadeColour = SetLoadingScreenFadeColour;
    loading.hudDraw = RenderLoadingScorer;
    sLoadingScorerHooks& loadingScorer = GetLoadingScorerHooks();
    loadingScorer.progressActive = [] { return LoadingScreenActive(); };
    loadingScorer.progressOff = [] { LoadingScreenActive() = false; };
    loadingScorer.moviePlaying = [] { return UpdateMovies(false); };
    loadingScorer.resetInputIdle = ResetInactivity;
    // The screen's clocks stand still while nothing can be seen.
    loadingScorer.paused = [] { return GetRenderVars().gvWindowMinimized != 0 || GetAppVars().IsLostDevice != 0; };
    loadingScorer.timeOut = [](float step) { return GetApp() && GetApp()->TimeOutTick(step, true); };
    GetModelManagerHooks().bookSceneActive = [] { return BookSceneActive != 0; };
    sWorldServices& world = WorldServices();
    world.hudLayerTime = [] {
        cScorer* layer = GetScorerLayer(0);
        return layer ? layer->GetTime() : 0.0f;
    };
    world.hudInputStep = [](float) { ProcessScorerInputLayer0(); };
    world.hudEntityDebugData = DrawEntityDebugData;
    world.warGameStep = [](float step) {
        WarGameManager* war = WarGameManager::Find();
        if (war && WarGameManager::IsRunning())
            war->Update(step);
    };
    sHudShellHooks& shell = GetHudShellHooks();
    shell.menuState = [](sHudMenuState* out) {
        CMenu* menu = GetMenu();
        if (!menu)
            return false;
        out->running = menu->IsIntroBookOpen();
        out->open = menu->GetActive();
        out->slideRate = menu->GetFadeRate();
        out->slideTimeLeft = menu->GetFadeRemaining();
        out->bookState = menu->GetState();
        return true;
    };
    shell.appTime = [] { return GetApp() ? GetApp()->GetTime() : 0.0; };
    shell.warGameDraw = [] {
        WarGameManager* war = WarGameManager::Find();
        if (war && WarGameManager::IsRunning())
            war->UpdatePlayers();
    };
    shell.appTotalTime = [] { return GetApp() ? GetApp()->GetTotalTime() : 0.0; };
    shell.levelPath = [] { return GetApp() ? GetApp()->GetCurrentLevel() : ""; };
    shell.loadingLevelPath = [] { return GetApp() ? GetApp()->GetRequestedLevel() : ""; };
    shell.networkMode = [] { return IsServerActive() || IsClientActive(); };
    InputHost host = GetInputHost();
    host.modalWarning = SaveDLCWarningText;
    host.clearModalWarning = [] { SetSaveDLCWarning(""); };
    host.scorerInputDelay = SetScorerIgnoreInputFrames;
    SetInputHost(host);
}

// The particle runtime: started and stopped with the engine application,
// driven by the game frame's six calls (the menu frame draws pass 10 only),
// its buffers made and released with the render core's device objects, its
// file cache emptied at level end and after a level load; the effect update
// hands it its time step.
void InstallParticleWiring() {
    EngineSceneHooks& scene = GetEngineSceneHooks();
    scene.engineStart = [] { ParticleSystem_Init(); };
    scene.engineEnd = [] { ParticleSystem_CleanUp(); };
    scene.particleBeginFrame = ParticleSystem_BeginFrame;
    scene.particleSyncUpdate = ParticleSystem_SyncUpdate;
    scene.particleWaitWorker = ParticleSystem_WaitWorker;
    scene.particlePass = ParticleSystem_RenderPass;
    scene.particleEndFrame = ParticleSystem_EndFrame;
    // The HUD's 2D particles (pass 12) draw while the life bar is up.
    scene.lifeBarScorerActive = [] { return GetLifeBarSettings().LifeBarScorerActive != 0; };
    scene.particleStats = ParticleSystem_DrawStats;
    GetRenderModuleHooks().restoreParticles = [] { ParticleSystem_InitRender(); };
    GetRenderModuleHooks().invalidateParticles = [] { ParticleSystem_CleanUpRender(); };
    GetLoadingScreenHooks().releaseParticleShaders = [] { ParticleSystem_ClearFileCache(); };
    SetEffectStepEndHook(SetParticleFrameTime);
    // Renderer materials read while the application preloads stay for the game.
    PS::SetParticlePreloadQuery([] { return GetAppVars().PreloadMode != 0; });
    // The screen-space particles keep to 16:9 while the menu is up or the display spans monitors.
    PS::GetParticleScreenHooks().menuInUse = [] {
        CMenu* menu = GetMenu();
        return menu && menu->IsActive();
    };
    PS::GetParticleScreenHooks().multiMonitor = [] { return GetAppVars().IsEyefinity; };
    PS::GetParticleBodyHooks().request = RequestParticleBody;
    PS::GetParticleBodyHooks().release = ReleaseParticleBody;
    // Colliding particles and floor searches ask the current world's physics scene.
    PS::GetParticleWorldHooks().raycast = [](uint32_t groups, const V3D& from, const V3D& to, V3D* point,
                                             V3D* normal) {
        cWorld* world = GetWorld();
        cPhysicsScene* scene = world ? world->GetPhysicsScene() : nullptr;
        cPhysicsScene::sLineHit hit;
        if (!scene || !scene->LineTest(groups, from, to, nullptr, &hit))
            return false;
        *point = hit.point;
        *normal = hit.normal;
        return true;
    };
    // the split-screen and credits settings the world and the render side find by name
    RegisterEmitterRenderSettings();
}

void InstallPlatformBackends() {
    RegisterSdlWindowBackend();
    // Movies decode through FFmpeg; the headless video backend is for tests.
    BinkUseBackend(BINK_BACKEND_FFMPEG);
}

void InstallLandedServices() {
    AppServices& s = GetAppServices();
    // the render side's settings, fonts, loading screen and file question
    RegisterRenderSettings();
    InstallTextureImageDecoder(); // BMP, TGA and ".tex" files for the texture loader
    InstallMaterialTextureHooks();
    // once the program is closing no texture file is read any more
    GetTextureManagerHooks().abortRequested = [] { return GetApp() && GetApp()->IsQuit(); };
    // the vertex lists' declarations live and die with the device objects
    InstallVertexDeclarations();
    // video decoding lives between the render core's restore and invalidation;
    // the video shader reads the current frame's planes
    GetRenderModuleHooks().startVideoDecoding = [] { StartVideoDecoding(); };
    GetRenderModuleHooks().stopVideoDecoding = [] { StopVideoDecoding(); };
    // the video lock's event query, the gamma ramp and the transparent list
    // drawn with the render core's queued draws
    GetRenderModuleHooks().restoreVideoLock = CreateVideoLockQuery;
    GetRenderModuleHooks().invalidateVideoLock = ReleaseVideoLockQuery;
    GetRenderModuleHooks().updateGammaRamp = UpdateGammaRamp;
    GetRenderModuleHooks().releaseGammaRamp = ResetGammaRamp;
    GetRenderModuleHooks().flushTransparentNodes = FlushTransparentNodes;
    // the render passes: effect classes in their frame slots, material data, frame hooks
    InstallRenderPasses();
    GetGBufferHooks().hudItemDrawing = IsHUDRenderItemDrawing;
    GetGrafico2DHooks().getVideoFrame = [](float rect[4], bool* second, bool* grayscale) {
        return GetVideoFrameInfo(rect, rect + 2, second, grayscale);
    };
    GetGrafico2DHooks().endVideoFrame = [] { SkipVideo(); };
    SetTextFontHooks({GetFontByName, Font2DTextWidth});
    InstallFontTextOutput();
    FileSysHooks& files = GetFileSysHooks();
    files.loadingProgressTick = LoadingProgressTick;
    files.loadingScreenMode = GetLoadingScreenMode;
    files.askFileAccessRetry = AskFileAccessRetry;
    InstallLoadingScreenWiring();
    InstallParticleWiring();
    // node effects: the wheel and spring kinds behind every scene node that
    // asks for one, the menu's clock for those that run on it
    InstallNodeFXFactory();
    SetNodeFXMenuClock([] { return GetMenu() ? GetMenu()->GetTotalTime() : 0.0f; });

    // walking characters: their factory row, walking list and player slots
    InstallWalkCharClass();
    // A character's AI hears the fire button's state from its weapon controller.
    WeaponCtrlHooks().ammoNotice = [](cWalkCharEntity* owner, bool fireDown) {
        if (auto* ai = owner ? dynamic_cast<cAIChar*>(owner->GetAIChar()) : nullptr)
            ai->CheckAmmo(fireDown, false);
    };
    // An AI's arrival places its character through the character's timed mover (eased, over the time).
    SetAIPlacementHook([](cWalkCharEntity* w, const V3D& point, const V3D* angles, float time) {
        if (!w)
            return;
        if (angles)
            w->GetCharObjMove().StartMoveAng(1, time, point, *angles);
        else
            w->StartTimedMove(1, time, point);
    });

    // the navigation graphs' settings, for the console and scripts
    RegisterNavGraphSettings();
    InstallNavGraphVisibility(); // the bezier curves' and jumps' visibility

    // configuration files and language texts
    // The binding blocks are read from the configuration, so their text form
    // must be in place before it loads.
    InstallInputConfigHooks();
    s.loadConfig = [] {
        LoadConfig(nullptr);
        return true;
    };
    s.saveConfig = SaveConfig;
    s.loadLanguage = [](const char* name) { return LoadLanguage(name, false); };
    s.getLanguageText = [](const char* key) { return GetLanguageText(key, false); };
    s.gameDataPresent = [] {
        return DataFileExists("Scripts/init.lua") || DataFileExists("Scripts/init.lc") ||
               GetFirstLanguageKey() != nullptr;
    };
    s.expandRegisteredTexts = ExpandRegisteredTexts;
    s.freeLanguage = ClearLanguage;
    SetLanguageControlNameSource(LanguageControlName);

    // packs
    s.mountGamePacks = MountGamePacks;
    s.unmountPacks = UnmountPacks;

    // save block and save variables
    s.allocSaveBlock = EnsureSaveData;
    s.freeSaveBlock = FreeSaveData;
    s.isHardSavePending = IsHardSavePending;
    s.completeHardSave = [] { CompleteHardSave(); };
    s.saveSlotUsed = [] { return SaveSlotUsed.GetValue() != 0; };
    s.loadSaveVarsFromBlock = [] { LoadSaveVarsFromBlock(); };
    s.deleteSaveVars = [] { DeleteSaveVars("", true); };
    SetSaveClock(SaveClock);
    SetSaveWaitTurn(SaveWaitTurn);
    SetHardSaveDoneHook(HardSaveDone);

    // script machine and the console runners
    LuaInstallGameLibrary();
    LuaInstallInputLibrary();
    LuaInstallScorerLibrary();
    LuaInstallDebugDrawLibrary();
    LuaInstallActLibrary();
    LuaInstallAITeamListLibrary();
    LuaInstallAIGraphLibrary();
    LuaInstallAILibraries();
    LuaInstallPhysicsLibrary();
    LuaInstallNetLibrary();
    LuaInstallSoundLibrary();
    LuaInstallFXLibrary();
    LuaInstallEditorLibrary();
    InstallEffectWorldHooks(); // the model effects reach entities' models
    RegisterEffectTypes();
    {
        // The final boss's rings begin, size and end their live effects.
        sArchfiendRingEffectHooks ring;
        ring.begin = Effects::BeginArchfiendRingEffect;
        ring.bind = Effects::BindArchfiendRingToEffect;
        ring.end = Effects::EndArchfiendRingEffect;
        SetArchfiendRingEffectHooks(ring);
    }
    SetEffectDebugTextSink([](float x, float y, unsigned colour, const char* text) {
        DebugFontPrint(x, y, colour, "%s", text);
    });
    InstallMemoryOverlays();
    GameLibSetAppClock(SaveClock);
    s.luaStart = [] {
        // The editor's host comes up with the first level that asks for it,
        // before that level's scripts run.
        StartRemoteEditorHost(GetAppVars().ToolMode == 1);
        LuaStart();
        return GetLuaState() != nullptr;
    };
    s.luaClose = LuaClose;
    s.clearAllFunctions = [] {
        ClearAllFunctions();
        // A level reset closes what the editor's scripts opened.
        if (CEditorInterface::HasInstance())
            CEditorInterface::GetInstance()->CloseAll();
    };
    s.pollEditor = PollRemoteEditorHost;
    s.editorFrame = EditorFrame;
    SetEditorConsoleLineRunner(ExecuteConsoleLine);
    s.shutdownEditor = [] {
        ReleaseEditorInterface();
        // The helpers go after the script machine, whose objects refer to them.
        CEditorHelperManager::DeleteInstance();
        StopRemoteEditorHost();
    };
    InstallEditorHooks();
    s.collectGarbageStep = LuaCollectGarbageStep;
    s.lastScriptError = LuaGetLastError;
    s.callScriptFunction = CallScriptFunction;
    s.runConsoleLine = RunConsoleLine;
    s.runQuickConsole = RunQuickConsole;
    LuaSetConsoleFallback(ConsoleExecuteError);
    LuaMachineServices machine = {};
    machine.currentLevelName = CurrentLevelName;
    machine.releaseEditorScriptObjects = ReleaseEditorObjects;
    machine.toolMode = [] { return GetAppVars().ToolMode; };
    machine.preloadMode = [] { return GetAppVars().PreloadMode; };
    GetModelHandleHooks().preloadPhase = [] { return GetAppVars().PreloadMode != 0; };
    machine.viewer = [] { return GetAppVars().Viewer; };
    // the physics step around console lines, while a world exists
    machine.fetchSimulation = [] {
        if (GetWorld() && GetWorld()->GetPhysicsScene())
            GetWorld()->GetPhysicsScene()->FetchSimulation();
    };
    machine.startSimulation = [](float seconds) {
        if (GetWorld() && GetWorld()->GetPhysicsScene())
            GetWorld()->GetPhysicsScene()->Simulate(seconds);
    };
    LuaSetMachineServices(machine);

    // input
    s.inputReset = InputReset;
    s.createInputDevices = [] {
        CreateInputDevices();
        // In a game's window the mouse is a device too: it turns the view and
        // attacks through its default bindings. The tools keep their pointer.
        if (PlatformInputGetBackend() == PlatformInputBackend::Sdl && GetAppVars().ToolMode == 0) {
            if (InitMouseDevice() && PlatformMouseAcquire(true))
                DebugPrintf("INFO: mouse read through SDL\n");
            else
                DebugPrintf("WARNING : the mouse could not be read; the keys and pads still play\n");
        }
    };
    s.inputUpdate = InputUpdate;
    s.advanceRecordedInput = AdvanceRecordedInput;
    s.actionsConsumeEdges = ActionsConsumeEdges;
    s.shutdownInputDevices = ShutdownInputDevices;
    s.stopAllRumble = StopAllRumble;
    s.clearKeyboardState = ClearKeyboardState;
    s.typeCharacter = TypeCharacter;
    s.clearInputScriptCallbacks = ClearInputScriptCallbacks;
    s.getActionControlName = ActionControlName;
    SetInputScriptCaller(CallInputScript, nullptr);
    InputHost host = GetInputHost();
    host.worldTime = GetWorldTime;
    host.appTotalTime = AppTotalTime;
    host.splitScreen = [] { return SplitScreenVar(); };
    host.worldExists = [] { return GetWorld() != nullptr; };
    host.playerEquilibrium = [] {
        cEntity* player = GetWorld() ? GetWorld()->GetPlayer(0) : nullptr;
        if (!player)
            return -1;
        auto* walker = dynamic_cast<cWalkCharEntity*>(player);
        return walker && walker->bEquilibriumMode ? 1 : 0;
    };
    host.nativeScriptFunction = [](const char* name) { return FindNativeScriptFunc(name) != nullptr; };
    host.overlayActive = IsSteamOverlayActive;
    host.lostDevice = [] { return GetAppVars().IsLostDevice != 0; };
    host.toolMode = [] { return GetAppVars().ToolMode; };
    host.languageText = [](const char* key) {
        const char* text = GetLanguageText(key, false);
        return text ? text : key;
    };
    SetInputHost(host);

    // Steam services
    static const SteamAppHooks steam = {SteamGetPaused, SteamSetPaused, StopAllRumble, QueueAchievementBanner};
    SetSteamAppHooks(&steam);

    // the world's services above it: cameras, physics, the menu
    RegisterCameraEntities();
    sCameraHooks& cameras = CameraHooks();
    cameras.toggleHudCursor = [](int view) {
        cScorer* layer = GetScorerLayer(view);
        if (!layer)
            return;
        if (!layer->cursorItem) {
            layer->cursorItem = layer->GetItem("Cursor");
            return;
        }
        cScorerItem* cursor = layer->cursorItem;
        cursor->x = 320;
        cursor->y = 240;
        int alpha = 255;
        cursor->SetProperty("Alpha", true, nullptr, nullptr, &alpha);
        layer->cursorItem = nullptr;
    };
    cameras.hudCursorActive = [](int view) {
        cScorer* layer = GetScorerLayer(view);
        return layer && layer->cursorItem != nullptr;
    };
    cameras.useHudCursor = [](int view) {
        if (cScorer* layer = GetScorerLayer(view))
            layer->cursorItem = layer->GetItem("Cursor");
    };
    cameras.findPath3D = [](const V3D& start, const V3D& end, std::vector<V3D>* points) {
        CAStar* search = CAStar::GetInstance();
        if (!search)
            return false;
        // The camera path's search record: 45 and 14 after its name.
        PathQueryParams params;
        params.radius = 45.0f;
        params.mask = 14;
        PathList path;
        bool onGraph = false, found = false;
        int pass = 0;
        if (!search->FindPath(&path, nullptr, start, end, params, &onGraph, &found, &pass))
            return false;
        // The search lists the target first; the flight wants the graph's
        // points from the start on, without the two ends.
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            if (it->point)
                points->push_back(it->position);
        return true;
    };
    cameras.appFrameStep = [] { return GetApp() ? GetApp()->GetLastStep() : 0.0f; };
    InstallPhysicsWorldServices();
    RegisterRigidBodyClasses();
    RegisterDynamicElementClass();
    RegisterClothClass();
    InstallMapCollisionLevelHooks();
    InstallModelPhysicsHooks(); // model handles' map collision records and cloth
    SetEnchantedForestQuery([] { return GetApp() && GetApp()->IsEnchantedForest(); });
    InstallWorldCollisionQueries();
    SetM3DSurfaceLookup(&FindSurfaceIndex); // material surface names of scene files
    WorldServices().renderedPlacement = &ObjEntityRenderedPlacement; // the listener that follows a target
    WorldServices().menuUp = [] { return GetMenu() && GetMenu()->SceneShowing(); };
    WorldServices().menuBusy = WorldServices().menuUp;
    WorldServices().appTime = SaveClock;
    InstallHudWiring();
    InstallAITeamWorldServices(); // the triggers' "SQUAD"
    // Each world's area manager (squad areas and helper points) and the "Area" triggers.
    InstallAreaManagerWorldServices();
    InstallTriggerAreaClass();
    InstallAIStatisticsHooks(); // the world step's sampling and the characters' action log
    // Smart objects and convex AI triggers: stepped by the world, linked by object entities.
    CSmartObjectManager::InstallWorldServices();
    CAIConvexTriggerList::InstallWorldServices();
    InstallSmartObjectUsers(); // the specialised characters take, use and lose smart data
    InstallAIMapValidator();   // the map validator reaches the graphs, smart objects and level script
    SmartObjectHooks().levelResetting = IsLevelResetting;
    SmartObjectHooks().currentLevel = [] { return GetApp() ? GetApp()->GetCurrentLevel() : ""; };
    SmartObjectHooks().setDynamicElementGroup = [](cEntity* e, int group) {
        if (e && e->IsTypeHash(EntityType::PxDynamicElement))
            static_cast<cPxDynamicElement*>(e)->SetCollisionGroup(group);
    };
    InstallAITeamManagerHooks(); // the world step's attack admission
    AITeamManagerHooks().levelResetting = IsLevelResetting;
    InstallEnemyStateRows(); // the enemy states the enemy base's factory builds
    InstallGoblinGrenadeClass(); // scripts create the goblins' grenades and the spiders' web balls by type
    InstallRagdollBallClass();   // the rag doll's BallTransform makes its ball by type
    InstallArchfiendTrapClass(); // the final boss throws its traps by type
    InstallWarthogHooks();       // a new team manager clears the warthogs' charge flag
    InstallSpiderGiantHooks();   // ... and the giant spiders' spit lock
    InstallWalkCharDefaultAI(); // EnableDefaultAI gives a walking character its AI
    WorldServices().releaseArrowIndicators = &ArrowModelPoolFree; // the use arrows' pool goes with the world
    // Render device: the shell's side of device loss and the window
    D3DAppHost render;
    render.isLostDevice = &GetAppVars().IsLostDevice;
    render.isRestoringDevice = &GetAppVars().IsRestoringDevice;
    render.wasLostDevice = &GetAppVars().WasLostDevice;
    render.toolMode = [] { return GetAppVars().ToolMode; };
    render.getAppPaused = SteamGetPaused;
    render.setAppPaused = SteamSetPaused;
    render.cancelInputHandlers = [] {
        if (GetAppServices().clearKeyboardState)
            GetAppServices().clearKeyboardState();
    };
    render.pauseGameSounds = SetSoundPaused;
    render.setDisplayAspect = SetDisplayAspect;
    render.loadingActive = [] { return LoadingScreenActive(); };
    render.placeWindow = PlaceMainWindow;
    render.showCursor = ShowMainWindowCursor;
    render.setVideoBPP = [](int bits) { GetFrontEndVars().VideoBPP = bits; };
    SetD3DAppHost(render);
    DeviceLossHost loss;
    loss.device = []() -> IDirect3DDevice9* { return GetMotorApp() ? GetMotorApp()->GetDevice() : nullptr; };
    loss.direct3d = []() -> IDirect3D9* { return GetMotorApp() ? GetMotorApp()->GetDirect3D() : nullptr; };
    loss.windowed = [] { return GetMotorApp() && GetMotorApp()->IsWindowed(); };
    loss.adapter = [] { return GetMotorApp() ? GetMotorApp()->CurrentAdapter() : 0u; };
    loss.setBackBufferFormat = [](D3DFORMAT f) {
        if (GetMotorApp())
            GetMotorApp()->PresentParameters().BackBufferFormat = f;
    };
    loss.reset3D = [] { return GetMotorApp() ? GetMotorApp()->Reset3D() : E_FAIL; };
    loss.presentError = [](HRESULT) {
        HRESULT result = 0;
        if (GetMotorApp())
            GetMotorApp()->CheckDevice(&result);
    };
    loss.getPaused = SteamGetPaused;
    loss.setPaused = SteamSetPaused;
    loss.stopAllRumble = StopAllRumble;
    loss.loadingLevel = [] { return LoadingScreenActive(); };
    loss.getLostDevice = [] { return GetAppVars().IsLostDevice; };
    loss.setLostDevice = [](int v) { GetAppVars().IsLostDevice = v; };
    SetDeviceLossHost(loss);

    // The movie player: its picture through the 2D video shader, its
    // subtitle lines through the HUD's big message; Escape, Space, Return or
    // a pad's confirm button skips.
    VideoPlayerHooks video;
    video.device = loss.device;
    video.handleDeviceLost = HandleDeviceLost;
    video.isLostDevice = [] { return GetAppVars().IsLostDevice != 0; };
    video.screenSize = [](int* w, int* h) {
        if (!GetMotorApp())
            return;
        *w = int(GetMotorApp()->PresentParameters().BackBufferWidth);
        *h = int(GetMotorApp()->PresentParameters().BackBufferHeight);
    };
    video.beginFrame = [] {
        ++RenderFrameCounter();
        IDirect3DDevice9* device = GetMotorApp() ? GetMotorApp()->GetDevice() : nullptr;
        if (!device)
            return;
        VideoSceneOpen() = SUCCEEDED(device->BeginScene());
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    };
    video.endFrame = [] {
        IDirect3DDevice9* device = GetMotorApp() ? GetMotorApp()->GetDevice() : nullptr;
        if (!device)
            return;
        device->EndScene();
        device->Present();
        VideoSceneOpen() = false;
    };
    // The movie's picture: one quad of the 2D video shader over the player's
    // pixel rectangle, mapped onto the 640 x 480 virtual screen.
    video.drawFrame = [](float x0, float y0, float x1, float y1) {
        if (!VideoSceneOpen() || !GetMotorApp() || !GetMotorApp()->GetDevice() || !g_pRenderStateCache)
            return;
        static Draw2DRecord* picture = nullptr;
        if (!picture) {
            picture = new Draw2DRecord;
            picture->Create("2D/white.alpha.tga", nullptr, D2D_VIDEO | D2D_PRIVATE);
        }
        const D3DPRESENT_PARAMETERS& pp = GetMotorApp()->PresentParameters();
        const float w = pp.BackBufferWidth ? float(pp.BackBufferWidth) : 640.0f;
        const float h = pp.BackBufferHeight ? float(pp.BackBufferHeight) : 480.0f;
        g_pRenderStateCache->RestoreBackBuffer();
        RenderCore_BeginFrame();
        g_pRenderStateCache->SetZEnable(false);
        g_pRenderStateCache->SetCullMode(D3DCULL_NONE);
        picture->aspectCorrection = 0;
        picture->absoluteSize = 1;
        picture->pivotX = picture->pivotY = 0;
        picture->x = x0 * 640.0f / w;
        picture->y = y0 * 480.0f / h;
        picture->sizeX = (x1 - x0) * 640.0f / w;
        picture->sizeY = (y1 - y0) * 480.0f / h;
        picture->colour = 0xFFFFFFFFu;
        picture->DrawQuad();
        EndVertexBatch();
    };
    video.debugText = [](float x, float y, const char* text) { DebugFontPrint(x, y, 0xFFFFFFFFu, "%s", text); };
    video.rumble = RumbleDirect;
    video.skipKeyDown = IsSkipKeyPressed;
    // A waiting play leaves the states its frames set: the frames after it
    // start again from the cache's defaults.
    video.resetRenderState = [] {
        if (g_pRenderStateCache)
            g_pRenderStateCache->Reset(true);
        if (GetMotorApp())
            GetMotorApp()->ApplyVSync();
    };
    video.quitting = [] { return GetApp() && GetApp()->IsQuit(); };
    video.paused = SteamGetPaused;
    video.loadingScreenBusy = [] { return GetLoadingScreenMode() == 4 || LoadingScreenActive(); };
    video.pumpMessages = PumpMessages;
    video.steamFrame = SteamFrame;
    // A wait for a movie's next frame moves a frame clock's movies on a frame;
    // on the real clock it only sleeps.
    video.sleepMs = [](int ms) {
        PlatformSleepMs(uint32_t(ms));
        AdvanceMovieClock();
    };
    video.soundSink = SoundQueueVideoSamples;
    // Subtitles: each line becomes the HUD's big message, drawn over the
    // video with the backdrop sheet.
    video.createSubtitleBackdrop = []() -> void* { return new CSprite2D("2D/HUD/HUD.alpha.tga", nullptr, 6, 0x10060); };
    video.releaseSubtitleBackdrop = [](void* backdrop) { delete static_cast<CSprite2D*>(backdrop); };
    video.appendSubtitleText = [](const char* key) { SetSubtitleFromKey(key, nullptr, 256); };
    video.drawBigMessage = [](float x, float y, void* backdrop) {
        DrawMessageBig(static_cast<CSprite2D*>(backdrop), x, y);
    };
    SetVideoPlayerHooks(video);

    // The engine application's and the front end's view of the shell.
    EngineSceneHooks& scene = GetEngineSceneHooks();
    scene.appPaused = SteamGetPaused;
    scene.worldTimerSpeed = [] { return GetAppVars().WorldTimerSpeed; };
    scene.menuExists = [] { return GetMenu() != nullptr; };
    scene.menuOpen = [] { return GetMenu() && GetMenu()->GetActive(); };
    scene.menuOpenProgress = [] { return GetMenu() ? GetMenu()->GetOpenProgress() : 0.0f; };
    SetMenuFadeWeightHook([] { return GetMenu() ? GetMenu()->GetFadeWeight() : 0.0f; });
    scene.physicsDisplay = DrawLevelMapCollisionDebug;
    // "ShowAI" 1 lets every AI draw its debug view in the game frame; "CombatDebug" 3 the whips theirs.
    scene.gameDebugShapes = [] {
        DrawWorldAIDebug();
        DrawWalkCharWhipsDebug();
        if (GetAppVars().ToolMode == 1)
            EditorSceneStep();
    };
    // "fx_show" and "fx_showpool" list the effect system's pools and live effects.
    scene.gameDebugText = [] {
        DrawEnvironmentDebugInfo();
        if (EffectDebugInfoWanted())
            if (CEffectSystem* fx = CEffectSystem::GetInstance())
                fx->DrawDebugInfo(20, 60, nullptr);
    };
    // The captured menu background is kept over device resets; scene controllers show pictures.
    scene.saveMenuBackground = SaveMenuBackground;
    GetRenderFrameHooks().restoreSavedFramePicture = RestoreMenuBackground;
    // The book scene's mask goes and comes back with the device.
    scene.deleteHudDeviceObjects = BookScene_InvalidateDeviceObjects;
    scene.createHudDeviceObjects = BookScene_RestoreDeviceObjects;
    SetSceneImageMaker(NewTransitionItem);
    // The model manager works on the menu's models while the book covers the game.
    ModelManagerHooks& models = GetModelManagerHooks();
    models.menuTakesOver = [] { return GetMenu() && GetMenu()->SceneShowing(); };
    models.menuModels = [](CModelo* out[5]) {
        for (int i = 0; i < 2; ++i)
            out[i] = GetMenu() ? GetMenu()->GetModel(i) : nullptr;
        for (int i = 0; i < 3; ++i)
            out[2 + i] = GetMenu() ? GetMenu()->GetLightModel(i) : nullptr;
    };
    models.menuCamera = [] { return GetMenu() ? GetMenu()->GetRenderCamera() : nullptr; };
    models.menuBookCamera = [] { return GetMenu() ? GetMenu()->GetBackgroundCamera() : nullptr; };
    InstallMenuWiring();
    models.playerPortalTest = [] { return PlayerPortalTestEnabled != 0; };
    // Counters the statistics overlay and the level memory report read from their owners.
    RenderStatisticsSources& stats = GetRenderStatisticsSources();
    stats.antialiasSuspended = [] { return RT::AntialiasLowFrameRate(); };
    stats.lightCounts = [](int out[6]) {
        // The light and shadow passes count up; what they drew since the
        // overlay's previous frame is this frame's.
        static uint32_t frame = ~0u;
        static int drawn = 0, shadowed = 0;
        if (RenderFrameCounter() != frame) {
            frame = RenderFrameCounter();
            drawn = LightPassLightCount();
            LightPassLightCount() = 0;
            RT::CShadowMap* shadows = RT::GetShadowMap();
            shadowed = shadows ? shadows->shadowMapsDrawn : 0;
            if (shadows)
                shadows->shadowMapsDrawn = 0;
        }
        const sLightCounters& c = GetLightCounters();
        const int counts[6] = {c.existing, c.active, c.visible, c.shadow, drawn, shadowed};
        for (int i = 0; i < 6; ++i)
            out[i] = counts[i];
    };
    // The memory manager's totals: bytes and blocks in use, arena allocations made.
    stats.memoryBytesUsed = [] { return MemPoolStats().bytesInUse; };
    stats.memoryBlocks = [] { return MemPoolStats().liveBlocks; };
    stats.memoryAllocations = [] { return MemPoolStats().allocations; };
    stats.drawPackFileBars = DrawPackReaders;
    stats.drawTextureList = [](int list, float x, float y) { DumpTextureUsage(int(x), int(y), list, false); };
    GetTextureManagerHooks().drawText = [](int x, int y, const char* text) {
        DrawStatisticsText(float(x), float(y), text);
    };
    // A run asked to log the overlay writes each of its lines as it changes, at most once a second a place.
    if (const char* log = std::getenv("DUSKMIRE_LOG_STATISTICS"); log && *log && std::strcmp(log, "0") != 0)
        stats.text = LogStatisticsLine;
    stats.textureMemoryBytes = [] { return uint32_t(GetTextureMemoryTotal()); };
    stats.textureLoadCounters = TextureLoadCounters();
    stats.drawSoundDebug = [](float x, float y) { DrawSoundDebug(int(x), int(y)); };
    stats.packSeekCounters = [](int out[4]) {
        for (int i = 0; i < FILE_ALIGN_SEEK_COUNT; ++i)
            out[i] = FileAlignSeekCounters()[i];
    };
    FrontEndStatisticsSources& levelMemory = GetFrontEndStatisticsSources();
    levelMemory.sceneInfoFlags = [] {
        CWorldMeshSet* meshes = GetCurrentWorldMeshes();
        return meshes ? meshes->GetWorldBuildFlags() : 0u;
    };
    levelMemory.textureMemoryKb = [] { return uint32_t(GetTextureMemoryTotal()) / 1024; };
    levelMemory.soundMemoryBytes = [] {
        int current = 0, maximum = 0;
        GetSoundMemoryStats(current, maximum);
        return uint32_t(current);
    };
    levelMemory.dumpTextureUsage = [](int kind) { DumpTextureUsage(0, 0, kind, true); };
    levelMemory.mapCollisionMemory = [](uint32_t* bytes) {
        CSuelo* level = CurrentMapCollision();
        if (!level)
            return false;
        *bytes = uint32_t(level->memoryUsed);
        return true;
    };
    levelMemory.collisionGridMemory = [](uint32_t* bytes) {
        if (!GetWorld())
            return false;
        *bytes = uint32_t(GetWorld()->GetCollisionGrid().GetMemoryUsed());
        return true;
    };
    // The viewer tool's camera takes its placement from the camera node of "ViewerModel".
    ViewerCameraHooks& viewer = GetViewerCameraHooks();
    viewer.attachToViewerModel = [](CModelCamera* camera) {
        CModeloHandle* model = GetWorld() ? GetWorld()->GetModelOfEntity("ViewerModel") : nullptr;
        return model && camera->SetNode(model, -1);
    };
    viewer.detach = [](CModelCamera* camera) { camera->SetNodeEntry(nullptr); };
    // The active camera (view 0's camera entity) is the one the level's world draws through.
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    FrontEndHooks& front = GetFrontEndHooks();
    front.updateSound = SoundSystemUpdate;
    // What the sound system reads of the shell and the frame.
    SoundHooks& sound = GetSoundHooks();
    sound.worldTimerSpeed = [] { return GetAppVars().WorldTimerSpeed; };
    sound.quitting = [] { return GetApp() && GetApp()->IsQuit(); };
    sound.closing = [] { return GetApp() && GetApp()->IsQuit(); };
    sound.frameStep = [] {
        CD3DApplication* app = GetD3DApplication();
        return app ? app->ElapsedTime() : 1.0f / 60.0f;
    };
    sound.timerFreqMult = [] { return GetD3DAppVars().TimerFreqMult; };
    sound.preloadMode = [] { return GetAppVars().PreloadMode; };
    sound.frameRate = [] {
        CD3DApplication* app = GetD3DApplication();
        return app ? app->FramesPerSecond() : 0.0f;
    };
    // Combat music's fight detection and the voices' speakers read the world.
    InstallSoundWorldHooks();
    // Actions resolve their "!Anm..." events when they are set, so the commands exist before any level.
    RegisterAnimEventCommands();
    // A run that records its sound renders it into this WAV file in step with the frames.
    if (const char* wav = std::getenv("DUSKMIRE_SOUND_WAV"))
        SetSoundWavOutput(wav);
    front.restartSound = [] {
        SoundSystemShutdown();
        SoundSystemInit();
    };

    // The Game library's application calls.
    GameAppHooks& game = GetGameAppHooks();
    game.requestLevelLoad = [](const char* path) {
        if (GetApp())
            GetApp()->RequestLevelLoad(path);
    };
    game.levelPath = [] { return GetApp() ? GetApp()->GetCurrentLevel() : ""; };
    game.newLevelPath = [] { return GetApp() ? GetApp()->GetRequestedLevel() : ""; };
    game.quitFlag = [] { return GetApp() && GetApp()->IsQuit(); };
    game.netFlags = [] { return GetApp() ? GetApp()->GetNetFlags() : 0; };
    game.setPaused = [](bool on) {
        if (GetApp())
            GetApp()->SetPaused(on);
    };
    game.quit = [] {
        if (GetApp())
            GetApp()->Quit();
    };
    game.runApp = [](const char* program, const char* arguments) {
        return GetApp() && GetApp()->RunApp(program, arguments, 0);
    };
    game.resetLoadingProgress = ResetLoadingProgress;
    game.endLoadingScreen = [] {
        if (GetApp())
            GetApp()->EndLoadingScreen();
    };
    game.buildFont = [](const char* name, int width, int height) { BuildFontCommand(name, width, height); };

    // The network code's application calls: clock (ms, wrapping), net flags,
    // level name, level load and console lines.
    sNetAppHooks& net = NetAppHooks();
    net.clockMs = [] { return GetApp() ? uint32_t(uint64_t(GetApp()->GetTime() * 1000.0)) : 0u; };
    net.netFlags = [] { return GetApp() ? GetApp()->GetNetFlags() : 0; };
    net.levelName = [] { return GetApp() ? GetApp()->GetCurrentLevel() : ""; };
    net.requestLevelLoad = [](const char* name) {
        if (GetApp())
            GetApp()->RequestLevelLoad(name);
    };
    net.executeConsoleLine = ExecuteConsoleLine;
    game.buildMap = BuildMapFromScript;
    game.listModels = ListModels;
    game.modelInfo = ModelInfo;
    game.buildMapBegin = BeginMapBuild;
    game.buildMapEnd = [] { EndMapBuild(); };
    MapBuildHooks& mapBuild = GetMapBuildHooks();
    mapBuild.beginWorkers = BeginMapBuildJobs;
    mapBuild.endWorkers = EndMapBuildJobs;
    // the occlusion pass, its ray counter and the model handle's occlusion query
    InstallAmbientOcclusionHooks();
    RegisterLightmapSettings(); // the light-map compiler's configuration variables
    mapBuild.quit = [](int exitCode) {
        if (GetApp()) {
            GetApp()->SetExitCode(exitCode);
            GetApp()->Quit();
        }
    };
    game.castLineBatch = [](int count, int seed, double* seconds) {
        CSuelo* level = CurrentMapCollision();
        return level ? CastLevelSegmentBatch(*level, count, unsigned(seed), seconds) : -1;
    };
}
