// Minimal physics services: the surface table is a flag, the scene is made
// with the engine's gravity and nothing else, level loads do nothing.
#include "PhysX/PhysicsServices.h"

#include "Main/Debug/DebugOutput.h"

namespace {
// Runs the life cycle of one physics scene: creation releases the old scene, asks the SDK for a
// new one and publishes it with SetPhysicsScene, and the other calls find it through
// GetPhysicsScene. The surface table calls flip a flag, and loading level physics reports success
// without reading its arguments.
bool g_surfaces = false;
void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}
} // namespace

bool InitSurfaceTable() {
    Note("InitSurfaceTable");
    g_surfaces = true;
    return true;
}
void DoneSurfaceTable() {
    Note("DoneSurfaceTable");
    g_surfaces = false;
}
bool CreatePhysicsScene() {
    Note("CreatePhysicsScene");
    // The old scene goes before the SDK is checked, so a failed creation leaves no scene set.
    ReleasePhysicsScene();
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (!sdk)
        return false;
    NxSceneDesc desc;
    desc.gravity = NxVec3(0, -980, 0);
    desc.simType = NX_SIMULATION_SW;
    NxScene* scene = sdk->createScene(desc);
    if (!scene) {
        DebugPrintf("ERROR : CreatePhysicsScene: the physics scene could not be created\n");
        return false;
    }
    SetPhysicsScene(scene);
    return true;
}
void ReleasePhysicsScene() {
    NxScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    Note("ReleasePhysicsScene");
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->releaseScene(*scene);
    // With the pointer cleared, a second release returns early. A pending fetch belonged to the
    // released scene, so its flag is cleared too.
    SetPhysicsScene(nullptr);
    SetPhysicsFetchPending(false);
}
bool HasPhysicsScene() {
    return GetPhysicsScene() != nullptr;
}

bool cPhysicsManager::LoadLevelPhysics(NxPhysicsSDK*, const char*) {
    Note("LoadLevelPhysics");
    return true;
}

cPhysicsManager* GetPhysicsManager() {
    static cPhysicsManager manager;
    return &manager;
}
