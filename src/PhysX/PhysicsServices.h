// Physics as the application shell sees it: the surface table, the SDK and
// cooking library, the level's physics scene and its collision.
//
// Minimal until the physics subsystem is built: no simulation; the calls
// keep whether each part exists and are noted in the log as "minimal: <call>".
#pragma once

bool InitSurfaceTable();
void DoneSurfaceTable();
bool InitPhysics();
void ShutdownPhysics();
// The SDK object; null before InitPhysics.
void* GetPhysicsSDK();
bool CreatePhysicsScene();
void ReleasePhysicsScene();
bool HasPhysicsScene();

class cPhysicsManager {
public:
    bool LoadLevelPhysics(void* sdk, const char* levelName);
};
cPhysicsManager* GetPhysicsManager();
