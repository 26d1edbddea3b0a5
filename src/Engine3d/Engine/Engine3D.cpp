// The 3D engine front end: start and stop, the level hooks with the world's
// creation from its ini files, the per-frame operations, the callbacks, the
// display questions and the reset commands.
//
// The ini files are outside data: they go through the ini reader, which
// bounds every line, and a file that cannot be read leaves the settings as
// the world creation reset them.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Fuente3.h"

#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Engine/StencilShadows.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Engine/ViewerCamera.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/EngineError.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Forwards the shell's calls to the application object, the current world and the material,
// texture and loading-screen modules, keeping its own state in S. InitEngine3D picks a backend and
// creates the application with its device. For a level, SetMapPath derives the map file name,
// which CreateWorld3D then loads after reading the ini settings. EngineFramePrepare drives a frame
// through RenderEngineFrame, which hands over to the application's RenderStep or, without a
// device, runs the update and callbacks itself; a pending video mode is applied after that. Hooks
// in HK extend or replace steps, and each is tested before it is called.
constexpr int kEngineVersion = 8814;

// F is bound to the live settings before the variables below are built, since they take the
// addresses of its fields.
FrontEndVars& F = GetFrontEndVars();
// A second instance that keeps the initial values from the struct's member initialisers; each
// variable gets the address of both its live and its initial field.
FrontEndVars FD;
// The field name is both pasted into the object's name and turned into the variable's text name,
// so renaming a field in FrontEndVars also renames the setting users type.
#define FE_INT(name, flags, text) cIGvar name##Gvar(#name, &F.name, &FD.name, flags, text)
#define FE_FLOAT(name, flags, text) cFGvar name##Gvar(#name, &F.name, &FD.name, flags, text)
FE_INT(RenderModels, 0, "Render models (0/1)");
FE_INT(RenderSectors, 0, "Render sectors (0/1)");
FE_INT(RenderUseVB, 0, "Use Vertex Buffers (0/1)");
FE_FLOAT(CollisionEpsilon, 0, "Collision epsilon\n");
FE_INT(VideoBPP, GV_PRG_CFG | GV_COMMAND, "Bits per pixel\n");
FE_INT(Antialiasing, GV_PRG_CFG, "Antialiasing");
FE_INT(ShowSplashScreen, 0, "Show loading screen (0/1)");
FE_INT(SplashScreenFade, 0, "Splash screens fade time");
FE_INT(ProgressBar, 0, "Progress bar reference value (def. 1000)");
FE_INT(ShowProgressBar, 0, "Show loading progress bar (0/1)");
FE_INT(ReloadMinFreeMem, 0, "Minimun Free Video Memory at reload in Megabytes (disable=0)");
FE_INT(LogLevelMemory, 0, "Log Level Memory (disable=0)");
FE_FLOAT(R_PortalDist, 0, "Portal min. distance factor");
FE_INT(R_PortalNorm, 0, "Use portal plane normal (0/1)");
FE_INT(R_PortalPos, 0, "Use sector position cache (0/1)");
FE_INT(R_PortalExt, 0, "Use sector visibility extension (0/1/2)");
FE_INT(R_PortalEnd, 0, "Use end sectors (0/1)");
#undef FE_INT
#undef FE_FLOAT

// The display settings: the framework reads their storage.
RenderVars& R = GetRenderVars();
RenderVars& RD = GetRenderVarDefaults();
constexpr int kDisplayFlags = GV_COMMAND | GV_LOCAL;
#define DISPLAY_INT(name, flags, text) cIGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
DISPLAY_INT(FullScreen, kDisplayFlags, "0 = Windowed mode, 1 = Fullscreen mode");
DISPLAY_INT(VideoWidth, kDisplayFlags, "Fullscreen width");
DISPLAY_INT(VideoHeight, kDisplayFlags, "Fullscreen height");
DISPLAY_INT(WindowWidth, kDisplayFlags, "Window width");
DISPLAY_INT(WindowHeight, kDisplayFlags, "Window height");
DISPLAY_INT(WindowPosX, kDisplayFlags, "Window x position");
DISPLAY_INT(WindowPosY, kDisplayFlags, "Window y position");
DISPLAY_INT(gvWindowMaximized, kDisplayFlags, "Whether the window is maximized");
DISPLAY_INT(gvWindowMinimized, 0, "Whether the window is minimized");
DISPLAY_INT(gvWindowHasFocus, 0, "Whether the window has focus");
#undef DISPLAY_INT

