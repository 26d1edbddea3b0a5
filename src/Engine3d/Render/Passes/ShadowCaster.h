// Which triangles of a mesh can cast a visible shadow from a light: the
// triangle test the shadow-caster meshes are built from. The light's reach
// and the map's segment test are handed in, so the test runs on any thread
// that may query the map collision.
#pragma once

#include "Global/Math/Vector.h"

#include <vector>

struct ShadowCasterQuery {
    V3D lightPosition;
    V3D lightDirection; // orthographic lights cast along it
    bool orthographic = false;
    // Whether the light reaches the sphere; null reaches everything.
    bool (*reaches)(const V3D& centre, float radius, void* user) = nullptr;
    // Whether the map blocks the segment a..b; null blocks nothing.
    bool (*blocked)(const V3D& a, const V3D& b, void* user) = nullptr;
    void* user = nullptr;
};

struct ShadowCasterRecord {
    bool keep = false;
    bool outOfReach = false;
    bool occluded = false;
    float nearest = 3.402823466e+38f;
    float farthest = -3.402823466e+38f;
};

// Tests one shadow-casting triangle. With occluderRay strictly between 0 and
// 1 a triangle whose corners are all hidden from the light is sampled on a
// grid from 2000 units down, the step times occluderRay, until a point sees
// the light or the step is 5 or less (occluded). `steps` (optional) receives
// the grid steps sampled.
ShadowCasterRecord TestShadowCasterCorners(const V3D corners[3], const ShadowCasterQuery& query, float occluderRay,
                                           std::vector<float>* steps = nullptr);

class CMallaTri;
class CLuz;

// A new mesh of the triangles of `mesh` that can cast a visible shadow from
// `light` (flag bit 0 added), or null when none can. The triangles are tested
// on the map collision's segment-query workers. One call at a time: a call
// while another runs answers null with a log line.
CMallaTri* BuildShadowCasterMesh(CMallaTri* mesh, CLuz* light, int* firstCount, int* occludedCount,
                                 int* outOfReachCount, float* minDistance, float* maxDistance);
// The job of one triangle index of the running build.
void TestShadowCasterTriangle(int triangle);
// The map build's lit-triangle cut over BuildShadowCasterMesh.
CMallaTri* ShadowCasterLitTriangles(CMallaTri* mesh, CLuz* light, float* nearest, float* farthest);
