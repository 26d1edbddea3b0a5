// Glyph fonts: scanning, the layout cache, printing and its effects, the
// default fonts and the packing tool.
#include "Engine3d/Engine/Fuente3.h"

#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Engine/UnicodeFont.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/EngineError.h"
#include "Engine3d/Util/ImageRGBA.h"
#include "FileSys/AbstractFile/DataName.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

TextQuadObserver g_observer = nullptr;
// Owned here: null until CreateDefaultFonts runs and again after ReleaseDefaultFonts.
CFuente3* g_defaults[3] = {};

// The one way the print methods draw a glyph, so the observer sees each quad just before it is
// drawn, with its final place and colour.
void DrawGlyphQuad(Draw2DRecord& record) {
    if (g_observer)
        g_observer(record);
    record.DrawQuad();
}

// One placed glyph as Walk hands it to its visitor. w is the drawn width and advance the pen's
// step; they differ by the letter spacing.
struct Item {
    const GlyphRect* glyph; // null: a Unicode glyph
    int unicode;
    float x, y, w, h, advance;
    bool icon;
    int index; // byte offset in the text
};

// The terminator is not a hex digit, so a chain of these tests joined by && stops at the end of
// the text.
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Alpha is masked off: a row counts as a gap by its colour alone, and a single other pixel makes
// it part of a glyph band.
bool KeyRow(const CImageRGBA& sheet, int y, uint32_t key) {
    for (int x = 0; x < sheet.GetWidth(); ++x) {
        if ((sheet.GetPixel(x, y) & 0x00FFFFFFu) != key)
            return false;
    }
    return true;
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace

// Holds one observer at a time: a new one replaces the last, and null turns observing off.
void SetTextQuadObserver(TextQuadObserver observer) {
    g_observer = observer;
}

// Splits the sheet into bands at rows made up of the key colour, then cuts each band into boxes by
// reading its top row alone. A glyph cell thus needs an unbroken top edge, with a key pixel
// between neighbours. If pixels 1 to 4 and 6 to 8 of that row are not key, the boxes start at 1
// and 6, with widths 4 and 3.
void ScanGlyphSheet(const CImageRGBA& sheet, int maxGlyphs, std::vector<GlyphBox>* out) {
    out->clear();
    const int w = sheet.GetWidth(), h = sheet.GetHeight();
    if (w <= 0 || h <= 0 || maxGlyphs <= 0)
        return;
    // The top left pixel defines the gap colour, so it must not belong to a glyph.
    const uint32_t key = sheet.GetPixel(0, 0) & 0x00FFFFFFu;
    int y = 0;
    while (y < h && int(out->size()) < maxGlyphs) {
        while (y < h && KeyRow(sheet, y, key))
            ++y;
        if (y >= h)
            break;
        const int top = y;
        while (y < h && !KeyRow(sheet, y, key))
            ++y;
        // One past the band's last row, so bottom - top is the height, shared by the boxes of the
        // band.
        const int bottom = y;
        for (int x = 0; x < w && int(out->size()) < maxGlyphs;) {
            if ((sheet.GetPixel(x, top) & 0x00FFFFFFu) == key) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < w && (sheet.GetPixel(x, top) & 0x00FFFFFFu) != key)
                ++x;
            out->push_back({left, top, x - left, bottom - top});
        }
    }
}

