// Text output for the layers below the fonts.
//
// The fonts live above the render core; the debug font (plain text over the
// frame for debug listings, on the screen or at a point of the world) and
// prints in a named style reach them through hooks the program installs.
// Without hooks nothing is drawn. The calls are counted and the last text is
// kept, so callers can be checked.
#pragma once

#include "Global/Math/Vector.h"

void DebugFontPrint(float x, float y, unsigned colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void DebugFontPrint3D(const V3D& at, unsigned colour, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Prints in the named font style (no flags, colour or effects).
void StyleTextPrint(const char* style, float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));

// Prints in the named style (null: the small style without a name) with the
// colour as the style's second colour and the style's shadow and outline;
// gives the x where the text ended (x when nothing is drawn), so a line can
// go on from there.
float StyleTextPrintOutlined(const char* style, float x, float y, unsigned colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

struct TextOutputHooks {
    void (*debugPrint)(float x, float y, unsigned colour, const char* text) = nullptr;
    void (*debugPrint3D)(const V3D& at, unsigned colour, const char* text) = nullptr;
    void (*stylePrint)(const char* style, float x, float y, const char* text) = nullptr;
    float (*stylePrintOutlined)(const char* style, float x, float y, unsigned colour, const char* text) = nullptr;
};
void SetTextOutputHooks(const TextOutputHooks& hooks);

struct sDebugFontCounters {
    int prints;
    char lastText[256];
};
sDebugFontCounters& DebugFontCounters();
