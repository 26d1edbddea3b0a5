// Minimal physics services: existence flags only.
#include "PhysX/PhysicsServices.h"

#include "Main/Debug/DebugOutput.h"

namespace {
bool g_surfaces = false;
bool g_sdk = false;
bool g_scene = false;
int g_sdkObject = 0;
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
bool InitPhysics() {
    Note("InitPhysics");
    g_sdk = true;
    return true;
}
void ShutdownPhysics() {
    Note("ShutdownPhysics");
    g_sdk = false;
}
void* GetPhysicsSDK() {
    return g_sdk ? &g_sdkObject : nullptr;
}
bool CreatePhysicsScene() {
    Note("CreatePhysicsScene");
    g_scene = true;
    return true;
}
void ReleasePhysicsScene() {
    Note("ReleasePhysicsScene");
    g_scene = false;
}
bool HasPhysicsScene() {
    return g_scene;
}

bool cPhysicsManager::LoadLevelPhysics(void*, const char*) {
    Note("LoadLevelPhysics");
    return true;
}

cPhysicsManager* GetPhysicsManager() {
    static cPhysicsManager manager;
    return &manager;
}
