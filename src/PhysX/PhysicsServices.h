// Physics as the application shell sees it: the surface table, the SDK and
// cooking library (PhysX/Physics.h), the level's physics scene and its
// collision.
//
// The surface table, the scene life cycle and the level collision are still
// minimal: the scene is created with the engine's gravity and released, with
// no timing or manager of its own yet; the calls are noted in the log as
// "minimal: <call>".
#pragma once

#include "PhysX/Physics.h"

bool InitSurfaceTable();
void DoneSurfaceTable();
// False (and nothing made) while the program runs without physics.
bool CreatePhysicsScene();
void ReleasePhysicsScene();
bool HasPhysicsScene();

class cPhysicsManager {
public:
    bool LoadLevelPhysics(NxPhysicsSDK* sdk, const char* levelName);
};
cPhysicsManager* GetPhysicsManager();
