// The active camera (see ActiveCamera.h).
#include "Engine3d/Render/ActiveCamera.h"

namespace {
// Stores the camera pointer without owning it and runs the hook after the store, so a hook that
// calls GetActiveCamera sees the new camera.
CModelCamera* g_camera = nullptr;
void (*g_worldHook)(CModelCamera*) = nullptr;
} // namespace

void SetActiveCamera(CModelCamera* camera) {
    if (!camera && !g_camera)
        return;
    g_camera = camera;
    if (g_worldHook)
        g_worldHook(camera);
}

void SetActiveCameraWorldHook(void (*hook)(CModelCamera* camera)) {
    g_worldHook = hook;
}

CModelCamera* GetActiveCamera() {
    return g_camera;
}