cSGvar PlayVideoGvar("PlayVideo", "", GV_COMMAND, "Video played at init.");
cSGvar LastVideoGvar("LastVideo", "", GV_COMMAND, "Video played at init.");

struct FrontEndState {
    // The running level's world, the 3D menu scene's world, and the one the
    // world queries and sector functions work on (one of the other two).
    CMundo* levelWorld = nullptr;
    // Not owned here: it is stored by SetMenuWorld3D and this code deletes just levelWorld.
    CMundo* menuWorld = nullptr;
    CMundo* world = nullptr;
    char mapDirectory[260] = "";
    // Tells a null directory from an empty one, which look the same in the buffer; GetMapDirectory
    // needs the difference.
    bool mapDirectorySet = false;
    char mapFile[260] = "";
    char skyScene[260] = "";
    float skyPositionScale = 0;
    float skyRotation = 0;
    // Slot 0 runs in EngineFrameUpdate, slots 1 and 2 through RunEngineFrameCallback1 and 2.
    // Without a device RenderEngineFrame runs them in that order.
    EngineFrameCallback callbacks[3] = {nullptr, nullptr, nullptr};
    bool callbacksEnabled = true;
    // A plain flag, not a counter: the first reset command to finish clears it, even if another
    // one was still under way around it.
    bool resetInProgress = false;
    // The result of the device creation. It decides between RenderStep and the deviceless path of
    // each frame, and is what a repeated InitEngine3D returns.
    bool deviceStarted = false;
};
FrontEndState S;

FrontEndHooks& HK = GetFrontEndHooks();

void Step(const char* name) {
    if (HK.trace)
        HK.trace(name);
}

// Without the hook the menu counts as not showing, so models keep animating.
bool ResolvedMenuShowing() {
    return HK.menuShowing && HK.menuShowing();
}

// Copies a value of an ini key when the key is present.
bool ReadText(CIniFile& ini, const char* section, const char* key, char* out, int size) {
    // The value goes through a local buffer, so a missing key leaves the caller's text as it was.
    // The copy is cut at size - 1 characters and terminated.
    char value[260];
    if (ini.ReadString(section, key, value, int(sizeof(value))) != 0)
        return false;
    std::snprintf(out, size_t(size), "%s", value);
    return true;
}

// Leaves the target alone when the key cannot be read. That is what lets a second ini file
// override just the keys it names.
void ReadFloatKey(CIniFile& ini, const char* section, const char* key, float* out) {
    float v = 0;
    if (ini.ReadFloat(section, key, &v) == 0)
        *out = v;
}

} // namespace

// A function-local static is built on the first call, so references bound during static
// initialisation, such as F and HK, get a constructed object whichever source file is initialised
// first.
FrontEndVars& GetFrontEndVars() {
    static FrontEndVars v;
    return v;
}
EngineSwitches& GetEngineSwitches() {
    static EngineSwitches s;
    return s;
}
FrontEndHooks& GetFrontEndHooks() {
    static FrontEndHooks h;
    return h;
}
// Null after ReleaseWorld3D unless a menu world was current, so callers have to test it, as
// ActiveCameraToWorld does.
CMundo* GetWorld3D() {
    return S.world;
}
CMundo* GetLevelWorld3D() {
    return S.levelWorld;
}
CMundo* GetMenuWorld3D() {
    return S.menuWorld;
}
// Stores the pointer without making the world current; that takes a separate call to
// SetCurrentWorld3D.
void SetMenuWorld3D(CMundo* world) {
    S.menuWorld = world;
}
void SetCurrentWorld3D(CMundo* world) {
    S.world = world;
}
bool& ResetInProgress() {
    return S.resetInProgress;
}
// Returned by reference so that callers can switch all three callback slots off and on without
// losing the registered functions.
bool& EngineFrameCallbacksEnabled() {
    return S.callbacksEnabled;
}

// Start and stop -----------------------------------------------------------

