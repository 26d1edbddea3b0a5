// Fuzz targets: the world mesh file ".msh" (FUZZ_BUILD_CACHE unset) and the
// map build's cache "BuildMap.mpc" (FUZZ_BUILD_CACHE=1), read from a scratch
// file. A read that succeeds is written again and must read back to the same
// bytes; a failed read leaves nothing behind. With FUZZ_WRITE_SEEDS=<folder>
// the target writes seeds made by the readers' own writers.
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

const char* const kLevel = "Map3D.m3d";

CornerRecord Corner(float x, float y) {
    CornerRecord c;
    std::memset(&c, 0, sizeof(c));
    c.position[0] = x;
    c.position[1] = y;
    c.normal[2] = 1.0f;
    return c;
}

CMallaTri* Mesh(CMaterial* material, float at) {
    CMallaTri* m = new CMallaTri();
    for (int t = 0; t < 3; ++t)
        m->AddTriangle(Corner(at, float(t)), Corner(at + 1, float(t)), Corner(at, float(t) + 1), material, 0);
    return m;
}

#ifndef FUZZ_BUILD_CACHE
bool ReadMsh(CWorldMeshSet* set, const char* path) {
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return false;
    const int result = set->ReadMeshStream(&s);
    s.Close();
    return result == 0;
}
#endif

bool WriteMsh(CWorldMeshSet* set, const char* path) {
    cChunkStream s;
    if (s.Open(path, "wb") != 0)
        return false;
    set->WriteMeshStream(&s);
    const bool ok = s.GetStatus() == 0;
    return s.Close() == 0 && ok;
}

void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    CMaterial* material = new CMaterial();
    GetGlobalMaterialList().Add(material);
    CMapPartList list;
    list.Reserve(kMapPartsReserve);
    // Light-mapped parts point at both images of a page, by position in the list.
    MapBuildMaterials materials = {material},
                      lightmaps = {CreateLightmapMaterial("Levels/T/Map/Page0.LMAP1.tga", 1),
                                   CreateLightmapMaterial("Levels/T/Map/Page0.LMAP2.tga", 2)};
    for (int i = 0; i < 3; ++i) {
        sMapPart* e = new sMapPart();
        e->mesh = Mesh(material, float(i) * 4);
        e->name = i == 2 ? "Tower (+lod)" : "Floor";
        e->lightNumber = i == 1 ? 1 : 0;
        e->passBits = i == 1 ? 2048u : 2u;
        e->sector = -1;
        if (i != 1) {
            e->lightmap1 = lightmaps[0];
            e->lightmap2 = i == 2 ? lightmaps[1] : nullptr;
        }
        list.Append(e);
    }
    sMapBuildParams params;
    params.sceneCrc = 0x1234u;
    params.flags = MAPBUILD_SHADOWS;
    params.groupCount = 2;
    params.groupNames[1] = "Spot01";
    WriteBuildCache(list, materials, lightmaps, kLevel, params);
    std::rename("BuildMap.mpc", "cache.mpc");

    CWorldMeshSet set;
    set.groups.resize(2);
    set.groups[1].name = "Spot01";
    for (int i = 0; i < 3; ++i) {
        CMallaTri* tri = Mesh(material, float(i) * 4);
        CWorldMesh* m = new CWorldMesh();
        m->name = i == 2 ? "Tower (+lod)" : "Floor";
        m->mesh = new CMallaD3D();
        m->mesh->BuildFromTriangleMesh(tri, 0, 0, nullptr, 0);
        delete tri;
        set.groups[size_t(i == 1)].meshes.push_back(m);
    }
    ++material->refCount;
    set.materials.push_back(material);
    set.buildFlags = MAPBUILD_SHADOWS;
    WriteMsh(&set, "world.msh");
    DropMaterials(&materials);
    DropMaterials(&lightmaps);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    if (!EnterFuzzScratch())
        std::abort();
    LoadPackFile("NoData", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef FUZZ_BUILD_CACHE
    const char* input = "BuildMap.mpc";
#else
    const char* input = "input.msh";
#endif
    if (!WriteInput(input, data, size))
        return 0;
#ifdef FUZZ_BUILD_CACHE
    CMapPartList list;
    MapBuildMaterials materials, extras;
    sMapBuildParams params;
    params.sceneCrc = 0x1234u;
    if (!ReadBuildCache(&list, &materials, &extras, kLevel, &params)) {
        if (list.Count() != 0 || !materials.empty() || !extras.empty())
            std::abort();
        return 0;
    }
    if (WriteBuildCache(list, materials, extras, kLevel, params) != 0)
        std::abort();
    const std::vector<uint8_t> first = ReadFuzzFile("BuildMap.mpc");
    CMapPartList again;
    MapBuildMaterials m2, e2;
    sMapBuildParams p2;
    p2.sceneCrc = params.sceneCrc;
    if (!ReadBuildCache(&again, &m2, &e2, kLevel, &p2) || again.Count() != list.Count())
        std::abort();
    if (WriteBuildCache(again, m2, e2, kLevel, p2) != 0 || ReadFuzzFile("BuildMap.mpc") != first)
        std::abort();
    DropMaterials(&materials);
    DropMaterials(&extras);
    DropMaterials(&m2);
    DropMaterials(&e2);
#else
    CWorldMeshSet set;
    if (!ReadMsh(&set, input)) {
        if (!set.groups.empty() || !set.materials.empty())
            std::abort();
        return 0;
    }
    CWorldMeshSet again;
    if (!WriteMsh(&set, "again.msh") || !ReadMsh(&again, "again.msh") || !WriteMsh(&again, "third.msh"))
        std::abort();
    if (ReadFuzzFile("again.msh") != ReadFuzzFile("third.msh"))
        std::abort();
#endif
    return 0;
}
