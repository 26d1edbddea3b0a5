// The debug font: plain text over the frame for debug listings, on the
// screen or at a point of the world.
//
// Minimal until the font styles are built: nothing is drawn; the calls are
// counted and the last text is kept, so callers can be checked.
#pragma once

#include "Global/Math/Vector.h"

void DebugFontPrint(float x, float y, unsigned colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void DebugFontPrint3D(const V3D& at, unsigned colour, const char* format, ...) __attribute__((format(printf, 3, 4)));

struct sDebugFontCounters {
    int prints;
    char lastText[256];
};
sDebugFontCounters& DebugFontCounters();
