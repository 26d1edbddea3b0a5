// The level's grass map: grass points (a position and a 1-based index into
// the grass material list, 0 for none) in a point grid, stored beside the
// level in "&U&DGrass.bin" with the names of the grass materials they used.
//
// The grass materials are the distinct presets of the "Grass" shader type
// among the loaded materials. Loading matches the file's names against the
// current ones from their "/map/" part on, without regard to case, so a
// level moved to another folder keeps its grass; points whose material is
// gone get 0 and grow nothing. A file holds at most 63 names. Main thread.
#pragma once

#include "Global/Math/Vector.h"

#include <functional>

class CEscena;
class CMallaD3D;
class CMallaTri;
class CMaterial;
class CPointGrid;
struct sGridPoint;

constexpr int kGrassMaxMaterials = 63;

struct GrassVars {
    int BuildGrassDraw = 0;
    float BuildGrassDrawDist = 0.0f;
};
GrassVars& GetGrassVars();

// Where the grass materials come from: by default the material shader
// presets of the "Grass" type; tools and tests may give their own list (a
// source without a count puts the presets back).
struct GrassPresetSource {
    int (*count)() = nullptr;                                   // presets of the type
    CMaterial* (*material)(int preset) = nullptr;               // first material sharing it
    void (*name)(int preset, char* buffer, int size) = nullptr; // "%s%s#%s" preset text
};
void SetGrassPresetSource(const GrassPresetSource& source);

// The path from the level path, the material list, and an empty grid of
// 1500 × 5000 × 1500 cells over the box.
void GrassInit(const char* levelPath, const V3D& boxMin, const V3D& boxMax);
bool LoadGrassMap();
// GrassInit over the current world's level box, then LoadGrassMap.
bool LoadLevelGrass(const char* levelPath);
// The scene whose own materials the grass points take (null: the first
// material of each preset), set while a level's map is built.
void SetGrassMaterialScene(const CEscena* scene);
// Written whole or not at all: a failed save keeps the previous file.
bool SaveGrassMap();
void GrassRelease();
void GrassBuildMaterialList();
void GrassFreeMaterialList();
int GrassMaterialIndex(const CMaterial* material);
int GrassMaterialCount();
const char* GrassMaterialName(int index);
const char* GrassPath();
CPointGrid* GrassGrid();

bool GrassFindInSphere(float x, float y, float z, float r, int capacity, sGridPoint** out, int* count);
void GrassRemoveIf(const std::function<bool(const sGridPoint&)>& predicate);
bool GrassInsertPoint(sGridPoint* point);
void GrassRemovePoint(sGridPoint* point);

// The painter's preview of the grass within r of the camera; r ≤ 0 only
// drops the previous one.
bool BuildGrassPreview(float r);
CMallaD3D* GrassPreviewMesh();

// Grass tufts for every point with a material into the per-sector meshes
// (entry sector + 1); true when any was added.
bool AddGrassToMeshes(CMallaTri** sectorMeshes, int meshCount);

void DrawGrassPoints(float r);