// False means there is no glyph layout. The draw record has been set up even then, which is why
// m_created is set early: Release must still free it.
bool CFuente3::Create(const char* glyphPicture, const char* opacityPicture, int firstChar, int lastChar,
                      float letterSpacing, uint32_t loadOptions) {
    Release();
    // Both ends are forced into one byte's range with last not below first, so there is at least
    // one slot; 32 to 255 gives 224.
    firstChar = std::max(0, std::min(firstChar, 255));
    lastChar = std::max(firstChar, std::min(lastChar, 255));
    record.Init();
    record.Load(glyphPicture, opacityPicture, 4, 5, 255, loadOptions | D2D_REPREPARE);
    m_created = true;
    penX = penY = 0;
    waveScale = 1;
    styleFlags = spare = 0;
    intPos = fixedAdvance = keepAlpha = false;
    spacing = letterSpacing;
    colour = 0x00FFFFFF;
    first = firstChar;
    last = lastChar;
    // Slots that no box fills stay zero: such a character has no size and advances by the spacing
    // alone.
    glyphs.assign(size_t(last - first + 1), GlyphRect{0, 0, 0, 0});
    texWidth = texHeight = 0;
    fromCache = false;
    if (!glyphPicture)
        return false;

    char cache[1024];
    ExpandFileNameTemplate(cache, glyphPicture, "&u&d&n.mst", sizeof(cache));
    CMultiSprite table;
    // A fresh saved table spares loading and scanning the picture. Its size must be above zero
    // because the texture coordinates are divided by it.
    if (table.LoadIfFresh(cache, glyphPicture) && table.width > 0 && table.height > 0) {
        texWidth = table.width;
        texHeight = table.height;
        for (size_t k = 0; k < glyphs.size(); ++k) {
            // Entry 0 of the table is not a glyph. Slot k lives in entry k + 1, and the saving
            // code below must keep the same shift.
            const MultiSpriteEntry* e = table.Entry(int(k) + 1);
            if (e)
                glyphs[k] = {float(e->x) / texWidth, float(e->y) / texHeight, float(e->x + e->w) / texWidth,
                             float(e->y + e->h) / texHeight};
        }
        fromCache = true;
        return true;
    }

    CImageRGBA sheet;
    // Cleared first, so a failed load that leaves errno alone is reported as ENOENT and not with a
    // stale error.
    errno = 0;
    if (sheet.Load(glyphPicture, 0) != 0) {
        ReportEngineError(errno ? errno : ENOENT, 1, "\n'%s'", glyphPicture);
        DebugPrintf("CFuente3: glyph picture '%s' could not be read\n", glyphPicture);
        return false;
    }
    texWidth = sheet.GetWidth();
    texHeight = sheet.GetHeight();
    std::vector<GlyphBox> boxes;
    // The limit keeps boxes within the slots. Boxes map to characters purely by scan order: the
    // first is firstChar, the next firstChar + 1.
    ScanGlyphSheet(sheet, int(glyphs.size()), &boxes);
    table.Clear();
    table.width = texWidth;
    table.height = texHeight;
    table.entries.assign(glyphs.size() + 1, MultiSpriteEntry{0, 0, 0, 0});
    for (size_t k = 0; k < boxes.size(); ++k) {
        const GlyphBox& b = boxes[k];
        glyphs[k] = {float(b.x) / texWidth, float(b.y) / texHeight, float(b.x + b.w) / texWidth,
                     float(b.y + b.h) / texHeight};
        table.entries[k + 1] = {uint16_t(b.x), uint16_t(b.y), uint16_t(b.w), uint16_t(b.h)};
    }
    // A failed save is just logged, as the layout in memory is complete and Create still succeeds.
    if (table.Save(cache))
        DebugPrintf("CFuente3: SaveMultiSpriteTable: '%s'\n", cache);
    else
        DebugPrintf("CFuente3: SaveMultiSpriteTable: Could not write to file: '%s'\n", cache);
    return true;
}

// May be called repeatedly, since the flag guards the record. With no glyphs and zero width, later
// prints draw no table glyphs.
void CFuente3::Release() {
    if (m_created)
        record.Release();
    m_created = false;
    glyphs.clear();
    texWidth = texHeight = 0;
}

void CFuente3::SetScale(float x, float y) {
    record.sizeX = x;
    record.sizeY = y;
}

namespace {

// Shared by the public look-ups and the walk, where a call per byte would
// cost more than the look-up itself.
inline const GlyphRect* GlyphOf(const CFuente3& f, unsigned char c) {
    // Code 1 starts a Unicode escape, so neither it nor 31 has a glyph, even in a font whose range
    // covers them. The size test below also covers a font without a table.
    if (c == 1 || c == 31 || c < f.first || c > f.last)
        return nullptr;
    const size_t k = size_t(c - f.first);
    return k < f.glyphs.size() ? &f.glyphs[k] : nullptr;
}

// With a fixed advance, spacing is the whole pitch; otherwise it is added to the glyph's width in
// texels. A width of 10, spacing 2 and size 0.8 give 9.6, but 1.6 when fixed.
inline float AdvanceOf(const CFuente3& f, const GlyphRect& g) {
    if (f.fixedAdvance)
        return f.spacing * f.record.sizeX;
    return ((g.right - g.left) * float(f.texWidth) + f.spacing) * f.record.sizeX;
}

} // namespace

