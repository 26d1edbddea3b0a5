// Fuzz target: a "MAT" chunk read into a material from a scratch file; a
// chunk that reads is written again and must read back equal. With
// FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the material's
// own chunk writer.
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

bool WriteMaterial(const CMaterial& m, const std::string& path) {
    cChunkStream s;
    if (s.Open(path.c_str(), "wb") != 0)
        return false;
    int r = m.Write(&s);
    s.Close();
    return r == 0;
}

void WriteSeeds(const char* folder) {
    // Data names are relative: the seeds are written from inside their folder.
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    CMaterial plain;
    plain.SetName("Plain");
    WriteMaterial(plain, "plain");
    CMaterial full;
    full.SetName("Full");
    full.SetShaderType("Standard");
    full.presetName = "$Stone";
    full.shaderTextures[0].name = "rock/stone.tga";
    full.flags = 0x20;
    for (int s = 0; s < MAT_SLOT_COUNT; s += 2)
        full.SetTexture(s, "rock/map.tga");
    WriteMaterial(full, "full");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzmatXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr); // loose files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("input.mat", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    cChunkStream s;
    if (s.Open("input.mat", "rb") != 0)
        return 0;
    CMaterial m;
    int r = m.Read(&s);
    s.Close();
    if (r == 0) {
        // Written, read and written again: the two writes agree byte for byte
        // (bytes, not values: a NaN never equals itself).
        CMaterial m2;
        cChunkStream back;
        if (!WriteMaterial(m, "again.mat") || back.Open("again.mat", "rb") != 0 || m2.Read(&back) != 0)
            std::abort();
        back.Close();
        if (!WriteMaterial(m2, "third.mat"))
            std::abort();
        FILE* a = std::fopen("again.mat", "rb");
        FILE* b = std::fopen("third.mat", "rb");
        if (!a || !b)
            std::abort();
        int ca, cb;
        do {
            ca = std::fgetc(a);
            cb = std::fgetc(b);
        } while (ca == cb && ca != EOF);
        std::fclose(a);
        std::fclose(b);
        if (ca != cb)
            std::abort();
    }
    return 0;
}
