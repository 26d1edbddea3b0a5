// The engine application over the framework: device and level hooks, the
// render clock and the four frame kinds.
//
// The effects are the render frame's slots (RenderEffectSlot of the type);
// an effect runs when present and its IsActive answers true. Steps of modules
// that are not built go through EngineSceneHooks and are named to its trace,
// so a frame with nothing installed draws only what the render core holds.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/TextOutput.h"

#include "Engine3d/Engine/DebugDisplays.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/RenderStatistics.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/StencilShadows.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugPoints.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPassHooks.h"
#include "Engine3d/Render/PassTiming.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/RenderUtilities.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace RT;

namespace {

// Seconds as whole milliseconds in 32 bits: wraps past 24 days, never overflows.
int32_t MillisecondsOf(double seconds) {
    if (!std::isfinite(seconds))
        return 0;
    return int32_t(uint32_t(int64_t(std::fmod(seconds * 1000.0, 4294967296.0))));
}

CMotorApp* g_app = nullptr;
uint32_t g_presents = 0;
bool g_levelFramePresented = true; // until a level has loaded

EngineAppVars& V = GetEngineAppVars();
EngineAppVars VD;
#define APP_INT(name, flags, text) cIGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
#define APP_FLOAT(name, flags, text) cFGvar name##Gvar(#name, &V.name, &VD.name, flags, text)
APP_FLOAT(R_FPS_Media, GV_READONLY, "FPS media of the game");
APP_INT(R_ShowInfo, 0, "Show rendering info (0..3)");
APP_INT(R_ShowFrame, 0, "Show rendering frame (0/1)");
APP_FLOAT(R_LimitFPS, 0, "FPS limit (def. 0.0)");
APP_FLOAT(R_ForceFPS, 0, "FPS force (def. 0.0)");
APP_INT(ShowTSCMode, 0, "Show TSC info (0=instant,1=by seconds)");
APP_INT(ShowTSCGraph, 0, "Show TSC graph (0/1)");
APP_INT(R_Wireframe, 0, "Render wireframe");
APP_INT(ShowTextureUsage, 0, "Show Texture Usage (0..3)");
APP_INT(RP_SelfIlum, 0, "Render Pass");
APP_INT(RP_Lighting, 0, "Render Pass");
APP_INT(RP_Lighting_Menu, 0, "Render Pass");
APP_INT(RP_Glow, 0, "Render Pass");
APP_INT(RP_GlowWorld, 0, "Render Pass");
APP_INT(RP_Grafico2D, 0, "Render Pass");
APP_INT(RP_ShadowDraw, 0, "Render Pass");
APP_INT(RP_Overdraw, 0, "Render Pass");
APP_INT(VideoRender, 0, "Render Pass");
APP_INT(R_CrossFade, 0, "Render Cross Fade");
APP_FLOAT(R_CrossFadeAlpha, 0, "Render Cross Fade Alpha");
APP_INT(RP_ReflectionHQ, 0, "Render Pass");
APP_INT(RP_MLAA, 0, "Render Pass");
APP_INT(RP_3D, 0, "3D Render Pass");
APP_FLOAT(RP_3D_D, 0, "3D Eye Distance");
APP_FLOAT(RP_3D_R, 0, "3D Eye Rotation");
APP_INT(RP_WorldQuery, 0, "Render Pass");
#undef APP_INT
#undef APP_FLOAT
// Their storage stays with the render settings, which the render effects read.
RenderVars& RV = GetRenderVars();
RenderVars& RVD = GetRenderVarDefaults();
cIGvar RP_AntialiasGvar("RP_Antialias", &RV.RP_Antialias, &RVD.RP_Antialias, GV_PRG_CFG | GV_COMMAND,
                        "Render Pass (0/1/2)");
cIGvar RP_Antialias_MenuGvar("RP_Antialias_Menu", &RV.RP_Antialias_Menu, &RVD.RP_Antialias_Menu,
                             GV_PRG_CFG | GV_COMMAND, "Render Pass");
cIGvar RT_AmbientOcclusionGvar("RT_AmbientOcclusion", &RV.RT_AmbientOcclusion, &RVD.RT_AmbientOcclusion,
                               GV_PRG_CFG | GV_COMMAND, "Init AmbientOcclusion Render target (0/1)");

EngineSceneHooks& H = GetEngineSceneHooks();

void Step(const char* name) {
    if (H.trace)
        H.trace(name);
}

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

RT::CRenderEffect* Effect(int type) {
    const int slot = RT::RenderEffectSlot(type);
    return g_pRenderFrame && slot >= 0 ? g_pRenderFrame->GetEffect(slot) : nullptr;
}

bool Active(int type) {
    RT::CRenderEffect* e = Effect(type);
    return e && e->IsActive();
}

void RenderEffect(int type) {
    if (RT::CRenderEffect* e = Effect(type)) {
        Step(e->GetTypeName());
        e->Render();
    }
}

// Runs the effect when present and active.
bool RunIfActive(int type) {
    if (!Active(type))
        return false;
    RenderEffect(type);
    return true;
}

void Flush() {
    FlushQueuedDraws();
}

// The G-buffer's per-frame work when the frame holds one: its IsActive, the
// fill through the pass library's hook, then what the caller runs between
// the fill and its Render.
bool StartGBuffer() {
    RT::CRenderEffect* g = Effect(RENDEREFFECT_GBUFFER);
    if (!g)
        return false;
    const bool active = g->IsActive();
    Step("DrawGBuffer");
    if (active && GetRenderPassHooks().gbufferFill)
        GetRenderPassHooks().gbufferFill();
    return true;
}

void GBufferDebugViews() {
    if (Effect(RENDEREFFECT_GBUFFER) && GetRenderPassHooks().gbufferDrawDebugViews)
        GetRenderPassHooks().gbufferDrawDebugViews();
}

void World(int drawMode) {
    Step("world");
    if (H.drawWorld)
        H.drawWorld(drawMode);
    else
        DrawWorldForPass();
    Flush();
}

void Models() {
    Step("models");
    if (H.drawModels)
        H.drawModels();
    else if (TestModelPasses())
        DrawVisibleModels(nullptr);
    Flush();
}

void LevelScene() {
    Step("level scene");
    if (H.drawLevelScene)
        H.drawLevelScene();
    else if (CMundo* world = GetWorld3D())
        world->Render();
}

void Particles(int pass) {
    char name[24];
    std::snprintf(name, sizeof(name), "particles %d", pass);
    Step(name);
    if (H.particlePass)
        H.particlePass(pass);
}

bool List(int list, uint32_t bits) {
    return TestRenderPassBits(list, bits);
}

bool MenuExists() {
    return H.menuExists && H.menuExists();
}
bool CaptureRequested() {
    return MenuExists() && H.menuCaptureRequest && *H.menuCaptureRequest;
}
bool MenuActive() {
    return MenuExists() && H.menuOpen && H.menuOpen() && !CaptureRequested();
}
bool LoadingTick() {
    return LoadingRedrawInProgress() || (H.loadingTick && H.loadingTick());
}

CRenderTarget* Target(int slot) {
    return g_pRenderFrame ? g_pRenderFrame->GetTarget(slot) : nullptr;
}

void ActivateAndClear(int slot, uint32_t what = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) {
    if (CRenderTarget* t = Target(slot)) {
        t->Activate();
    } else if (Cache()) {
        // Without the frame's target (RT 0) the picture is drawn into
        // the back buffer itself: whatever target a pass bound before must
        // not take the picture, nor be copied over it at the end.
        Cache()->RestoreBackBuffer();
        g_pCurrentRenderTarget = g_pLastRenderTarget = nullptr;
    }
    if (Cache())
        Cache()->Clear(what, 0xFF000000u, 1.0f, 0);
    // The last frame's copies and 2D draws set programs past the pipeline's
    // material cache: a scene drawn with the material it remembers would
    // otherwise keep the copy program.
    ResetPipelineState();
}

void ResolveFinal() {
    if (g_pLastRenderTarget && !g_pLastRenderTarget->IsResolved())
        g_pLastRenderTarget->Resolve();
}

// View and projection from the render camera; without one (no world) the
// transforms stay as they are.
void ViewAndProjection() {
    Step("view and projection");
    CModelCamera* camera = GetRenderCamera();
    SetCamera(camera ? camera->GetCamera() : nullptr);
}

void FixedPipeline() {
    SetRenderPipeline(&GetFixedPipeline());
}

void TextureFilters() {
    UpdateTextureFilters();
}

void Remember(float* camera, float* physical) {
    *camera = RV.CameraAspectRatio;
    *physical = RV.PhysicalAspectRatio;
}

void CaptureForMenu() {
    CRenderTarget* t11 = Target(11);
    if (g_pRenderFrame && g_pLastRenderTarget && t11)
        g_pRenderFrame->CopyTarget(g_pLastRenderTarget, t11, true, false);
    sEngineAppState& s = EngineAppState();
    Remember(&s.captureCameraAspect, &s.capturePhysicalAspect);
    Step("CaptureFrameToMenuTexture");
    if (H.saveMenuBackground)
        H.saveMenuBackground();
}

// The 2D layer's HUD callback and the overlays that follow it.
void Hud2D(const char* const* overlays, int count) {
    Begin2DBatch();
    // The self-illumination steps leave the stencil test on (compare equal
    // to 1); the HUD and overlays must not be masked by it.
    if (Cache()) {
        Cache()->SetZEnable(false);
        Cache()->SetStencilEnable(false);
    }
    Step("hud");
    RunEngineFrameCallback1();
    Flush();
    for (int i = 0; i < count; ++i) {
        Step(overlays[i]);
        if (std::strcmp(overlays[i], "physics display") == 0) {
            if (H.physicsDisplay)
                H.physicsDisplay();
        } else if (std::strcmp(overlays[i], "stencil stats") == 0)
            DrawStencilShadowStats();
        else if (std::strcmp(overlays[i], "world pass line") == 0) {
            if (CMundo* world = GetWorld3D())
                world->DrawDebugInfo();
            if (H.gameDebugText)
                H.gameDebugText();
            GetWind().DrawDebug();
            if (V.RP_WorldQuery == 2)
                DrawLayerPixelStats();
            DrawGrassPoints(GetGrassVars().BuildGrassDraw * GetGrassVars().BuildGrassDrawDist);
        } else if (std::strcmp(overlays[i], "timed messages") == 0)
            DrawScreenMessages();
        else if (std::strcmp(overlays[i], "statistics") == 0)
            DrawRenderStatistics();
        else if (std::strcmp(overlays[i], "particle stats") == 0) {
            if (H.particleStats)
                H.particleStats();
        }
    }
    End2DBatch();
    Flush();
}

// The picture presented before this frame, blended over it with the given weight.
void DrawCrossFade(CRenderTarget* previous, float alpha) {
    CRenderStateCache* c = Cache();
    if (!c || !g_pRenderFrame)
        return;
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(true);
    // The cache takes engine codes: 4, 5 are source alpha and its inverse.
    c->SetBlendFunc(4, 5);
    c->SetColorWriteMask(true, true, true, true);
    c->SetStencilEnable(false);
    c->SetTexture(0, previous->GetTexture());
    c->SetSamplerAddressUV(0, 2, 2); // engine code 2: clamp
    float a = alpha * 255.0f;
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    uint32_t colour = (uint32_t(a) << 24) | 0x00FFFFFFu;
    // The colour copy, so the vertex alpha weighs the picture; the plain copy
    // would draw it whole whatever the weight.
    if (CShaderProgram* copyColour = g_pRenderFrame->GetProgram(13))
        c->SetShaderProgram(copyColour, true, true);
    g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, false, colour);
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
    c->SetAlphaBlendEnable(false);
}