bool InitEngine3D() {
    DebugPrintf("Engine 3D initializing (Version %d)\n", kEngineVersion);
    Step("InitEngine3D");
    // The wind's oscillators take their seeds from the game's draws when
    // built: built here, before any level, rather than by the first frame
    // that blows it, whose moment depends on the machine's speed.
    GetWind();
    // Long device-object builds keep the start-up movies running.
    RenderMovieStepHook() = UpdateMovies;
    // The frames set the render core's camera from the scene's camera objects.
    SetCameraObjectSource([](CCamara* camera, CameraObjectView* out) {
        // A camera that gives no projection makes the whole query fail; the view and the planes
        // are then left unfilled.
        if (!camera->GetProjection(&out->projection))
            return false;
        camera->GetViewMatrix(&out->view);
        out->nearPlane = camera->nearPlane;
        out->farPlane = camera->farPlane;
        return true;
    });
    // A repeated start returns the first one's result and creates nothing more. The hooks above
    // are simply set again to the same functions.
    if (GetMotorApp())
        return S.deviceStarted;
    EngineSwitches& sw = GetEngineSwitches();
    sw.noRender = HK.noRenderStart && HK.noRenderStart();
    int64_t frequency = 0;
    GetEngineTimerFrequency(&frequency);
    FrameTimer(TIMER_RESET);

    void* window = GetMainWindowNative();
    // The backend is chosen before the extended Direct3D object is loaded, because that object
    // belongs to the chosen backend; the application is created after both.
    SelectRenderBackend(RenderBackendSetting(), window);
    LoadDirect3D9Ex();
    CreateEngineApplication(nullptr, window, 0);
    CMotorApp* app = GetMotorApp();
    // Full screen needs the setting, rendering switched on and a real window; with any of them
    // missing the device starts windowed.
    app->m_bStartFullscreen = R.FullScreen != 0 && !sw.noRender && window != nullptr;
    // Zero and negative settings are replaced before the cast to unsigned, where a width of -1
    // would turn into 4294967295.
    app->m_dwFullScreenWidth = uint32_t(R.VideoWidth > 0 ? R.VideoWidth : 1024);
    app->m_dwFullScreenHeight = uint32_t(R.VideoHeight > 0 ? R.VideoHeight : 768);
    app->m_dwFullScreenBPP = uint32_t(F.VideoBPP > 0 ? F.VideoBPP : 32);
    HRESULT hr = app->Create(nullptr);
    // Only a failed OpenGL start is tried again. The extended object is unloaded before the
    // switch, as it belongs to the failed backend, and the recording backend is selected without a
    // window.
    if (FAILED(hr) && GetDirect3DBackend().kind == RENDER_BACKEND_GL) {
        DebugPrintf("OpenGL device failed (0x%08X); using the recording device\n", unsigned(hr));
        UnloadDirect3D9Ex();
        SelectRenderBackend("recording", nullptr);
        LoadDirect3D9Ex();
        hr = app->Create(nullptr);
    }
    S.deviceStarted = SUCCEEDED(hr);
    // A failed start is reported but not cut short: texture paths and fonts are still set up, and
    // the frames then take the path without a device.
    if (!S.deviceStarted)
        ReportEngineErrorText(1, "Engine3D initialization error");
    else if (*ScreenshotSetting())
        app->GetDevice()->SetKeepPresentedFrame(true);
    SetVirtualScreenSize(640, 480);
    LoadEngineTexturePaths("m3d.ini");
    Step("default glyph fonts");
    Step("font styles");
    InitFonts();
    if (S.deviceStarted)
        DebugPrintf("render device: %s\n", app->DeviceStats());
    DebugPrintf("Engine 3D initialized\n");
    return S.deviceStarted;
}

// Fonts are released first, while the application and its device still exist. The null test lets
// this run when no application was ever created.
void CloseEngine3D() {
    Step("ReleaseAllModels");
    Step("release fonts");
    CloseFonts();
    if (CMotorApp* app = GetMotorApp())
        app->Cleanup3D();
    DestroyEngineApplication();
    // The extended Direct3D object belongs to the backend chosen at start;
    // kept, it would make the next start's device on that backend whatever
    // the next start chooses.
    UnloadDirect3D9Ex();
    S.deviceStarted = false;
    DebugPrintf("Engine 3D closed\n");
}

// Level hooks ---------------------------------------------------------------

