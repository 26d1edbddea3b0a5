// The window layer's common part and its headless backend.
//
// The queue is touched by the main thread and by the close signals; the
// signal side only sets a flag that the next peek turns into WM_CLOSE, so no
// lock is taken inside a signal. The headless window is plain state: its
// placement changes only when a test or the run limits say so.
#include "platform/window/Window.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/WindowBackend.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

struct HeadlessWindow {
    bool exists = false;
    int x = 0, y = 0, w = 0, h = 0;
    int cursorX = 0, cursorY = 0;
    bool cursorShown = true;
    WindowShowState state = SHOW_NORMAL;
};

struct WindowState {
    std::mutex lock;
    std::deque<WindowEvent> queue;
    bool chosen = false;
    WindowBackendKind kind = WINDOW_BACKEND_HEADLESS;
    const WindowBackendOps* backend = nullptr; // null: headless
    HeadlessWindow headless;
    int frameBudget = 0;
    double runSeconds = 0;
    int framesDone = 0;
    uint32_t startMs = 0;
    bool limitFired = false;
};

WindowState& State() {
    static WindowState s;
    return s;
}

volatile sig_atomic_t g_closeSignal = 0;

void OnCloseSignal(int) {
    g_closeSignal = 1;
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

void ReadLimitsFromEnvironment(WindowState& s) {
    if (const char* f = std::getenv("DUSKMIRE_FRAMES"))
        s.frameBudget = std::atoi(f) > 0 ? std::atoi(f) : 0;
    if (const char* t = std::getenv("DUSKMIRE_RUN_SECONDS")) {
        double v = std::atof(t);
        s.runSeconds = v > 0 ? v : 0;
    }
}

void QueueClose(WindowState& s) {
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.push_back(WindowEvent{WM_CLOSE, 0, 0});
}

} // namespace

bool WindowWantedByEnvironment() {
    if (EnvSet("DUSKMIRE_HEADLESS") || !EnvSet("DUSKMIRE_WINDOW"))
        return false;
    return SdlDisplayPresent();
}

WindowBackendKind WindowSystemInit(bool wantWindow) {
    WindowState& s = State();
    if (s.chosen)
        return s.kind;
    s.chosen = true;
    s.startMs = PlatformTimeGetTime();
    ReadLimitsFromEnvironment(s);
    if (wantWindow && !EnvSet("DUSKMIRE_HEADLESS") && SdlDisplayPresent()) {
        s.backend = GetSdlWindowBackend();
        if (s.backend)
            s.kind = WINDOW_BACKEND_SDL;
        else
            DebugPrintf("WARNING : no window could be opened; running without one\n");
    }
    DebugPrintf("INFO: window backend: %s\n", s.kind == WINDOW_BACKEND_SDL ? "SDL2" : "headless");
    return s.kind;
}

WindowBackendKind GetWindowBackend() {
    return State().kind;
}

bool IsHeadlessWindow() {
    return State().kind == WINDOW_BACKEND_HEADLESS;
}

void WindowSystemShutdown() {
    WindowState& s = State();
    DestroyMainWindow();
    if (s.backend && s.backend->shutdown)
        s.backend->shutdown();
    s.backend = nullptr;
    s.kind = WINDOW_BACKEND_HEADLESS;
    s.chosen = false;
    s.frameBudget = 0;
    s.runSeconds = 0;
    s.framesDone = 0;
    s.limitFired = false;
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.clear();
}

bool CreateMainWindow(const char* title, int x, int y, int width, int height, bool maximized) {
    WindowState& s = State();
    if (s.backend)
        return s.backend->create(title, x, y, width, height, maximized);
    s.headless = HeadlessWindow{true, x, y, width, height, maximized ? SHOW_MAXIMIZED : SHOW_NORMAL};
    return true;
}

void DestroyMainWindow() {
    WindowState& s = State();
    if (s.backend)
        s.backend->destroy();
    s.headless.exists = false;
}

bool HasMainWindow() {
    WindowState& s = State();
    return s.backend ? s.backend->native() != nullptr : s.headless.exists;
}

