// Fuzz target: a ".mst" frame table read in both byte orders; a table that
// reads is written again and must read back the same. With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the table's own
// writer.
#include "Engine3d/Engine/MultiSprite.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The table is loaded from and saved to memory, so fuzzing needs no scratch folder and no state
// passes from one input to the next. Each byte order gets its own table, which is queried frame by
// frame, saved and loaded once more for a field-by-field comparison.
void Quiet(DebugChannel, const char*, void*) {}

void WriteSeed(const std::string& path, const CMultiSprite& table) {
    std::vector<uint8_t> bytes;
    table.SaveToMemory(&bytes);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

void WriteSeeds(const std::string& folder) {
    CMultiSprite empty;
    WriteSeed(folder + "/empty", empty);
    CMultiSprite glyphs;
    glyphs.width = 256;
    glyphs.height = 64;
    glyphs.entries.push_back({0, 0, 0, 0});
    // The first field steps by 20 from 1 to 221, staying below the width of 256.
    for (uint16_t i = 0; i < 12; ++i)
        glyphs.entries.push_back({uint16_t(1 + i * 20), 1, 19, 14});
    WriteSeed(folder + "/glyphs", glyphs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool big : {false, true}) {
        CMultiSprite table;
        // A refusal in one byte order must not end the run, as the same bytes may still load in
        // the other.
        if (!table.LoadFromMemory(data, size, big))
            continue;
        // Starts at -1 and includes GetCount(), so an invalid frame is asked for on each side; an
        // empty table gets -1 and 0.
        for (int frame = -1; frame <= table.GetCount(); ++frame) {
            float tl[2], br[2];
            int w, h;
            table.GetFrameUV(frame, tl, br);
            table.GetFrameSize(frame, &w, &h);
        }
        std::vector<uint8_t> again;
        table.SaveToMemory(&again);
        CMultiSprite back;
        // The copy is always loaded with false, even when the table came from big input, so the
        // saved form must not depend on the order first read.
        if (!back.LoadFromMemory(again.data(), again.size(), false) || back.width != table.width ||
            back.height != table.height || back.GetCount() != table.GetCount() ||
            (table.GetCount() &&
             std::memcmp(back.entries.data(), table.entries.data(), table.entries.size() * sizeof(MultiSpriteEntry))))
            std::abort();
    }
    return 0;
}