const GlyphRect* CFuente3::Glyph(unsigned char c) const {
    return GlyphOf(*this, c);
}

float CFuente3::Advance(const GlyphRect& g) const {
    return AdvanceOf(*this, g);
}

float CFuente3::UnicodeHeight() const {
    // The glyph at table position first sets the height; a shorter font uses its first glyph.
    if (glyphs.empty())
        return 0;
    const GlyphRect& ref = size_t(first) < glyphs.size() ? glyphs[size_t(first)] : glyphs[0];
    return (ref.bottom - ref.top) * float(texHeight) * record.sizeY * uniScaleY;
}

// Lays out one line and calls visit for each glyph, returning the pen's x after the last.
// Measuring and printing both come through here, so their positions agree. Characters without a
// glyph, line breaks among them, take no room unless the font has a glyph for them; null text
// returns x.
template <class Visit> float CFuente3::Walk(float x, float y, const char* text, Visit visit) const {
    const UnicodeFont& uni = GetUnicodeFont();
    float pen = x;
    for (int i = 0; text && text[i];) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 1) {
            int glyph = 0;
            if (uni.ParseEscape(text + i, &glyph)) {
                const float h = UnicodeHeight();
                const float w = uni.GlyphWidth(glyph, h) * uniScaleX;
                visit(Item{nullptr, glyph, pen + uniOffsetX, y + uniOffsetY, w, h, w + 1, false, i});
                // The extra 1 is a fixed gap that neither the letter spacing nor the scale
                // changes.
                pen += w + 1;
                // The marker byte and four hex digits.
                i += 5;
                continue;
            }
            // without the Unicode font an escape draws and advances nothing
            if (!uni.IsLoaded() && IsHex(text[i + 1]) && IsHex(text[i + 2]) && IsHex(text[i + 3]) &&
                IsHex(text[i + 4])) {
                i += 5;
                continue;
            }
            // A malformed escape loses just its marker; what follows is printed as ordinary
            // characters.
            ++i;
            continue;
        }
        const GlyphRect* g = GlyphOf(*this, c);
        if (g) {
            const float adv = AdvanceOf(*this, *g);
            // The icon mark is for codes below 32 in a font that starts below 32; Print colours
            // those differently.
            visit(Item{g, 0, pen, y, (g->right - g->left) * texWidth * record.sizeX,
                       (g->bottom - g->top) * texHeight * record.sizeY, adv, first < 32 && c < 32, i});
            pen += adv;
        }
        ++i;
    }
    return pen;
}

// Walks from the origin and adds up advances, so the width includes the spacing after the last
// glyph, and the height is that of the tallest one. Rounding for intPos is left to Print.
void CFuente3::Measure(float x, float y, uint32_t flags, const char* text, float* outPosition, float* outSize) const {
    float width = 0, height = 0;
    Walk(0, 0, text, [&](const Item& it) {
        width += it.advance;
        height = std::max(height, it.h);
    });
    if (outSize) {
        outSize[0] = width;
        outSize[1] = height;
    }
    if (outPosition) {
        // The low 16 bits are one alignment value, not separate flags: 1 ends at x, 2 ends at y, 3
        // does both and 4 centres. A 100 x 20 text centred on (320, 240) starts at (270, 230).
        switch (flags & 0xFFFF) {
        case 1:
            x -= width;
            break;
        case 2:
            y -= height;
            break;
        case 3:
            x -= width;
            y -= height;
            break;
        case 4:
            x -= width / 2;
            y -= height / 2;
            break;
        default:
            break;
        }
        outPosition[0] = x;
        outPosition[1] = y;
    }
}

