// Scene control and presets as the frame driver sees them: the scripted
// scene controller (updated while active), then the sector presets, then the
// environment presets (created on first use, updated every frame, deleted
// when the world clears its level).
#pragma once

#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/SceneController.h"
#include "Entities/Camera/SectorPresets.h"

// The world's teardown: the environment manager, then the sector presets.
void DeletePresetManagers();
