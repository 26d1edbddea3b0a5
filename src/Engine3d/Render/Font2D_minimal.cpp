// Measuring-only font styles: the fifteen named styles of the font file,
// each advancing a fixed width per byte. Replaced when the glyph fonts land.
#include "Engine3d/Render/Font2D.h"

#include "Engine3d/Render/ActiveCamera.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace {

// Measures text at a fixed width per byte and records the latest print instead of drawing it. The
// styles sit in one static table that GetFontByName searches, so all callers share the same
// objects and their settings. The print methods end in Keep, which overwrites a single record;
// PrintfBox only measures and leaves that record alone.
CFont2D g_styles[] = {
    CFont2D("Terminal8"),     CFont2D("Terminal8Fixed"), CFont2D("Horatio"),    CFont2D("HoratioSmall"),
    CFont2D("HoratioLittle"), CFont2D("HoratioTiny"),    CFont2D("HoratioBig"), CFont2D("HoratioMedium"),
    CFont2D("Blood"),         CFont2D("BloodSmall"),     CFont2D("BloodBig"),   CFont2D("Message"),
    CFont2D("MessageSmall"),  CFont2D("MessageLittle"),  CFont2D("MessageBig"),
};

sFont2DPrint g_last{};

// Copies the style's settings as they are at this moment, so callers must set them first. Text is
// cut at 255 characters.
void Keep(const CFont2D* style, int mode, float x, float y, const char* format, va_list args) {
    g_last.style = style;
    g_last.mode = mode;
    g_last.printFlags = style->printFlags;
    g_last.colour = style->colour;
    g_last.effectBits = style->effectBits;
    g_last.x = x;
    g_last.y = y;
    if (!format || std::vsnprintf(g_last.text, sizeof(g_last.text), format, args) < 0)
        g_last.text[0] = 0;
    ++g_last.count;
}

} // namespace

sFont2DPrint& Font2DLastPrint() {
    return g_last;
}

void CFont2D::Printf(float x, float y, int mode, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Keep(this, mode, x, y, format, args);
    va_end(args);
}

// The flags and colour are written into the shared style and stay there for later prints.
void CFont2D::PrintfTwoColors(float x, float y, int flags, uint32_t c, const char* format, ...) {
    printFlags = flags;
    colour = c;
    va_list args;
    va_start(args, format);
    Keep(this, 3, x, y, format, args);
    va_end(args);
}

void CFont2D::PrintfTwoColorsShadow(float x, float y, int flags, uint32_t c, const char* format, ...) {
    printFlags = flags;
    colour = c;
    effectBits = 0x20000;
    va_list args;
    va_start(args, format);
    // Mode 11 is 1 + 2 + 8: print flags, colour and effect bits.
    Keep(this, 11, x, y, format, args);
    va_end(args);
}

void CFont2D::Printf3D(const V3D& point, int mode, const char* format, ...) {
    float xy[2];
    // A point that does not project leaves the last print and its count unchanged.
    if (!ProjectToScreen(point, &xy[0], &xy[1]))
        return;
    va_list args;
    va_start(args, format);
    Keep(this, mode, xy[0], xy[1], format, args);
    va_end(args);
}

// Only the pointer is kept, so the name must outlive the style; the table passes string literals.
CFont2D::CFont2D(const char* name) : m_name(name) {}

void CFont2D::PrintfBox(float* outPosition, float* outSize, float x, float y, const char* format, ...) {
    char buffer[1024];
    int length = 0;
    if (format) {
        va_list args;
        va_start(args, format);
        length = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        if (length < 0)
            length = 0;
        // vsnprintf returns the length the whole text would have had, so it is limited to what
        // fits: 2000 characters measure as 1023, a width of 8184.
        if (length > static_cast<int>(sizeof(buffer)) - 1)
            length = static_cast<int>(sizeof(buffer)) - 1;
    }
    if (outPosition) {
        outPosition[0] = x;
        outPosition[1] = y;
    }
    if (outSize) {
        outSize[0] = static_cast<float>(length) * FONT2D_MEASURE_ADVANCE;
        // The height is one line even for empty text or a null format, where the width is 0.
        outSize[1] = FONT2D_MEASURE_HEIGHT;
    }
}

CFont2D* GetFontByName(const char* name) {
    if (!name)
        return nullptr;
    for (CFont2D& style : g_styles) {
        if (strcasecmp(style.GetName(), name) == 0)
            return &style;
    }
    return nullptr;
}

float Font2DTextWidth(CFont2D* font, int length, const char* text) {
    float size[2] = {0.0f, 0.0f};
    // The precision stops reading after length bytes, so text needs no terminator within them; an
    // earlier terminator ends the measure sooner. A negative length counts as no precision and
    // measures the whole string.
    if (font)
        font->PrintfBox(nullptr, size, 0.0f, 0.0f, "%.*s", length, text);
    return size[0];
}
