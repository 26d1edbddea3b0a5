// Glyph fonts: bitmap fonts whose glyphs are found by scanning the picture.
//
// A glyph sheet holds bands of glyphs separated by rows of the key colour
// (the top-left pixel); in a band's top row every run of other colours is
// one glyph spanning the band. The layout found is cached as a ".mst" frame
// table beside the picture and read back while it is not older than it.
// All glyphs of a text go through one draw record, so a text is one batch.
// Byte 1 starts a Unicode escape; bytes outside the range, and 1 and 31,
// draw nothing.
#pragma once

#include "Engine3d/Render/Grafico2D.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

struct GlyphRect {
    float left, top, right, bottom; // texture fractions; right and bottom excluded
};

// A glyph found on a sheet, in pixels.
struct GlyphBox {
    int x, y, w, h;
};

class CImageRGBA;

// Finds up to maxGlyphs glyphs on a sheet, band after band.
void ScanGlyphSheet(const CImageRGBA& sheet, int maxGlyphs, std::vector<GlyphBox>* out);

class CFuente3 {
public:
    CFuente3() = default;
    ~CFuente3() { Release(); }
    CFuente3(const CFuente3&) = delete;
    CFuente3& operator=(const CFuente3&) = delete;

    bool Create(const char* glyphPicture, const char* opacityPicture, int first, int last, float spacing,
                uint32_t loadOptions);
    void Release();
    void SetScale(float x, float y);
    int SetColor(uint32_t c) {
        colour = c;
        return 2;
    }
    int SetFlags(uint32_t flags) {
        styleFlags = flags;
        return 8;
    }

    void Print(float x, float y, const char* text);
    void PrintColor(float x, float y, uint32_t colour, const char* text);
    void PrintFlags(float x, float y, uint32_t flags, uint32_t colour, const char* text);
    void Measure(float x, float y, uint32_t flags, const char* text, float* outPosition, float* outSize) const;
    void Printf(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintfShadow(float x, float y, int mode, const char* format, ...) __attribute__((format(printf, 5, 6)));
    int Printf3D(float offsetX, float offsetY, const V3D& point, uint32_t colour, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void PrintfCentredShadow(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintfTab(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 5, 6)));

    void PrintWave(float x, float y, uint32_t colour, const char* text);
    void PrintOutline(float x, float y, uint32_t colour, const char* text);
    void PrintShaderEffect(float x, float y, uint32_t flags, uint32_t colour, const char* text);

    // The glyph of byte c, or null when c draws no glyph.
    const GlyphRect* Glyph(unsigned char c) const;
    int GlyphCount() const { return int(glyphs.size()); }

    float penX = 0, penY = 0;
    float spacing = 0;
    float waveScale = 1;
    uint32_t colour = 0x00FFFFFF;
    uint32_t styleFlags = 0;
    uint32_t spare = 0;
    bool intPos = false;
    bool fixedAdvance = false;
    bool keepAlpha = false;
    float uniScaleX = 1, uniScaleY = 1;
    float uniOffsetX = 0, uniOffsetY = 0;
    Draw2DRecord record;
    std::vector<GlyphRect> glyphs;
    int first = 32, last = 127;
    int texWidth = 0, texHeight = 0;
    bool fromCache = false; // the layout came from the ".mst" cache

private:
    // Walks the text as Print lays it out; draw() sees each glyph or Unicode
    // glyph at its place. Returns the pen after the text.
    template <class Visit> float Walk(float x, float y, const char* text, Visit visit) const;
    float Advance(const GlyphRect& g) const;
    float UnicodeHeight() const;
    bool m_created = false;
};

// The three default glyph fonts (0..2), null before CreateDefaultFonts.
CFuente3* DefaultFont(int index);
void CreateDefaultFonts();
void ReleaseDefaultFonts();
void InitFonts();
void CloseFonts();

// Sees every glyph quad the text module draws, just before it is drawn
// (null: none). Lets tests and tools follow text output without a device.
typedef void (*TextQuadObserver)(const Draw2DRecord& record);
void SetTextQuadObserver(TextQuadObserver observer);

// Packs the glyphs of a hand-made sheet into a width x height picture and
// writes "&u&d&n.alpha.tga" and its table "&u&d&n.alpha.msf" beside it.
// Glyphs that do not fit are reported and clipped; false when the source
// cannot be read or the outputs cannot be written.
bool build_font(const char* sourcePicture, int width, int height);
