// Minimal scene controller and preset managers.
#include "Entities/Camera/ScenePresets.h"

namespace {
CEnviromentManager* g_env = nullptr;
CSectorPresetManager* g_sector = nullptr;
} // namespace

CSceneController* GetActiveSceneController() {
    return nullptr;
}

CEnviromentManager* GetEnvironmentPresetManager() {
    if (!g_env)
        g_env = new CEnviromentManager;
    return g_env;
}

CSectorPresetManager* GetSectorPresetManager() {
    if (!g_sector)
        g_sector = new CSectorPresetManager;
    return g_sector;
}

void DeletePresetManagers() {
    delete g_env;
    g_env = nullptr;
    delete g_sector;
    g_sector = nullptr;
}
