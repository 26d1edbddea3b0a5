// What the render passes offer the rest of the render layer: material
// application, the shared 24-byte vertex batch, immediate 3D primitives and
// the world matrix.
//
// Minimal until the material-application and vertex-batch modules are built:
// materials apply their texture, depth, bias and blending only; the batch is
// one dynamic buffer restarted at its start when full.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class CMaterial;
class CGrafico2D_Shader;
class CVertexBufferD3D;

// Position, ARGB colour, one texture coordinate.
struct Vertex2D {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(Vertex2D) == 24, "the shared batch's vertex is 24 bytes");
constexpr uint32_t kVertex2DFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t kSharedBatchVertices = 8192;

// The render core's state read by the material and 2D code.
struct RenderCoreState {
    CMaterial* overrideMaterial = nullptr;
    CMaterial* blendMaterial = nullptr;
    bool draw2D = true;
};
RenderCoreState& GetRenderCoreState();

void SetDepthBiasEnable(bool on);
void BindMaterialTexture(CMaterial* material);
void ApplyMaterialStates(CMaterial* material);
void ApplyMaterial(CMaterial* material);
// The device texture of a material's diffuse map (null without one).
IDirect3DTexture9* MaterialDiffuseTexture(CMaterial* material);
// A 1 x 1 white texture bound where a material has no texture.
IDirect3DTexture9* WhiteTexture();

bool CreateSharedVertexBuffer();
void ReleaseSharedVertexBuffer();
bool HasSharedVertexBuffer();
CVertexBufferD3D* SharedVertexBuffer();
void DrawVertexPrimitives(uint32_t kind, const Vertex2D* vertices, uint32_t primitiveCount);
bool BeginVertexBatch(CMaterial* material, CGrafico2D_Shader* shader);
void EndVertexBatch();
bool IsVertexBatchOpen();
void AppendBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount);
inline void AddBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount) {
    AppendBatchTriangles(vertices, triangleCount);
}

void SetWorldMatrix(const M4D& matrix);
void DrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);

// A default material for the 2D debug functions' temporary records.
CMaterial* Plain2DMaterial();

// Gaussian blur table of 13, 25, 77 or 169 taps (four floats per entry).
int ComputeGaussianTable(int samples, float width, float height, float* offsets, float* weights, float multiplier,
                         float deviation);