void SetMapPath(const char* directory) {
    Step("SetMapPath");
    std::snprintf(S.mapDirectory, sizeof(S.mapDirectory), "%s", directory ? directory : "");
    S.mapDirectorySet = directory != nullptr;
    // With "Maps/M01" this gives "Maps/M01/Map/Map3D.m3d". The appended part is 14 characters
    // long, so a directory of up to 245 characters fits in the 260-byte buffer with its
    // terminator; 246 brings the warning.
    std::string file = std::string(S.mapDirectory) + "/Map/Map3D.m3d";
    if (file.size() >= sizeof(S.mapFile))
        DebugPrintf("WARNING : map path too long: %s\n", S.mapDirectory);
    SafeSnprintf(S.mapFile, int(sizeof(S.mapFile)), "%s", file.c_str());
}

// Null when no directory was set or the last one given was null; an empty string means an empty
// directory was given.
const char* GetMapDirectory() {
    return S.mapDirectorySet ? S.mapDirectory : nullptr;
}

const char* GetMapFile() {
    return S.mapFile;
}

// The counterpart of LevelInitEngine3D: device objects are invalidated here and restored there.
void LevelEndEngine3D() {
    Step("LevelEndEngine3D");
    ClearLightSlots();
    Step("ShowSplashScreen");
    ShowSplashScreen(nullptr);
    CMotorApp* app = GetMotorApp();
    // A missing application is reported like a failed call, and the releases below still run in
    // both cases.
    if (!app || FAILED(app->InvalidateDeviceObjects()))
        ReportEngineErrorText(1, "ERROR: LevelEndEngine3D()");
    Step("release particle shaders");
    if (GetLoadingScreenHooks().releaseParticleShaders)
        GetLoadingScreenHooks().releaseParticleShaders();
    Step("release material parameter files");
    if (GetLoadingScreenHooks().releaseMaterialParameterFiles)
        GetLoadingScreenHooks().releaseMaterialParameterFiles();
}

bool LevelInitEngine3D(bool restart) {
    Step("LevelInitEngine3D");
    ClearLightSlots();
    GetGlobalMaterialList().PrepareAll();
    // The number picks the loading screen: 0 for a new level, 4 for a restart and, in
    // LevelReloadEngine3D, 1 for a reload.
    ShowLoadingScreen(restart ? 4 : 0);
    CMotorApp* app = GetMotorApp();
    if (!app || FAILED(app->RestoreDeviceObjects())) {
        ReportEngineErrorText(1, "ERROR: LevelInitEngine3D()");
        return false;
    }
    return true;
}

void LevelReloadEngine3D() {
    Step("LevelReloadEngine3D");
    ClearLightSlots();
    ShowLoadingScreen(1);
    // The limit is in MiB; its default of 0, like any value below 1, turns the memory check off.
    int limit = F.ReloadMinFreeMem;
    if (limit < 1)
        return;
    // Stays 0 when there is neither a hook nor a state cache, so the free memory then counts as
    // below any limit and the eviction is tried.
    uint32_t bytes = 0;
    if (HK.availableTextureMemory)
        bytes = HK.availableTextureMemory();
    else if (g_pRenderStateCache)
        bytes = g_pRenderStateCache->GetAvailableTextureMemory();
    // The shift rounds down to whole MiB: 200000000 bytes give 190, so a limit of 190 returns here
    // and one of 191 goes on to evict.
    int freeMiB = int(bytes >> 20);
    if (freeMiB >= limit)
        return;
    bool ok = false;
    if (HK.evictManagedResources) {
        ok = HK.evictManagedResources();
    } else {
        // The device layer keeps no managed pool apart from what it holds.
        Step("EvictManagedResources");
        // Without the hook nothing is evicted, and success just means that a device exists. The
        // amount printed below was measured before this step.
        ok = GetMotorApp() && GetMotorApp()->GetDevice();
    }
    if (!ok)
        DebugPrintf("LevelReloadEngine3D: Error trying to ResourceManagerDiscardBytes\n");
    else
        DebugPrintf("LevelReloadEngine3D: ResourceManagerDiscardBytes, FreeMem:%d Min:%d \n", freeMiB, limit);
}

