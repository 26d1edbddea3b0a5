// Font styles: the font file, the style table and the Printf family.
#include "Engine3d/Engine/Font2D.h"

#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/UnicodeFont.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/AbstractFile/DataName.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Each name serves twice: it is the section Load reads from the font file and the key
// GetFontByName compares. Its index is also its slot in g_styles, and the loops over it count to a
// fixed 15, so a new name shifts the debug slot as well.
const char* const kStyleNames[15] = {
    "Terminal8",   "Terminal8Fixed", "Horatio",       "HoratioSmall",  "HoratioLittle",
    "HoratioTiny", "HoratioBig",     "HoratioMedium", "Blood",         "BloodSmall",
    "BloodBig",    "Message",        "MessageSmall",  "MessageLittle", "MessageBig",
};

// Slots are null until LoadFontStyles fills them and again after ReleaseFontStyles, so the lookups
// below can return null.
CFont2D* g_styles[16] = {}; // the fifteen named styles, then the debug style
sFont2DPrint g_last{};

int g_fontDebugInfo = 0;
cIGvar g_fontDebugInfoGvar("FontDebugInfo", &g_fontDebugInfo, 0, "Show font debug info");

// The font shader reads its darkness settings (the blur's size scale,
// multiplier and deviation) from the 2D layer's hooks.
float& DarknessScale() {
    // Writes the default before handing out the reference, so the variable defined below starts
    // from a set value. Each further call would put the default back over a changed setting; the
    // two functions after this work the same way.
    GetGrafico2DHooks().fontDarknessScale = 1.0f;
    return GetGrafico2DHooks().fontDarknessScale;
}
float& DarknessMult() {
    GetGrafico2DHooks().fontDarknessMult = 8.0f;
    return GetGrafico2DHooks().fontDarknessMult;
}
float& DarknessRHO() {
    GetGrafico2DHooks().fontDarknessRHO = 1.5f;
    return GetGrafico2DHooks().fontDarknessRHO;
}
cFGvar g_darknessScaleGvar("FontDarknessScale", &DarknessScale(), 0, "Font Darkness Scale");
cFGvar g_darknessMultGvar("FontDarknessMult", &DarknessMult(), 0, "Font Darkness Mult");
cFGvar g_darknessRHOGvar("FontDarknessRHO", &DarknessRHO(), 0, "Font Darkness RHO");

// Records the style's flags, colour and effects as they stand, even when the print's mode ignores
// them. PrintV calls this before it checks for a font, so a print that draws nothing is still
// counted.
void Keep(const CFont2D* style, int mode, float x, float y, const char* text) {
    g_last.style = style;
    g_last.mode = mode;
    g_last.printFlags = style->printFlags;
    g_last.colour = style->colour;
    g_last.effectBits = style->effectBits;
    g_last.x = x;
    g_last.y = y;
    // Only the head of a long line is kept.
    const size_t n = std::min(std::strlen(text), sizeof(g_last.text) - 1);
    std::memcpy(g_last.text, text, n);
    g_last.text[n] = '\0';
    ++g_last.count;
}

} // namespace

sFont2DPrint& Font2DLastPrint() {
    return g_last;
}

CFont2D::CFont2D(const char* name) {
    Load(name, nullptr);
}