// A run asked (DUSKMIRE_SCREENSHOT) for the last presented frame as a picture
// when the device objects go at shutdown.
// With DUSKMIRE_SCREENSHOT_KIND=loading the last loading frame is kept
// instead (a copy made as it is presented).
struct KeptFrame {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
KeptFrame g_loadingFrame;

bool KeepLoadingFrames() {
    return *ScreenshotSetting() && std::strcmp(ScreenshotKindSetting(), "loading") == 0;
}

void KeepLoadingFrame(IDirect3DDevice9* device) {
    uint32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    if (!device || !device->GetPresentedFrame(&w, &h, &pixels) || !pixels)
        return;
    g_loadingFrame.width = w;
    g_loadingFrame.height = h;
    g_loadingFrame.pixels.assign(pixels, pixels + size_t(w) * h);
}

void WriteScreenshotIfAsked(int reset) {
    const char* shot = ScreenshotSetting();
    IDirect3DDevice9* device = g_app ? g_app->GetDevice() : nullptr;
    if (reset != 0 || !shot || !*shot || !device)
        return;
    uint32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    bool have = false;
    if (KeepLoadingFrames()) {
        w = g_loadingFrame.width;
        h = g_loadingFrame.height;
        pixels = g_loadingFrame.pixels.data();
        have = !g_loadingFrame.pixels.empty();
    } else {
        have = device->GetPresentedFrame(&w, &h, &pixels);
    }
    if (have && WriteBmpFile(shot, w, h, pixels))
        DebugPrintf("screenshot written: %s (%u x %u)\n", shot, w, h);
    else
        DebugPrintf("screenshot not written: %s\n", shot);
}

// DUSKMIRE_SCREENSHOT_AT="12,25,40": the first frame presented at or after
// each of these application times (seconds) is also written, beside the
// screenshot as <name>-<seconds>.bmp, so one run shows several moments.
struct TimedShots {
    std::vector<double> times;
    size_t next = 0;
    bool parsed = false;
};
TimedShots g_timedShots;

TimedShots& ParsedTimedShots() {
    TimedShots& t = g_timedShots;
    if (!t.parsed) {
        t.parsed = true;
        const char* list = std::getenv("DUSKMIRE_SCREENSHOT_AT");
        for (const char* c = list ? list : ""; *c;) {
            char* end = nullptr;
            const double v = std::strtod(c, &end);
            if (end == c || !(v >= 0)) {
                DebugPrintf("WARNING : DUSKMIRE_SCREENSHOT_AT='%s' is not a list of seconds; no timed shots\n", list);
                t.times.clear();
                break;
            }
            t.times.push_back(v);
            c = *end == ',' ? end + 1 : end;
        }
        std::sort(t.times.begin(), t.times.end());
    }
    return t;
}

// A variable's seconds, or -1 (with a warning if it is set to something else).
double EnvironmentSeconds(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return -1.0;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    if (end == v || *end || !(d >= 0)) {
        DebugPrintf("WARNING : %s='%s' is not a number of seconds; every frame is drawn\n", name, v);
        return -1.0;
    }
    return d;
}

// DUSKMIRE_DRAW_BEFORE_SHOTS=<seconds>: a run that only wants its pictures
// draws the frames they keep and, before each moment of
// DUSKMIRE_SCREENSHOT_AT, this many seconds of frames (exposure adaptation
// and motion history need a few); with DUSKMIRE_SCREENSHOT_KIND=loading it
// draws the loading frames. Every other frame updates the game and runs
// the passes without drawing a pixel. Negative when unset or not a number.
double DrawBeforeShotsSeconds() {
    static const double seconds = EnvironmentSeconds("DUSKMIRE_DRAW_BEFORE_SHOTS");
    return seconds;
}

// DUSKMIRE_DRAW_FROM=<seconds>: a run that keeps only its last frame and
// knows (on the frame clock) when its moment comes draws from this time on.
// Once DUSKMIRE_DRAW_BEFORE_SHOTS seconds are drawn the log says so, and a
// moment logged before that line came too early for the frames kept.
// Negative when unset or not a number.
double DrawFromSeconds() {
    static const double seconds = EnvironmentSeconds("DUSKMIRE_DRAW_FROM");
    return seconds;
}

bool DrawnFromTime(double lead) {
    const double from = DrawFromSeconds(), now = RenderClock().timeSeconds + 1e-6;
    if (from < 0)
        return true;
    static bool started = false, led = false;
    if (now < from)
        return false;
    if (!started) {
        started = true;
        DebugPrintf("Frame: pixels drawn from %.2f s\n", RenderClock().timeSeconds);
    }
    if (!led && now >= from + lead) {
        led = true;
        DebugPrintf("Frame: %g s drawn before the moment\n", lead);
    }
    return true;
}

bool& FramePixelsHeld() {
    static bool held = false;
    return held;
}

bool FramePixelsWanted(bool loadingFrame) {
    if (FramePixelsHeld())
        return false;
    const double lead = DrawBeforeShotsSeconds();
    if (lead < 0 || !*ScreenshotSetting())
        return true;
    if (KeepLoadingFrames())
        return loadingFrame;
    const TimedShots& t = ParsedTimedShots();
    if (t.times.empty())
        return DrawnFromTime(lead);
    return t.next < t.times.size() && RenderClock().timeSeconds + 1e-6 >= t.times[t.next] - lead;
}

void SetFramePixelsDrawn(bool loadingFrame) {
    CRenderStateCache* c = g_pRenderStateCache;
    if (IDirect3DDevice9* device = c ? c->GetDevice() : nullptr)
        device->SetPixelsDrawn(FramePixelsWanted(loadingFrame));
}

void WriteTimedScreenshots(IDirect3DDevice9* device) {
    const char* shot = ScreenshotSetting();
    if (!shot || !*shot || !device)
        return;
    TimedShots& t = ParsedTimedShots();
    if (t.next >= t.times.size() || RenderClock().timeSeconds + 1e-6 < t.times[t.next])
        return;
    const double at = t.times[t.next];
    while (t.next < t.times.size() && t.times[t.next] <= RenderClock().timeSeconds + 1e-6)
        ++t.next;
    uint32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    std::string path(shot);
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), "-%g", at);
    path.insert(dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size(), suffix);
    if (device->GetPresentedFrame(&w, &h, &pixels) && WriteBmpFile(path.c_str(), w, h, pixels))
        DebugPrintf("screenshot written: %s (%u x %u) at %.2f s\n", path.c_str(), w, h, RenderClock().timeSeconds);
    else
        DebugPrintf("screenshot not written: %s\n", path.c_str());
}

