// Fuzz target: a TXF work file read from a scratch file into an image and a
// 32-byte user block guarded on both sides; a file that reads has the size
// its header gives, and writing it again and reading that back gives the
// same pixels. The same bytes are then gathered as a compile's work file in
// the mode the first byte picks, without waits: a damaged file is reported
// and filled in, never waited for. With FUZZ_WRITE_SEEDS=<folder> the target
// writes seeds made by our own writer.
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "EditorInterface/lightmap/TxfWorkSet.h"
#include "Engine3d/Util/ImageFloat.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

std::string g_scratch;
void RemoveScratch() {
    std::string cmd = "rm -rf '" + g_scratch + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
}

void WriteSeeds(const char* folder) {
    const std::string base = folder;
    CImageFloat one, wide;
    one.CreateFilled(1, 1, 1, 0, 1, 0);
    wide.CreateFilled(7, 3, 0.25f, 0.5f, 0.75f, 1.0f);
    const char user[32] = "seed-computer";
    WriteTxfFile((base + "/one.txf").c_str(), one, true, nullptr, 0);
    WriteTxfFile((base + "/wide.txf").c_str(), wide, true, user, 32);
    WriteTxfFile((base + "/short-user.txf").c_str(), wide, true, user, 5);
    // An object's own size (the gather's 5 x 3), NaN texels, and one cut short.
    CImageFloat object, nan;
    object.CreateFilled(5, 3, 0.5f, 0.5f, 0.5f, 1.0f);
    nan.CreateFilled(5, 3, std::nanf(""), 0, std::nanf(""), 1);
    WriteTxfFile((base + "/object.txf").c_str(), object, true, user, 32);
    WriteTxfFile((base + "/nan.txf").c_str(), nan, true, user, 32);
    WriteTxfFile((base + "/cut.txf").c_str(), object, true, user, 32);
    if (::truncate((base + "/cut.txf").c_str(), 100) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzztxfXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    return 0;
}

// The bytes as the work file of object 0 of a set, gathered once.
void GatherAsWorkFile(const uint8_t* data, size_t size) {
    GetLightmapSettings().useWorkFiles = true;
    TxfCompileMode() = size ? data[0] % 4 : 0;
    cTxfWorkSet set;
    set.Init("level.m3d", "fz", 0, true);
    set.gatherWaitRounds = 0;
    set.gatherWaitMs = 0;
    set.MakePath(0);
    FILE* f = std::fopen(set.path, "wb");
    if (!f)
        return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CImageFloat image;
    sTxfObject o;
    o.images[1] = &image;
    o.width = 5;
    o.height = 3;
    set.Gather(&o, 1, 1);
    if (image.GetWidth() != o.width || image.GetHeight() != o.height)
        std::abort(); // a gathered object always has its size
    std::remove(set.path);
    LightmapFailureCount() = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GatherAsWorkFile(data, size);
    FILE* f = std::fopen("input.txf", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    struct {
        uint8_t before[16];
        char user[32];
        uint8_t after[16];
    } block;
    std::memset(&block, 0x5A, sizeof(block));
    CImageFloat image;
    if (ReadTxfFile("input.txf", &image, block.user, 32) != 0)
        return 0;
    for (int i = 0; i < 16; ++i)
        if (block.before[i] != 0x5A || block.after[i] != 0x5A)
            std::abort();
    int32_t header[8];
    std::memcpy(header, data, sizeof(header));
    if (image.GetWidth() != header[2] || image.GetHeight() != header[3])
        std::abort();
    if (WriteTxfFile("again.txf", image, true, block.user, 32) != 0)
        std::abort();
    CImageFloat back;
    if (ReadTxfFile("again.txf", &back, nullptr, 0) != 0 || back.GetWidth() != image.GetWidth() ||
        std::memcmp(back.Data(), image.Data(), size_t(image.GetWidth()) * size_t(image.GetHeight()) * 16u) != 0)
        std::abort();
    return 0;
}
