// The light-map tools' ambient occlusion over a map build's mesh list, and
// the counter of the rays they cast (read around a map build).
//
// The mesh list lives in the scene layer above; it is only passed through.
// Minimal until the light-map tools are built: nothing is computed and no
// ray is cast.
#pragma once

#include <cstdint>

class CSceneMeshList;

void LoadSceneAmbientOcclusion(CSceneMeshList* list, int moreRays, float rayDistance, float resolution);
uint32_t SceneRayCounter();
