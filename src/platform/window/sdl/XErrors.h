// X errors in a window run: a log line instead of Xlib's exit.
#pragma once

// The program's exit code when its X display goes away mid-run.
constexpr int kExitDisplayLost = 3;

// Replaces Xlib's default handlers (which print and exit 1) once SDL's X11
// video has started: a protocol error is logged and the call that made it
// fails as SDL reports it; a lost connection is logged and ends the program
// with kExitDisplayLost.
void InstallXErrorHandlers();
