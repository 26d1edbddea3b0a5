// Virtual screen, aspect, 2D transform, projection and the 2D batch window.
#include "Engine3d/Render/Screen2D.h"

#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"

#include <cmath>

namespace {

// Holds the 2D drawing state in file-level variables: screen size, aspect factor, transform, batch
// window and shader slots. SetVirtualScreenSize derives the aspect factor, which
// GetAspectCorrection and then ProjectToViewport use to place 3D points on the screen. The
// variables have no locking, so they belong to one thread.
int g_width = 800, g_height = 600;
float g_invWidth = 1.0f / 800, g_invHeight = 1.0f / 600;
float g_aspect = 1.0f;
bool g_aspectSwitch = true;
M4D g_transform;
bool g_transformOn = false;
bool g_batching = false;
Batch2DState g_batch;
CGrafico2D_Shader* g_shaders[4] = {};

} // namespace

void SetVirtualScreenSize(int width, int height) {
    g_width = width;
    g_height = height;
    // A zero size gives an inverse of 0 instead of a division by zero.
    g_invWidth = width ? 1.0f / float(width) : 0;
    g_invHeight = height ? 1.0f / float(height) : 0;
    // The matrix is reset, but the flag that says whether a transform is active keeps its value.
    g_transform.SetIdentity();
    float camera = GetRenderVars().CameraAspectRatio;
    // For 1280 x 720 and a camera ratio of 4/3 this is 1.7778 / 1.3333, about 1.3333.
    g_aspect = height && camera > 0 ? (float(width) / float(height)) / camera : 1.0f;
}

void GetVirtualScreenSize(int* width, int* height) {
    if (width)
        *width = g_width;
    if (height)
        *height = g_height;
}

float GetAspectFactor() {
    return g_aspect;
}

bool& AspectSwitch() {
    return g_aspectSwitch;
}

// Gives 1 when no correction is wanted, and a fixed factor instead of the computed one when the
// switch is off.
float GetAspectCorrection(bool requested) {
    if (!requested)
        return 1.0f;
    return g_aspectSwitch ? g_aspect : 0.8333333f;
}

void Set2DTransform(const M4D& matrix) {
    g_transform = matrix;
    g_transformOn = true;
}

void Clear2DTransform() {
    g_transformOn = false;
}

bool Is2DTransformActive() {
    return g_transformOn;
}

const M4D& Get2DTransform() {
    return g_transform;
}

void Apply2DTransform(const M4D& m, V3D* points, int count) {
    for (int i = 0; i < count; ++i) {
        // Both inputs are copied first because the new x is written before y is computed from the
        // old x.
        float x = points[i].x, y = points[i].y;
        points[i].x = x * m.m[0] + y * m.m[4] + m.m[12];
        points[i].y = x * m.m[1] + y * m.m[5] + m.m[13];
    }
}

// Kinds 1 and 2 use separate groups of 2 and 3 vertices, and leftovers are dropped. In kinds 3 and
// 4 each vertex after the second adds a primitive. Seven vertices give 3, 2 and 5.
int PrimitiveCount(int kind, int n) {
    switch (kind) {
    case 1:
        return n / 2;
    case 2:
        return n / 3;
    case 3:
    case 4:
        return n >= 2 ? n - 2 : 0;
    default:
        return 0;
    }
}

// The outputs are written only on success, and either may be null.
int ProjectToViewport(const V3D& point, float* outX, float* outY, bool aspect) {
    if (!g_pRenderStateCache)
        return -1;
    const M4D& m = g_pRenderStateCache->Transform(RT_VIEWPROJ);
    float w = point.x * m.m[3] + point.y * m.m[7] + point.z * m.m[11] + m.m[15];
    // w = 0 (or a non-number) would pass infinities on as positions.
    if (!std::isfinite(w) || w == 0)
        return -1;
    V3D p;
    TransformCoordProjective(&p, point, m);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return -1;
    if (p.z < 0.02f || p.z > 1 || std::fabs(p.x) > 1 || std::fabs(p.y) > 1)
        return -1;
    float x = p.x;
    // The correction follows the range test, so visibility is judged on the uncorrected x.
    if (aspect)
        x /= GetAspectCorrection(true);
    if (outX)
        *outX = (x + 1) * float(g_width) * 0.5f;
    // Y is flipped because the screen counts downwards: at 800 x 600, (0.5, 0.5) lands on (600,
    // 150).
    if (outY)
        *outY = (1 - p.y) * float(g_height) * 0.5f;
    return 0;
}

void Begin2DBatch() {
    g_batching = true;
}

void End2DBatch() {
    g_batching = false;
    // Forgetting the shader and materials makes the next window start with nothing to match
    // against.
    g_batch = Batch2DState();
    EndVertexBatch();
}

bool Is2DBatchingAllowed() {
    return g_batching;
}

Batch2DState& Get2DBatchState() {
    return g_batch;
}

CGrafico2D_Shader* GetGrafico2DShader(int index) {
    return index >= 0 && index < 4 ? g_shaders[index] : nullptr;
}

// Stores the pointer without taking ownership; an index outside 0 to 3 is ignored.
void SetGrafico2DShader(int index, CGrafico2D_Shader* shader) {
    if (index >= 0 && index < 4)
        g_shaders[index] = shader;
}

// A 480-high 16:9 screen is 853.33 wide, 213.33 more than 640, so half of that lies left of zero.
V3D GetWideScreenOrigin() {
    return V3D(-106.66666f, 0, 0);
}

V3D GetWideScreenSize() {
    return V3D(853.3333f, 480, 0);
}
