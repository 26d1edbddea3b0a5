// Minimal scene controller; the preset managers' teardown order.
#include "Entities/Camera/ScenePresets.h"

CSceneController* GetActiveSceneController() {
    return nullptr;
}

void DeletePresetManagers() {
    DeleteEnvironmentPresetManager();
    DeleteSectorPresetManager();
}
