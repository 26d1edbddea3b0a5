// The 640 x 480 virtual screen every 2D position is given on, its aspect
// correction for wider displays, the optional 2D transform, the projection of
// 3D points onto it, the frame's 2D batch window and the four 2D shaders.
//
// Main thread state. Batching is allowed only between Begin2DBatch and
// End2DBatch; the 2D draw compares each draw with the batch state and opens a
// new vertex batch when the shader, material, override material or
// batchability changes.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CGrafico2D_Shader;
class CMaterial;

void SetVirtualScreenSize(int width, int height);
void GetVirtualScreenSize(int* width, int* height);
float GetAspectCorrection(bool requested);
bool& AspectSwitch();
float GetAspectFactor();

void Set2DTransform(const M4D& matrix);
void Clear2DTransform();
bool Is2DTransformActive();
const M4D& Get2DTransform();
// In place: x' = x m00 + y m10 + m30, y' = x m01 + y m11 + m31 (z untouched).
void Apply2DTransform(const M4D& matrix, V3D* points, int count);

int PrimitiveCount(int kind, int vertexCount);
// 0 on success with virtual-screen pixels; -1 behind, beyond, outside or not a number.
int ProjectToViewport(const V3D& point, float* x, float* y, bool aspect);

void Begin2DBatch();
void End2DBatch();
bool Is2DBatchingAllowed();

// The 2D draw's batch state.
struct Batch2DState {
    CGrafico2D_Shader* shader = nullptr;
    CMaterial* material = nullptr;
    CMaterial* overrideMaterial = nullptr;
    bool open = false;
    bool batchable = false;
};
Batch2DState& Get2DBatchState();

CGrafico2D_Shader* GetGrafico2DShader(int index);
void SetGrafico2DShader(int index, CGrafico2D_Shader* shader);

V3D GetWideScreenOrigin();
V3D GetWideScreenSize();
