// The preset managers' teardown order.
#include "Entities/Camera/ScenePresets.h"

void DeletePresetManagers() {
    // A scene left running hands its presets back before they go.
    DeleteSceneController();
    DeleteEnvironmentPresetManager();
    DeleteSectorPresetManager();
}