// Returns true only when the font ends up with a texture width; on false the style still holds a
// font object with its settings. Without a file the defaults below apply and Create gets null
// texture names.
bool CFont2D::Load(const char* name, CIniFile* file) {
    Release();
    std::snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
    char section[65];
    // The section comes from m_name, so a name cut to fit m_name also looks up the cut section.
    std::snprintf(section, sizeof(section), "%s", m_name);
    char texture[256] = "", opacity[256] = "";
    int first = 32, last = 127, bres = 640, intPos = 0, fixed = 0;
    float incx = 0, uniScale[2] = {1, 1}, uniOffset[2] = {0, 0};
    if (file) {
        static const float kOne[2] = {1, 1}, kZero[2] = {0, 0};
        file->GetStringCopy(section, "texture", texture, sizeof(texture), "");
        file->GetStringCopy(section, "opacity", opacity, sizeof(opacity), "");
        first = file->GetInt(section, "first", 32);
        last = file->GetInt(section, "last", 127);
        incx = file->GetFloat(section, "incx", 0);
        bres = file->GetInt(section, "bres", 640);
        file->GetV2D(section, "Unifont_Scale", uniScale, kOne);
        file->GetV2D(section, "Unifont_Offset", uniOffset, kZero);
        intPos = file->GetInt(section, "IntPos", 0);
        fixed = file->GetInt(section, "Fixed", 0);
        file->GetInt(section, "UsePlatform", 0);
    }
    // A bad range is replaced as a whole: first 200 with last 100 gives 32..127, not a mix of old
    // and new ends.
    if (first < 0 || first > 255 || last < first || last > 255) {
        DebugPrintf("CFont2D: '%s': character range %d..%d refused\n", m_name, first, last);
        first = 32;
        last = 127;
    }
    // bres is a divisor below, so zero must not get through.
    if (bres <= 0) {
        DebugPrintf("CFont2D: '%s': bres %d refused\n", m_name, bres);
        bres = 640;
    }
    font = new CFuente3;
    shared = false;
    font->Create(texture[0] ? texture : nullptr, opacity[0] ? opacity : nullptr, first, last, incx, 0);
    // bres is the screen width the font was drawn for: 1280 gives a scale of 0.5, 320 gives 2.
    font->SetScale(640.0f / float(bres), 640.0f / float(bres));
    font->fixedAdvance = fixed != 0;
    font->intPos = intPos != 0;
    font->uniScaleX = uniScale[0];
    font->uniScaleY = uniScale[1];
    font->uniOffsetX = uniOffset[0];
    font->uniOffsetY = uniOffset[1];
    spacing = incx;
    return font->texWidth > 0;
}

// The glyph font stays the caller's: the shared mark makes Release forget it instead of deleting
// it.
void CFont2D::WrapFont(CFuente3* glyphFont) {
    Release();
    font = glyphFont;
    shared = true;
}

void CFont2D::Release() {
    if (!shared)
        delete font;
    font = nullptr;
    // Clearing the mark matters as much as clearing the pointer, since the next font from Load is
    // owned.
    shared = false;
}

// Effect bits, colour and print flags are left as they are.
void CFont2D::ResetEffects() {
    effectScale = 1;
    shadowX = shadowY = 1;
}

// The common end of the print calls. Mode bits choose what applies: 1 the style's print flags, 2
// its colour (otherwise 0x00FFFFFF), 8 its effect bits, 0x10 keepAlpha for this call. Mode 11 is
// therefore flags, colour and effects together.
void CFont2D::PrintV(float x, float y, int mode, const char* format, va_list args) {
    char text[1024];
    SafeVsnprintf(text, sizeof(text), format ? format : "", args);
    cursorX = x;
    cursorY = y;
    Keep(this, mode, x, y, text);
    if (!font)
        return;
    // Glyph fonts can be shared between styles, so the style's spacing is set again before each
    // use.
    font->spacing = spacing;
    uint32_t flags = (mode & 1) ? uint32_t(printFlags) : 0u;
    const uint32_t col = (mode & 2) ? colour : 0x00FFFFFFu;
    const bool keepAlpha = font->keepAlpha;
    font->keepAlpha = (mode & 0x10) != 0;
    if (mode & 8) {
        if (effectBits & 0x10000) {
            font->waveScale = effectScale;
            flags |= 0x10000;
        }
        // The shadow is drawn first so that the text covers it. It keeps only the alpha:
        // 0x80FF4020 gives 0x80000000. Flag 0x10000 is already in and affects the shadow too,
        // while the bits added below reach only the text.
        if (effectBits & 0x20000)
            font->PrintFlags(x + shadowX, y + shadowY, flags, col & 0xFF000000u, text);
        flags |= effectBits & (0x40000 | 0x100000 | 0x200000 | 0x400000);
    }
    font->PrintFlags(x, y, flags, col, text);
    // Both settings belong to the glyph font, so they are put back before another style prints
    // with it.
    font->waveScale = 1;
    font->keepAlpha = keepAlpha;
    // The cursor moves to where the text ended, which lets PrintText and PrintAtCursorV carry on
    // from there.
    cursorX = font->penX;
    cursorY = font->penY;
    if (g_fontDebugInfo && DefaultFont(1))
        DefaultFont(1)->Printf(cursorX, cursorY, "%X", unsigned(mode));
}

