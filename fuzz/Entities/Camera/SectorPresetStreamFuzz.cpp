// Fuzzes the sector preset stream reader: any bytes read as a tag stream
// must end without a crash, a hang or an out-of-bounds access, keep the
// preset list within its size, and leave every preset name within 255
// characters; a stream read whole reads the same presets a second time.
//
// With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the tag
// stream's own writer for a few preset files.
#include "Entities/Camera/SectorPresets.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

void WriteSeed(const char* file, int presets, bool cutBegin) {
    cSingleTable t;
    t.TargetFile = file;
    if (!t.BeginWrite())
        return;
    for (int i = 0; i < presets; ++i) {
        t.WriteString(("Preset" + std::to_string(i)).c_str());
        t.WriteBool(i % 2 == 1);
        if (!(cutBegin && i == presets - 1))
            t.WriteBegin();
        t.WriteString("Sector1");
        t.WriteString("_MapLayer0_");
        t.WriteBool(true);
        t.WriteBool(false);
        t.WriteEnd();
    }
    t.EndWrite();
}

// The writer refuses absolute names: the seeds are written from inside the folder.
void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    WriteSeed("presets_0", 1, false);
    WriteSeed("presets_1", 3, false);
    WriteSeed("presets_2", 2, true);
}

int Check(const uint8_t* data, size_t size) {
    cSingleTable t;
    if (!t.LoadMemory(data, int(size)))
        return -1;
    CSectorPresetManager m;
    const bool whole = m.LoadPresets(t, "fuzz");
    if (m.GetPresetCount() > CSectorPresetManager::kMaxPresets)
        std::abort();
    for (int i = 0; i < m.GetPresetCount(); ++i)
        if (!m.GetPresetByIndex(i) || std::strlen(m.GetPresetByIndex(i)->name) > 255)
            std::abort();
    return whole ? m.GetPresetCount() : -1;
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
    if (size > 0x100000)
        return 0;
    const int first = Check(data, size);
    if (first >= 0 && Check(data, size) != first)
        std::abort();
    return 0;
}
