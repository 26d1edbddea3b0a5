// The window layer's common part: the message queue, the run limits, the
// close signals and the choice of backend; every window call goes to the
// backend in use.
//
// The queue is touched by the main thread and by the close signals; the
// signal side only sets a flag that the next peek turns into WM_CLOSE, so no
// lock is taken inside a signal.
#include "platform/window/Window.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/WindowBackend.h"

#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// The lock guards the queue alone; the other fields are used without it. The backend pointer
// starts at the headless table, so window calls made before WindowSystemInit already have
// somewhere to go.
struct WindowState {
    std::mutex lock;
    std::deque<WindowEvent> queue;
    bool chosen = false;
    WindowBackendKind kind = WINDOW_BACKEND_HEADLESS;
    const WindowBackendOps* backend = GetHeadlessWindowBackend();
    const DisplayWindowBackend* display = nullptr; // registered by the program
    int frameBudget = 0;
    double runSeconds = 0;
    int framesDone = 0;
    uint32_t startMs = 0;
    bool limitFired = false;
    bool cursorShown = true;
};

// Built on first use, so code running during static initialisation can already register a backend.
WindowState& State() {
    static WindowState s;
    return s;
}

// One flag, not a count: several signals between two peeks give a single WM_CLOSE.
volatile sig_atomic_t g_closeSignal = 0;

void OnCloseSignal(int) {
    g_closeSignal = 1;
}

// Unset, empty and exactly "0" mean off; any other value, even "no", means on.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// An absent variable leaves its limit as it stands, so one set through the setters before init
// survives; a present but malformed one clears it to 0.
void ReadLimitsFromEnvironment(WindowState& s) {
    if (const char* f = std::getenv("DUSKMIRE_FRAMES")) {
        char* end = nullptr;
        long v = std::strtol(f, &end, 10);
        // The whole string has to be a number: "300" passes, while "", "300x" and "-5" do not. The
        // INT_MAX bound keeps the narrowing to int from changing the value.
        bool valid = end != f && *end == '\0' && v > 0 && v <= INT_MAX;
        s.frameBudget = valid ? int(v) : 0;
        if (!valid)
            DebugPrintf("WARNING : DUSKMIRE_FRAMES='%s' is not a positive number; no frame limit\n", f);
    }
    if (const char* t = std::getenv("DUSKMIRE_RUN_SECONDS")) {
        char* end = nullptr;
        double v = std::strtod(t, &end);
        bool valid = end != t && *end == '\0' && v > 0;
        s.runSeconds = valid ? v : 0;
        if (!valid)
            DebugPrintf("WARNING : DUSKMIRE_RUN_SECONDS='%s' is not a positive number; no time limit\n", t);
    }
}

// Takes the lock itself, so a caller must not already hold it: std::mutex is not recursive.
void QueueClose(WindowState& s) {
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.push_back(WindowEvent{WM_CLOSE, 0, 0});
}

bool DisplayPresent(const WindowState& s) {
    return s.display && s.display->displayPresent();
}

} // namespace

// Only the pointer is kept, so the table has to outlive its registration.
void RegisterDisplayWindowBackend(const DisplayWindowBackend* backend) {
    State().display = backend;
}

const WindowBackendOps* CurrentWindowBackend() {
    return State().backend;
}

bool WindowWantedByEnvironment() {
    if (EnvSet("DUSKMIRE_HEADLESS") || !EnvSet("DUSKMIRE_WINDOW"))
        return false;
    return DisplayPresent(State());
}

