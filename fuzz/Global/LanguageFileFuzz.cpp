// Feeds arbitrary bytes to the language file reader, then expands and looks
// up every key, with and without the layout-test extension.
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Names a key for whatever action is asked, so "Jump" becomes "Jump-key-with-a-long-name";
// snprintf cuts the name to fit size.
bool Bound(const char*, const char* action, const char*, char* name, size_t size) {
    snprintf(name, size, "%s-key-with-a-long-name", action);
    return true;
}

const char kSeed[] = "Title\tDuskmire[[CR]]Oath of Cinders\n"
                     "Jump\tPress [[A]] to jump\r\n"
                     "Jump_KEY\tPress [[KB:Walk.Jump]] to jump\r\n"
                     "PC_Fire\t[[KB:Fire]] [[EURO]] [[TRIANGLE]]\n"
                     "Empty\t\n"
                     "Title\tduplicate\n";
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = getenv("FUZZ_WRITE_SEEDS")) {
        std::string path = std::string(folder) + "/language.txt";
        if (FILE* f = fopen(path.c_str(), "wb")) {
            // The terminating zero of the literal is left out of the seed.
            fwrite(kSeed, 1, sizeof(kSeed) - 1, f);
            fclose(f);
        }
        exit(0);
    }
    SetLanguageControlNameSource(Bound);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // cFileMem is given a writable pointer, while the fuzzer's data is const.
    std::vector<uint8_t> copy(data, data + size);
    // The two low bits of the first byte choose the settings, and that byte is still part of the
    // file: 'J' (0x4A) gives width 0 and a connected pad.
    TextExtendWidth.SetValue(size && (data[0] & 1) ? 0.75f : 0.0f);
    PCPadConnected.SetValue(size && (data[0] & 2) ? 1 : 0);
    cFileMem file(copy.data(), int(copy.size()), 0);
    file.Open("language", FILE_MODE_READ);
    LoadLanguageFile("Fuzz", &file);
    ExpandRegisteredTexts();
    // Ends the walk after 100000 keys even if the key chain loops.
    int guard = 0;
    for (const char* k = GetFirstLanguageKey(); k && guard < 100000; k = GetNextLanguageKey(k, false), ++guard) {
        const char* text = GetLanguageText(k, true);
        if (text)
            (void)strlen(text);
    }
    // Drops the loaded entries so that they don't carry over into the next input.
    ClearLanguage();
    return 0;
}
