// Map parts: the triangle meshes the map build cuts a level scene into (one
// per scene node with geometry, one grass mesh per sector, one shadow mesh
// per shadow-casting light), the list that owns them and their "MLST" chunk
// in "BuildMap.mpc", which also holds the level's materials and the
// light-map materials the parts point at.
//
// The light-map tools above rewrite and annotate the parts (light-mapped
// meshes, per-corner ambient occlusion in channel 1). Main thread only.
#pragma once

#include "Global/Name.h"

#include <cstdint>
#include <vector>

class CMallaTri;
class CMaterial;
class cChunkStream;

// The map build's part list; its grass and shadow lists are smaller.
constexpr int kMapPartsReserve = 4096;
constexpr int kMapPartsGrassReserve = 512;
constexpr int kMapPartsShadowReserve = 2048;

// One part. The record owns its mesh and name, not its light-map materials.
struct sMapPart {
    sMapPart() = default;
    ~sMapPart();
    sMapPart(const sMapPart&) = delete;
    sMapPart& operator=(const sMapPart&) = delete;

    uint32_t passBits = 0;  // the source node's render passes; 8 grass, 2048 a light's shadow mesh
    uint32_t nodeFlags = 0; // the source node's flag word, 0 for grass
    int32_t sector = 0;     // -1 for none
    int32_t reserved = 0;   // not stored in "MLST"
    CMaterial* lightmap1 = nullptr;
    CMaterial* lightmap2 = nullptr;
    CMallaTri* mesh = nullptr;
    CName name;
    int32_t lightNumber = 0; // shadow meshes: the running number of their light
};

// A plain array of materials with a count. The array's entries each hold one
// reference (see DropMaterials).
typedef std::vector<CMaterial*> MapBuildMaterials;
// Drops each material's reference, deleting those that only the material
// list itself still holds, and empties the array.
void DropMaterials(MapBuildMaterials* list);

class CMapPartList {
public:
    CMapPartList() = default;
    ~CMapPartList() { Clear(); }
    CMapPartList(const CMapPartList&) = delete;
    CMapPartList& operator=(const CMapPartList&) = delete;

    // A capacity of n (0 leaves the list as it is). Parts already held stay
    // while they fit; the rest are deleted with a log line.
    void Reserve(int n);
    // Takes the part. A full list logs, deletes the part and answers false.
    bool Append(sMapPart* part);
    // A new part with the source's numbers, materials and a copy of its name;
    // with takeMesh the new part takes the source's mesh. Null when full.
    sMapPart* AppendCopy(sMapPart* source, bool takeMesh);
    // Deletes the parts without a mesh; the last part fills each hole, so the
    // order does not survive.
    void RemoveEmptyParts();
    void Clear();

    // The chunk "MLST": the materials, the light-map materials (name and
    // light-map number) and every part with its mesh body.
    int WriteSceneMaterialList(cChunkStream* s, const MapBuildMaterials& materials,
                               const MapBuildMaterials& lightmaps) const;
    // Replaces the list and both arrays; light-map names are completed from
    // levelPath. Reads within the chunk's counts and the stream's bytes: 0,
    // or -1 with a log line (the list and arrays then empty).
    int ReadSceneMaterialList(cChunkStream* s, MapBuildMaterials* materials, MapBuildMaterials* lightmaps,
                              const char* levelPath);

    int Count() const { return count; }
    int Capacity() const { return capacity; }
    sMapPart* operator[](int i) const { return parts[i]; }
    sMapPart* const* begin() const { return parts; }
    sMapPart* const* end() const { return parts + count; }

private:
    int count = 0;
    int capacity = 0;
    sMapPart** parts = nullptr;
};

// Parts merged per sector: slot 0 holds sector -1, slot k sector k - 1.
class CSectorPartTable {
public:
    explicit CSectorPartTable(int slots);
    ~CSectorPartTable();
    CSectorPartTable(const CSectorPartTable&) = delete;
    CSectorPartTable& operator=(const CSectorPartTable&) = delete;

    // Merges the part's mesh into the slot's part, made on first use with
    // the source's pass bits and light number. False for a slot outside the
    // table or a part without a mesh.
    bool MergeIntoSector(int index, const sMapPart* part);

    int Count() const { return count; }
    sMapPart* Slot(int index) const;

private:
    std::vector<sMapPart*> slots;
    int count = 0;
};

// A material carrying one light-map image: named after the image's file,
// the image as its first texture with that reference's light-map number (1
// or 2), flag word 12. Always a new material of the global list.
CMaterial* CreateLightmapMaterial(const char* path, int number);