constexpr uint32_t kShadeGouraud = 2;

void EffectWithPass(int type, uint32_t bits, uint32_t filter) {
    uint32_t previous = GetCurrentRenderPass();
    SetCurrentRenderPass(bits);
    if (filter)
        SetModelFXPassMask(filter);
    Models();
    if (filter)
        SetModelFXPassMask(0);
    RenderEffect(type);
    SetCurrentRenderPass(previous);
}

// One sub-pass of the model effects: the sub-pass number goes to the effect first.
bool ModelFxActive(int subPass) {
    RT::CRenderEffect* e = Effect(RENDEREFFECT_MODELFXRENDER);
    if (!e)
        return false;
    ModelFxSubPass() = subPass;
    return e->IsActive();
}

void BlendSubPass(uint32_t bit) {
    if (!(List(0, bit) || List(1, bit)) || !ModelFxActive(1))
        return;
    SetCurrentRenderPass(bit);
    if (List(0, bit)) {
        World(1);
        Step("GBufferBlendStep");
    }
    if (List(1, bit)) {
        Models();
        Step("GBufferBlendStep");
    }
    RenderEffect(RENDEREFFECT_MODELFXRENDER);
    SetCurrentRenderPass(0);
}

} // namespace

void HoldFramePixels(bool held) {
    FramePixelsHeld() = held;
}

sRenderClock& RenderClock() {
    static sRenderClock c;
    return c;
}
sEngineAppState& EngineAppState() {
    static sEngineAppState s;
    return s;
}
EngineAppVars& GetEngineAppVars() {
    static EngineAppVars v;
    return v;
}
EngineSceneHooks& GetEngineSceneHooks() {
    static EngineSceneHooks h;
    return h;
}
int& ModelFxSubPass() {
    static int n = 0;
    return n;
}
uint32_t& PresentFrameCounter() {
    return g_presents;
}
bool IsRenderEffectPresent(int type) {
    return Effect(type) != nullptr;
}

void RenderTraceHook(const char*) {}
void RenderTraceHookArgs(const char*, ...) {}

// Application ------------------------------------------------------------

CMotorApp::CMotorApp() {
    m_strWindowTitle = "GameEngine [DX9]";
    m_bUseDepthBuffer = true;
    m_dwCreationWidth = 640;
    m_dwCreationHeight = 480;
    m_dwMinStencilBits = 8;
    m_dwMinDepthBits = 24;
}

CMotorApp::~CMotorApp() = default;

HRESULT CMotorApp::CheckDeviceCaps(const D3DCAPS9&, uint32_t behavior, D3DFORMAT) {
    return (behavior & D3DCREATE_PUREDEVICE) ? E_FAIL : 0;
}

HRESULT CMotorApp::InitOnce() {
    SetRenderPipeline(&GetFixedPipeline());
    Step("ParticleSystem_Init");
    if (H.engineStart)
        H.engineStart();
    return 0;
}

HRESULT CMotorApp::CreateDeviceObjects(int) {
    sEngineAppState& s = EngineAppState();
    ++s.deviceCreations;
    IDirect3DDevice9* device = GetDevice();
    if (g_pRenderStateCache && g_pRenderStateCache->GetDevice() != device) {
        delete g_pRenderStateCache;
        g_pRenderStateCache = nullptr;
    }
    if (!g_pRenderStateCache)
        g_pRenderStateCache = new CRenderStateCache(device);
    g_pRenderStateCache->Reset(true);
    RunDeviceObjectsCreated(device);
    RenderCore_RestoreDeviceObjects();
    if (s.levelObjectsPresent)
        CreateModelsDeviceObjects();
    if (s.levelObjectsPresent && H.createLevelDeviceObjects)
        H.createLevelDeviceObjects();
    if (CMundo* world = s.levelObjectsPresent ? GetWorld3D() : nullptr)
        world->CreateDeviceObjects();
    GetGlobalMaterialList().PrepareAll();
    if (H.createHudDeviceObjects)
        H.createHudDeviceObjects();
    s.deviceObjectsDeleted = deviceObjectsDeleted = false;
    SetTextureDeviceResetInProgress(false);
    return 0;
}

HRESULT CMotorApp::DeleteDeviceObjects(int reset) {
    sEngineAppState& s = EngineAppState();
    s.deviceObjectsDeleted = deviceObjectsDeleted = true;
    ClearDebugPoints();
    TextureFilters();
    GetGlobalMaterialList().ReleaseTexturesAll();
    // An extended device keeps its textures through a reset; any other loss
    // releases them, and they are made again when next drawn.
    SetTextureDeviceResetInProgress(reset != 0 && ResetWithExtension());
    ReleaseAllDeviceTextures();
    if (s.levelObjectsPresent)
        DeleteModelsDeviceObjects();
    if (s.levelObjectsPresent && H.deleteLevelDeviceObjects)
        H.deleteLevelDeviceObjects();
    if (CMundo* world = s.levelObjectsPresent ? GetWorld3D() : nullptr)
        world->DeleteDeviceObjects();
    if (H.deleteHudDeviceObjects)
        H.deleteHudDeviceObjects();
    WriteScreenshotIfAsked(reset);
    RunDeviceObjectsDeleting();
    PassTimingReleaseDevice();
    if (g_pRenderStateCache && RenderCoreRestored())
        ResetDeviceState();
    return 0;
}

