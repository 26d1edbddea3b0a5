// The Unicode font: code map, escapes and glyph placement.
#include "Engine3d/Engine/UnicodeFont.h"

#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

namespace {
// Maps 16-bit character codes to glyph frames and points a 2D draw record at the wanted frame.
// Load accepts the map first, then loads the picture and the frame table. ParseEscape turns an
// escape into a glyph number, which GlyphWidth and SetGlyph look up in that table. A nonzero
// firstCode doubles as the mark that a map is loaded.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

UnicodeFont& GetUnicodeFont() {
    static UnicodeFont font;
    return font;
}

bool UnicodeFont::LoadMap(const void* data, size_t size, const char* name) {
    // Cleared before any check, so each refusal below leaves the font unloaded.
    firstCode = lastCode = 0;
    map.clear();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || size < 4) {
        DebugPrintf("WARNING : UnicodeFont: '%s' too short (%u bytes)\n", name, unsigned(size));
        return false;
    }
    const uint16_t first = uint16_t(p[0] | p[1] << 8), last = uint16_t(p[2] | p[3] << 8);
    const size_t count = size_t(last) - first + 1;
    // A first code of 0 is refused because IsLoaded reads it as no map. Codes 256 to 258 give a
    // count of 3 and so need 4 + 6 = 10 bytes. When last is below first the count wraps round, but
    // that case is caught before the count is used.
    if (first == 0 || last < first || size - 4 < count * 2) {
        DebugPrintf("WARNING : UnicodeFont: '%s' refused: range %u..%u over %u bytes\n", name, first, last,
                    unsigned(size));
        return false;
    }
    map.resize(count);
    for (size_t i = 0; i < count; ++i)
        map[i] = uint16_t(p[4 + 2 * i] | p[5 + 2 * i] << 8);
    firstCode = first;
    lastCode = last;
    return true;
}

void UnicodeFont::Load() {
    Release();
    const char* mapName = "2D/Fonts/Unicode.alpha.uct";
    if (!DataFileExists(mapName))
        return;
    void* data = nullptr;
    uint32_t size = 0;
    if (!LoadFileToMemory(mapName, &data, &size, 0))
        return;
    const bool ok = LoadMap(data, size, mapName);
    // LoadMap has copied the entries, so the buffer is freed here for both outcomes.
    MemFree(data);
    if (!ok)
        return;
    record.Init();
    record.Load("2D/Fonts/Unicode.alpha.tga", nullptr, 4, 5, 255, D2D_REPREPARE);
    record.absoluteSize = 1;
    recordMade = true;
    table.Load("2D/Fonts/Unicode.alpha.mst");
}

void UnicodeFont::Release() {
    table.Clear();
    if (recordMade)
        record.Release();
    recordMade = false;
    map.clear();
    firstCode = lastCode = 0;
}

bool UnicodeFont::ParseEscape(const char* text, int* glyph) const {
    *glyph = 0;
    if (!IsLoaded() || !text || text[0] != 1)
        return false;
    int code = 0;
    for (int i = 1; i <= 4; ++i) {
        // The terminator is no hex digit, so a text that ends early stops the loop before it reads
        // past the end. "0041" builds up as 0, 0, 4, 65.
        const int d = HexDigit(text[i]);
        if (d < 0)
            return false;
        code = code * 16 + d;
    }
    // True reports a well-formed escape, not a known character: a code outside the map still
    // returns true, with glyph 0.
    if (code >= firstCode && code <= lastCode)
        *glyph = map[size_t(code - firstCode)];
    return true;
}

float UnicodeFont::GlyphWidth(int glyph, float height) const {
    const MultiSpriteEntry* e = table.Entry(glyph);
    if (!e || e->h == 0)
        return 0;
    // Keeps the frame's proportions: a 12 x 16 frame at height 32 is 24 wide.
    return float(e->w) * height / float(e->h);
}

bool UnicodeFont::SetGlyph(int glyph, float width, float height) {
    const MultiSpriteEntry* e = table.Entry(glyph);
    if (!IsLoaded() || !e || table.width <= 0 || table.height <= 0)
        return false;
    record.leftU = float(e->x) / float(table.width);
    record.topV = float(e->y) / float(table.height);
    record.rightU = float(e->x + e->w) / float(table.width);
    record.bottomV = float(e->y + e->h) / float(table.height);
    const float rw = record.rightU - record.leftU, rh = record.bottomV - record.topV;
    // The scale is the size of the whole picture, not of the glyph: a frame covering 0.125 of the
    // table's width, drawn 16 wide, needs a scale of 128.
    record.scaleX = rw > 0 ? width / rw : 0;
    record.scaleY = rh > 0 ? height / rh : 0;
    return true;
}
