// Vegetation meshes: the render passes rebuild the triangle mesh of a tree or
// leaf node into the mesh they draw (billboards, random turns, ambient
// occlusion baked into the colours).
//
// The triangle mesh class lives in the scene layer above; this layer only
// passes it through. A null result means no new mesh: the caller keeps its own.
#pragma once

class CMallaTri;

CMallaTri* BuildVegetationMesh(CMallaTri* mesh, bool billboard, bool randomRotation, float aoFactor,
                               bool keepTriangles);
