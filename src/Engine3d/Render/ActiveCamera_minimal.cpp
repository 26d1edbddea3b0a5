// Minimal active camera (see ActiveCamera.h).
#include "Engine3d/Render/ActiveCamera.h"

namespace {
CModelCamera* g_camera = nullptr;
int g_shapes = 0;
} // namespace

void SetActiveCamera(CModelCamera* camera) {
    g_camera = camera;
}

CModelCamera* GetActiveCamera() {
    return g_camera;
}

bool ProjectToScreen(const V3D& point, float* x, float* y) {
    if (x)
        *x = 0.0f;
    if (y)
        *y = 0.0f;
    (void)point;
    return g_camera != nullptr;
}

void DrawWireSphere(const V3D&, float, int, int, unsigned) {
    ++g_shapes;
}

void DrawLine3D(const V3D&, const V3D&, unsigned) {
    ++g_shapes;
}

int GetDebugShapeCount() {
    return g_shapes;
}
