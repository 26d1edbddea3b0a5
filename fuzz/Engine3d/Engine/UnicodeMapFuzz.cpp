// Fuzz target: a ".uct" code map read into the Unicode font, then every
// escape of a few codes parsed against it. With FUZZ_WRITE_SEEDS=<folder>
// the target writes seeds in the map's layout.
#include "Engine3d/Engine/UnicodeFont.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The input is handed straight to LoadMap, and a map that loads must have a table size that fits
// its code range before any lookup is tried. ParseEscape and GlyphWidth are then run on a fixed
// set of escapes, with their results ignored, so only a crash or a broken range counts as a
// finding.
void Quiet(DebugChannel, const char*, void*) {}

void WriteSeed(const std::string& path, uint16_t first, uint16_t last) {
    // Both codes are stored low byte first: 0xC0 and 0x17F become C0 00 7F 01.
    std::vector<uint8_t> bytes = {uint8_t(first), uint8_t(first >> 8), uint8_t(last), uint8_t(last >> 8)};
    // The counter is wider than the codes, so a last code of 0xFFFF would still end the loop.
    // Glyphs count from 1, giving 0xC0 glyph 1 and 0x17F glyph 192.
    for (uint32_t c = first; c <= last; ++c) {
        const uint16_t glyph = uint16_t(c - first + 1);
        bytes.push_back(uint8_t(glyph));
        bytes.push_back(uint8_t(glyph >> 8));
    }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeed(std::string(folder) + "/latin", 0xC0, 0x17F);
        WriteSeed(std::string(folder) + "/one", 0x20AC, 0x20AC);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UnicodeFont font;
    if (!font.LoadMap(data, size))
        return 0;
    // The range includes both ends, so a map from 0x20AC to 0x20AC has one entry.
    if (font.lastCode < font.firstCode || font.map.size() != size_t(font.lastCode - font.firstCode + 1))
        std::abort();
    // Each literal is split after \x01 because a hex escape would otherwise swallow the digits
    // that follow. The last one holds a character that is not a hex digit.
    const char* escapes[] = {"\x01"
                             "0000",
                             "\x01"
                             "00e9",
                             "\x01"
                             "FFFF",
                             "\x01"
                             "20AC",
                             "\x01"
                             "00g9"};
    for (const char* e : escapes) {
        // Stays -1 if ParseEscape stores nothing, so GlyphWidth has to accept that value too.
        int glyph = -1;
        font.ParseEscape(e, &glyph);
        font.GlyphWidth(glyph, 12.0f);
    }
    return 0;
}
