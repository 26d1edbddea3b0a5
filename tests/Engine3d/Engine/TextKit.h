// Glyph sheets, index bitmaps and a recorder of the glyph quads the text
// module draws, for the font and sprite tests.
#pragma once

#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Util/ImageRGBA.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A sheet on black: bands of glyphs of the given widths, each glyph a white
// block with full alpha; bands are `height` rows with one black row between.
inline bool SaveGlyphSheet(const char* path, const std::vector<std::vector<int>>& bands, int height, int width) {
    const int h = 1 + int(bands.size()) * (height + 1);
    CImageRGBA image;
    if (!image.Resize(width, h))
        return false;
    image.Fill(0xFF000000u);
    for (size_t b = 0; b < bands.size(); ++b) {
        int x = 1;
        const int y0 = 1 + int(b) * (height + 1);
        for (int w : bands[b]) {
            for (int y = y0; y < y0 + height; ++y)
                for (int i = 0; i < w; ++i)
                    image.SetPixel(x + i, y, 0xFFFFFFFFu);
            x += w + 1;
        }
    }
    return image.Save(path, IMAGE_SAVE_REPLACE | IMAGE_SAVE_TGA_ALPHA) == 0;
}

// An 8-bit palette bitmap whose palette index is index(x, y).
template <class Index> void SaveIndexBitmap(const char* path, int w, int h, Index index) {
    const int row = (w + 3) & ~3;
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const uint32_t offset = 14 + 40 + 1024;
    out.push_back('B');
    out.push_back('M');
    put32(offset + uint32_t(row * h));
    put32(0);
    put32(offset);
    put32(40);
    put32(uint32_t(w));
    put32(uint32_t(h));
    put16(1);
    put16(8);
    put32(0);
    put32(uint32_t(row * h));
    put32(2835);
    put32(2835);
    put32(256);
    put32(0);
    for (int i = 0; i < 256; ++i)
        put32(uint32_t(i) * 0x010101u);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < row; ++x)
            out.push_back(x < w ? uint8_t(index(x, y)) : 0);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

// The quads drawn since the recorder was made.
struct QuadRecorder {
    struct Quad {
        float x, y, w, h;
        uint32_t colour;
        float leftU, topV, rightU, bottomV;
        float scaleX, scaleY;
    };
    QuadRecorder() {
        Quads().clear();
        SetTextQuadObserver(&QuadRecorder::See);
    }
    ~QuadRecorder() { SetTextQuadObserver(nullptr); }
    static std::vector<Quad>& Quads() {
        static std::vector<Quad> quads;
        return quads;
    }
    static void See(const Draw2DRecord& r) {
        Quads().push_back(
            {r.x, r.y, r.sizeX, r.sizeY, r.colour, r.leftU, r.topV, r.rightU, r.bottomV, r.scaleX, r.scaleY});
    }
    const std::vector<Quad>& quads() const { return Quads(); }
};
