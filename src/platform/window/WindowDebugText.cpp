// Window-system debug output: logged, never drawn.
#include "platform/window/WindowDebugText.h"

#include "Main/Debug/DebugOutput.h"

#include <cstdio>

// One zero-initialised set shared by all the calls below. The reference is writable, so a check
// can reset the counts itself.
WindowDebugTextCounters& GetWindowDebugTextCounters() {
    static WindowDebugTextCounters counters{};
    return counters;
}

void WindowTextOut(int x, int y, uint32_t colour, const char* text) {
    WindowDebugTextCounters& c = GetWindowDebugTextCounters();
    // Cut to 255 characters, and the log line prints this cut copy. Null text still counts as a
    // call, with an empty string.
    std::snprintf(c.lastText, sizeof(c.lastText), "%s", text ? text : "");
    ++c.texts;
    DebugPrintf("window text (%d, %d) %06X: %s\n", x, y, unsigned(colour), c.lastText);
}

void WindowFillRect(int, int, int, int, uint32_t) {
    ++GetWindowDebugTextCounters().fills;
}

void WindowFrameRect(int, int, int, int, uint32_t) {
    ++GetWindowDebugTextCounters().frames;
}

void WindowLine(int, int, int, int, uint32_t, int) {
    ++GetWindowDebugTextCounters().lines;
}
