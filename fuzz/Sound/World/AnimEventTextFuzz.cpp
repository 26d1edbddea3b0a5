// Fuzzes the animation event texts: any bytes (cut at the first zero) read
// by every text reader of the commands, and the same bytes handed to every
// command as its argument record, must end without a crash, a hang or an
// access outside a buffer. Readers that accept a text give values that read
// back the same way: an alternative index always names an alternative.
//
// With FUZZ_WRITE_SEEDS=<folder> the target writes the sample's event texts
// as seeds.
#include "FileSys/AbstractFile/FileMem.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/World/AnimEventCommands.h"
#include "Sound/World/AnimEventText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

// The texts the sample's actions carry, and the forms the commands document.
const char* const kSeeds[] = {"1:0;2!FLOOR",       "2:0;2!FLOOR",      "1:0.2;1!FLOOR",    "2:0;1!WALL",
                              "3:0.5;1!FLOOR-NOFX", "Breath:0.6",      "Ping|Pong:1:2:300:900:0.5",
                              "SEMIQUAVER:Bell:1", "NOTALK:Voice:0.8", "Bell:0.4:0:-0.5:0.3:0.6:1",
                              "0:0.5:2",            "FloorDist=64",     "Lid,Hinge=1",      "!#Walk,Run",
                              "2:>Relax",           "URun"};

void WriteSeeds(const char* folder) {
    int n = 0;
    for (const char* text : kSeeds) {
        const std::string path = std::string(folder) + "/event_" + std::to_string(n++);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text, 1, std::strlen(text), f);
            std::fclose(f);
        }
    }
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* t = text.c_str();
    sAnmSound3D s3;
    if (AnmParseSound3D(t, &s3)) {
        const int n = AnmCountAlternatives(s3.names);
        if (n < 1 || n > ANM_MAX_ALTERNATIVES)
            std::abort();
        for (float r : {0.0f, 0.5f, 1.0f}) {
            const int i = AnmAlternativeIndex(n, r);
            if (i < 0 || i >= n)
                std::abort();
            char key[64];
            AnmAlternativeAt(s3.names, i, key, sizeof(key));
            if (std::strlen(key) >= sizeof(key))
                std::abort();
        }
    }
    sAnmSound2D s2;
    AnmParseSound2D(t, &s2);
    sAnmStep step;
    if (AnmParseStep(t, &step) && step.count < 1)
        std::abort();
    sAnmLoopItem item;
    AnmParseLoopItem(t, &item);
    char name[16], value[16];
    AnmSplitAssignment(t, name, sizeof(name), value, sizeof(value));
    // The raw bytes as a command's argument record: no world, so each command
    // reads its arguments and stops at the missing entity.
    std::vector<unsigned char> record(data, data + size);
    for (int c = 0; c < GetAnimEventCommandCount(); ++c) {
        cFileMem file(record.empty() ? nullptr : record.data(), int(record.size()), 0);
        file.Open("", 0);
        FindAnimEventCommand(GetAnimEventCommandName(c))(&file);
    }
    return 0;
}
