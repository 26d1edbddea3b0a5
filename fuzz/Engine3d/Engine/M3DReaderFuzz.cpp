// Fuzz target: ".M3D" scene files through LoadM3DScene. The binary target
// takes whole files; the text target puts a text header before the input
// (labelled when its first byte is odd) so the fuzzer spends its time in the
// text grammar. With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made
// by our scene writer.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/Material.h"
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

void Save(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void WriteSeeds(const char* folder) {
    const m3dw::Scene scenes[] = {m3dw::SampleModel(), m3dw::SampleSkinned(), m3dw::SampleAnimation(0, 9)};
    const char* names[] = {"model", "skinned", "animation"};
    for (int i = 0; i < 3; ++i)
        for (int version : {17, 12}) {
            m3dw::Scene s = scenes[i];
            s.version = version;
            std::string base = std::string(folder) + "/" + names[i] + std::to_string(version);
#ifdef FUZZ_M3D_TEXT
            for (bool labelled : {false, true}) {
                std::string bytes = m3dw::Write(s, {false, labelled, "TXT"});
                // the target writes its own header
                bytes = std::string(1, labelled ? '\1' : '\0') + bytes.substr(bytes.find(']') + 1);
                Save(base + (labelled ? "_labelled" : ""), bytes);
            }
#else
            Save(base, m3dw::Write(s, {true, false, "TXT"}));
            Save(base + "_labelled", m3dw::Write(s, {true, true, "TXT"}));
#endif
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzm3dXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr); // loose files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes;
#ifdef FUZZ_M3D_TEXT
    if (size == 0)
        return 0;
    bytes = (data[0] & 1) ? "[M3D,TXT,ETIQ:SI]" : "[M3D,TXT,ETIQ:NO]";
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
#else
    bytes.assign(reinterpret_cast<const char*>(data), size);
#endif
    Save("input.M3D", bytes);
    // A file that is not a scene gives none; anything else gives a scene.
    delete LoadM3DScene("input.M3D");
    GetGlobalMaterialList().DeleteAll();
    return 0;
}