// Takes its colour from record.colour and sets that back to white at the end, so a colour holds
// for one print. The pen is left after the text.
void CFuente3::Print(float x, float y, const char* text) {
    if (intPos) {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    // Without keepAlpha the colour's top byte is ignored and text is opaque. At alpha 0 nothing is
    // drawn, but the pen still advances.
    const uint32_t alpha = keepAlpha ? record.colour >> 24 : 255u;
    const uint32_t col = WithAlpha(record.colour, alpha);
    UnicodeFont& uni = GetUnicodeFont();
    const float savedSX = record.sizeX, savedSY = record.sizeY;
    penX = Walk(x, y, text, [&](const Item& it) {
        if (!it.glyph) {
            if (!uni.SetGlyph(it.unicode, it.w, it.h))
                return;
            uni.record.x = it.x;
            uni.record.y = it.y;
            uni.record.colour = col;
            if (alpha)
                DrawGlyphQuad(uni.record);
            return;
        }
        if (texWidth <= 0)
            return;
        record.leftU = it.glyph->left;
        record.topV = it.glyph->top;
        record.rightU = it.glyph->right;
        record.bottomV = it.glyph->bottom;
        record.x = it.x;
        record.y = it.y;
        // Icons keep their own colours by being drawn in white, except in black text: a shadow
        // pass must stay black for them too.
        record.colour = it.icon && (col & 0x00FFFFFFu) ? WithAlpha(0xFFFFFF, alpha) : col;
        if (alpha)
            DrawGlyphQuad(record);
    });
    record.sizeX = savedSX;
    record.sizeY = savedSY;
    record.colour = 0x00FFFFFF;
    penY = y;
}

void CFuente3::PrintColor(float x, float y, uint32_t c, const char* text) {
    record.colour = c;
    Print(x, y, text);
    record.colour = 0x00FFFFFF;
}

void CFuente3::PrintFlags(float x, float y, uint32_t flags, uint32_t c, const char* text) {
    // Nothing to draw, but the pen still moves to the given point, so code that goes on from it
    // finds the right place.
    if (!text || !*text) {
        penX = x;
        penY = y;
        return;
    }
    float at[2];
    Measure(x, y, flags & 0xFFFF, text, at, nullptr);
    // One effect wins, in this order: wave, outline, shader effects. Bit 0x20000 is not looked at
    // here; PrintfShadow reads it from styleFlags.
    if (flags & 0x10000)
        PrintWave(at[0], at[1], c, text);
    else if (flags & 0x40000)
        PrintOutline(at[0], at[1], c, text);
    else if (flags & 0x700000)
        PrintShaderEffect(at[0], at[1], flags, c, text);
    else
        PrintColor(at[0], at[1], c, text);
}

void CFuente3::Printf(float x, float y, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Print(x, y, text);
}

void CFuente3::PrintfShadow(float x, float y, int mode, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The shadow needs both the caller's mode bit and the style's own bit. It goes first so that
    // the text covers it and leaves the final pen position.
    if ((mode & 8) && (styleFlags & 0x20000))
        PrintColor(x + 1, y + 2, 0, text);
    PrintColor(x, y, (mode & 2) ? colour : 0x00FFFFFFu, text);
}

int CFuente3::Printf3D(float offsetX, float offsetY, const V3D& point, uint32_t c, const char* format, ...) {
    float sx = 0, sy = 0;
    const int r = ProjectToViewport(point, &sx, &sy, true);
    // A point that cannot be projected passes its code back before formatting, and the pen stays
    // where it was.
    if (r != 0)
        return r;
    char text[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    PrintColor(sx + offsetX + 1, sy + offsetY + 2, 0, text);
    PrintColor(sx + offsetX, sy + offsetY, c, text);
    return 0;
}

void CFuente3::PrintfCentredShadow(float x, float y, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Both prints measure the same text, so centring keeps the shadow exactly (1, 2) away.
    PrintFlags(x + 1, y + 2, 4, 0, text);
    PrintFlags(x, y, 4, 0x00FFFFFF, text);
}

void CFuente3::PrintfTab(float x, float y, uint32_t c, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The first tab splits the text around x: the left part ends there and the right part starts
    // there, which lines up label and value columns. Later tabs stay in the right part.
    char* tab = std::strchr(text, '\t');
    if (!tab) { // no tab: the whole text is the part after it
        PrintColor(x, y, c, text);
        return;
    }
    *tab = 0;
    PrintFlags(x, y, 1, c, text);
    if (tab[1])
        PrintColor(x, y, c, tab + 1);
    else {
        penX = x;
        penY = y;
    }
}

void CFuente3::PrintWave(float x, float y, uint32_t c, const char* text) {
    const uint32_t col = WithAlpha(c, 255);
    const float g = waveScale;
    penX = Walk(x, y, text, [&](const Item& it) {
        // Unicode glyphs are not drawn with this effect, though Walk still leaves room for them.
        if (!it.glyph || texWidth <= 0)
            return;
        float sx = 1, sy = 1;
        // Neighbouring bytes are stretched in opposite ways: with g = 2 an odd one is 2 wide and
        // 0.5 high, an even one 0.5 wide and 2 high. Skipping 0 avoids the division.
        if (g != 1 && g != 0) {
            sx = (it.index & 1) ? g : 1 / g;
            sy = (it.index & 1) ? 1 / g : g;
        }
        record.scaleX = sx;
        record.scaleY = sy;
        record.leftU = it.glyph->left;
        record.topV = it.glyph->top;
        record.rightU = it.glyph->right;
        record.bottomV = it.glyph->bottom;
        // Moves back by half the growth to keep the glyph centred on its place: an advance of 10
        // at sx = 2 shifts it left by 5.
        record.x = it.x - it.advance / 2 * (sx - 1);
        record.y = it.y - it.h / 2 * (sy - 1);
        record.colour = col;
        DrawGlyphQuad(record);
    });
    penY = y;
    // Print does not set these two scales, so leaving them changed would distort the next text.
    record.scaleX = record.scaleY = 1;
    record.colour = 0x00FFFFFF;
}

void CFuente3::PrintOutline(float x, float y, uint32_t c, const char* text) {
    // The passes change the blend pair of the font's materials for their draws
    // and put it back afterwards.
    CMaterial* mats[2] = {record.material, GetUnicodeFont().recordMade ? GetUnicodeFont().record.material : nullptr};
    int32_t saved[2][2] = {};
    for (int m = 0; m < 2; ++m) {
        if (mats[m]) {
            saved[m][0] = mats[m]->srcBlend;
            saved[m][1] = mats[m]->dstBlend;
        }
    }
    auto blend = [&](int s, int d) {
        for (CMaterial* m : mats) {
            if (m) {
                m->srcBlend = s;
                m->dstBlend = d;
            }
        }
    };
    // The centre must stay last: a pass without halo starts at index 4 and draws that alone, while
    // a halo pass draws all five.
    static const float kOffsets[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
    UnicodeFont& uni = GetUnicodeFont();
    auto pass = [&](uint32_t col, uint32_t filter, bool halo) {
        // Set on both records, because one text can mix table glyphs and Unicode glyphs.
        record.filterMask = filter;
        uni.record.filterMask = filter;
        penX = Walk(x, y, text, [&](const Item& it) {
            for (int o = halo ? 0 : 4; o < 5; ++o) {
                Draw2DRecord* r = &record;
                if (!it.glyph) {
                    if (!uni.SetGlyph(it.unicode, it.w, it.h))
                        return;
                    r = &uni.record;
                } else {
                    if (texWidth <= 0)
                        return;
                    r->leftU = it.glyph->left;
                    r->topV = it.glyph->top;
                    r->rightU = it.glyph->right;
                    r->bottomV = it.glyph->bottom;
                }
                r->x = it.x + kOffsets[o][0];
                r->y = it.y + kOffsets[o][1];
                r->colour = col;
                DrawGlyphQuad(*r);
            }
        });
    };
    blend(4, 5);
    // First a dark halo, black at alpha 220, then the opaque text over it, then a second halo in
    // the text's colour with its own alpha. The order decides what covers what.
    pass(0xDC000000u, 1, true);
    // Queued quads must go out before the filter or blend pair changes, or they would be drawn
    // with the next pass's settings. The last flush likewise precedes the restoring of the
    // materials.
    EndVertexBatch();
    pass(WithAlpha(c, 255), 0, false);
    EndVertexBatch();
    blend(4, 1);
    pass(c, 1, true);
    EndVertexBatch();
    for (int m = 0; m < 2; ++m) {
        if (mats[m]) {
            mats[m]->srcBlend = saved[m][0];
            mats[m]->dstBlend = saved[m][1];
        }
    }
    record.colour = 0x00FFFFFF;
    record.filterMask = 0;
    uni.record.filterMask = 0;
    penY = y;
}

void CFuente3::PrintShaderEffect(float x, float y, uint32_t flags, uint32_t c, const char* text) {
    // Starts inside out so that the first glyph sets all four edges. If no glyph is visited it
    // stays so, and the test below returns with just the pen moved.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const float end = Walk(x, y, text, [&](const Item& it) {
        x0 = std::min(x0, it.x);
        y0 = std::min(y0, it.y);
        x1 = std::max(x1, it.x + it.w);
        y1 = std::max(y1, it.y + it.h);
    });
    penX = end;
    penY = y;
    if (!(x1 > x0) && !(y1 > y0))
        return;
    const float a = GetAspectCorrection(record.aspectCorrection != 0);
    // Turns the text's box into screen fractions, with x corrected about the centre: x0 = 0 gives
    // 0 when a is 1, and 0.125 when a is 0.75.
    const float topLeft[2] = {a * (x0 - 320) / 640 + 0.5f, y0 / 480};
    const float bottomRight[2] = {a * (x1 - 320) / 640 + 0.5f, y1 / 480};
    EndVertexBatch();
    SetFontRect(topLeft, bottomRight);
    CGrafico2D_Shader* shader = GetGrafico2DShader(3);
    if (!shader || !shader->Begin(record.material, &record))
        return;
    const uint32_t savedColour = record.colour;
    // Drawn in full white so that this step records just the glyph shapes; the calls after
    // shader->End() bring in the text's colour.
    record.colour = 0xFFFFFFFFu;
    Print(x, y, text);
    record.colour = savedColour;
    // The glyphs have to be flushed while the shader is still active.
    EndVertexBatch();
    shader->End();
    const uint32_t alpha = (flags & 0x500000) ? 255u : c >> 24;
    const uint32_t col = WithAlpha(c, alpha);
    const float af = float(alpha) / 255.0f;
    // Either the darkness or the plain copy lays down the text; burn and shine, if asked for, come
    // on top in that order.
    if (flags & 0x200000) {
        const float zero[2] = {0, 0};
        Font2DDarkness(col, zero, (flags & 0x500000) ? 1.0f : af);
    } else {
        Font2DCopy(col);
    }
    if (flags & 0x100000) {
        const float pulse[2] = {af, 0.5f};
        Font2DBurn(pulse, std::sqrt(std::max(0.0f, 1 - std::fabs(af - 0.5f) * 2)));
    }
    if (flags & 0x400000)
        Font2DShine(af);
    EndVertexBatch();
    // The inner Print moved the pen, perhaps from a rounded start, so the end found by the first
    // walk is put back.
    penX = end;
    penY = y;
}

CFuente3* DefaultFont(int index) {
    return index >= 0 && index < 3 ? g_defaults[index] : nullptr;
}

// Can be called again, as the old fonts are released first. Results of Create are not checked: a
// font whose picture fails still exists but draws no table glyphs.
void CreateDefaultFonts() {
    ReleaseDefaultFonts();
    for (CFuente3*& f : g_defaults)
        f = new CFuente3;
    g_defaults[0]->Create("bmp/fnt/Comic14.tga", "bmp/fnt/A_Comic14.tga", 32, 255, 0, 0);
    g_defaults[0]->SetScale(0.8f, 0.8f);
    g_defaults[1]->Create("bmp/fnt/Term8.alpha.tga", nullptr, 32, 255, 0, D2D_ZWRITE);
    // Must follow Create, which sets intPos to false.
    g_defaults[1]->intPos = true;
    g_defaults[2]->Create("bmp/fnt/Comic14.tga", "bmp/fnt/A_Comic14.tga", 32, 255, 0, 0);
    g_defaults[2]->SetScale(1.0f / 3, 1.0f / 3);
}

void ReleaseDefaultFonts() {
    for (CFuente3*& f : g_defaults) {
        delete f;
        f = nullptr;
    }
}

// Repacks a glyph sheet into a picture of the given size plus a matching table: scan the boxes,
// turn brightness into alpha, place the boxes in rows, then write both files next to the source.
bool build_font(const char* sourcePicture, int width, int height) {
    if (!sourcePicture || !CheckDataName(sourcePicture))
        return false;
    if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE ||
        int64_t(width) * height > IMAGE_MAX_PIXELS) {
        DebugPrintf("build_font: size %dx%d refused\n", width, height);
        return false;
    }
    CImageRGBA source;
    errno = 0;
    if (source.Load(sourcePicture, 0) != 0) {
        ReportEngineError(errno ? errno : ENOENT, 1, "\n'%s'", sourcePicture);
        return false;
    }
    std::vector<GlyphBox> boxes;
    ScanGlyphSheet(source, 32767, &boxes);
    // Has to come after the scan: it makes each pixel white with its green value as alpha
    // (0x408020 becomes 0x80FFFFFF), after which glyphs and gaps share one colour and no box would
    // be found.
    for (int y = 0; y < source.GetHeight(); ++y) {
        for (int x = 0; x < source.GetWidth(); ++x) {
            const uint32_t green = (source.GetPixel(x, y) >> 8) & 0xFF;
            source.SetPixel(x, y, 0x00FFFFFFu | green << 24);
        }
    }
    CImageRGBA target;
    if (!target.Resize(width, height))
        return false;
    target.Fill(0x00F5F5F5u);
    CMultiSprite table;
    table.width = width;
    table.height = height;
    table.entries.assign(boxes.size() + 1, MultiSpriteEntry{0, 0, 0, 0});
    // Starting at 1 and stepping one extra pixel keeps a gap around the glyphs.
    int x = 1, y = 1;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const GlyphBox& b = boxes[i];
        if (x + b.w > width) {
            // Checks the bottom of the row about to start: with y = 1, height 20 and a target of
            // 40, 1 + 40 + 1 = 42 does not fit. This is reported, but packing goes on with clipped
            // boxes.
            if (int64_t(y) + 2 * int64_t(b.h) + 1 > height)
                ReportEngineErrorText(1, "'%s' no cabe en %dx%d (letra: %d)", sourcePicture, width, height, int(i));
            x = 1;
            y = int(std::min<int64_t>(int64_t(y) + b.h + 1, height));
        }
        // what does not fit is clipped to the target
        const int cw = std::max(0, std::min(b.w, width - x)), ch = std::max(0, std::min(b.h, height - y));
        if (cw > 0 && ch > 0)
            target.BlitRect(x, y, source, b.x, b.y, cw, ch, 15);
        table.entries[i + 1] = {uint16_t(std::min(x, width)), uint16_t(std::min(y, height)), uint16_t(cw),
                                uint16_t(ch)};
        // Held to width + 1, which keeps x bounded and still forces the next glyph onto a new row.
        x = std::min(x + b.w + 1, width + 1);
    }
    char pictureName[1024], tableName[1024], disk[1024];
    ExpandFileNameTemplate(pictureName, sourcePicture, "&u&d&n.alpha.tga", sizeof(pictureName));
    ExpandFileNameTemplate(tableName, sourcePicture, "&u&d&n.alpha.msf", sizeof(tableName));
    std::vector<uint8_t> bytes;
    // The steps run in order and stop at the first failure, so the table is not written unless its
    // picture was.
    if (!target.SaveToMemory(&bytes, IMAGE_FILE_TGA, IMAGE_SAVE_TGA_ALPHA) ||
        !ResolveDataName(pictureName, disk, sizeof(disk)) || !WriteFileAtomic(disk, bytes.data(), bytes.size()) ||
        !table.Save(tableName)) {
        DebugPrintf("build_font: '%s' could not be written\n", pictureName);
        return false;
    }
    ReportEngineErrorText(0, "build_font finished, %d letras", int(boxes.size()));
    return true;
}
