// X errors in a window run: a log line instead of Xlib's exit.
#pragma once

#include "platform/window/Window.h"

// Replaces Xlib's default handlers (which print and exit 1) once SDL's X11
// video has started: a protocol error is logged and the call that made it
// fails as SDL reports it; a lost connection is logged and ends the program
// with kExitDisplayLost.
void InstallXErrorHandlers();

// The game's own X window. Once the server says it is gone (destroyed by
// another client), errors that name it are expected and no longer logged.
void WatchXWindow(unsigned long window);
void MarkXWindowGone();
bool XWindowGone();
