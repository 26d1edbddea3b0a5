// The Unicode font: one picture of extra glyphs and a map from 16-bit
// character codes to its frames, reached from any glyph font through the
// escape byte 1 followed by four hexadecimal digits.
//
// The map file ".uct" is two little-endian 16-bit codes (first, last) and one
// 16-bit glyph index per code; a range with last below first is refused.
#pragma once

#include "Engine3d/Engine/MultiSprite.h"
#include "Engine3d/Render/Grafico2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class UnicodeFont {
public:
    // Reads "2D/Fonts/Unicode.alpha.uct", its picture and frame table; leaves
    // the font unloaded when the map is missing or damaged.
    void Load();
    void Release();
    bool IsLoaded() const { return firstCode != 0; }
    bool IsReady() const { return recordMade && table.GetCount() > 0; }

    // The map alone (what Load reads); false, nothing kept, on damage, which
    // is logged under the name.
    bool LoadMap(const void* data, size_t size, const char* name = "map");

    bool ParseEscape(const char* text, int* glyph) const;
    float GlyphWidth(int glyph, float height) const;
    bool SetGlyph(int glyph, float width, float height);

    uint16_t firstCode = 0, lastCode = 0;
    std::vector<uint16_t> map;
    Draw2DRecord record;
    bool recordMade = false;
    CMultiSprite table;
};

UnicodeFont& GetUnicodeFont();