bool ReadWorldIni(const char* file, const char* extension) {
    if (!file || !*file)
        return false;
    char path[260];
    std::snprintf(path, sizeof(path), "%s", file);
    // The extension replaces the file's own: "Map/Map3D.m3d" with ".ini" becomes "Map/Map3D.ini".
    // A null or empty extension uses the name as given.
    if (extension && *extension) {
        char* dot = std::strrchr(path, '.');
        char* slash = std::strrchr(path, '/');
        char* back = std::strrchr(path, '\\');
        if (back > slash)
            slash = back;
        // Only a dot after the last slash of either kind starts an extension. "maps.v2/Level"
        // therefore becomes "maps.v2/Level.ini" and not "maps.ini".
        if (dot && dot > slash)
            *dot = '\0';
        size_t used = std::strlen(path);
        std::snprintf(path + used, sizeof(path) - used, "%s", extension);
    }
    CIniFile ini;
    // The return comes before the first write to S, so an unreadable file changes no setting.
    if (ini.Load(path, nullptr, true) != 0) {
        DebugPrintfCh(DEBUG_CH_DETAIL, "world settings not read: %s\n", path);
        return false;
    }
    ReadText(ini, "cielo", "path", S.skyScene, int(sizeof(S.skyScene)));
    // Read after "path" into the same buffer, so "ruta_m3d" wins when a file has both keys.
    ReadText(ini, "cielo", "ruta_m3d", S.skyScene, int(sizeof(S.skyScene)));
    ReadFloatKey(ini, "cielo", "pos_scale", &S.skyPositionScale);
    ReadFloatKey(ini, "cielo", "rotation", &S.skyRotation);
    char key[16], value[260];
    // Tries ruta1 to ruta4 and skips the absent ones, so gaps in the numbering do no harm.
    // Directories are added in key order, those of the first ini file ahead of those of the
    // second.
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(key, sizeof(key), "ruta%d", i);
        if (ReadText(ini, "texturas", key, value, int(sizeof(value))))
            AddTextureSearchDir(value);
    }
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(key, sizeof(key), "extens%d", i);
        if (ReadText(ini, "texturas", key, value, int(sizeof(value))))
            AddTextureTemplate(value);
    }
    return true;
}

const char* GetSkyScenePath() {
    return S.skyScene;
}
float GetSkyPositionScale() {
    return S.skyPositionScale;
}
float GetSkyRotation() {
    return S.skyRotation;
}

void ActiveCameraToWorld(CModelCamera* camera) {
    CMundo* world = GetWorld3D();
    // A camera the frame already renders with needs no hand-over. A null camera passes this test
    // and puts the world back on its default camera.
    if (!world || (camera && camera == GetRenderCamera()))
        return;
    world->SetCamera(camera ? camera->GetCamera() : nullptr);
}

void CreateWorld3D() {
    EngineSwitches& sw = GetEngineSwitches();
    sw.collisionTolerance = F.CollisionEpsilon;
    // The value is taken from a freshly built object, so a change made during the previous level
    // does not carry over.
    sw.R_UseMLOD = EngineSwitches().R_UseMLOD;
    GetStencilShadowState().enabled = GetStencilShadowVars().R_StencilShadows > 0 ? 1 : 0;
    // The reset has to come before the ini files are read: a missing key leaves its field alone,
    // and the last level's sky would otherwise stay.
    S.skyPositionScale = 0;
    S.skyRotation = 0;
    S.skyScene[0] = '\0';
    // The general file goes first and the map's own ini second, so the map's keys override the
    // general ones.
    ReadWorldIni("m3d.ini", nullptr);
    ReadWorldIni(S.mapFile, ".ini");
    // Cleared before the delete, so that GetWorld3D cannot hand out the old world while it is
    // being destroyed.
    if (S.world == S.levelWorld)
        S.world = nullptr;
    delete S.levelWorld;
    // The new level world becomes current even if a menu world was current until now.
    S.levelWorld = S.world = new CMundo;
    const char* sky = S.skyScene;
    // A level without a sky keeps none; only a named sky that is missing
    // falls back to the placeholder sky.
    if (*sky && !DataFileExists(sky)) {
        DebugPrintf("MISSING : %s\n", sky);
        sky = "Models/Skies/Unknown/Sky.M3D";
    }
    S.world->LoadSky(sky);
    S.world->Load(S.mapFile);
    S.world->SetSkyScale(S.skyPositionScale);
    S.world->SetSkyYaw(S.skyRotation);
    S.world->LoadLights();
    // The entity world's dummy search reads what the world search finds.
    ClearMapDummies();
    // Walks the whole world once and copies each result, with its matrix turned into Euler angles,
    // into the map dummy list.
    BeginWorldSearch(nullptr, false);
    sWorldSearchResult r;
    while (NextWorldSearchResult(&r)) {
        V3D angles;
        MatrixToEuler(&angles, r.matrix);
        AddMapDummy(r.name, r.position, angles, r.dummy != 0);
    }
    // The loop above ran the search to its end, so it is begun again for whoever reads it next.
    BeginWorldSearch(nullptr, false);
}

