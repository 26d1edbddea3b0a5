// Internal contract between the window layer and its backends (not for the
// engine). The common part owns the queue, the limits and the signals; a
// backend makes the window and turns its own events into queued messages.
#pragma once

#include "platform/window/Window.h"

struct WindowBackendOps {
    bool (*create)(const char* title, int x, int y, int w, int h, bool maximized);
    void (*destroy)();
    void (*raise)();
    void (*pump)(); // moves pending native events onto the queue
    void (*clientRect)(int* x, int* y, int* w, int* h);
    WindowShowState (*showState)();
    void* (*native)();
    void (*shutdown)();
    bool (*cursorPos)(int* x, int* y); // client coordinates of the mouse
    void (*place)(int x, int y, int w, int h, bool maximized);
    void (*showCursor)(bool show);
};

const WindowBackendOps* GetSdlWindowBackend(); // null when SDL cannot start
bool SdlDisplayPresent();
void SdlPrimaryScreenSize(int* w, int* h);
void SdlVirtualScreenSize(int* w, int* h);