void CFont2D::Printf(float x, float y, int mode, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintV(x, y, mode, format, args);
    va_end(args);
}

// A point that does not project prints nothing and leaves the cursor and the last-print record
// alone.
void CFont2D::Printf3D(const V3D& point, int mode, const char* format, ...) {
    ScreenPoint at;
    if (!ProjectToScreen(point, &at, nullptr, false))
        return;
    float sx = at.x, sy = at.y;
    va_list args;
    va_start(args, format);
    PrintV(sx, sy, mode, format, args);
    va_end(args);
}

// The flags stay in the style for later prints. Mode 1 leaves the style's colour out.
void CFont2D::PrintfColor(float x, float y, int flags, const char* format, ...) {
    printFlags = flags;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 1, format, args);
    va_end(args);
}

void CFont2D::PrintfColor2(float x, float y, uint32_t c, const char* format, ...) {
    colour = c;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 2, format, args);
    va_end(args);
}

// Replaces all effect bits, not just the shadow's, and they stay set afterwards.
void CFont2D::PrintfShadowOn(float x, float y, const char* format, ...) {
    effectBits = 0x20000;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 8, format, args);
    va_end(args);
}

void CFont2D::PrintfShadow(float x, float y, uint32_t c, const char* format, ...) {
    colour = c;
    effectBits = 0x20000;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 10, format, args);
    va_end(args);
}

void CFont2D::PrintfTwoColors(float x, float y, int flags, uint32_t c, const char* format, ...) {
    printFlags = flags;
    colour = c;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 3, format, args);
    va_end(args);
}

void CFont2D::PrintfTwoColorsShadow(float x, float y, int flags, uint32_t c, const char* format, ...) {
    printFlags = flags;
    colour = c;
    effectBits = 0x20000;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 11, format, args);
    va_end(args);
}

// Mode 0 uses none of the style's flags, colour or effects.
void CFont2D::PrintAtCursorV(const char* format, va_list args) {
    PrintV(cursorX, cursorY, 0, format, args);
}

void CFont2D::PrintfPlain(float x, float y, const char* format, ...) {
    cursorX = x;
    cursorY = y;
    va_list args;
    va_start(args, format);
    PrintAtCursorV(format, args);
    va_end(args);
}

void CFont2D::PrintText(const char* text) {
    // Passing the text through "%s" keeps percent signs in it from being read as formats.
    Printf(cursorX, cursorY, 0, "%s", text ? text : "");
}

void CFont2D::PrintText(float x, float y, const char* text) {
    Printf(x, y, 0, "%s", text ? text : "");
}

// Without a font the result is the given position and a zero size; either output may then be null.
void CFont2D::Measure(float* outPosition, float* outSize, float x, float y, uint32_t flags, const char* format,
                      va_list args) {
    char text[1024];
    SafeVsnprintf(text, sizeof(text), format ? format : "", args);
    if (font) {
        font->spacing = spacing;
        font->Measure(x, y, flags, text, outPosition, outSize);
        return;
    }
    if (outPosition) {
        outPosition[0] = x;
        outPosition[1] = y;
    }
    if (outSize)
        outSize[0] = outSize[1] = 0;
}

void CFont2D::PrintfBox(float* outPosition, float* outSize, float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Measure(outPosition, outSize, x, y, 0, format, args);
    va_end(args);
}

// Only bit 0 of useFlags counts, as in a print mode, so 3 measures with the print flags and 2
// without.
void CFont2D::PrintfBoxEx(float* outPosition, float* outSize, float x, float y, int useFlags, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Measure(outPosition, outSize, x, y, (useFlags & 1) ? uint32_t(printFlags) : 0u, format, args);
    va_end(args);
}

