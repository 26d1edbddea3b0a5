// The loading state: starting and ending a loading screen, the throttled
// progress tick of the file layer and the redraw it leads to.
//
// A tick with a file name always counts; the screen is redrawn at most every
// 40 ms, or eleven times as seldom as the last redraw took, so drawing adds at
// most a tenth to a load (a software renderer's frames otherwise cost it many
// times over), and ticks without a name (reads) are accepted no more often than
// every 50 to 300 ms by the video card's rating, or twice as seldom as the
// last redraw cost; the final redraw at the end keeps only the 40 ms.
// "bmp/loading.ini" is outside data: it goes through the
// ini reader, and a missing file, section or a count below 1 gives 1000 so
// the progress never divides by zero.
#include "Engine3d/Engine/LoadingScreens.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"

#include <algorithm>

namespace {

LoadingState g_state;
constexpr int kDefaultFileCount = 1000;
constexpr uint32_t kRedrawSpacingMs = 40;

int IntVar(const char* name, int fallback) {
    cGvar* g = FindGvar(name);
    if (g && g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    return fallback;
}

const char* CurrentLevel() {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    const char* level = h.currentLevelName ? h.currentLevelName() : nullptr;
    return level ? level : "";
}

void EndLoading() {
    int mode = HudLoading::GetMode();
    if (mode == 0 || mode == 1) {
        // The final redraw keeps only the 40 ms spacing: the longer one that
        // spares a slow renderer's load would drop it from a quick load,
        // whose last frame then showed the bar as it was at the start.
        g_state.redrawSpacing = kRedrawSpacingMs;
        RedrawLoadingProgress(100);
    }
    LoadingScreenActive() = false;
    DebugPrintf("ProgressBarCount: %d (%d)\n", g_state.progressCount, GetFrontEndVars().ProgressBar);
    HudLoading::FreeImage();
}

} // namespace

LoadingScreenHooks& GetLoadingScreenHooks() {
    static LoadingScreenHooks hooks;
    return hooks;
}

namespace HudLoading {
namespace {
int g_modeWithoutHud = 0;
}
void SetMode(int mode) {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    if (h.hudSetMode)
        h.hudSetMode(mode);
    else
        g_modeWithoutHud = mode;
}
int GetMode() {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    return h.hudGetMode ? h.hudGetMode() : g_modeWithoutHud;
}
void Begin() {
    if (void (*f)() = GetLoadingScreenHooks().hudBegin)
        f();
}
void FreeImage() {
    if (void (*f)() = GetLoadingScreenHooks().hudFreeImage)
        f();
}
void SetFileName(const char* name) {
    if (void (*f)(const char*) = GetLoadingScreenHooks().hudSetFileName)
        f(name);
}
void SetProgress(int count, int total) {
    if (void (*f)(int, int) = GetLoadingScreenHooks().hudSetProgress)
        f(count, total);
}
void SetFadeColour(uint32_t colour) {
    if (void (*f)(uint32_t) = GetLoadingScreenHooks().hudSetFadeColour)
        f(colour);
}
void Draw() {
    if (void (*f)() = GetLoadingScreenHooks().hudDraw)
        f();
}
} // namespace HudLoading

uint32_t LoadingMilliseconds() {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    return h.milliseconds ? h.milliseconds() : PlatformTimeGetTime();
}

LoadingState& GetLoadingState() {
    return g_state;
}

void ResetLoadingState() {
    g_state = LoadingState();
    LoadingScreenActive() = false;
}

bool LoadingRedrawInProgress() {
    return g_state.redrawInProgress;
}

bool& EngineFrameDrawing() {
    static bool drawing = false;
    return drawing;
}

int ReadLevelFileCount(const char* level) {
    CIniFile ini;
    if (ini.Load("bmp/loading.ini", nullptr, true) != 0) {
        DebugPrintfCh(DEBUG_CH_DETAIL, "bmp/loading.ini not read; %d files expected\n", kDefaultFileCount);
        return kDefaultFileCount;
    }
    int count = ini.GetInt(level ? level : "", "filecount", kDefaultFileCount);
    if (count <= 0) {
        DebugPrintf("WARNING : bmp/loading.ini: filecount %d of '%s' is not a count; using %d\n", count,
                    level ? level : "", kDefaultFileCount);
        return kDefaultFileCount;
    }
    return count;
}

void ShowLoadingScreen(int mode) {
    FrontEndVars& f = GetFrontEndVars();
    HudLoading::SetMode(mode);
    f.ProgressBar = 0;
    if (mode == 0)
        f.ProgressBar = ReadLevelFileCount(CurrentLevel());
    HudLoading::Begin();
    LoadingScreenActive() = true;
    g_state.progressCount = 0;
    // A new loading screen shows its first frame whatever the last one drew:
    // BeginLevelLoading's one frame of the next picture relies on it.
    AllowLoadingRedrawNow();
    if (mode != 2)
        RedrawLoadingProgress(0);
}

void ShowStartupLoadingScreen() {
    ShowLoadingScreen(4);
}

void EndLoadingScreen() {
    EndLoading();
}

void ProgressBarComplete() {
    EndLoading();
}

void BeginLevelLoading() {
    ShowSplashScreen(nullptr);
    ShowLoadingScreen(3);
    EndLoading();
}

void EndLevelLoading() {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    if (h.releaseParticleShaders)
        h.releaseParticleShaders();
    if (h.releaseMaterialParameterFiles)
        h.releaseMaterialParameterFiles();
    EndLoading();
}

void RedrawLoadingProgress(int step) {
    if (!LoadingScreenActive())
        return;
    FrontEndVars& f = GetFrontEndVars();
    if (step == -1) {
        ++g_state.progressCount;
        HudLoading::SetProgress(g_state.progressCount, f.ProgressBar);
    } else if (step != -2) {
        HudLoading::SetProgress(g_state.progressCount, f.ProgressBar);
    }
    // A file read while a frame is drawn (a loading frame's font, a texture
    // or sound a game frame loads) still counts, but draws no frame inside
    // that frame: the inner frame would begin a scene inside the open one and
    // end it early. A slow frame makes that read come after the redraw spacing.
    if (g_state.redrawInProgress || EngineFrameDrawing())
        return;
    uint32_t now = LoadingMilliseconds();
    if (now - g_state.lastRedrawTime < std::max(kRedrawSpacingMs, g_state.redrawSpacing))
        return;
    g_state.lastRedrawTime = now;
    if (f.ShowProgressBar == 0)
        return;
    g_state.redrawInProgress = true;
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    if (f.ShowSplashScreen && g_state.logosPending) {
        PlayLogoVideos();
        g_state.logosPending = false;
    } else {
        UpdateMovies(false);
        if (!GetMovieQueue().moviePlaying) {
            if (h.drawFrame)
                h.drawFrame();
            else
                RenderEngineFrame();
            ++g_state.framesDrawn;
            const uint32_t cost = LoadingMilliseconds() - now;
            g_state.redrawSpacing = std::max(kRedrawSpacingMs, cost < 100000 ? 11 * cost : 1100000);
            if (h.pumpMessages)
                h.pumpMessages();
        }
    }
    g_state.redrawInProgress = false;
}

void AllowLoadingRedrawNow() {
    g_state.lastRedrawTime = LoadingMilliseconds() - std::max(kRedrawSpacingMs, g_state.redrawSpacing);
}

void LoadingProgressTick(const char* path) {
    uint32_t start = LoadingMilliseconds();
    if (!path && start - g_state.lastTickTime < g_state.tickInterval)
        return;
    g_state.lastTickTime = start;
    if (path) {
        HudLoading::SetFileName(path);
        RedrawLoadingProgress(-1);
        if (!ResetInProgress())
            DebugPrintf("FILE LOAD: %s\n", path);
    } else {
        RedrawLoadingProgress(-2);
    }
    uint32_t elapsed = 2 * (LoadingMilliseconds() - start);
    uint32_t floor = 10;
    if (!GetMovieQueue().moviePlaying) {
        int power = IntVar("VideoCardPower", 5);
        floor = power <= 1 ? 300 : power == 2 ? 200 : 50;
    }
    g_state.tickInterval = elapsed > floor ? elapsed : floor;
}
