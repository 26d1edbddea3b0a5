// Debug displays of the scene graph: models, nodes, lights and portals drawn
// through the render device's debug shapes and 3D debug font while their
// settings are on. Nothing here changes the scene; name filters are wildcard
// patterns matched without regard to case, and an empty filter passes all.
#pragma once

#include "Global/Math/Matrix.h"

#include <string>

class CEscena;
class CModelo;

struct ModelDebugVars {
    int R_ShowModelBox = 0;
    int R_ShowModelPos = 0;
    int R_ShowModelSector = 0;
    int R_ShowLocalBox = 0;
    int R_ShowLBoxPath = 0;
    int R_ShowLBoxMTr = 0;
    int R_ShowLBoxMin = 0;
    int R_ShowLBoxMax = 0;
    int R_ShowLBoxDepth = 0;
    int R_ShowLights = 0;
    int R_ShowNodeFX = 0;
    int R_ShowModelNotVis = 0;
};
ModelDebugVars& GetModelDebugVars();
const char* GetShowLBoxName();
const char* GetShowModelName();
bool SetShowLBoxName(const char* pattern);
bool SetShowModelName(const char* pattern);

bool IsModelDebugDisplayOn();
// The model display of every active model, while any model setting is on.
void DrawModelsDebug();
// The portals of the world's level scene, with "R_ShowPortals".
void DrawPortalsDebug();
// The same over one scene's portal nodes.
void DrawScenePortalsDebug(CEscena* scene);
// The model's node matrix with channel 0 placed at a fractional frame.
void GetNodeMatrixAtTime(M4D* out, CModelo* model, float time, int nodeIndex);
