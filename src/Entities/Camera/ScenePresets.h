// Scene control and presets as the frame driver sees them: the scripted
// scene controller (updated while active), then the sector presets, then the
// environment presets (created on first use, updated every frame, deleted
// when the world clears its level).
//
// The scene controller stays minimal until it is built: none is ever active.
#pragma once

#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/SectorPresets.h"

class CSceneController {
public:
    void Update() { ++updates; }
    int updates = 0;
};
// The active scene controller, or null.
CSceneController* GetActiveSceneController();

// The world's teardown: the environment manager, then the sector presets.
void DeletePresetManagers();