void BringMainWindowToTop() {
    WindowState& s = State();
    if (s.backend)
        s.backend->raise();
}

void PlaceMainWindow(int x, int y, int width, int height, bool maximized) {
    WindowState& s = State();
    if (s.backend) {
        s.backend->place(x, y, width, height, maximized);
        return;
    }
    s.headless.x = x;
    s.headless.y = y;
    s.headless.w = width;
    s.headless.h = height;
    s.headless.state = maximized ? SHOW_MAXIMIZED : SHOW_NORMAL;
}

void ShowMainWindowCursor(bool show) {
    WindowState& s = State();
    s.headless.cursorShown = show;
    if (s.backend)
        s.backend->showCursor(show);
}

bool IsMainWindowCursorShown() {
    return State().headless.cursorShown;
}

void GetMainWindowClientRect(int* x, int* y, int* width, int* height) {
    WindowState& s = State();
    if (s.backend) {
        s.backend->clientRect(x, y, width, height);
        return;
    }
    *x = s.headless.x;
    *y = s.headless.y;
    *width = s.headless.state == SHOW_MINIMIZED ? 0 : s.headless.w;
    *height = s.headless.state == SHOW_MINIMIZED ? 0 : s.headless.h;
}

WindowShowState GetMainWindowShowState() {
    WindowState& s = State();
    return s.backend ? s.backend->showState() : s.headless.state;
}

void* GetMainWindowNative() {
    WindowState& s = State();
    return s.backend ? s.backend->native() : nullptr;
}

bool PeekWindowEvent(WindowEvent* event) {
    WindowState& s = State();
    if (g_closeSignal) {
        g_closeSignal = 0;
        DebugPrintf("INFO: close requested by a signal\n");
        QueueClose(s);
    }
    if (s.backend)
        s.backend->pump();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.queue.empty())
        return false;
    *event = s.queue.front();
    s.queue.pop_front();
    return true;
}

void PostWindowEvent(WindowMessage message, int32_t a, int32_t b) {
    WindowState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.push_back(WindowEvent{message, a, b});
}

void PostQuitMessage() {
    PostWindowEvent(WM_QUIT);
}

int PendingWindowEvents() {
    WindowState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return int(s.queue.size());
}

void HeadlessSetShowState(WindowShowState state) {
    WindowState& s = State();
    s.headless.state = state;
    // The design's window sends its size with every show-state change; a
    // minimised one reports a zero client.
    if (state == SHOW_MINIMIZED)
        PostWindowEvent(WM_SIZE, 0, 0);
    else
        PostWindowEvent(WM_SIZE, s.headless.w, s.headless.h);
}

bool GetMainWindowCursorPos(int* x, int* y) {
    WindowState& s = State();
    int cx = s.headless.cursorX, cy = s.headless.cursorY;
    if (s.backend && !s.backend->cursorPos(&cx, &cy))
        return false;
    if (x)
        *x = cx;
    if (y)
        *y = cy;
    return true;
}

void HeadlessSetCursorPos(int x, int y) {
    State().headless.cursorX = x;
    State().headless.cursorY = y;
}

void HeadlessResizeClient(int width, int height) {
    WindowState& s = State();
    s.headless.w = width;
    s.headless.h = height;
    PostWindowEvent(WM_SIZE, width, height);
}

void SetWindowFrameBudget(int frames) {
    State().frameBudget = frames > 0 ? frames : 0;
}

void SetWindowRunTime(double seconds) {
    State().runSeconds = seconds > 0 ? seconds : 0;
}

void WindowFrameDone() {
    WindowState& s = State();
    ++s.framesDone;
    if (s.limitFired)
        return;
    bool over = s.frameBudget > 0 && s.framesDone >= s.frameBudget;
    if (!over && s.runSeconds > 0)
        over = (PlatformTimeGetTime() - s.startMs) * 0.001 >= s.runSeconds;
    if (over) {
        s.limitFired = true;
        DebugPrintf("INFO: run limit reached after %d frames; closing the window\n", s.framesDone);
        QueueClose(s);
    }
}

int GetWindowFramesDone() {
    return State().framesDone;
}

void InstallCloseSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
