// The front-end values the render core reads, and the loading-screen and
// movie calls that are minimal until their modules are built: they keep
// their state only.
#include "Engine3d/Render/RenderDevice.h"

#include "Main/Debug/DebugOutput.h"

#include <cstdlib>

namespace {

uint32_t g_frameCounter = 0;
bool g_loading = false;

void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}

} // namespace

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

LoadingScreenPictureNames& LoadingScreenPictures() {
    static LoadingScreenPictureNames names;
    return names;
}

uint32_t& RenderFrameCounter() {
    return g_frameCounter;
}
