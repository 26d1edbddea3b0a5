// The current world's physics scene (see WorldScene.h).
#include "PhysX/WorldScene.h"

#include "PhysX/Physics.h"
#include "World/World.h"

// Finds the physics scene through the current world on each call; SceneOfWorld falls back to
// GetPhysicsScene when that manager is null or has no scene.
cPhysicsScene* WorldPhysicsManager() {
    cWorld* world = GetWorld();
    return world ? world->GetPhysicsScene() : nullptr;
}

NxScene* SceneOfWorld() {
    cPhysicsScene* manager = WorldPhysicsManager();
    if (manager && manager->GetScene())
        return manager->GetScene();
    return GetPhysicsScene();
}
