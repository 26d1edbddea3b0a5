// Scene control and presets as the frame driver sees them: the scripted
// scene controller (updated while active) and the environment and sector
// preset managers (created on first use, updated every frame, deleted when
// the world clears its level).
//
// Minimal until cameras and presets are built: no scene controller is ever
// active; the managers count their updates.
#pragma once

class CSceneController {
public:
    void Update() { ++updates; }
    int updates = 0;
};
// The active scene controller, or null.
CSceneController* GetActiveSceneController();

class CEnviromentManager {
public:
    void UpdateEnvironmentPresets() { ++updates; }
    int updates = 0;
};

class CSectorPresetManager {
public:
    void UpdateSectorPresets() { ++updates; }
    int updates = 0;
};

CEnviromentManager* GetEnvironmentPresetManager();
CSectorPresetManager* GetSectorPresetManager();
void DeletePresetManagers();