HRESULT CMotorApp::FinalCleanup() {
    Step("SetLoadingScreenPicture");
    SetLoadingScreenPicture(nullptr);
    UpdateSplashPictures();
    ReleaseSplashPictures();
    Step("ParticleSystem_CleanUp");
    if (H.engineEnd)
        H.engineEnd();
    ReleaseAllModels(true);
    GetGlobalMaterialList().Dump();
    GetGlobalMaterialList().DeleteAll();
    FreeAllTextures();
    return 0;
}

HRESULT CMotorApp::RestoreDeviceObjects() {
    g_levelFramePresented = false;
    CreateWorld3D();
    ViewAndProjection();
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetTransform(0, g_IdentityMatrix);
    GetGlobalMaterialList().PrepareAll();
    EngineAppState().levelObjectsPresent = true;
    return 0;
}

HRESULT CMotorApp::InvalidateDeviceObjects() {
    TextureFilters();
    ReleaseWorld3D();
    Step("ReleaseAllModels");
    ReleaseAllModels(false);
    GetGlobalMaterialList().ReleaseUnused(0);
    GetGlobalMaterialList().Dump();
    FreeUnusedTextures();
    ClearTextureSearchDirs();
    ClearTextureTemplates();
    Step("ClearPathPoints");
    EngineAppState().levelObjectsPresent = false;
    return 0;
}

HRESULT CMotorApp::UpdateFrame() {
    sRenderClock& c = RenderClock();
    sEngineAppState& s = EngineAppState();
    double t = m_fTime;
    c.frameDelta = float(t - s.previousTime);
    s.previousTime = t;
    c.timeMs = float(t * 1000.0);
    c.elapsed = (H.appPaused && H.appPaused()) ? 0.0f : m_fElapsedTime;
    c.timeSeconds = t;
    c.timeMsInt = MillisecondsOf(t);
    float speed = H.worldTimerSpeed ? H.worldTimerSpeed() : 1.0f;
    c.scaledElapsed = speed * c.elapsed;
    if (c.scaledElapsed > 0.1f)
        c.scaledElapsed = 0.1f;
    if (std::isnan(c.scaledElapsed))
        c.scaledElapsed = 0.0f; // a nan speed stops the clock rather than poisoning it
    c.gameTime += c.scaledElapsed;
    c.gameTimeMs = MillisecondsOf(c.gameTime);
    uint32_t frame = RenderFrameCounter();
    if (t - s.fpsMeasureTime > 0.5 && frame > 0) {
        c.measuredFps = float(double(frame - s.fpsMeasureFrame) / (t - s.fpsMeasureTime));
        s.fpsMeasureFrame = frame;
        s.fpsMeasureTime = t;
        V.R_FPS_Media = c.measuredFps;
    }
    return 0;
}

HRESULT CMotorApp::RenderFrame() {
    struct Drawing {
        bool was = EngineFrameDrawing();
        Drawing() { EngineFrameDrawing() = true; }
        ~Drawing() { EngineFrameDrawing() = was; }
    } drawing;
    // The frame's times cover it whole: the models' animation and the sound
    // update before the passes are part of what a frame costs.
    PassTimingBeginFrame();
    PassTimingMark("frame update");
    FrameStats() = sFrameStats();
    TriangleCount = 0;
    VertexCount = 0;
    CRenderStateCache* cache = Cache();
    if (cache) {
        cache->SetWireframe(false);
        cache->SetShadeMode(kShadeGouraud);
    }
    if (LoadingTick() && !MenuActive()) {
        SetFramePixelsDrawn(true);
        DrawLoadingTickFrame();
        return 0;
    }
    SetFramePixelsDrawn(false);
    EngineFrameUpdate();
    if (cache) {
        cache->SetCullMode(D3DCULL_CCW);
        cache->SetZEnable(true);
        cache->SetZWriteEnable(true);
        cache->SetZFunc(D3DCMP_LESSEQUAL);
    }
    // A menu or game frame shows the level; a video frame does not.
    bool levelFrame = true;
    if (MenuActive()) {
        DrawMenuFrame();
    } else {
        levelFrame = !V.VideoRender;
        if (V.VideoRender)
            DrawVideoFrame();
        else
            DrawGameFrame();
        if (CaptureRequested()) {
            *H.menuCaptureRequest = false;
            RV.R_DrawFrame = 0;
        }
    }
    bool videoShowing = H.videoPlaying && H.videoPlaying() && V.VideoRender && !MenuActive();
    if (RV.R_DrawFrame > 0 && !videoShowing) {
        Step("VideoLockWait");
        WaitVideoLock();
        PassTimingMark("present");
        if (cache && cache->GetDevice())
            cache->Present();
        FlipSharedVertexBuffers();
        ++g_presents;
        if (cache && levelFrame)
            WriteTimedScreenshots(cache->GetDevice());
        // What a start-up measure waits for: the level's own picture is up.
        if (!g_levelFramePresented && levelFrame) {
            g_levelFramePresented = true;
            DebugPrintf("first level frame presented\n");
        }
    }
    PassTimingEndFrame();
    SetFixedFrameRate(V.R_ForceFPS);
    return 0;
}

void CreateEngineApplication(void*, void* window, int destroy) {
    if (destroy) {
        DestroyEngineApplication();
        return;
    }
    if (g_app)
        return;
    g_app = new CMotorApp;
    g_app->SetMainWindowHandles(window);
    InstallStencilShadowHooks();
    GetRenderModuleHooks().forgetCrossFadeTarget = [] { EngineAppState().crossFadePresented = nullptr; };
}

void DestroyEngineApplication() {
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    delete g_app;
    g_app = nullptr;
}

CMotorApp* GetMotorApp() {
    return g_app;
}

// Frame kinds ------------------------------------------------------------

void DrawLoadingTickFrame() {
    CRenderStateCache* c = Cache();
    if (!c || !c->BeginScene())
        return;
    Step("loading tick");
    c->RestoreBackBuffer();
    RenderCore_BeginFrame();
    c->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    FixedPipeline();
    TextureFilters();
    c->SetCullMode(D3DCULL_NONE);
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetStencilEnable(false);
    Step("DrawSplashPictures");
    DrawSplashPictures(false);
    Step("DrawLoadingScreenHud");
    DrawLoadingScreen();
    Step("statistics");
    DrawRenderStatistics();
    Flush();
    c->EndScene();
    c->Present();
    FlipSharedVertexBuffers();
    ++g_presents;
    if (KeepLoadingFrames())
        KeepLoadingFrame(c->GetDevice());
}

void DrawVideoFrame() {
    sEngineAppState& s = EngineAppState();
    s.lastVideoFrame = RenderFrameCounter();
    CRenderStateCache* c = Cache();
    if (!c || !c->BeginScene())
        return;
    Step("video frame");
    RenderCore_BeginFrame();
    ActivateAndClear(8);
    if (V.RP_Grafico2D) {
        Begin2DBatch();
        Step("hud");
        RunEngineFrameCallback1();
        Flush();
        End2DBatch();
        Flush();
    }
    ResolveFinal();
    if (CaptureRequested())
        CaptureForMenu();
    else if (RV.R_DrawFrame && g_pRenderFrame)
        g_pRenderFrame->FinalCopy();
    Flush();
    c->EndScene();
}

void MenuForwardScene(bool world);

