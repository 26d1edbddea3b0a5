// The menu book's live picture of the player: while the item exists it owns
// the render state the level had (sky, wind, environment preset, particle
// switches), switches to the book's preset and asks the render device for a
// fresh picture whenever a watched render setting changes.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

class CEnviromentPreset;
class CLuz;
class CModeloHandle;
class CMundo;
class CNodo3D;
class CTextura;
class IDirect3DTexture9;

class cBookSceneScorer : public cScorerItem {
public:
    cBookSceneScorer();
    ~cBookSceneScorer() override;

    void Render(int layer) override;

    // The item's rectangle in normalised screen units (x0, y0, x1, y1).
    void ScreenRect(float out[4]) const;
    // The book picture (frame slot 23) grey under the mask over the item's
    // rectangle; false (nothing drawn) without the mask, the slot or its program.
    bool Composite();
    // Around a device reset: the mask goes and comes back.
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();

    enum { kModels = 11, kLights = 40, kRigLights = 12 };

    CTextura* mask = nullptr;
    IDirect3DTexture9* maskDevice = nullptr;
    // [0] the player, [1] the bramble prop; a model that did not load stays null.
    CModeloHandle* models[kModels] = {};
    CLuz* lights[kLights] = {};
    CNodo3D* lightNodes[kLights] = {};
    // The book's own world (current while the item exists).
    CMundo* world = nullptr;
    float cameraPosition[3] = {84499.02f, -180.79f, 7055.41f};
    float cameraRotation[4] = {0.012152f, 0.669693f, -0.001992f, 0.742536f};
    float cameraFov = 1.3962f;
    float cameraAngles[3] = {0, 0, 0};

    int savedNoWind = 0;
    int savedRenderSky = 0;
    char savedPreset[256] = "";
    // The present values of the variables the book's preset writes.
    CEnviromentPreset* savedValues = nullptr;
    bool stateSaved = false;
    int lastSettings[4] = {0, 0, 0, 0};

private:
    void EnterSceneState();
    void LeaveSceneState();
    void LoadScene();
    void BuildLightRig();
    void HideEquipment();
    void PlaceCamera();
    void UnloadScene();
    // The pose refresh, the camera at 16:9 and the lights from their nodes.
    void KeepSceneCurrent();
    void ReadSettings(int out[4]) const;
    void AcquireMask();
    void ReleaseMask();
};

// Called by the render device before a reset and after its objects are
// made again; nothing without a current book scene.
void BookScene_InvalidateDeviceObjects();
void BookScene_RestoreDeviceObjects();

// The current book scene (null when none).
cBookSceneScorer* CurrentBookScene();
// "RenderThisFrameAldricOnBook".
int& RenderThisFrameAldricOnBook();
// Makes the "SceneInBook" preset when the manager lacks it.
void EnsureSceneInBookPreset();
