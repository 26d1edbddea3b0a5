// The map build: turns the level scene into the triangle meshes that the world
// mesh set makes its device meshes from.
//
// Options live in the level folder's "BuildMap.ini" (section "BuildMap"). The
// collected meshes are kept in "BuildMap.mpc", a "ZDAT"-compressed chunk file
// keyed by the CRC-32 of the scene file: while the scene is unchanged a mesh
// file rebuild skips the collection. The request variable `RebuildWorldMesh`
// (0 none, 1 with the options, 2 everything on) lives until the next world
// mesh construction. Steps owned elsewhere (grass, light cut, multitexture
// split, light sampling, occlusion) go through their owners' calls or hooks. Every file here is written through a temporary file and a rename.
// Main thread only.
#pragma once

#include "Engine3d/Engine/MapParts.h"
#include "Global/Name.h"

#include <cstdint>

enum : uint32_t {
    MAPBUILD_SHADOWS = 0x1,
    MAPBUILD_VEGETATION = 0x2,
    MAPBUILD_OCCLUSION = 0x4,
    MAPBUILD_MULTITEXTURE = 0x8,
    MAPBUILD_VCOLOR_ILUM = 0x10,
};

constexpr int kMapBuildGroupNames = 32;
constexpr int kShadowSlices = 32;

struct sMapBuildSettings {
    char path[256] = {};
    int32_t occlusion = 0;
    int32_t vegetation = 1;
    int32_t shadowMesh = 0;
    int32_t multitexture = 1;
    int32_t vcolorIlum = 0;
    int32_t numRays = 1;
    float distRays = 800.0f;
    float resolution = 0.25f;
};
sMapBuildSettings& GetMapBuildSettings();
// `RebuildWorldMesh`: 0 no build, 1 with the options, 2 everything on.
int& MapBuildRequest();

struct sMapBuildParams {
    uint32_t sceneCrc = 0;
    uint32_t flags = 0;
    int32_t groupCount = 0;
    CName groupNames[kMapBuildGroupNames];
};

void PrepareMapBuildSettings(const char* levelPath);
int ReadMapBuildSettings();
// Saved only when a value differs from the file's.
int WriteMapBuildSettings();

// zlib's CRC-32 of the whole file; false when it cannot be read.
bool SceneFileCrc(const char* path, uint32_t* crc);

bool ReadBuildCache(CMapPartList* list, MapBuildMaterials* materials, MapBuildMaterials* lightmaps,
                    const char* levelPath, sMapBuildParams* params);
int WriteBuildCache(const CMapPartList& list, const MapBuildMaterials& materials, const MapBuildMaterials& lightmaps,
                    const char* levelPath, const sMapBuildParams& params);
// False when the level scene cannot be loaded.
bool BuildMapMeshes(CMapPartList* list, MapBuildMaterials* materials, MapBuildMaterials* lightmaps,
                    const char* levelPath, sMapBuildParams* params);
bool SnapDecalTriangle(CMallaTri* mesh, int triangle, const CMapPartList& list);

// The slice of a shadow cut: 0 when every cut lies at one distance, never
// above kShadowSlices − 1.
int ShadowSlice(float mid, float nearest, float farthest);

void BeginMapBuild();
// Reports the duration; false when the user chose to quit (the program then
// ends through the application's quit path with exit status −1).
bool EndMapBuild();
void BuildMapFromScript();

// What the build reaches in the layers above it, installed by the program.
struct MapBuildHooks {
    // Start and stop the collision-query workers; they also lower and restore
    // the main thread's priority. Unset, the build does that itself.
    void (*beginWorkers)() = nullptr;
    void (*endWorkers)() = nullptr;
    // Ends the program through its normal quit path with this exit status.
    void (*quit)(int exitCode) = nullptr;
    // The ambient-occlusion pass over the parts (option "occlusion") and the
    // count of rays it has cast. Unset, the step logs and is skipped.
    void (*ambientOcclusion)(CMapPartList* parts) = nullptr;
    uint32_t (*rayCounter)() = nullptr;
};
MapBuildHooks& GetMapBuildHooks();

// The camera sector the last "BuildMap" found, kept for the light-map tools.
int MapBuildOneSector();
