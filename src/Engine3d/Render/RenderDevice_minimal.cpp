// Minimal front end over the device framework: the engine start picks the
// backend and creates the device; a frame clears, runs the callbacks and
// presents; level and loading calls keep their state only.
#include "Engine3d/Render/RenderDevice.h"

#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Render/EngineError.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/Screen2D.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <cstdlib>

namespace {

CMotorApp* g_motorApp = nullptr;
bool g_deviceStarted = false;
FrameCallback g_callbacks[3] = {nullptr, nullptr, nullptr};
char g_mapFile[260] = "";
uint32_t g_frameCounter = 0;
uint32_t g_presented = 0;
bool g_loading = false;
bool g_renderObjectsLive = false;

void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}

} // namespace

CMotorApp::CMotorApp() {
    m_strWindowTitle = "Engine3D [DX9]";
    m_bUseDepthBuffer = true;
    m_dwMinDepthBits = 24;
    m_dwMinStencilBits = 8;
}

HRESULT CMotorApp::CreateDeviceObjects(int) {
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
    g_renderObjectsLive = true;
    deviceObjectsDeleted = false;
    return 0;
}

// The frame as far as the render frame takes part: the scene target is
// cleared, the callbacks draw (2D batched), and the last target is copied to
// the back buffer. Without a render frame the back buffer is drawn directly.
HRESULT CMotorApp::RenderFrame() {
    IDirect3DDevice9* device = GetDevice();
    bool draw = GetRenderVars().R_DrawFrame != 0;
    CRenderStateCache* cache = g_pRenderStateCache;
    bool scene = device && draw && cache && cache->BeginScene();
    if (scene) {
        RenderCore_BeginFrame();
        SetVirtualScreenSize(640, 480);
        CRenderTarget* target = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
        if (target)
            target->Activate();
        ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }
    Begin2DBatch();
    for (FrameCallback cb : g_callbacks)
        if (cb)
            cb();
    End2DBatch();
    if (scene) {
        if (g_pRenderFrame && g_pLastRenderTarget)
            g_pRenderFrame->FinalCopy();
        ResetFrameDrawState();
        cache->EndScene();
    }
    if (draw) {
        ++g_presented;
        if (device)
            PresentPaced();
    }
    return 0;
}

HRESULT CMotorApp::DeleteDeviceObjects(int reset) {
    deviceObjectsDeleted = true;
    RunDeviceObjectsDeleting();
    const char* shot = ScreenshotSetting();
    IDirect3DDevice9* device = GetDevice();
    uint32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    if (reset == 0 && shot && *shot && device) {
        if (device->GetPresentedFrame(&w, &h, &pixels) && WriteBmpFile(shot, w, h, pixels))
            DebugPrintf("screenshot written: %s (%u x %u)\n", shot, w, h);
        else
            DebugPrintf("screenshot not written: %s\n", shot);
    }
    // Every reset rebuilds the render objects: the framework does not tell a
    // reset from the final release, so nothing is kept over either.
    if (g_pRenderStateCache && g_renderObjectsLive) {
        ResetDeviceState();
        g_renderObjectsLive = false;
    }
    return 0;
}

CMotorApp* GetMotorApp() {
    return g_motorApp;
}

const char* RenderBackendSetting() {
    const char* v = std::getenv("DUSKMIRE_RENDER");
    return v ? v : "";
}

const char* ScreenshotSetting() {
    const char* v = std::getenv("DUSKMIRE_SCREENSHOT");
    return v ? v : "";
}

void SetRenderMainThread() {
    Note("SetRenderMainThread");
}

bool InitEngine3D() {
    Note("InitEngine3D");
    if (g_motorApp)
        return g_deviceStarted;
    RenderVars& r = GetRenderVars();
    void* window = GetMainWindowNative();
    SelectRenderBackend(RenderBackendSetting(), window);
    LoadDirect3D9Ex();
    g_motorApp = new CMotorApp;
    g_motorApp->SetMainWindowHandles(window);
    g_motorApp->m_bStartFullscreen = r.FullScreen != 0 && window != nullptr;
    g_motorApp->m_dwFullScreenWidth = uint32_t(r.VideoWidth > 0 ? r.VideoWidth : 1024);
    g_motorApp->m_dwFullScreenHeight = uint32_t(r.VideoHeight > 0 ? r.VideoHeight : 768);
    HRESULT hr = g_motorApp->Create(nullptr);
    if (FAILED(hr) && GetDirect3DBackend().kind == RENDER_BACKEND_GL) {
        DebugPrintf("OpenGL device failed (0x%08X); using the recording device\n", unsigned(hr));
        UnloadDirect3D9Ex();
        SelectRenderBackend("recording", nullptr);
        LoadDirect3D9Ex();
        hr = g_motorApp->Create(nullptr);
    }
    g_deviceStarted = SUCCEEDED(hr);
    if (!g_deviceStarted) {
        DebugPrintf("ERROR: InitEngine3D() (0x%08X)\n", unsigned(hr));
        return false;
    }
    if (*ScreenshotSetting())
        g_motorApp->GetDevice()->SetKeepPresentedFrame(true);
    DebugPrintf("render device: %s\n", g_motorApp->DeviceStats());
    return true;
}

bool IsFullScreen() {
    return GetRenderVars().FullScreen != 0;
}

void SetMapPath(const char* levelName) {
    Note("SetMapPath");
    std::snprintf(g_mapFile, sizeof(g_mapFile), "%s/Map/Map3D.m3d", levelName ? levelName : "");
}

const char* GetMapFile() {
    return g_mapFile;
}

bool LevelInitEngine3D(bool) {
    Note("LevelInitEngine3D");
    return true;
}
void LevelEndEngine3D() {
    Note("LevelEndEngine3D");
}
void LevelReloadEngine3D() {
    Note("LevelReloadEngine3D");
}

void StartLoadingScreen(int) {
    Note("StartLoadingScreen");
    g_loading = true;
}
bool& LoadingScreenActive() {
    return g_loading;
}
void ProgressBarComplete() {
    Note("ProgressBarComplete");
}
void BeginLevelLoading() {
    Note("BeginLevelLoading");
    g_loading = true;
}
void EndLevelLoading() {
    Note("EndLevelLoading");
    g_loading = false;
}
bool UpdateMovies(bool) {
    return false;
}
int ApplyPendingBackgrounds(bool) {
    return 0;
}

void SetFrameCallback(FrameCallback callback, int slot) {
    if (slot >= 0 && slot < 3)
        g_callbacks[slot] = callback;
}

void RenderFrame() {
    ++g_frameCounter;
    if (g_motorApp && g_deviceStarted) {
        g_motorApp->RenderStep();
        return;
    }
    for (FrameCallback cb : g_callbacks)
        if (cb)
            cb();
    if (GetRenderVars().R_DrawFrame)
        ++g_presented;
}

uint32_t& RenderFrameCounter() {
    return g_frameCounter;
}
uint32_t GetPresentedFrames() {
    return g_presented;
}
