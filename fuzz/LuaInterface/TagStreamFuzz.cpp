// Fuzzes the tag-stream reader and the precompiled-bundle reader: any input
// must end the read (never loop) and never read or write out of bounds.
#include "FileSys/FuzzScratch.h"
#include "LuaInterface/LuaPrecompList.h"
#include "LuaInterface/LuaSingleTable.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
bool InTempFolder() {
    static bool ready = [] {
        char templ[] = "/tmp/fuzztagXXXXXX";
        if (!mkdtemp(templ) || chdir(templ) != 0)
            return false;
        FuzzScratchFolder() = templ;
        std::atexit(RemoveFuzzScratch);
        return true;
    }();
    return ready;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    cSingleTable table;
    table.LoadMemory(data, int(size));
    for (int guard = 0; table.GetTag() != ST_TAG_EXIT; ++guard) {
        char text[64];
        int i;
        float f, v[4];
        bool b;
        char blob[256];
        const int blobSize = table.PeekBlobSize();
        if (!(table.ReadString(text, sizeof(text)) || table.ReadInt(&i) || table.ReadFloat(&f) || table.ReadV4d(v) ||
              table.ReadBool(&b) || (blobSize >= 0 && blobSize <= int(sizeof(blob)) && table.ReadBlob(blob, blobSize))))
            table.NextTag();
        if (guard > int(size) + 1)
            abort(); // every step consumes input, so this never happens
    }
    table.FreeInput();

    if (InTempFolder()) {
        FILE* out = std::fopen("bundle.lbt", "wb");
        if (out) {
            std::fwrite(data, 1, size, out);
            std::fclose(out);
            LuaPrecompList::Load("bundle.lbt", nullptr);
            LuaPrecompList::Find("scripts/init");
            std::remove("bundle.lbt");
            LuaPrecompList::SaveAndFree();
        }
    }
    return 0;
}