WindowBackendKind WindowSystemInit(bool wantWindow) {
    WindowState& s = State();
    // A repeated call neither rereads the environment nor restarts the run clock, whatever
    // wantWindow says.
    if (s.chosen)
        return s.kind;
    s.chosen = true;
    s.startMs = PlatformTimeGetTime();
    ReadLimitsFromEnvironment(s);
    if (wantWindow && !EnvSet("DUSKMIRE_HEADLESS") && DisplayPresent(s)) {
        // A null start leaves the headless defaults in place, so the program still runs, without a
        // window.
        if (const WindowBackendOps* ops = s.display->start()) {
            s.backend = ops;
            s.kind = WINDOW_BACKEND_SDL;
        } else {
            DebugPrintf("WARNING : no window could be opened; running without one\n");
        }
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

// The window and its backend are torn down while that backend is still current; only then does the
// headless one take over. Clearing chosen lets a later WindowSystemInit choose afresh from the
// display backend, which stays registered.
void WindowSystemShutdown() {
    WindowState& s = State();
    DestroyMainWindow();
    s.backend->shutdown();
    s.backend = GetHeadlessWindowBackend();
    s.kind = WINDOW_BACKEND_HEADLESS;
    s.chosen = false;
    s.frameBudget = 0;
    s.runSeconds = 0;
    s.framesDone = 0;
    s.limitFired = false;
    // Locked only after the backend calls, because a backend that posts an event takes this lock
    // itself. Clearing last also drops whatever the teardown queued.
    std::lock_guard<std::mutex> guard(s.lock);
    s.queue.clear();
}

bool CreateMainWindow(const char* title, int x, int y, int width, int height, bool maximized) {
    return State().backend->create(title, x, y, width, height, maximized);
}

void DestroyMainWindow() {
    State().backend->destroy();
}

bool HasMainWindow() {
    return State().backend->exists();
}

void BringMainWindowToTop() {
    State().backend->raise();
}

void PlaceMainWindow(int x, int y, int width, int height, bool maximized) {
    State().backend->place(x, y, width, height, maximized);
}

void ShowMainWindowCursor(bool show) {
    WindowState& s = State();
    // Remembered here because the backend interface has no way to ask for it.
    s.cursorShown = show;
    s.backend->showCursor(show);
}

bool IsMainWindowCursorShown() {
    return State().cursorShown;
}

void GetMainWindowClientRect(int* x, int* y, int* width, int* height) {
    State().backend->clientRect(x, y, width, height);
}

WindowShowState GetMainWindowShowState() {
    return State().backend->showState();
}

void* GetMainWindowNative() {
    return State().backend->native();
}

bool PeekWindowEvent(WindowEvent* event) {
    WindowState& s = State();
    // The handler's flag becomes an event here, in ordinary code, where logging and locking are
    // allowed. It is queued before the pump, so the close precedes native events not yet pumped.
    if (g_closeSignal) {
        g_closeSignal = 0;
        DebugPrintf("INFO: close requested by a signal\n");
        QueueClose(s);
    }
    // Must run before the lock is taken: the SDL pump posts through PostWindowEvent, which locks
    // the same mutex. Events it queues can be answered by this very peek.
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

void SetMainWindowCursorPos(int x, int y) {
    if (State().backend->warpCursor)
        State().backend->warpCursor(x, y);
}

bool GetMainWindowCursorPos(int* x, int* y) {
    // Backends write through both pointers unchecked, so locals stand in for a null x or y. On
    // failure the caller's values stay untouched.
    int cx = 0, cy = 0;
    if (!State().backend->cursorPos(&cx, &cy))
        return false;
    if (x)
        *x = cx;
    if (y)
        *y = cy;
    return true;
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
    // Frames go on being counted after the limit fires, but no second close is queued if the
    // program keeps running.
    if (s.limitFired)
        return;
    // With a budget of 3 the third call fires.
    bool over = s.frameBudget > 0 && s.framesDone >= s.frameBudget;
    // Time is checked only at the end of a frame: with 2.5 seconds, the first frame ending at
    // 2,500 ms or later closes the window.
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

// The zeroed flags leave the handler installed after the first signal, so a second Ctrl+C again
// only sets the flag. They also omit SA_RESTART, so an interrupted blocking system call may fail
// with EINTR.
void InstallCloseSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
