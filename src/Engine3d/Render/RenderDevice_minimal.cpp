// Minimal render device: state only, nothing drawn.
#include "Engine3d/Render/RenderDevice.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"

#include <cstdio>

namespace {

CMotorApp* g_motorApp = nullptr;
FrameCallback g_callbacks[3] = {nullptr, nullptr, nullptr};
char g_mapFile[260] = "";
uint32_t g_frameCounter = 0;
uint32_t g_presented = 0;
bool g_loading = false;

void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}

} // namespace

void CMotorApp::DeleteDeviceObjects(int) {
    deviceObjectsDeleted = true;
}

CMotorApp* GetMotorApp() {
    return g_motorApp;
}

void RebuildDevice() {
    if (g_motorApp)
        ++g_motorApp->rebuilds;
}

bool IsDeviceResizable() {
    return true;
}

void SetRenderMainThread() {
    Note("SetRenderMainThread");
}

bool InitEngine3D() {
    Note("InitEngine3D");
    if (!g_motorApp) {
        g_motorApp = new CMotorApp;
        g_motorApp->backBufferWidth = GetRenderVars().WindowWidth;
        g_motorApp->backBufferHeight = GetRenderVars().WindowHeight;
    }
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

bool QueryTimerFrequency(int64_t* frequency) {
    return PlatformTimerFrequency(frequency);
}
void QueryTimerCount(int64_t* count) {
    PlatformTimerCount(count);
}
