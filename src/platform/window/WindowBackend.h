// The contract between the window layer and its backends. The common part
// owns the queue, the run limits and the signals; a backend makes the window,
// answers for its placement and turns its own events into queued messages.
// The headless backend is always there; a display backend (SDL2) is
// registered by the program and chosen when a window is wanted.
#pragma once

#include "platform/window/Window.h"

struct WindowBackendOps {
    bool (*create)(const char* title, int x, int y, int w, int h, bool maximized);
    void (*destroy)();
    bool (*exists)();
    void (*raise)();
    void (*pump)(); // moves pending native events onto the queue
    void (*clientRect)(int* x, int* y, int* w, int* h);
    WindowShowState (*showState)();
    void* (*native)();
    void (*shutdown)();
    bool (*cursorPos)(int* x, int* y); // client coordinates of the mouse
    void (*primaryScreenSize)(int* w, int* h);
    void (*virtualScreenSize)(int* w, int* h);
    void (*place)(int x, int y, int w, int h, bool maximized);
    void (*showCursor)(bool show);
    void (*warpCursor)(int x, int y); // client coordinates
};

// A backend that shows a real window: whether a display is there to show it
// on, and its start (null when it cannot start).
struct DisplayWindowBackend {
    bool (*displayPresent)();
    const WindowBackendOps* (*start)();
};

// Registers the display backend (null removes it); the next WindowSystemInit
// may choose it.
void RegisterDisplayWindowBackend(const DisplayWindowBackend* backend);

const WindowBackendOps* GetHeadlessWindowBackend();
// The backend in use (the headless one until a display backend is chosen).
const WindowBackendOps* CurrentWindowBackend();
