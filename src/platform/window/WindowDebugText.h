// Debug text and rectangles on the main window's client area, outside the
// 3D device. There is no native 2D drawing here: every backend logs the
// call and draws nothing. Colours are 0x00BBGGRR as the window system takes
// them.
#pragma once

#include <cstdint>

void WindowTextOut(int x, int y, uint32_t colour, const char* text);
void WindowFillRect(int x, int y, int w, int h, uint32_t colour);
void WindowFrameRect(int x, int y, int w, int h, uint32_t colour);
void WindowLine(int x0, int y0, int x1, int y1, uint32_t colour, int width);

// Calls so far, for checks.
struct WindowDebugTextCounters {
    int texts, fills, frames, lines;
    char lastText[256];
};
WindowDebugTextCounters& GetWindowDebugTextCounters();