// Can be called again, as it releases the old styles first. The default fonts must exist by then,
// because the debug style wraps one of them.
void LoadFontStyles() {
    ReleaseFontStyles();
    CIniFile file;
    const bool haveFile = file.Load("2d/fonts/Fonts.fnt", nullptr, true) == 0;
    if (!haveFile)
        DebugPrintf("CFont2D: '2d/fonts/Fonts.fnt' not read: styles keep their defaults\n");
    for (int i = 0; i < 15; ++i) {
        g_styles[i] = new CFont2D;
        g_styles[i]->Load(kStyleNames[i], haveFile ? &file : nullptr);
    }
    g_styles[15] = new CFont2D;
    g_styles[15]->WrapFont(DefaultFont(2));
    GetUnicodeFont().Load();
}

void ReleaseFontStyles() {
    GetUnicodeFont().Release();
    // Looping by reference lets the slot itself be nulled, not a copy.
    for (CFont2D*& s : g_styles) {
        delete s;
        s = nullptr;
    }
}

// Searches the named styles only; the debug style has its own getter.
CFont2D* GetFontByName(const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < 15; ++i) {
        if (g_styles[i] && strcasecmp(g_styles[i]->GetName(), name) == 0)
            return g_styles[i];
    }
    return nullptr;
}

CFont2D* GetDebugFontStyle() {
    return g_styles[15];
}

bool IsUnicodeFontReady() {
    return GetUnicodeFont().IsReady();
}

float Font2DTextWidth(CFont2D* font, int length, const char* text) {
    float size[2] = {0.0f, 0.0f};
    if (!font || !text || length <= 0)
        return 0.0f;
    // Wrapping measures every word: a plain copy instead of a format, cut
    // where the formatted measure cuts.
    char run[1024];
    // Measures at most length characters, stopping early at the terminator: "Hola mundo" with
    // length 4 measures "Hola", and 2000 is cut to 1023. The check above keeps a negative length
    // from turning into a huge size_t.
    const size_t n = strnlen(text, std::min(size_t(length), sizeof(run) - 1));
    std::memcpy(run, text, n);
    run[n] = 0;
    if (CFuente3* glyphs = font->GetGlyphFont()) {
        glyphs->spacing = font->spacing;
        glyphs->Measure(0.0f, 0.0f, 0, run, nullptr, size);
    }
    return size[0];
}

bool BuildFontCommand(const char* name, int width, int height) {
    if (!name || !CheckDataName(name))
        return false;
    return build_font(name, width, height);
}

void InitFonts() {
    // Must come first: LoadFontStyles wraps a default font.
    CreateDefaultFonts();
    LoadFontStyles();
}

void CloseFonts() {
    // The debug style still points at a default font here. Release drops a shared pointer without
    // reading through it, which is what allows this order.
    ReleaseDefaultFonts();
    ReleaseFontStyles();
}

// 0x80FF0000 gives red 1, green and blue 0, and alpha 128/255, about 0.5.
void ColorFromARGB(FontColor* c, uint32_t argb) {
    c->r = float((argb >> 16) & 0xFF) / 255.0f;
    c->g = float((argb >> 8) & 0xFF) / 255.0f;
    c->b = float(argb & 0xFF) / 255.0f;
    c->a = float(argb >> 24) / 255.0f;
}

void ColorScale(FontColor* out, const FontColor& c, float factor) {
    *out = {c.r * factor, c.g * factor, c.b * factor, c.a * factor};
}

// Sums are not clamped: 0.75 plus 0.75 gives 1.5.
void ColorAdd(FontColor* out, const FontColor& a, const FontColor& b) {
    *out = {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

void ColorSet(FontColor* c, float r, float g, float b, float a) {
    *c = {r, g, b, a};
}

// Unlike PrintfShadow it leaves effectBits alone, so the effects set earlier on the style decide
// the look. Returns the x where the text ended, or the x passed in when there is no font.
float CFont2D::PrintfOutlined(float x, float y, uint32_t c, const char* format, ...) {
    colour = c;
    va_list args;
    va_start(args, format);
    PrintV(x, y, 10, format, args);
    va_end(args);
    return cursorX;
}
