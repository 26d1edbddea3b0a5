// Font styles of the 2D layer.
//
// A font style (CFont2D) is a named way of writing text on the 640 x 480
// view. Styles are found by name without regard to case; the debug style has
// no name. Until the glyph fonts are built, a style only measures: every
// byte advances FONT2D_MEASURE_ADVANCE units on one line of
// FONT2D_MEASURE_HEIGHT units, and nothing is drawn.
#pragma once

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

private:
    const char* m_name;
};

// The named style, or null for any other name (and for null).
CFont2D* GetFontByName(const char* name);

// Width of the first length bytes of text in font, as PrintfBox lays them
// out (what the text helpers measure with).
float Font2DTextWidth(CFont2D* font, int length, const char* text);
