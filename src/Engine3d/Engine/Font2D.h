// Font styles: named ways of writing text on the 640 x 480 view.
//
// A style (CFont2D) is one glyph font plus letter spacing, a text cursor,
// print flags (alignment in the low 16 bits, effect bits above), a colour and
// effect parameters. Fifteen styles come from "2d/fonts/Fonts.fnt" and are
// found by name without regard to case; the debug style wraps the third
// default glyph font and has no name. The Printf family's mode bits say
// which of the style's settings apply: 1 print flags, 2 colour, 8 effect
// bits, 0x10 the colour's alpha.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdarg>
#include <cstdint>

class CFuente3;
class CIniFile;

class CFont2D {
public:
    CFont2D() = default;
    // A style with the default keys (no file).
    explicit CFont2D(const char* name);
    ~CFont2D() { Release(); }
    CFont2D(const CFont2D&) = delete;
    CFont2D& operator=(const CFont2D&) = delete;

    const char* GetName() const { return m_name; }

    bool Load(const char* name, CIniFile* file);
    void WrapFont(CFuente3* glyphFont);
    void Release();
    void ResetEffects();
    CFuente3* GetGlyphFont() const { return font; }

    void PrintV(float x, float y, int mode, const char* format, va_list args);
    void Printf(float x, float y, int mode, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void Printf3D(const V3D& point, int mode, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintfColor(float x, float y, int printFlags, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void PrintfColor2(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void PrintfShadowOn(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintfShadow(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void PrintfTwoColors(float x, float y, int printFlags, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void PrintfTwoColorsShadow(float x, float y, int printFlags, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    // The colour as the style's second colour with the style's shadow and
    // outline (mode 10); gives the pen's x where the text ended.
    float PrintfOutlined(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 5, 6)));
    // Prints at the cursor moved to (x, y): white, opaque, no flags or effects.
    void PrintfPlain(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintAtCursorV(const char* format, va_list args);
    void PrintText(const char* text);
    void PrintText(float x, float y, const char* text);

    // Measure only: outSize (optional) gets the text's width and height,
    // outPosition (optional) the start point the alignment gives for (x, y).
    // The short form aligns with print flags 0; the long form with the
    // style's when bit 0 of useFlags is set.
    void PrintfBox(float* outPosition, float* outSize, float x, float y, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void PrintfBoxEx(float* outPosition, float* outSize, float x, float y, int useFlags, const char* format, ...)
        __attribute__((format(printf, 7, 8)));

    float cursorX = 0, cursorY = 0;
    float spacing = 0;
    uint32_t spare = 0;
    int printFlags = 0;
    uint32_t colour = 0x00FFFFFF;
    float spareFloats[2] = {1, 1};
    uint32_t effectBits = 0;
    float effectScale = 1;
    float shadowX = 1, shadowY = 1;
    CFuente3* font = nullptr;
    bool shared = false;

private:
    void Measure(float* outPosition, float* outSize, float x, float y, uint32_t flags, const char* format,
                 va_list args);
    char m_name[64] = {};
};

// The last print of any style, with the mode it ran in (kept for debug
// listings and checks).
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

void LoadFontStyles();
void ReleaseFontStyles();
// The named style, or null for any other name (and for null).
CFont2D* GetFontByName(const char* name);
CFont2D* GetDebugFontStyle();
bool IsUnicodeFontReady();
// Width of the first length bytes of text in font (what the text helpers measure with).
float Font2DTextWidth(CFont2D* font, int length, const char* text);
// The script call BuildFont: packs a glyph sheet (a data name) into width x height.
bool BuildFontCommand(const char* name, int width, int height);

// Float colours of four components r, g, b, a.
struct FontColor {
    float r, g, b, a;
};
void ColorFromARGB(FontColor* colour, uint32_t argb);
void ColorScale(FontColor* out, const FontColor& colour, float factor);
void ColorAdd(FontColor* out, const FontColor& a, const FontColor& b);
void ColorSet(FontColor* colour, float r, float g, float b, float a);
