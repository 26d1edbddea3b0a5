// The map build: turns the level scene into the triangle meshes that the world
// mesh set makes its device meshes from.
//
// Options live in the level folder's "BuildMap.ini" (section "BuildMap"). The
// collected meshes are kept in "BuildMap.mpc", a "ZDAT"-compressed chunk file
// keyed by the CRC-32 of the scene file: while the scene is unchanged a mesh
// file rebuild skips the collection. The request variable `RebuildWorldMesh`
// (0 none, 1 with the options, 2 everything on) lives until the next world
// mesh construction. Steps whose owners are not built (grass, light cut,
// multitexture split, light sampling, occlusion) go through their owners'
// calls. Every file here is written through a temporary file and a rename.
// Main thread only.
#pragma once

#include "Global/Name.h"

#include <cstdint>
#include <vector>

class CMallaTri;
class CMaterial;
class cChunkStream;

enum : uint32_t {
    MAPBUILD_SHADOWS = 0x1,
    MAPBUILD_VEGETATION = 0x2,
    MAPBUILD_OCCLUSION = 0x4,
    MAPBUILD_MULTITEXTURE = 0x8,
    MAPBUILD_VCOLOR_ILUM = 0x10,
};

constexpr int kMapBuildGroupNames = 32;
constexpr int kMapBuildMaxEntries = 4096;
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

// One collected mesh. The entry owns its triangle mesh.
struct sMapBuildEntry {
    uint32_t passMask = 0;
    uint32_t nodeFlags = 0;
    int32_t sector = 0;
    int32_t layer = 0;
    CMaterial* extra1 = nullptr;
    CMaterial* extra2 = nullptr;
    CMallaTri* mesh = nullptr;
    CName name;
    int32_t group = 0;
};

// The build list: at most kMapBuildMaxEntries entries.
class CSceneMeshList {
public:
    CSceneMeshList() { entries.reserve(kMapBuildMaxEntries); }
    ~CSceneMeshList() { Clear(); }
    CSceneMeshList(const CSceneMeshList&) = delete;
    CSceneMeshList& operator=(const CSceneMeshList&) = delete;

    // False, with a log line and the mesh deleted, once the list is full.
    bool Push(sMapBuildEntry&& entry);
    // Drops the entries whose triangle mesh was removed.
    void Compact();
    void Clear();
    int Count() const { return int(entries.size()); }

    std::vector<sMapBuildEntry> entries;
};

// The materials of a build: each holds one reference taken by the build.
typedef std::vector<CMaterial*> MapBuildMaterials;
// Drops the build's reference from each material (deleting those no
// longer held) and empties the list.
void DropMaterials(MapBuildMaterials* list);

// The chunk "MLST": materials, extra materials (name and shader type) and
// every entry. Reading is bounded by what the stream holds; false on damage.
int WriteSceneMaterialList(cChunkStream* s, const CSceneMeshList& list, const MapBuildMaterials& materials,
                           const MapBuildMaterials& extras);
bool ReadSceneMaterialList(cChunkStream* s, CSceneMeshList* list, MapBuildMaterials* materials,
                           MapBuildMaterials* extras);

void PrepareMapBuildSettings(const char* levelPath);
int ReadMapBuildSettings();
// Saved only when a value differs from the file's.
int WriteMapBuildSettings();

// zlib's CRC-32 of the whole file; false when it cannot be read.
bool SceneFileCrc(const char* path, uint32_t* crc);

bool ReadBuildCache(CSceneMeshList* list, MapBuildMaterials* materials, MapBuildMaterials* extras,
                    const char* levelPath, sMapBuildParams* params);
int WriteBuildCache(const CSceneMeshList& list, const MapBuildMaterials& materials, const MapBuildMaterials& extras,
                    const char* levelPath, const sMapBuildParams& params);
// False when the level scene cannot be loaded.
bool BuildMapMeshes(CSceneMeshList* list, MapBuildMaterials* materials, MapBuildMaterials* extras,
                    const char* levelPath, sMapBuildParams* params);
bool SnapDecalTriangle(CMallaTri* mesh, int triangle, const CSceneMeshList& list);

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
};
MapBuildHooks& GetMapBuildHooks();

// The camera sector the last "BuildMap" found, kept for the light-map tools.
int MapBuildOneSector();
