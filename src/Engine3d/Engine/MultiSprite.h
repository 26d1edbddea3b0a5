// Frame tables: the rectangles (frames) inside a picture.
//
// A table is built from the picture's index bitmap, an 8-bit palette bitmap
// of the picture's size whose palette index is the frame a pixel belongs to,
// and cached in a ".mst" chunk beside the picture. Glyph fonts keep their
// glyph layout in the same table. Entry 0 holds no frame. Tables read from
// outside are checked against the bytes that hold them: a count that does
// not fit its chunk is refused, and a frame past the table is no frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MultiSpriteEntry {
    uint16_t x, y, w, h;
};

constexpr int kMultiSpriteVersion = 100;

class CMultiSprite {
public:
    int width = 0, height = 0;
    std::vector<MultiSpriteEntry> entries; // count = entries.size(), entry 0 included

    int GetCount() const { return int(entries.size()); }
    // Null for a frame outside the table.
    const MultiSpriteEntry* Entry(int frame) const;

    // Reads the first existing of FindMultiSpriteFile's names.
    bool Load(const char* file);
    // Writes the table atomically to the data name.
    bool Save(const char* file) const;
    // The ".mst" chunk: tag "MST", body size, version, width, height, count,
    // entries; big-endian when the file was found as name + "b".
    bool LoadFromMemory(const void* data, size_t size, bool bigEndian);
    void SaveToMemory(std::vector<uint8_t>* out) const;

    // Reads the cache when it is not older than the picture nor than the
    // picture's index bitmap (a missing one counts as not newer).
    bool LoadIfFresh(const char* cacheName, const char* picture);
    bool BuildMultiSpriteTable(const char* picture);
    bool BuildFromIndexBitmap(const char* picture);

    // Frame other than 0 in a table with entries: its rectangle over the
    // table size (true); otherwise (0, 0)-(1, 1) (false).
    bool GetFrameUV(int frame, float topLeft[2], float bottomRight[2]) const;
    // Frame other than 0 in a table with entries: its size (true); otherwise
    // the table's size (false).
    bool GetFrameSize(int frame, int* w, int* h) const;

    void Clear() {
        width = height = 0;
        entries.clear();
    }
};

// The first existing of name + "b", name + "l", the name with ".msf" as
// extension, and the name itself; the name when none exists.
std::string FindMultiSpriteFile(const char* name);
