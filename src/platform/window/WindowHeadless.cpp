// The headless window backend: no window, only its state. Its placement
// changes when a test (or the run limits) says so, the way a user would
// change it, and each change queues the message a real window would send.
// The screen is 1920 x 1080 unless DUSKMIRE_SCREEN ("<w>x<h>") says otherwise.
#include "platform/window/WindowBackend.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct HeadlessWindow {
    bool exists = false;
    int x = 0, y = 0, w = 0, h = 0;
    int cursorX = 0, cursorY = 0;
    WindowShowState state = SHOW_NORMAL;
};

HeadlessWindow g_window;

bool Create(const char*, int x, int y, int w, int h, bool maximized) {
    g_window.exists = true;
    g_window.x = x;
    g_window.y = y;
    g_window.w = w;
    g_window.h = h;
    g_window.state = maximized ? SHOW_MAXIMIZED : SHOW_NORMAL;
    return true;
}

void Destroy() {
    g_window.exists = false;
}

bool Exists() {
    return g_window.exists;
}

void Nothing() {}

void ClientRect(int* x, int* y, int* w, int* h) {
    *x = g_window.x;
    *y = g_window.y;
    *w = g_window.state == SHOW_MINIMIZED ? 0 : g_window.w;
    *h = g_window.state == SHOW_MINIMIZED ? 0 : g_window.h;
}

WindowShowState ShowState() {
    return g_window.state;
}

void* Native() {
    return nullptr;
}

bool CursorPos(int* x, int* y) {
    *x = g_window.cursorX;
    *y = g_window.cursorY;
    return true;
}

void ScreenSize(int* w, int* h) {
    *w = 1920;
    *h = 1080;
    if (const char* s = std::getenv("DUSKMIRE_SCREEN")) {
        int sw = 0, sh = 0;
        if (std::sscanf(s, "%dx%d", &sw, &sh) == 2 && sw > 0 && sh > 0 && sw <= 65536 && sh <= 65536) {
            *w = sw;
            *h = sh;
        }
    }
}

void Place(int x, int y, int w, int h, bool maximized) {
    g_window.x = x;
    g_window.y = y;
    g_window.w = w;
    g_window.h = h;
    g_window.state = maximized ? SHOW_MAXIMIZED : SHOW_NORMAL;
}

void ShowCursor(bool) {}

void WarpCursor(int x, int y) {
    g_window.cursorX = x;
    g_window.cursorY = y;
}

const WindowBackendOps kOps = {Create,    Destroy, Exists,  Nothing,   Nothing,    ClientRect, ShowState,
                               Native,    Nothing, CursorPos, ScreenSize, ScreenSize, Place,     ShowCursor,
                               WarpCursor};

} // namespace

const WindowBackendOps* GetHeadlessWindowBackend() {
    return &kOps;
}

void HeadlessSetShowState(WindowShowState state) {
    g_window.state = state;
    // A real window sends its size with every show-state change; a
    // minimised one reports a zero client.
    if (state == SHOW_MINIMIZED)
        PostWindowEvent(WM_SIZE, 0, 0);
    else
        PostWindowEvent(WM_SIZE, g_window.w, g_window.h);
}

void HeadlessSetCursorPos(int x, int y) {
    g_window.cursorX = x;
    g_window.cursorY = y;
}

void HeadlessResizeClient(int width, int height) {
    g_window.w = width;
    g_window.h = height;
    PostWindowEvent(WM_SIZE, width, height);
}
