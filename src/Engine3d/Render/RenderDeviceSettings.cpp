// The front-end values the render core reads: the run's backend settings,
// the frame counter, the loading flag and the movie step the front end installs.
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

const char* ScreenshotKindSetting() {
    const char* v = std::getenv("DUSKMIRE_SCREENSHOT_KIND");
    return v ? v : "";
}

void SetRenderMainThread() {
    Note("SetRenderMainThread");
}

bool& LoadingScreenActive() {
    return g_loading;
}

MovieStepFunction& RenderMovieStepHook() {
    static MovieStepFunction hook = nullptr;
    return hook;
}

bool RenderMovieStep(bool allowSkip) {
    MovieStepFunction hook = RenderMovieStepHook();
    return hook && hook(allowSkip);
}

uint32_t& RenderFrameCounter() {
    return g_frameCounter;
}
