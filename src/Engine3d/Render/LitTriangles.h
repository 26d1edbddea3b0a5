// The part of a triangle mesh that a light reaches, as the light passes cut
// it for shadow and precalculation work.
//
// Minimal until the shadow code of the render passes is built: no light
// reaches anything. The mesh and light classes live in the scene layer above;
// this layer only passes them through.
#pragma once

class CMallaTri;
class CLuz;

// A new mesh (the caller's to delete) with the reached triangles, and their nearest and farthest
// distance from the light (each out may be null); null when nothing is reached.
CMallaTri* ComputeLitTriangles(const CMallaTri* mesh, const CLuz* light, float* nearest, float* farthest);
