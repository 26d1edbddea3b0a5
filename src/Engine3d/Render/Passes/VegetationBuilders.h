// Load-time builders of the vegetation pass's meshes: leaf cards grown from a
// tree mesh's marked vertices and grass blades set on the ground under grass
// points. Each card vertex carries its root and the card's values; the
// vegetation programs spread the corners and turn them toward the camera.
#pragma once

#include "Global/Math/Vector.h"

class CMallaTri;
class CMaterial;

struct VegetationBuilderVars {
    float GrassCheckDistance = 300.0f;
    float LeafMinDistance = 100.0f;
    float GrassDefaultDensity = 0.65f;
    float GrassGridSize = 100.0f;
    float GrassNoiseSize = 75.0f;
};
VegetationBuilderVars& GetVegetationBuilderVars();

// A new mesh (the caller's) of the tree triangles (with keepTree) and one
// leaf card per occupied cell of `LeafMinDistance`.
CMallaTri* BuildVegetationMesh(CMallaTri* mesh, bool billboard, bool randomRotated, float aoMult, bool keepTree);

struct GrassGroundHit {
    float height = 0.0f;
    float light = 0.0f;
    int group = -1; // sector of the hit face; -1 for none
};
// The level's static collision straight down from yStart to yEnd at (x, z).
bool RayDownForGrass(float x, float z, float yStart, float yEnd, GrassGroundHit* out);

void BuildGrassBlade(float x, float y, float z, CMaterial* material, const V3D& normal, float scale, float lightValue,
                     CMallaTri* mesh, bool singleTriangle);
// False when no ground lies within `GrassCheckDistance` below the point.
bool PlaceGrassBlade(float x, float y, float z, CMaterial* material, const V3D& normal, float scale, CMallaTri* mesh,
                     bool singleTriangle);
// The blade goes to meshes[group]; false, adding nothing, without ground or
// when the group lies outside the table.
bool PlaceGrassBladeInGroup(float x, float y, float z, CMaterial* material, const V3D& normal, float scale,
                            CMallaTri** meshes, int meshCount, bool singleTriangle);
