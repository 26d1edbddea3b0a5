// Feeds the settings text ("Name value" pieces split at ';' and newlines, as
// DUSKMIRE_SETTINGS and the stored configuration give them) to the game's
// own variables whose use can overflow or corrupt memory, then uses them
// as the engine does: every value must stay in its range, and an animation
// compacted with the tolerances must keep its keys inside its frames.
// With FUZZ_WRITE_SEEDS=<folder> it writes its seeds instead.
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/App/AppVars.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Row {
    const char* name;
    double low, high;
};
const Row kRows[] = {
    {"OptAnimRotErr", 0, 360},   {"OptAnimPosErr", 0, 10000},    {"MusicMainVolume", 0, 1},
    {"VoiceMainVolume", 0, 1},   {"SoundMainVolume", 0, 1},      {"PlayVideoVolume", 0, 1},
    {"WorldTimerSpeed", 0, 100}, {"DDS_IncDefault", -100, 100},  {"DDS_UseTextures", -100, 100},
    {"TextExtendWidth", 0, 16},  {"LuaStepTimeLimit", 0, 3.6e6}, {"LuaMemoryLimit", 0, 65536},
};

void Quiet(DebugChannel, const char*, void*) {}

double NumberOf(cGvar* var) {
    if (var->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(var)->GetValue();
    return static_cast<cFGvar*>(var)->GetValue();
}

void WriteSeed(const char* folder, const char* name, const std::string& text) {
    const std::string path = std::string(folder) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void SetPiece(std::string piece) {
    const size_t start = piece.find_first_not_of(" \t");
    if (start == std::string::npos)
        return;
    piece = piece.substr(start);
    const size_t gap = piece.find_first_of(" \t");
    const std::string name = piece.substr(0, gap);
    std::string value = gap == std::string::npos ? "" : piece.substr(gap + 1);
    for (const Row& row : kRows)
        if (name == row.name)
            SetGvarFromText("DUSKMIRE_SETTINGS", nullptr, name.c_str(), value.c_str(), false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeed(folder, "tolerances", "OptAnimRotErr 0; OptAnimPosErr nan");
        WriteSeed(folder, "volumes", "MusicMainVolume 1e6; PlayVideoVolume nan\nSoundMainVolume -1e30");
        WriteSeed(folder, "counters", "DDS_IncDefault 2147483647; WorldTimerSpeed nan; TextExtendWidth 1e30");
        WriteSeed(folder, "in-range", "OptAnimRotErr 0.5; MusicMainVolume 0.25; LuaStepTimeLimit 300");
        std::exit(0);
    }
    SetDebugSink(Quiet, nullptr);
    // The shell's and the script machine's variables are declared beside
    // these: naming them links their declarations in.
    (void)GetAppVars();
    (void)GetLuaState();
    BuildGvarIndex();
    bool all = true;
    for (const Row& row : kRows)
        if (!FindGvar(row.name)) {
            std::fprintf(stderr, "%s is not in the program\n", row.name);
            all = false;
        }
    if (!all)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = text.find_first_of(";\n", from);
        SetPiece(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    for (const Row& row : kRows) {
        cGvar* var = FindGvar(row.name);
        if (!var)
            std::abort();
        const double v = NumberOf(var);
        if (!(v >= row.low && v <= row.high)) {
            std::fprintf(stderr, "%s is %g, outside %g..%g\n", row.name, v, row.low, row.high);
            std::abort();
        }
    }
    // The tolerances in use: a moving node compacted keeps its keys inside its frames.
    CAnimNodo node;
    node.Reset(6, 0, ANIMCH_POS | ANIMCH_ROT);
    for (int i = 0; i < 6; ++i) {
        node.Positions()[i] = V3D(float(i), 0, 0);
        const float half = 0.05f * float(i);
        node.Rotations()[i] = V4D(std::sin(half), 0, 0, std::cos(half));
    }
    node.Compact();
    char extension[1024];
    MakeTextExtension(extension, sizeof(extension), "a text of the language table");
    return 0;
}
