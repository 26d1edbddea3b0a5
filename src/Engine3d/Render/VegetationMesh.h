// Vegetation meshes as the scene layer asks for them: the render passes
// rebuild a tree node's triangle mesh into leaf cards and set grass blades on
// the ground under grass points. The builders live in the passes above and
// are reached through hooks; without them trees keep their mesh and no blade
// is placed.
//
// The triangle mesh class lives in the scene layer above; this layer only
// passes it through. A null result means no new mesh: the caller keeps its own.
#pragma once

#include "Global/Math/Vector.h"

class CMallaTri;
class CMaterial;

struct VegetationBuilderHooks {
    CMallaTri* (*buildMesh)(CMallaTri* mesh, bool billboard, bool randomRotated, float aoMult,
                            bool keepTree) = nullptr;
    bool (*placeBlade)(float x, float y, float z, CMaterial* material, const V3D& normal, float scale,
                       CMallaTri* mesh, bool singleTriangle) = nullptr;
    bool (*placeBladeInGroup)(float x, float y, float z, CMaterial* material, const V3D& normal, float scale,
                              CMallaTri** meshes, int meshCount, bool singleTriangle) = nullptr;
};
void SetVegetationBuilderHooks(const VegetationBuilderHooks& hooks);

CMallaTri* BuildSceneVegetationMesh(CMallaTri* mesh, bool billboard, bool randomRotated, float aoMult,
                                    bool keepTree);
// One blade of the material on the ground under the point; false without ground.
bool PlaceSceneGrassBlade(const V3D& point, CMaterial* material, CMallaTri* mesh);
// The same into meshes[group of the ground face] (the face's sector).
bool PlaceSceneGrassBladeInGroup(const V3D& point, CMaterial* material, CMallaTri** meshes, int meshCount);
