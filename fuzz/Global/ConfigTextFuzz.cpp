// Feeds arbitrary bytes to the configuration text reader, in setting and in
// comparing mode, over a few variables of every stored kind. With
// FUZZ_WRITE_SEEDS=<folder> it writes its seeds with our own writer instead.
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
cSGvar FzText("FzText", "x", GV_PRG_CFG, "text");
cIGvar FzInt("FzInt", 1, GV_PRG_CFG, "int");
cFGvar FzFloat("FzFloat", 1.0f, GV_LOCAL, "float");
cVGvar FzVec("FzVec", 1, 2, 3, 4, GV_LOCAL, "vector");
cBGvar FzBool("FzBool", true, GV_PRG_CFG | GV_READONLY, "bool");

void WriteSeed(const char* folder, const char* name, int mask) {
    std::vector<char> buf(CONFIG_TEXT_SIZE);
    char* end = WriteGvarText(buf.data(), buf.data() + buf.size(), mask);
    if (!end)
        return;
    std::string path = std::string(folder) + "/" + name;
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(buf.data(), 1, size_t(end - buf.data()), f);
        fclose(f);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeed(folder, "cloud.cfg", GV_PRG_CFG);
        WriteSeed(folder, "local.cfg", GV_LOCAL);
        exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool same = true;
    ParseConfigText(reinterpret_cast<const char*>(data), size, &same);
    ParseConfigText(reinterpret_cast<const char*>(data), size, nullptr);
    return 0;
}
