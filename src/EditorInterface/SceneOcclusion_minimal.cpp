// Minimal ambient occlusion of the light-map tools (see SceneOcclusion.h).
#include "EditorInterface/SceneOcclusion.h"

void LoadSceneAmbientOcclusion(CSceneMeshList*, int, float, float) {}

uint32_t SceneRayCounter() {
    return 0;
}
