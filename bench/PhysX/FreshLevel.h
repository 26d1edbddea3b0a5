// The sample level's cooked collision files, made fresh in the current
// (scratch) folder as a level load makes them: the sample data written, its
// first level's scene read and its map collision built. The files are then
// copied to "<folder>/Map". Nothing an earlier run left beside the source
// data is read. Returns how many files there are.
#pragma once

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Suelo.h"

#include <cstring>
#include <filesystem>
#include <string>

inline void QuietBenchLog(DebugChannel, const char*, void*) {}

// The map collision of a level scene of the written sample data, built as a
// level load builds it; none when the scene does not read.
inline CSuelo* BuildSampleMapCollision(const char* sceneFile) {
    CEscena* scene = LoadM3DScene(sceneFile);
    if (!scene)
        return nullptr;
    // the flags the scene reader's name pass gives collide tags
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strstr(n->GetName(), "(+collide"))
            n->flags |= 0x1000;
    CSuelo* map = new CSuelo();
    map->BuildFromScene(scene);
    delete scene;
    return map;
}

inline int CookSampleLevelInto(const char* folder) {
    namespace fs = std::filesystem;
    m3dw::WriteSampleData(".");
    SetDebugSink(&QuietBenchLog, nullptr);
    delete BuildSampleMapCollision("Levels/Menu/Map/Map3D.m3d");
    SetDebugSink(nullptr, nullptr);
    const fs::path map = fs::path(folder) / "Map";
    fs::create_directories(map);
    int found = 0;
    for (int n = 1; n <= 13; ++n) {
        const std::string name = "Map3D_" + std::to_string(n) + ".pxm";
        const fs::path cooked = fs::path("Levels/Menu/Map") / name;
        if (fs::exists(cooked)) {
            fs::copy_file(cooked, map / name, fs::copy_options::overwrite_existing);
            ++found;
        }
    }
    return found;
}
