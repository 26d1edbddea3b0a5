// Small geometric and visibility questions the script library and the visual
// effects ask of the particle system, and the runtime's maintenance calls.
// Only the triangle tests compute; the rest hand their arguments to the
// render core, the map collision, the world or the particle runtime.
#pragma once

#include "Engine3d/Engine/SceneInfo.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class CModeloHandle;

namespace PS {
// Edges count as inside, and a point on an edge's line only between its
// ends; the test runs on the 3D vectors as they are.
bool PointInTriangle(const V3D& p, const V3D& t0, const V3D& t1, const V3D& t2);
bool PointInTriangleByValue(V3D p, V3D t0, V3D t1, V3D t2);
// A segment lying in the triangle's plane misses it.
bool IntersectSegmentTriangle(const V3D& s0, const V3D& s1, const V3D& t0, const V3D& t1, const V3D& t2,
                              V3D* point, V3D* normal);
} // namespace PS
// Against the current camera's view volume.
bool CheckSphereVisibility(const V3D& centre, float radius);
bool CheckLineVisibility(const V3D& a, const V3D& b);
// The particle pools' report, to the debug log only.
void PS_PoolInfo();
// The highest floor triangle strictly between the two heights at (x, z) in
// the running level's map collision; the option picks the alternative
// exclusion (the level's scene and model faces left out).
bool FloorHeightAt(float x, float z, float lowest, float highest, float* height, int* surface, bool alternative);
bool IsBoxAroundPointVisible(const V3D& centre, const V3D& halfSize);
// The world's line test against hittable entities.
bool LineHitsEntity(const V3D& from, const V3D& to, V3D* hit);
// Live systems keep their pools across the restart.
void RestartParticleSystem();
void SetParticleFrameTime(float dt);
// RadiansToDegrees comes with the scene information.
// With the model's node matrices brought up to its current animation state:
// when the node carries a light, its world matrix and its colour times its
// intensity (four floats), each output optional; false otherwise.
bool GetModelNodeLight(CModeloHandle* model, int node, M4D* matrix, float* colour);
