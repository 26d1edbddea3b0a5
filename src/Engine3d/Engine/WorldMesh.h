// World meshes: the level's static geometry baked into device meshes, grouped
// into build groups (group 0 the map, further groups one light's shadow
// slices), each mesh tagged with its sector and its layer.
//
// The set is kept in "&U&D&N.msh" beside the level scene and rebuilt through
// the map build when that file is missing, older than the scene or than
// "BuildMap.mpc", made from another scene (its kept CRC differs), or
// damaged. Each frame the pre-test fills every group's visible list once
// by layer flags, sector visibility and view volume; every pass of the
// frame reuses it. Layers: a mesh named with "(+lod)" or
// "(+layer)" lands in the layer named by its name without the bracketed
// tags ("(+lod)" layers start hidden), any other in "_MapLayer0_". Limits:
// 127 sectors (128 layer tables), 32 layers per table, 32 groups and 4096
// meshes; what lies beyond is left out with a log line. Two holders can
// each own a set (A the level, B the HUD's book scene); the current holder's
// set is the one every free function works on. Main thread only.
#pragma once

#include "Engine3d/Engine/MapBuild.h"
#include "Global/Name.h"

#include <cstdint>
#include <vector>

class CLuz;
class CMallaD3D;
class CMundo;
class CMaterial;

constexpr int kWorldLayerTables = 128;
constexpr int kWorldLayers = 32;
constexpr int kWorldMeshGroups = 32;
constexpr int kWorldMeshMax = 4096;
constexpr int kWorldMeshFileVersion = 106;

struct sWorldMeshVars {
    int ShowWorldMeshes = 0;
    int ShowWorldLayers = 0;
    int WorldMeshesVis = 1;
    int WorldUseLayers = 1;
    int WorldSortMeshes = 0;
    int WorldUseShadowOpt = 1;
    int WorldMeshesExtens = 1;
};
sWorldMeshVars& GetWorldMeshVars();

class CWorldMesh {
public:
    CWorldMesh() = default;
    ~CWorldMesh();
    CWorldMesh(const CWorldMesh&) = delete;
    CWorldMesh& operator=(const CWorldMesh&) = delete;

    uint32_t passMask = 0;
    uint32_t nodeFlags = 0;
    int32_t sector = -1;
    int32_t layer = 0;
    CMaterial* extra1 = nullptr;
    CMaterial* extra2 = nullptr;
    CName name;
    CMallaD3D* mesh = nullptr; // owned, a single piece
    int32_t group = 0;
    int32_t index = 0;
};

struct CWorldMeshGroup {
    CName name;
    std::vector<CWorldMesh*> meshes;
    // Byte 0 sector + 1, byte 1 layer, byte 2 visible in the last pre-test.
    std::vector<uint32_t> keys;
    std::vector<CWorldMesh*> listA; // passed the last pre-test
    std::vector<CWorldMesh*> listB; // layer flag B set
    uint32_t passMask = 0;
};

struct CLayerEntry {
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    CName name;
    int32_t meshCount = 0;
    int32_t pixelCount = 0;
    int32_t pixelFrame = 0;
};

struct CLayerTable {
    int32_t meshCount = 0;
    int32_t layerCount = 0;
    CLayerEntry layers[kWorldLayers];
};

class CWorldMeshSet {
public:
    CWorldMeshSet() = default;
    ~CWorldMeshSet();
    CWorldMeshSet(const CWorldMeshSet&) = delete;
    CWorldMeshSet& operator=(const CWorldMeshSet&) = delete;

    // The construction from a level scene path: read or build, layers, keys
    // and device objects.
    void Construct(const char* levelPath);
    // 0, or −1 when a build is needed (missing, stale or damaged file).
    int ReadMeshFile();
    int WriteMeshFile();
    // Reads a mesh file body from an open stream; −1 on damage (the set is
    // then left empty).
    int ReadMeshStream(cChunkStream* s);
    void WriteMeshStream(cChunkStream* s);
    // The conversion half of the build; false when nothing could be collected.
    bool Build(bool requested);
    void BuildLayers();
    void AssignKeys();

    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();

    void PretestVisibility();
    bool IsWorldMeshVisible(const CWorldMesh* mesh);
    bool IsLayerVisible(int table, int layer) const;
    int FindWorldMeshGroup(const char* name) const;
    int GetLayerTableCount() const { return int(tables.size()); }
    // −1 gives the table of meshes without sector; null outside the tables.
    CLayerTable* GetLayerTable(int sector);
    uint32_t GetWorldBuildFlags() const { return buildFlags; }
    bool HasExtraMaterials() const { return !extras.empty(); }
    uint32_t GetGroupPassMask(int group);
    // Draws a group for the current pass; light is the light being drawn or
    // null. Returns the meshes drawn, kept in drawing order in lastDrawn.
    int RenderGroup(int group, CLuz* light);
    void DrawBoxes(int group);
    void DrawLayers();
    int MeshCount() const;

    CName name;
    std::vector<CWorldMeshGroup> groups;
    std::vector<CLayerTable> tables;
    MapBuildMaterials materials;
    MapBuildMaterials extras;
    uint32_t buildFlags = 0;
    // CRC of the scene file the set was built from, kept in the mesh file.
    uint32_t sceneCrc = 0;
    uint8_t flagA[kWorldLayerTables][kWorldLayers] = {};
    uint8_t flagB[kWorldLayerTables][kWorldLayers] = {};
    std::vector<CWorldMesh*> lastDrawn;

private:
    void Clear();
    void AddLayer(CWorldMesh* mesh, const char* layerName, uint8_t flag);
};

// The set of a world's level (the current world's when null).
CWorldMeshSet* LoadWorldMeshes(CMundo* world = nullptr);
void FreeWorldMeshes();
void SelectWorldMeshHolderA();
void SelectWorldMeshHolderB();
void InvalidateHolderAMeshes();
void RestoreCurrentWorldMeshes();
// The current holder's set, or null.
CWorldMeshSet* GetCurrentWorldMeshes();
void DrawWorldMeshesForPass();
void DrawWorldMeshesForLight(CLuz* light);
uint32_t GetWorldMeshGroupPassMask(int group);
void PretestWorldMeshes();
void DrawWorldMeshBoxes(int group);
void DrawWorldLayers();
// The world-query pass's pixel counts added up per layer (group 0's meshes
// counted this frame), and their table (with RP_WorldQuery 2).
void AccumulateLayerPixels();
void DrawLayerPixelStats();

// The layers of a sector's table (−1: meshes without sector), by index; the
// flags are the main view's (A) and the alternative set's (B).
int GetSectorLayerCount(int sector);
int FindSectorLayer(int sector, const char* name);
bool CopySectorLayerName(int sector, int layer, char* buffer, int size);
bool GetSectorLayerFlags(int sector, int layer, bool* main, bool* alternative);
bool SetSectorLayerFlags(int sector, int layer, bool main, bool alternative);
// The percentage of the viewport the layer's pixels covered in this frame's
// world-query pass; 0 when it was not counted this frame.
float GetSectorLayerCoverage(int sector, int layer);
// A sector is drawn while its base layer (layer 0) is on in the main view;
// false for a sector without layers.
bool SetSectorEnabled(int sector, bool on);
