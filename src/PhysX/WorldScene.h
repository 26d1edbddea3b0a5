// What the physics entities share to reach the SDK: the engine's vectors
// turned into the SDK's and back, and the SDK scene of the current world
// (the process-wide scene when the world has none).
#pragma once

#include "PhysX/PhysicsScene.h"

inline NxVec3 Nx(const V3D& v) {
    return NxVec3(v.x, v.y, v.z);
}

inline V3D Engine(const NxVec3& v) {
    return V3D(v.x, v.y, v.z);
}

// The current world's scene manager, or null without a world or a manager.
cPhysicsScene* WorldPhysicsManager();

NxScene* SceneOfWorld();
