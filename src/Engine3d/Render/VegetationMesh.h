// Vegetation meshes: the render passes rebuild the triangle mesh of a tree or
// leaf node into the mesh they draw (billboards, random turns, ambient
// occlusion baked into the colours), and grass tufts are placed on the floor
// under grass points.
//
// The triangle mesh class lives in the scene layer above; this layer only
// passes it through. A null result means no new mesh: the caller keeps its own.
#pragma once

#include "Global/Math/Vector.h"

class CMallaTri;

CMallaTri* BuildVegetationMesh(CMallaTri* mesh, bool billboard, bool randomRotation, float aoFactor,
                               bool keepTriangles);

// One grass tuft of the material index on the floor under the point; false
// when there is no floor there.
bool AddGrassTuft(const V3D& point, int material, int a, float b, int c, float d, int e, CMallaTri* mesh);
// The same into per-sector meshes (entry sector + 1; entry 0 without a sector).
bool AddGrassTuftToSectors(const V3D& point, int material, CMallaTri** sectorMeshes, int meshCount);

namespace RT {
// The vegetation render effect's wind presets: eight slots, each null or a
// record from MemAlloc.
class CVegetation {
public:
    CVegetation() = default;
    ~CVegetation() { FreeWindPresets(); }
    CVegetation(const CVegetation&) = delete;
    CVegetation& operator=(const CVegetation&) = delete;
    bool FreeWindPresets();
    void* windPresets[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
} // namespace RT
