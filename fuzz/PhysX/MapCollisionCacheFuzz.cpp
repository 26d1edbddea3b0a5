// Fuzz target: the map collision cache (".amc") reader. Any input gives a
// loaded map collision or an empty one, never a crash. With
// FUZZ_WRITE_SEEDS=<folder> the target builds the sample level's map and a
// small grid of its own and writes their caches as seeds.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/Suelo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

std::string Bytes(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Save(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

void WriteSeeds(const char* folder) {
    char work[] = "/tmp/amcseedXXXXXX";
    if (!mkdtemp(work) || chdir(work) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    NxInitCooking();
    m3dw::WriteSampleData(".");
    const char* map = "Levels/Menu/Map/Map3D.m3d";
    if (CEscena* scene = LoadM3DScene(map)) {
        // the flags the scene reader's name pass gives collide tags
        for (CNodo3D* n = scene->first; n; n = n->next)
            if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
                n->flags |= 0x1000;
        CSuelo s;
        s.BuildFromScene(scene);
        Save(std::string(folder) + "/sample_level", Bytes("Levels/Menu/Map/Map3D.amc"));
        delete scene;
    }
    // a few cells with several nodes each, and an out-sector list
    CSuelo s;
    s.grid.Setup(V3D(0, 0, 0), V3D(400, 50, 400), 8, 200, V3D(0, 0, 0), V3D(400, 50, 400));
    for (int layer = 0; layer < 3; ++layer) {
        CMallaTri m;
        CornerRecord c[3];
        std::memset(c, 0, sizeof(c));
        const float y = float(layer) * 20;
        const float corners[3][3] = {{10, y, 10}, {390, y, 10}, {10, y + 5, 390}};
        for (int k = 0; k < 3; ++k)
            std::memcpy(c[k].position, corners[k], sizeof(corners[k]));
        m.AddTriangle(c[0], c[1], c[2], nullptr, 2);
        s.AddMesh(&s.grid.meshes[layer][0], &m, nullptr);
    }
    if (SaveCollision(s, "grid.m3d") == 0)
        Save(std::string(folder) + "/layered_grid", Bytes("grid.amc"));
    NxCloseCooking();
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSuelo s;
    if (LoadCollisionFromMemory(s, data, size, "input.amc") == 0) {
        YSectorQuery q;
        s.GetYSectorFiltered(100, 100, &q);
    }
    return 0;
}