void ReleaseWorld3D() {
    // The world lets go of its camera before the viewer camera is released below, so it is not
    // left pointing at a freed one.
    if (S.levelWorld)
        S.levelWorld->SetCamera(nullptr);
    Step("release viewer camera");
    ReleaseViewerCamera();
    // The level world goes and both pointers to it with it: a menu scene
    // released later must not bring a destroyed world back as current. A
    // menu-scene world still current belongs to its owner, which frees it.
    if (S.world == S.levelWorld)
        S.world = nullptr;
    delete S.levelWorld;
    S.levelWorld = nullptr;
    ClearMapDummies();
    Step("reset world search");
    ResetWorldSearch();
}

// Frame ------------------------------------------------------------------------

void EngineFramePrepare() {
    if (HK.processVideoCommand)
        HK.processVideoCommand();
    else
        ProcessPlayVideoCommand(true);
    RenderEngineFrame();
    CMotorApp* app = GetMotorApp();
    int index = -1;
    bool withWindow = false, fullScreen = false;
    // A requested mode is taken after the frame has been drawn, so the device change falls between
    // two frames and not inside one.
    if (app && app->TakePendingVideoMode(&index, &withWindow, &fullScreen)) {
        if (withWindow) {
            app->ApplyVideoModeAndWindow(index, fullScreen);
        } else {
            app->ApplyVideoMode(index);
            ResetEngine3D_All();
        }
    }
}

void SetPendingDisplayMode(int index, int windowed) {
    CMotorApp* app = GetMotorApp();
    if (!app || index < 0)
        return;
    // A negative value asks for the mode alone; 0 asks for full screen and a positive value for a
    // window, hence the comparison that turns "windowed" into "full screen".
    if (windowed >= 0)
        app->RequestVideoModeAndWindow(index, windowed == 0);
    else
        app->RequestVideoMode(index);
}

void RenderEngineFrame() {
    // Counted up before anything else, so all the work of this frame sees the same new number.
    ++RenderFrameCounter();
    if (HK.menuUpdate)
        HK.menuUpdate();
    // The visible list is not rebuilt while a loading screen is up, when the world may be half
    // loaded.
    if (!LoadingScreenActive()) {
        Step("rebuild visible models");
        BuildVisibleModelList();
    }
    CMotorApp* app = GetMotorApp();
    if (app && S.deviceStarted) {
        app->RenderStep();
        return;
    }
    // Without a device the frame still runs its callbacks, so the shell's
    // sound and HUD steps keep going; the present is only counted.
    EngineFrameUpdate();
    RunEngineFrameCallback1();
    RunEngineFrameCallback2();
    if (R.R_DrawFrame)
        ++PresentFrameCounter();
}

void EngineFrameUpdate() {
    EngineSwitches& sw = GetEngineSwitches();
    // Copied anew each frame, so a setting changed at run time takes effect with the next update.
    sw.collisionTolerance = F.CollisionEpsilon;
    sw.renderModels = F.RenderModels != 0;
    sw.useVertexBuffers = F.RenderUseVB != 0;
    float fov = HK.renderCameraFov ? HK.renderCameraFov() : 90.0f;
    // A narrow view magnifies distant models, so the distance factor rises: 24 degrees give 4,
    // while 25 and the default of 90 give 1.
    sw.R_DistMLOD1 = fov < 25.0f ? 4.0f : 1.0f;
    SetVirtualScreenSize(640, 480);
    if (R.R_DrawFrame && HK.updateSound)
        HK.updateSound();
    // A redraw during loading stops here: settings and sound are up to date, but callbacks, wind
    // and animation do not advance.
    if (LoadingRedrawInProgress() || (HK.loadingRedraw && HK.loadingRedraw()))
        return;
    if (S.callbacks[0] && S.callbacksEnabled)
        S.callbacks[0]();
    Step("grass wind");
    // The wind takes the plain elapsed time and runs on behind an open menu; the models take the
    // scaled time and stop while the menu shows.
    GetWind().Update(RenderClock().elapsed);
    if (!ResolvedMenuShowing()) {
        Step("animate visible models");
        UpdateModels(RenderClock().scaledElapsed);
    }
    Step("video decode step");
    Step("scene camera info");
}

