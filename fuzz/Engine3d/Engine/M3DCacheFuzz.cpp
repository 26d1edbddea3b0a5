// Fuzz target: ".SM3" and ".CM3" caches through ReadSM3Cache and
// ReadCM3Cache (the first input byte chooses). A cache that reads gives a
// scene or nothing, never a crash. With FUZZ_WRITE_SEEDS=<folder> the target
// writes caches of the sample models.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The first input byte picks the cache kind and the rest is saved as input.CM3 or input.SM3, which
// the matching reader finds through the name input.M3D. The resulting scene is deleted and the
// global material list emptied after each input, so that materials do not pile up between runs.
// Seeding works the other way round: sample models are written to a temporary folder, loaded,
// cached, and copied out with the selecting byte in front.
void Quiet(DebugChannel, const char*, void*) {}

std::string g_scratch;
void RemoveScratch() {
    std::string cmd = "rm -rf '" + g_scratch + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
}

std::string Bytes(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Save(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void WriteSeeds(const char* folder) {
    char work[] = "/tmp/m3dcacheseedXXXXXX";
    // The working directory changes here, so a relative seed folder would be looked up inside the
    // temporary one; pass an absolute path.
    if (!mkdtemp(work) || chdir(work) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    m3dw::WriteSampleData(".");
    const char* models[] = {"Models/Unknown/Unknown.M3D", "Models/Props/Chest/Chest.M3D",
                            "Models/Chars/Walker/Walker.M3D"};
    int n = 0;
    for (const char* m : models) {
        CEscena* scene = LoadM3DScene(m);
        // The model scene is set only around the load of the walk and cleared again before the
        // scene is deleted, so the global setting is not left pointing at freed memory.
        SetM3DAnimationModelScene(scene);
        CEscena* walk = LoadM3DScene("Models/Chars/Walker/Walk.M3D");
        SetM3DAnimationModelScene(nullptr);
        delete walk;
        // caches hold device meshes, as the model manager writes them
        scene->BuildDeviceMeshes(0);
        // Swaps the four-character extension: Chest.M3D becomes Chest.SM3.
        std::string sm3 = std::string(m).substr(0, std::string(m).size() - 4) + ".SM3";
        // The zero byte is built by count because the literal "\0" would convert to an empty
        // string.
        if (WriteSM3Cache(m, scene) == 0)
            Save(std::string(folder) + "/sm3_" + std::to_string(n), std::string(1, '\0') + Bytes(sm3.c_str()));
        delete scene;
        ++n;
    }
    // Nothing in this function writes Walk.CM3 by name; it is expected to be there after the walk
    // loads above. If it were missing, the seed would hold only the selecting byte.
    Save(std::string(folder) + "/cm3_walk", std::string(1, '\1') + Bytes("Models/Chars/Walker/Walk.CM3"));
    GetGlobalMaterialList().DeleteAll();
    std::string rm = std::string("rm -rf ") + work;
    if (std::system(rm.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", work);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzm3dcacheXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr); // loose files
    // without their sources the caches are always taken, whatever their times
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Only the lowest bit counts: 2 selects SM3 and 3 selects CM3.
    bool cm3 = data[0] & 1;
    Save(cm3 ? "input.CM3" : "input.SM3", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    CEscena* scene = cm3 ? ReadCM3Cache("input.M3D") : ReadSM3Cache("input.M3D");
    // The scene may be null, which delete accepts. It goes before the material list is emptied, so
    // it never outlives materials it may refer to.
    delete scene;
    GetGlobalMaterialList().DeleteAll();
    return 0;
}