void DrawMenuScenePass() {
    SetCurrentRenderPass(0);
    ViewAndProjection();
    Step("PrepareSceneFrame");
    if (StartGBuffer()) {
        RunIfActive(RENDEREFFECT_AMBIENTOCCLUSION);
        RenderEffect(RENDEREFFECT_GBUFFER);
    }
    // The light volumes test against the G-buffer's depth and stencil:
    // clearing them too would leave every light pass empty, the picture black.
    const bool deferred = Effect(RENDEREFFECT_DEFERREDLIGHTING) && Effect(RENDEREFFECT_GBUFFER);
    ActivateAndClear(8, deferred ? D3DCLEAR_TARGET : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (!deferred)
        MenuForwardScene(true);
    if (V.RP_SelfIlum >= 2 && Active(RENDEREFFECT_SELFILUM)) {
        SetCurrentRenderPass(RENDERPASS_SELFILUM);
        LevelScene();
        RenderEffect(RENDEREFFECT_SELFILUM);
        SetCurrentRenderPass(0);
    }
    if (GetRenderPassHooks().drawLightQueryDebug)
        GetRenderPassHooks().drawLightQueryDebug();
    if (V.RP_Lighting) {
        Step("RenderLightPasses");
        if (GetRenderPassHooks().renderLightPasses)
            GetRenderPassHooks().renderLightPasses();
    }
    FixedPipeline();
    TextureFilters();
    GBufferDebugViews();
    RunIfActive(RENDEREFFECT_FOG);
    RunIfActive(RENDEREFFECT_HDRLUMINANCE);
    if (Active(RENDEREFFECT_HDRPOSTPROCESSING)) {
        Particles(10);
        RenderEffect(RENDEREFFECT_HDRPOSTPROCESSING);
    }
    RunIfActive(RENDEREFFECT_HDRFINALPASS);
    SetCurrentRenderPass(0);
    Flush();
}

// Geometry drawn from here on is marked ref in the stencil as the G-buffer's
// fill marks it (world 2, models 4), in the cache's own operation numbers
// (1 keep, 2 replace), not the device's.
static void MarkInStencil(CRenderStateCache* c, uint32_t ref) {
    c->SetStencilEnable(true);
    c->SetStencilOps(1, 1, 2);
    c->SetStencilFunc(D3DCMP_ALWAYS, ref, 0xFFFFFFFFu);
}

static void EndStencilMarks(CRenderStateCache* c) {
    c->SetStencilEnable(false);
    c->SetStencilOps(1, 1, 1);
    c->SetStencilFunc(D3DCMP_ALWAYS, 0, 0xFFFFFFFFu);
}

// Until a deferred-lighting effect reads the G-buffer, the menu's models are
// drawn forward, textured through the fixed pipeline, as the game frame's are;
// the book's page picture takes its world's level along.
void MenuForwardScene(bool world) {
    CRenderStateCache* c = Cache();
    Step("menu forward scene");
    FixedPipeline();
    c->SetZEnable(true);
    c->SetZWriteEnable(true);
    c->SetZFunc(D3DCMP_LESSEQUAL);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->SetCullMode(D3DCULL_NONE);
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    // The menu's god rays shine only where the stencil is clear: unmarked,
    // the book itself was washed out white under them.
    c->SetStencilWriteMask(0xFF);
    if (world) {
        MarkInStencil(c, 2);
        World(2);
    }
    MarkInStencil(c, 4);
    Models();
    SetCurrentRenderPass(0);
    EndStencilMarks(c);
}

namespace {
// Set from the menu frame's copy of its 2D layer until the book drawn into
// target 8 has read it.
bool g_menuLayerCopied = false;
}  // namespace

CRenderTarget* MenuLayerCopyForBook() {
    return g_menuLayerCopied ? Target(7) : nullptr;
}

// The book lies in the G-buffer like any model, so each light slot's light
// is drawn over it as one deferred light; without them the book stays black.
void MenuLights() {
    Step("menu lights");
    ModelManagerHooks& h = GetModelManagerHooks();
    if (!h.menuModels)
        return;
    CModelo* menu[5] = {};
    h.menuModels(menu);
    const bool deferred = Effect(RENDEREFFECT_DEFERREDLIGHTING) && GetRenderPassHooks().renderSingleLightPass;
    for (int slot = 0; slot < 3; ++slot) {
        CModelo* m = menu[2 + slot];
        if (!m)
            continue;
        for (int i = 0; i < m->nodeCount; ++i) {
            IObjeto3D* o = m->nodeTable[i].objectCopy;
            if (!o || o->typeCode != OBJ3D_LUZ)
                continue;
            CLuz* light = static_cast<CLuz*>(o);
            light->Update(&m->nodeTable[i]);
            if (deferred) {
                GetRenderPassHooks().renderSingleLightPass(slot, light);
                static bool s_logged = false;
                if (!s_logged) {
                    s_logged = true;
                    DebugPrintf("Menu frame: the light of slot %d drawn over the book\n", slot);
                }
            }
            break;
        }
    }
    Flush();
}

// Light streams past the book from behind as it opens: the rays' strength
// grows with the square of the book's opening, from none while it is closed.
void MenuGodRays() {
    RenderPassHooks& p = GetRenderPassHooks();
    if (!Effect(RENDEREFFECT_GODRAYS) || !p.godRaysBegin)
        return;
    const float v = MenuActive() && H.menuOpenProgress ? H.menuOpenProgress() : 0.0f;
    const float intensity = 0.9f * v * v;
    Step("menu god rays");
    if (!p.godRaysBegin(intensity, 0, 7, 15, -0.08f))
        return;
    CRenderStateCache* c = Cache();
    // What the book did not cover shines: the white quad where the stencil is clear.
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetStencilEnable(true);
    c->SetStencilFunc(D3DCMP_EQUAL, 0, 0xFFFFFFFFu);
    c->SetStencilOps(D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
    if (p.godRaysOccluderMaterial)
        p.godRaysOccluderMaterial();
    c->SetAlphaBlendEnable(false);
    if (g_pRenderFrame)
        g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
    c->SetZEnable(true);
    c->SetStencilEnable(false);
    if (p.godRaysFinish)
        p.godRaysFinish();
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        DebugPrintf("Menu frame: god rays of the book's opening %.3f at strength %.3f\n", double(v),
                    double(intensity));
    }
}

void DrawMenuFrame() {
    EngineAppState().lastMenuFrame = RenderFrameCounter();
    g_menuLayerCopied = false;
    CRenderStateCache* c = Cache();
    if (!c || !c->BeginScene())
        return;
    Step("menu frame");
    Step("VideoLockBeginFrame");
    IssueVideoLockForMode();
    SetCurrentRenderPass(0);
    RenderCore_BeginFrame();
    if (H.bookScenePicture && H.bookScenePicture()) {
        // The scene code draws the level while the capture request stands;
        // the picture is kept in the reduced target for the book's page.
        Step("book scene picture");
        bool* request = H.menuCaptureRequest;
        if (request)
            *request = true;
        UpdateModels(0.0016f);
        // The book's world is seen through the book's camera: its sectors,
        // models and lights are tested from there, as a game frame tests the level's.
        ViewAndProjection();
        UpdateSectorVisibility();
        UpdateWorldLevel();
        UpdateModelVisibility();
        UpdateActiveLights();
        PublishModelMasks();
        const int blur = RV.RT_PixelMotionBlur;
        RV.RT_PixelMotionBlur = 0;
        DrawMenuScenePass();
        Flush();
        if (g_pRenderFrame && g_pLastRenderTarget && Target(23)) {
            g_pRenderFrame->CopyTargetCentred(g_pLastRenderTarget, Target(23), true, true);
            // Once for each making of the device objects: a reset loses the picture.
            static uint32_t s_loggedFor = ~0u;
            if (s_loggedFor != EngineAppState().deviceCreations) {
                s_loggedFor = EngineAppState().deviceCreations;
                CMundo* world = GetWorld3D();
                DebugPrintf("Menu frame: the book scene of '%s' drawn into slot 23 with %d lights\n",
                            world ? world->mapFile.c_str() : "", GetActiveLightCount());
            }
        }
        RV.RT_PixelMotionBlur = blur;
        if (request)
            *request = false;
    }
    ViewAndProjection();
    if (V.RP_Grafico2D) {
        ActivateAndClear(8);
        DrawSplashPictures(true);
        Begin2DBatch();
        if (LoadingTick()) {
            Step("DrawLoadingScreenHud");
            DrawLoadingScreen();
        } else {
            RunEngineFrameCallback2();
        }
        End2DBatch();
        Flush();
        // Target 8 is cleared for the book's scene below: what the 2D layer
        // drew there lives on in target 10, the pages' picture.
        if (CRenderTarget* layer = Target(8)) {
            if (!layer->IsResolved())
                layer->Resolve();
            const int state = H.menuState ? H.menuState() : 0;
            CRenderTarget* kept = Target(10);
            if ((state == 0 || state == 1 || state == 6) && kept && g_pRenderFrame) {
                Step("menu 2D layer kept");
                g_pRenderFrame->CopyTarget(layer, kept, true, false);
            }
            // Without the G-buffer's fill, which reads this frame's layer
            // from target 8, the book is drawn into target 8 itself: a page
            // showing this frame's layer reads the copy in target 7. With
            // the 8-bit HDR chain that is target 9, which no step writes
            // before the book is drawn.
            CRenderTarget* copy = Target(7);
            const bool filled = Effect(RENDEREFFECT_DEFERREDLIGHTING) && Effect(RENDEREFFECT_GBUFFER);
            if (!filled && copy && g_pRenderFrame) {
                Step("menu 2D layer copied for the forward book");
                g_pRenderFrame->CopyTarget(layer, copy, true, false);
                g_menuLayerCopied = true;
            }
        }
    }
    // The 2D layer set transforms of its own: the book is tested and drawn
    // through the menu's camera again.
    ViewAndProjection();
    Step("PrepareVisibleModels");
    UpdateModelVisibility();
    if (StartGBuffer())
        RenderEffect(RENDEREFFECT_GBUFFER);
    // The lights' volumes test against the book's G-buffer depth and
    // stencil: clearing them as well would leave every light pass empty.
    const bool deferred = Effect(RENDEREFFECT_DEFERREDLIGHTING) && Effect(RENDEREFFECT_GBUFFER);
    ActivateAndClear(8, deferred ? D3DCLEAR_TARGET : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    if (V.RP_Lighting_Menu)
        MenuLights();
    if (!deferred)
        MenuForwardScene(false);
    // The later passes write target 7 (the god rays, the HDR chain's 9).
    g_menuLayerCopied = false;
    FixedPipeline();
    TextureFilters();
    GBufferDebugViews();
    Flush();
    SetCurrentRenderPass(0);
    if (Active(RENDEREFFECT_PIXELMOTIONBLUR))
        EffectWithPass(RENDEREFFECT_PIXELMOTIONBLUR, 6, 0);
    MenuGodRays();
    if (RV.RP_Antialias_Menu)
        RunIfActive(RENDEREFFECT_ANTIALIAS);
    ResolveFinal();
    RunIfActive(RENDEREFFECT_HDRPOSTPROCESSING);
    RunIfActive(RENDEREFFECT_HDRFINALPASS);
    SetCurrentRenderPass(0);
    Flush();
    if (V.RP_Grafico2D) {
        Begin2DBatch();
        if (!LoadingTick()) {
            Step("hud");
            RunEngineFrameCallback1();
            Flush();
            Step("timed overlay");
        }
        Step("statistics");
        DrawRenderStatistics();
        Flush();
        End2DBatch();
        Flush();
    }
    ResolveFinal();
    if (RV.R_DrawFrame && g_pRenderFrame)
        g_pRenderFrame->FinalCopy();
    Flush();
    c->EndScene();
}

void ForwardScene(bool clearDepth) {
    CRenderStateCache* c = Cache();
    Step("forward scene");
    // A sky drawn before the scene lies behind everything, however near its
    // box. The stencil is cleared along (nothing wrote it since the frame's
    // clear): a whole depth-stencil clear is one fill, a depth-only one a
    // masked rewrite.
    if (clearDepth)
        c->Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    FixedPipeline();
    c->SetZEnable(true);
    c->SetZWriteEnable(true);
    c->SetZFunc(D3DCMP_LESSEQUAL);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->SetCullMode(D3DCULL_NONE);
    // As the G-buffer's fill does: the world's see-through parts wait for
    // the late flush (drawn back to front over the scene), the models' and
    // every later pass's are drawn at once. Left on the first queue, which
    // nothing flushes, they would never be drawn.
    SetTransparentQueue(1);
    // The sky's particles and the god rays' occluders test the stencil to
    // stay where nothing was drawn.
    c->SetStencilWriteMask(0xFF);
    MarkInStencil(c, 2);
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    SetFixedPipelineDrawsWorld(true);
    World(2);
    SetFixedPipelineDrawsWorld(false);
    SetTransparentQueue(2);
    // Grass, trees and leaves between the world and the models, as in the
    // G-buffer's fill, through the vegetation pass's own programs (their
    // blades are spread from their roots only there).
    PassTimingMark("scene vegetation");
    SetCurrentRenderPass(RENDERPASS_VEGETATION);
    if ((List(0, RENDERPASS_VEGETATION) || List(1, RENDERPASS_VEGETATION)) && Effect(RENDEREFFECT_VEGETATION)) {
        RenderPassHooks& h = GetRenderPassHooks();
        if (h.vegetationForward)
            h.vegetationForward(true);
        if (Active(RENDEREFFECT_VEGETATION)) {
            if (List(0, RENDERPASS_VEGETATION))
                World(2);
            if (List(1, RENDERPASS_VEGETATION))
                Models();
            RenderEffect(RENDEREFFECT_VEGETATION);
        }
        if (h.vegetationForward)
            h.vegetationForward(false);
        FixedPipeline();
        c->SetCullMode(D3DCULL_NONE);
        c->SetStencilEnable(false);
    }
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    PassTimingMark("scene models");
    MarkInStencil(c, 4);
    Models();
    SetCurrentRenderPass(0);
    EndStencilMarks(c);
}

void DrawGameFrame() {
    sEngineAppState& s = EngineAppState();
    // 1
    s.previousGameFrame = s.lastGameFrame;
    s.lastGameFrame = RenderFrameCounter();
    CRenderStateCache* c = Cache();
    if (!c || !c->BeginScene())
        return;
    Step("game frame");
    PassTimingMark("visibility");
    Step("VideoLockBeginFrame");
    IssueVideoLockForMode();
    // 2: the cross fade keeps the picture presented before this frame.
    CRenderTarget* t11 = Target(11);
    if (V.R_CrossFade > 0 && RV.R_DrawFrame && s.crossFadePresented && t11 && g_pRenderFrame) {
        s.crossFadeCaptured = true;
        g_pRenderFrame->CopyTarget(static_cast<CRenderTarget*>(s.crossFadePresented), t11, true, false);
        Remember(&s.captureCameraAspect, &s.capturePhysicalAspect);
        Step("cross fade capture");
    }
    // 3
    RenderCore_BeginFrame();
    SetCurrentRenderPass(0);
    ViewAndProjection();
    Step("UpdateCameraEffects");
    Step("PrepareSceneFrame");
    // The world meshes' pre-test reads the sectors seen from this frame's camera.
    Step("UpdateSectorVisibility");
    UpdateSectorVisibility();
    Step("UpdateWorldLevel");
    UpdateWorldLevel();
    Step("SortVisibleModels");
    SortVisibleModels();
    Step("PrepareVisibleModels");
    UpdateModelVisibility();
    Step("UpdateActiveLights");
    UpdateActiveLights();
    Step("CollectPassMasks");
    PublishModelMasks();
    Step("ParticleSystem_BeginFrame");
    if (H.particleBeginFrame)
        H.particleBeginFrame();
    // 4
    PassTimingMark("reflection");
    if (Active(RENDEREFFECT_REFLECTION)) {
        const uint32_t previous = GetCurrentRenderPass();
        SetCurrentRenderPass(RENDERPASS_SELFILUM | RENDERPASS_STANDARD | RENDERPASS_TERRAIN);
        World(1);
        Models();
        RenderEffect(RENDEREFFECT_REFLECTION);
        SetCurrentRenderPass(previous);
    }
    // 5
    PassTimingMark("g-buffer");
    if (StartGBuffer()) {
        RunIfActive(RENDEREFFECT_AMBIENTOCCLUSION);
        RenderEffect(RENDEREFFECT_GBUFFER);
    } else {
        static bool s_noted = false;
        if (!s_noted)
            DebugPrintf("no G-buffer effect: the game frame is drawn without it\n");
        s_noted = true;
    }
    // 6
    Step("ParticleSystem_SyncUpdate");
    if (H.particleSyncUpdate)
        H.particleSyncUpdate();
    Step("RenderSkyLights");
    if (GetRenderPassHooks().renderSkyLights)
        GetRenderPassHooks().renderSkyLights();
    // 7
    PassTimingMark("clear");
    // The forward scene clears depth and stencil itself after the sky, which
    // is then drawn without them: one depth fill a frame instead of two.
    // Without a G-buffer or a deferred-lighting effect to read it (a device
    // without four targets, RT_GBuffer 0) the picture comes from the forward
    // scene. The deferred path keeps the G-buffer's depth and stencil: the
    // light volumes test against them.
    const bool deferred = Effect(RENDEREFFECT_DEFERREDLIGHTING) && Effect(RENDEREFFECT_GBUFFER);
    const bool forward = !deferred && GetWorld3D();
    // The self-illumination step draws the sky with the level scene, after
    // the scene's depth: the sky pixels the walls hide are then never shaded,
    // and a sky drawn here first as well would only be painted over.
    // Not so in the forward scene, which draws its sky first, behind the
    // whole scene, and marks no self-illuminated geometry for that step.
    const bool selfIlumStep = !forward && V.RP_SelfIlum >= 2;
    const bool selfIlumDrawsSky = selfIlumStep && Effect(RENDEREFFECT_SELFILUM);
    CMundo* skyWorld = GetWorld3D();
    const bool skyStep = skyWorld && !selfIlumDrawsSky;
    ActivateAndClear(8, deferred || (forward && skyStep) ? D3DCLEAR_TARGET
                                                         : D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    c->SetStencilOps(D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP);
    c->SetStencilEnable(false);
    c->SetStencilFunc(D3DCMP_ALWAYS, 0, 0xFFFFFFFFu);
    // Without that step the sky goes first, behind everything, in the full
    // scene pass; it keeps only the self-illumination part of it. With a
    // G-buffer the step draws it where the stencil shows no geometry.
    Step("RenderSky");
    PassTimingMark("sky");
    if (skyStep) {
        SetCurrentRenderPass(RENDERPASS_SELFILUM | RENDERPASS_STANDARD | RENDERPASS_VEGETATION);
        c->SetZEnable(false);
        if (deferred) {
            c->SetStencilEnable(true);
            c->SetStencilFunc(D3DCMP_EQUAL, 0, 0xFFFFFFFFu);
        }
        skyWorld->RenderSky();
        if (deferred) {
            c->SetStencilEnable(false);
            c->SetStencilFunc(D3DCMP_ALWAYS, 0, 0xFFFFFFFFu);
            c->SetZEnable(true);
        }
        SetCurrentRenderPass(0);
    }
    // Without the G-buffer (and the light passes that read it) the level and
    // its models are drawn once, textured through the fixed pipeline.
    PassTimingMark("scene world");
    if (forward)
        ForwardScene(skyStep);
    // 8
    PassTimingMark("self-illumination");
    if (selfIlumStep) {
        SetCurrentRenderPass(RENDERPASS_SELFILUM);
        c->SetAlphaBlendEnable(false);
        c->SetColorWriteMask(true, true, true, true);
        c->SetCullMode(D3DCULL_CCW);
        if (Active(RENDEREFFECT_SELFILUM)) {
            c->SetZEnable(true);
            c->SetZWriteEnable(false);
            c->SetStencilEnable(true);
            c->SetStencilFunc(D3DCMP_EQUAL, 0, 0xFFFFFFFFu);
            LevelScene();
            RenderEffect(RENDEREFFECT_SELFILUM);
        }
        SetCurrentRenderPass(0);
    }
    // 9, 10
    PassTimingMark("light passes");
    if (V.RP_Lighting) {
        Step("RenderLightPasses");
        if (deferred && GetRenderPassHooks().renderLightPasses)
            GetRenderPassHooks().renderLightPasses();
    }
    Step("ParticleSystem_WaitWorker");
    if (H.particleWaitWorker)
        H.particleWaitWorker();
    // 11
    PassTimingMark("self-illuminated particles");
    if (V.RP_SelfIlum >= 2 && Active(RENDEREFFECT_SELFILUM)) {
        Particles(2);
        // The geometry this step draws again is what the G-buffer marked 1;
        // the forward scene marks none.
        if (!forward) {
            c->SetAlphaBlendEnable(false);
            c->SetZEnable(true);
            c->SetZWriteEnable(false);
            c->SetZFunc(D3DCMP_EQUAL);
            c->SetStencilFunc(D3DCMP_EQUAL, 1, 0xFFFFFFFFu);
            SetCurrentRenderPass(RENDERPASS_SELFILUM);
            if (List(0, RENDERPASS_SELFILUM))
                World(2);
            if (List(1, RENDERPASS_SELFILUM))
                Models();
        }
        RenderEffect(RENDEREFFECT_SELFILUM);
        SetCurrentRenderPass(0);
    }
    // 12, 13
    PassTimingMark("blend, glow, decals");
    Particles(1);
    if (Effect(RENDEREFFECT_MODELFXRENDER)) {
        BlendSubPass(RENDERPASS_BLEND);
        if (V.RP_Glow && GetMaterialShaderVars().R_Glow > 0 &&
            (List(0, RENDERPASS_GLOW) || List(1, RENDERPASS_GLOW) || List(2, 0xC0)) && ModelFxActive(3)) {
            SetCurrentRenderPass(RENDERPASS_GLOW);
            if (V.RP_GlowWorld && List(0, RENDERPASS_GLOW))
                World(2);
            if (List(1, RENDERPASS_GLOW))
                Models();
            RenderEffect(RENDEREFFECT_MODELFXRENDER);
            SetCurrentRenderPass(0);
        }
        if (List(2, RENDERPASS_DECAL) && List(1, RENDERPASS_STANDARD) && ModelFxActive(2))
            EffectWithPass(RENDEREFFECT_MODELFXRENDER, RENDERPASS_STANDARD, RENDERPASS_DECAL);
        if (List(2, RENDERPASS_SHADOWS) && List(1, RENDERPASS_STANDARD) && ModelFxActive(6))
            EffectWithPass(RENDEREFFECT_MODELFXRENDER, 0x6, RENDERPASS_SHADOWS);
    }
    // 14-16
    if (V.RP_ShadowDraw) {
        Step("shadow casters");
        SetCurrentRenderPass(0);
    }
    if (V.RP_Overdraw) {
        Step("DrawOverdrawView");
        // Each layer drawn adds the masked pass's fixed 1/16 to a cleared target.
        if (Effect(RENDEREFFECT_GBUFFER) && GetRenderPassHooks().gbufferDrawMaskedPass) {
            ActivateAndClear(8);
            c->SetZEnable(false);
            c->SetZWriteEnable(false);
            c->SetStencilEnable(false);
            c->SetAlphaBlendEnable(true);
            c->SetBlendFunc(1, 1);
            GetRenderPassHooks().gbufferDrawMaskedPass();
            ResetDrawState();
            c->SetAlphaBlendEnable(false);
        }
        SetCurrentRenderPass(0);
    }
    if (V.RP_WorldQuery) {
        SetCurrentRenderPass(0x6);
        Step("SetWorldQueryMode");
        // Counting only: the world draws where it is already in front, and
        // writes nothing.
        if (CRenderStateCache* c = Cache()) {
            c->SetZEnable(true);
            c->SetZWriteEnable(false);
            c->SetZFunc(3);
            c->SetColorWriteMask(false, false, false, false);
        }
        SetPixelCountActive(true);
        World(2);
        ResetDrawState();
        SetPixelCountActive(false);
        if (CRenderStateCache* c = Cache())
            c->SetColorWriteMask(true, true, true, true);
        SetCurrentRenderPass(0);
    }
    // 17
    PassTimingMark("waves");
    Step("ProcessWorldQueryResults");
    if (V.RP_WorldQuery)
        AccumulateLayerPixels();
    if (Effect(RENDEREFFECT_REFLECTION))
        Step("CReflection::DrawSceneStep");
    Step("RestoreStatesAfterGBuffer");
    FixedPipeline();
    TextureFilters();
    GBufferDebugViews();
    // 18
    if (Effect(RENDEREFFECT_WAVES)) {
        for (uint32_t bit : {uint32_t(RENDERPASS_DEFORMATION), 0x4000u}) {
            if (!(List(0, bit) || List(1, bit)) || !Active(RENDEREFFECT_WAVES))
                continue;
            if (GetRenderPassHooks().wavesBeginPass)
                GetRenderPassHooks().wavesBeginPass(bit);
            SetCurrentRenderPass(bit);
            if (List(0, bit)) {
                World(1);
                Step("GBufferBlendStep");
            }
            if (List(1, bit)) {
                Models();
                Step("GBufferBlendStep");
            }
            RenderEffect(RENDEREFFECT_WAVES);
            SetCurrentRenderPass(0);
        }
    }
    // 19, 20
    TextureFilters();
    Particles(3);
    Flush();
    SetCurrentRenderPass(0);
    PassTimingMark("fog");
    RunIfActive(RENDEREFFECT_FOG);
    // Timed apart: its reduced copies read four and thirteen taps a pixel.
    PassTimingMark("scene blur");
    RunIfActive(RENDEREFFECT_SCENEBLUR);
    // Timed apart: their composites read three and four pictures where fog reads two.
    PassTimingMark("depth of field, focus");
    RunIfActive(RENDEREFFECT_DOF);
    // 21
    if (Active(RENDEREFFECT_FOCUS)) {
        if (List(2, 0x800) && List(1, RENDERPASS_STANDARD))
            EffectWithPass(RENDEREFFECT_FOCUS, RENDERPASS_STANDARD, 0x800);
        else
            RenderEffect(RENDEREFFECT_FOCUS);
    }
    // 22
    PassTimingMark("particles, phantom");
    Particles(4);
    if (Effect(RENDEREFFECT_BLOBS))
        Particles(7);
    if (Effect(RENDEREFFECT_REDUCTIONBUFFER))
        Particles(8);
    TextureFilters();
    // 23
    if (Effect(RENDEREFFECT_MODELFXRENDER)) {
        if (List(0, RENDERPASS_PHANTOM) || List(1, RENDERPASS_PHANTOM)) {
            for (int sub : {4, 5}) {
                if (!ModelFxActive(sub))
                    continue;
                SetCurrentRenderPass(RENDERPASS_PHANTOM);
                if (List(0, RENDERPASS_PHANTOM))
                    World(2);
                if (List(1, RENDERPASS_PHANTOM))
                    Models();
                RenderEffect(RENDEREFFECT_MODELFXRENDER);
                SetCurrentRenderPass(0);
            }
        }
        BlendSubPass(RENDERPASS_BLEND_MODELS);
    }
    // 24-29
    Particles(5);
    if (Active(RENDEREFFECT_DEFORMATION)) {
        Particles(6);
        RenderEffect(RENDEREFFECT_DEFORMATION);
    }
    // Timed apart: its composite reads four pictures and blurs the scene along the motion.
    PassTimingMark("motion blur");
    if (Active(RENDEREFFECT_PIXELMOTIONBLUR))
        EffectWithPass(RENDEREFFECT_PIXELMOTIONBLUR, 0x6, 0);
    PassTimingMark("late particles, silhouette, antialias");
    Particles(9);
    if (List(2, RENDERPASS_GLOW) && List(1, RENDERPASS_STANDARD) && Active(RENDEREFFECT_SILHOUETTE))
        EffectWithPass(RENDEREFFECT_SILHOUETTE, RENDERPASS_STANDARD, RENDERPASS_GLOW);
    if (RV.RP_Antialias)
        RunIfActive(RENDEREFFECT_ANTIALIAS);
    // 30, 31
    PassTimingMark("resolve");
    if (CRenderTarget* scene = g_pLastRenderTarget) {
        if (!scene->IsResolved())
            scene->Resolve();
        scene->Activate();
    }
    PassTimingMark("hdr luminance, bloom");
    RunIfActive(RENDEREFFECT_HDRLUMINANCE);
    if (Active(RENDEREFFECT_HDRPOSTPROCESSING)) {
        Particles(10);
        RenderEffect(RENDEREFFECT_HDRPOSTPROCESSING);
    }
    // Timed apart: the final pass reads three pictures over the whole screen.
    PassTimingMark("hdr final, god rays");
    RunIfActive(RENDEREFFECT_HDRFINALPASS);
    // 32
    if (Active(RENDEREFFECT_GODRAYS)) {
        SetCurrentRenderPass(RENDERPASS_SELFILUM);
        c->SetZEnable(false);
        c->SetZWriteEnable(false);
        c->SetStencilEnable(true);
        c->SetStencilFunc(D3DCMP_EQUAL, 0, 0xFFFFFFFFu);
        LevelScene();
        c->SetZEnable(true);
        c->SetStencilEnable(false);
        RenderEffect(RENDEREFFECT_GODRAYS);
    }
    if (GetRenderPassHooks().reflectionDrawDebug)
        GetRenderPassHooks().reflectionDrawDebug();
    // 33, 34
    PassTimingMark("late passes, debug");
    Particles(11);
    SetCurrentRenderPass(0);
    if (g_pRenderFrame)
        g_pRenderFrame->RenderLatePasses();
    Flush();
    FlushTransparentNodes(1);
    DrawModelsDebug();
    DrawPortalsDebug();
    DrawDebugPoints();
    if (H.gameDebugShapes)
        H.gameDebugShapes();
    if (H.lifeBarScorerActive && H.lifeBarScorerActive() && !CaptureRequested())
        Particles(12);
    Step("ParticleSystem_EndFrame");
    if (H.particleEndFrame)
        H.particleEndFrame();
    // 35
    PassTimingMark("hud, overlays");
    if (V.RP_Grafico2D) {
        static const char* const kOverlays[] = {"path points",    "physics display", "portal display", "model table",
                                                "stencil stats",  "world pass line", "particle stats", "grass brush",
                                                "timed messages", "statistics",      "world query",    "grass cursor"};
        Hud2D(kOverlays, int(sizeof(kOverlays) / sizeof(kOverlays[0])));
    }
    // 36, 37
    PassTimingMark("final copy");
    s.crossFadePresented = RV.R_DrawFrame ? g_pLastRenderTarget : nullptr;
    if (CaptureRequested()) {
        CaptureForMenu();
    } else if (RV.R_DrawFrame) {
        if (V.R_CrossFade > 0 && t11 && s.crossFadeCaptured && g_pRenderFrame) {
            s.crossFadeCaptured = false;
            Step("cross fade blend");
            DrawCrossFade(t11, V.R_CrossFadeAlpha);
        }
        if (g_pRenderFrame)
            g_pRenderFrame->FinalCopy();
    }
    // 38, 39
    if (V.R_CrossFade > 0)
        --V.R_CrossFade;
    ResolveFinal();
    Flush();
    c->EndScene();
}
