// Font styles of the 2D layer.
//
// A font style (CFont2D) is a named way of writing text on the 640 x 480
// view. Styles are found by name without regard to case; the debug style has
// no name. Until the glyph fonts are built, a style only measures: every
// byte advances FONT2D_MEASURE_ADVANCE units on one line of
// FONT2D_MEASURE_HEIGHT units, and nothing is drawn.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

#define FONT2D_MEASURE_ADVANCE 8.0f
#define FONT2D_MEASURE_HEIGHT 8.0f

class CFont2D {
public:
    explicit CFont2D(const char* name);

    const char* GetName() const { return m_name; }

    // Lays out the formatted text (cut at 1023 characters) without drawing.
    // outPosition (optional) receives the start point for (x, y), outSize
    // (optional) the width and height of the laid-out text.
    void PrintfBox(float* outPosition, float* outSize, float x, float y, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    // Prints in the given mode (bit 1 the style's print flags, 2 its colour,
    // 8 its effect bits, 0x10 the colour's alpha).
    void Printf(float x, float y, int mode, const char* format, ...) __attribute__((format(printf, 5, 6)));
    // Prints with the style's print flags and colour (mode 3); the shadow
    // form also sets the shadow effect (mode 11). Until the glyph fonts land
    // they only keep the call (Font2DLastPrint).
    void PrintfTwoColors(float x, float y, int printFlags, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void PrintfTwoColorsShadow(float x, float y, int printFlags, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    // Prints at the screen projection of a world point; nothing off screen.
    void Printf3D(const V3D& point, int mode, const char* format, ...) __attribute__((format(printf, 4, 5)));

    int printFlags = 0;
    uint32_t colour = 0x00FFFFFF;
    uint32_t effectBits = 0;

private:
    const char* m_name;
};

// The last print of any style, with the mode it ran in.
struct sFont2DPrint {
    const CFont2D* style;
    int mode;
    int printFlags;
    uint32_t colour;
    uint32_t effectBits;
    float x, y;
    char text[256];
    int count;
};
sFont2DPrint& Font2DLastPrint();

// The named style, or null for any other name (and for null).
CFont2D* GetFontByName(const char* name);

// Width of the first length bytes of text in font, as PrintfBox lays them
// out (what the text helpers measure with).
float Font2DTextWidth(CFont2D* font, int length, const char* text);