// An index outside 0 to 2 is ignored, and a null callback empties its slot.
void SetEngineFrameCallback(EngineFrameCallback callback, int index) {
    if (index >= 0 && index < 3)
        S.callbacks[index] = callback;
}

void RunEngineFrameCallback1() {
    if (S.callbacks[1] && S.callbacksEnabled)
        S.callbacks[1]();
}

void RunEngineFrameCallback2() {
    if (S.callbacks[2] && S.callbacksEnabled)
        S.callbacks[2]();
}

void EngineStartupHook() {}
void EngineRenderHook(void*) {}

uint32_t EngineFrameCount() {
    return RenderFrameCounter();
}

// Display ----------------------------------------------------------------------

bool IsFullscreen() {
    // A running device answers for itself; the setting answers only until there is one.
    CMotorApp* app = GetMotorApp();
    if (app && app->GetDevice())
        return !app->IsWindowed();
    return R.FullScreen != 0;
}

void GetEngineTimerCount(int64_t* count) {
    GetTimerCounter(count);
}

// A failed query gives 0, so a caller that divides by the frequency has to test it first.
void GetEngineTimerFrequency(int64_t* frequency) {
    // The multiplier is read by the timer itself from TimerFreqMult.
    if (!GetTimerFrequency(frequency))
        *frequency = 0;
}

// Without an application the count is 0 and the output values are left untouched.
int GetVideoModeInfo(int index, int* width, int* height, int* bits) {
    CMotorApp* app = GetMotorApp();
    return app ? app->GetVideoModeInfo(index, width, height, bits) : 0;
}

int GetVideoCurrentMode() {
    CMotorApp* app = GetMotorApp();
    return app ? app->GetCurrentVideoMode() : 0;
}

// Reset commands ---------------------------------------------------------------

void ResetEngine3D_All() {
    DebugPrintf("ResetEngine3D_All\n");
    S.resetInProgress = true;
    // Materials are prepared both before and after the device reset; the second time binds them to
    // what the reset has rebuilt.
    GetGlobalMaterialList().PrepareAll();
    if (CMotorApp* app = GetMotorApp())
        app->Reset3D();
    GetGlobalMaterialList().PrepareAll();
    S.resetInProgress = false;
}

void ResetEngine3D_Textures() {
    DebugPrintf("ResetEngine3D_Textures\n");
    S.resetInProgress = true;
    for (CTextura* t = GetTextureList(); t; t = t->next)
        RefreshTexture(t->fileName);
    // Prepared once, after all textures are refreshed, rather than once per texture.
    GetGlobalMaterialList().PrepareAll();
    S.resetInProgress = false;
}

void ResetEngine3D_Shadows() {
    // Rebuilds the shadow-map effect alone; without a render frame or that effect nothing happens.
    RT::CRenderEffect* e = g_pRenderFrame ? g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_SHADOWMAP) : nullptr;
    if (e) {
        e->Release();
        e->Create();
    }
}

void ResetEngine3D_MatParams() {
    DebugPrintf("ResetEngine3D_MatParams\n");
    S.resetInProgress = true;
    Step("reload material parameters");
    S.resetInProgress = false;
}

void ResetEngine3D_Render() {
    DebugPrintf("ResetEngine3D_Render\n");
    S.resetInProgress = true;
    if (CRenderStateCache* c = g_pRenderStateCache) {
        c->UnbindTextures();
        c->SetShaderProgram(nullptr, true, true);
    }
    Step("read adapter identification");
    S.resetInProgress = false;
}

void ResetEngine3D_Sound() {
    DebugPrintf("ResetSound\n");
    if (HK.restartSound)
        HK.restartSound();
}

// An unknown or null name gives D3DERR_NOTFOUND and a failed refresh D3DERR_NOTAVAILABLE; in both
// cases the materials are not prepared again.
HRESULT ReloadTexture(const char* name) {
    DebugPrintf("Reloading texture: %s\n", name ? name : "");
    CTextura* t = name ? FindTextureByAnyName(name) : nullptr;
    if (!t)
        return D3DERR_NOTFOUND;
    if (FAILED(RefreshTexture(t->fileName)))
        return D3DERR_NOTAVAILABLE;
    GetGlobalMaterialList().PrepareAll();
    return 0;
}
