// Fuzz target: ini text loaded into a line store, read through every typed
// getter and edited through the setters.
#include "Engine3d/Util/Arch_dat/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CIniFile ini;
    ArchDatLoadText(ini.GetStore(), (const char*)data, size, 0);
    char name[64], buffer[32];
    for (int i = 1; i <= ini.GetEntryCount() && i < 64; ++i) {
        if (!ini.GetSectionName(i, name, sizeof(name)))
            continue;
        ini.GetInt(name, "key", 0);
        ini.GetBool(name, "flag", false);
        ini.GetFloat(name, "f", 0.0f);
        ini.GetStringCopy(name, "path", buffer, sizeof(buffer), "x");
        ini.GetRGBA(name, "colour", 0);
        V4D v;
        ini.GetV4D(name, "v", &v, V4D());
        ini.SetInt(name, "key", 12345);
        ini.SetString(name, "path", "a much longer value than before");
    }
    ini.SetFloat("new section", "f", 1.5f, 3);
    return 0;
}
