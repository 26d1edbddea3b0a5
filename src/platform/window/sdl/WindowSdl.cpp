// The SDL2 window backend.
//
// SDL's window events become the layer's window messages: moved, resized,
// minimised, maximised and restored give WM_MOVE and WM_SIZE (a minimised
// window reports a zero client), focus gives WM_ACTIVATEAPP, a close request
// WM_CLOSE, typed text one WM_CHAR per byte, a window another program
// destroyed (an X DestroyNotify, or the errors naming it) WM_DESTROY once. SDL's own signal handlers are
// switched off: the layer's close signals take that path instead. The window
// is made with OpenGL support so the render layer can attach a context.
#include "platform/window/sdl/WindowSdl.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowBackend.h"
#include "platform/window/sdl/XErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {

SDL_Window* g_window = nullptr;
bool g_started = false;
WindowShowState g_state = SHOW_NORMAL;
unsigned long g_xWindow = 0;
bool g_goneReported = false;

bool StartVideo() {
    if (g_started)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        DebugPrintf("WARNING : SDL video could not start: %s\n", SDL_GetError());
        return false;
    }
    g_started = true;
    // After SDL's start, which puts in handlers of its own.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        InstallXErrorHandlers();
    return true;
}

bool Create(const char* title, int x, int y, int w, int h, bool maximized) {
    if (g_window)
        return true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (maximized ? SDL_WINDOW_MAXIMIZED : 0);
    {
        // An OpenGL window starts the display's driver, whose threads (a
        // software rasterizer's) take the cores of the thread starting them.
        const ProcessProcessorsWhileStarting cores;
        g_window = SDL_CreateWindow(title, x, y, w, h, flags);
    }
    if (!g_window) {
        DebugPrintf("WARNING : the window could not be created: %s\n", SDL_GetError());
        return false;
    }
    g_state = maximized ? SHOW_MAXIMIZED : SHOW_NORMAL;
    SDL_StartTextInput();
    // On X the window's own events tell when another program destroys it.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(g_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        g_xWindow = static_cast<unsigned long>(info.info.x11.window);
        g_goneReported = false;
        WatchXWindow(g_xWindow);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return true;
}

void Destroy() {
    if (g_window && XWindowGone()) {
        // Its X window no longer exists: SDL's teardown would destroy it again.
        g_window = nullptr;
        return;
    }
    if (g_window) {
        SDL_StopTextInput();
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
}

bool Exists() {
    return g_window != nullptr;
}

void Raise() {
    if (g_window)
        SDL_RaiseWindow(g_window);
}

void ClientRect(int* x, int* y, int* w, int* h) {
    *x = *y = *w = *h = 0;
    if (!g_window)
        return;
    SDL_GetWindowPosition(g_window, x, y);
    if (g_state == SHOW_MINIMIZED)
        return;
    SDL_GetWindowSize(g_window, w, h);
}

void Translate(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        PostWindowEvent(WM_CLOSE);
        return;
    }
    if (e.type == SDL_TEXTINPUT) {
        for (const char* p = e.text.text; *p; ++p)
            PostWindowEvent(WM_CHAR, (unsigned char)*p);
        return;
    }
    if (e.type == SDL_SYSWMEVENT) {
        const SDL_SysWMmsg* m = e.syswm.msg;
        if (m && m->subsystem == SDL_SYSWM_X11 && m->msg.x11.event.type == DestroyNotify &&
            m->msg.x11.event.xdestroywindow.window == g_xWindow && g_xWindow != 0)
            MarkXWindowGone();
        return;
    }
    if (e.type != SDL_WINDOWEVENT)
        return;
    int w = 0, h = 0;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        PostWindowEvent(WM_CLOSE);
        break;
    case SDL_WINDOWEVENT_MOVED:
        PostWindowEvent(WM_MOVE, e.window.data1, e.window.data2);
        PostWindowEvent(WM_EXITSIZEMOVE);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (g_state != SHOW_MINIMIZED) {
            PostWindowEvent(WM_SIZE, e.window.data1, e.window.data2);
            PostWindowEvent(WM_EXITSIZEMOVE);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        g_state = SHOW_MINIMIZED;
        PostWindowEvent(WM_SIZE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        g_state = e.window.event == SDL_WINDOWEVENT_MAXIMIZED ? SHOW_MAXIMIZED : SHOW_NORMAL;
        SDL_GetWindowSize(g_window, &w, &h);
        PostWindowEvent(WM_SIZE, w, h);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostWindowEvent(WM_ACTIVATEAPP, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostWindowEvent(WM_ACTIVATEAPP, 0);
        break;
    default:
        break;
    }
}

void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Translate(e);
    if (g_window && XWindowGone() && !g_goneReported) {
        g_goneReported = true;
        PostWindowEvent(WM_DESTROY);
    }
}

WindowShowState ShowState() {
    return g_state;
}

void* Native() {
    return g_window;
}

void Shutdown() {
    const bool gone = XWindowGone();
    Destroy();
    // SDL's video teardown would talk to the destroyed window as well.
    if (g_started && !gone) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_started = false;
    }
}

