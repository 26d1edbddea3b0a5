// Xlib's handlers are process-wide, so these also serve SDL's own
// connection (SDL loads the same libX11).
#include "platform/window/sdl/XErrors.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"

#include <X11/Xlib.h>
#include <signal.h>

namespace {

unsigned long g_watched = 0;
bool g_gone = false;

int OnXError(Display* display, XErrorEvent* e) {
    if (g_watched != 0 && e->resourceid == g_watched) {
        // A window another client destroyed: the frames still under way
        // name it until the game has ended.
        if (e->error_code == BadWindow || e->error_code == BadDrawable)
            g_gone = true;
        if (g_gone)
            return 0;
    }
    char text[256] = "";
    XGetErrorText(display, e->error_code, text, sizeof(text));
    DebugPrintf("WARNING : X error: %s (request %d.%d, resource 0x%lx)\n", text, int(e->request_code),
                int(e->minor_code), static_cast<unsigned long>(e->resourceid));
    return 0;
}

// Xlib exits when this returns, so it ends the program itself.
int OnXIOError(Display* display) {
    DebugPrintf("ERROR : the connection to the X display %s was lost; the game ends\n",
                display ? DisplayString(display) : "");
    PlatformExitProcess(kExitDisplayLost);
    return 0;
}

} // namespace

void InstallXErrorHandlers() {
    // A write to a server that went away would end the program by signal
    // before Xlib could report the lost connection.
    struct sigaction previous = {};
    if (sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
}

void WatchXWindow(unsigned long window) {
    g_watched = window;
    g_gone = false;
}

void MarkXWindowGone() {
    if (g_watched != 0)
        g_gone = true;
}

bool XWindowGone() {
    return g_gone;
}
