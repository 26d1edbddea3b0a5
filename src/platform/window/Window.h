// The game window and its message queue.
//
// One main window at most. Its events arrive as the engine's window messages
// (move, size, activate, close, character, quit) through one queue that the
// message loop reads one event per pass. Every window call goes to one of two
// backends behind the same interface: headless (no window; tests and scripts
// inject events; a frame budget or a run time closes it the way the user
// would), always here, and SDL2 (a real window, platform/window/sdl), which
// the program registers. SIGTERM and SIGINT take the close path in both. The
// headless backend is used when there is no display or DUSKMIRE_HEADLESS=1;
// the SDL2 one only when DUSKMIRE_WINDOW=1 asks for it.
#pragma once

#include <cstdint>

enum WindowMessage {
    WM_NONE = 0,
    WM_MOVE,         // a = client x, b = client y
    WM_SIZE,         // a = client width, b = client height
    WM_ACTIVATEAPP,  // a = 1 activating, 0 deactivating
    WM_CLOSE,        // the user (or a signal) asks to close
    WM_CHAR,         // a = character code (one byte of UTF-8)
    WM_QUIT,         // posted by the application; ends the message loop
    WM_EXITSIZEMOVE, // a drag of the frame ended
    WM_DESTROY,      // the window is gone without a close (another program destroyed it)
};

// The program's exit code when its display or its window goes away mid-run.
constexpr int kExitDisplayLost = 3;

struct WindowEvent {
    WindowMessage message;
    int32_t a;
    int32_t b;
};

enum WindowShowState { SHOW_NORMAL = 1, SHOW_MINIMIZED = 2, SHOW_MAXIMIZED = 3 };

enum WindowBackendKind { WINDOW_BACKEND_HEADLESS = 0, WINDOW_BACKEND_SDL = 1 };

// Chooses the backend (once; later calls return the choice). wantWindow asks
// for SDL2; it is honoured only when it is registered, a display is present
// and SDL starts.
WindowBackendKind WindowSystemInit(bool wantWindow);
// DUSKMIRE_WINDOW=1, no DUSKMIRE_HEADLESS=1 and a display in the environment.
bool WindowWantedByEnvironment();
WindowBackendKind GetWindowBackend();
bool IsHeadlessWindow();
// Closes the window system (the SDL backend quits SDL).
void WindowSystemShutdown();

// Creates the one main window with that client rectangle; false when it
// could not be made (there is then no window). The headless window exists
// as state only.
bool CreateMainWindow(const char* title, int x, int y, int width, int height, bool maximized);
void DestroyMainWindow();
bool HasMainWindow();
void BringMainWindowToTop();
// Places the main window's client area (or shows it maximized with that
// rectangle as its normal place) and shows or hides the mouse cursor over it.
// The headless window takes the placement silently.
void PlaceMainWindow(int x, int y, int width, int height, bool maximized);
void ShowMainWindowCursor(bool show);
bool IsMainWindowCursorShown();
// Current placement of the client area and the show state.
void GetMainWindowClientRect(int* x, int* y, int* width, int* height);
// The mouse in client coordinates of the main window; false without one.
bool GetMainWindowCursorPos(int* x, int* y);
// Moves the mouse to client coordinates of the main window.
void SetMainWindowCursorPos(int x, int y);
WindowShowState GetMainWindowShowState();
// Opaque native window for the render layer (SDL_Window*), null headless.
void* GetMainWindowNative();

// Takes at most one event off the queue; false when none is waiting.
bool PeekWindowEvent(WindowEvent* event);
// Appends an event (WM_QUIT is how the application asks the loop to end).
void PostWindowEvent(WindowMessage message, int32_t a = 0, int32_t b = 0);
void PostQuitMessage();
int PendingWindowEvents();

// Headless state the tests drive: show state changes as a user would make
// them (each also queues the size event the window would send).
void HeadlessSetShowState(WindowShowState state);
void HeadlessResizeClient(int width, int height);
void HeadlessSetCursorPos(int x, int y);

// Run limits: after that many frames, or that many seconds since the window
// system started, a WM_CLOSE is queued once. 0 means none. They are read from
// DUSKMIRE_FRAMES and DUSKMIRE_RUN_SECONDS by WindowSystemInit.
void SetWindowFrameBudget(int frames);
void SetWindowRunTime(double seconds);
// Called by the message loop after each frame.
void WindowFrameDone();
int GetWindowFramesDone();

// SIGTERM and SIGINT queue a WM_CLOSE instead of killing the process.
void InstallCloseSignals();