bool CursorPos(int* x, int* y) {
    if (!g_window)
        return false;
    // Global position less the window's, so it also holds while another
    // window has the mouse focus.
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(g_window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
    return true;
}

void Place(int x, int y, int w, int h, bool maximized) {
    if (!g_window)
        return;
    SDL_RestoreWindow(g_window);
    SDL_SetWindowPosition(g_window, x, y);
    SDL_SetWindowSize(g_window, w, h);
    if (maximized)
        SDL_MaximizeWindow(g_window);
}

void ShowCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void WarpCursor(int x, int y) {
    if (g_window)
        SDL_WarpMouseInWindow(g_window, x, y);
}

bool DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// The desktop's own size where SDL can tell, the headless answer otherwise.
void PrimaryScreenSize(int* w, int* h) {
    GetHeadlessWindowBackend()->primaryScreenSize(w, h);
    SDL_DisplayMode mode;
    if (g_started && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *w = mode.w;
        *h = mode.h;
    }
}

void VirtualScreenSize(int* w, int* h) {
    PrimaryScreenSize(w, h);
    if (!g_started)
        return;
    SDL_Rect all = {0, 0, 0, 0};
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0)
            SDL_UnionRect(&all, &r, &all);
    }
    if (all.w > 0 && all.h > 0) {
        *w = all.w;
        *h = all.h;
    }
}

const WindowBackendOps kOps = {
    Create,    Destroy,           Exists,           Raise, Pump, ClientRect, ShowState, Native, Shutdown,
    CursorPos, PrimaryScreenSize, VirtualScreenSize, Place, ShowCursor, WarpCursor};

const WindowBackendOps* Start() {
    return StartVideo() ? &kOps : nullptr;
}

const DisplayWindowBackend kDisplay = {DisplayPresent, Start};

} // namespace

namespace {

// The message box over the window, through SDL's own box.
int ShowSdlMessageBox(const char* text, const char* caption, unsigned flags) {
    int answers[3];
    const int count = MessageBoxButtons(flags, answers);
    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < count; ++i) {
        buttons[i].flags = 0;
        if (i == 0)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (answers[i] == IDCANCEL || count == 1)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i].buttonid = answers[i];
        buttons[i].text = MessageBoxAnswerName(answers[i]);
    }
    const unsigned icon = flags & MB_ICON_MASK;
    SDL_MessageBoxData data = {};
    data.flags = icon == MB_ICONERROR                                   ? SDL_MESSAGEBOX_ERROR
                 : icon == MB_ICONWARNING || icon == MB_ICONQUESTION ? SDL_MESSAGEBOX_WARNING
                                                                       : SDL_MESSAGEBOX_INFORMATION;
    data.window = g_window;
    data.title = caption;
    data.message = text;
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        DebugPrintf("SDL: message box not shown: %s\n", SDL_GetError());
        return 0;
    }
    // Closed without a button: the box's default answer.
    return pressed > 0 ? pressed : 0;
}

} // namespace

void RegisterSdlWindowBackend() {
    RegisterDisplayWindowBackend(&kDisplay);
    SetMessageBoxDisplay(ShowSdlMessageBox);
}
