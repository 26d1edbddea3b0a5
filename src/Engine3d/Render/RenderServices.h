// What the render passes offer the rest of the render layer: material
// application, the shared 24-byte vertex batch and immediate 3D primitives
// (the world matrix is set with the camera state, CameraState.h).
//
// Minimal until the vertex-batch module is built: the batch is one dynamic
// buffer restarted at its start when full.
#pragma once

#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class CMaterial;
class CMapaMat;
class CTextura;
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

// The render core's state read by the 2D code.
struct RenderCoreState {
    bool draw2D = true;
};
RenderCoreState& GetRenderCoreState();

// While set, applied in place of any material asked for; ResetDrawState clears it.
extern CMaterial* ForcedMaterial;
// False for a null material. Through the installed pipeline, or straight on the state cache.
bool ApplyMaterial(CMaterial* material);
void ApplyMaterialStates(CMaterial* material);
void ApplyMaterialTexture(CMaterial* material);
// A missing layer binds no texture; a layer whose texture is missing or failed
// draws with the checkerboard.
void SetMaterialTextureStage(int stage, CMapaMat* layer);
// kind: 1 plain, 2 cube, 3 volume (address modes and filters in engine codes).
void SetTextureStage(int stage, IDirect3DTexture9* device, CTextura* texture, int kind, uint32_t u, uint32_t v,
                     uint32_t w, uint32_t filter, uint32_t mipFilter, uint32_t anisotropy);
// A frame index outside the layer's frames selects its base frame.
void SetTextureLayerFrame(CMapaMat* layer, int frame);
// What the texture manager above knows of a texture; unset: kind 1, mip levels
// from the device texture, failed without one.
struct LayerTextureFacts {
    int kind = 1;
    bool hasMipLevels = false;
    bool loadFailed = false;
};
void SetLayerTextureFactsSource(bool (*source)(CTextura* texture, LayerTextureFacts* out));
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
// The open batch's material and 2D shader (null when none is open).
void GetVertexBatchState(CMaterial** material, CGrafico2D_Shader** shader);
void AppendBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount);
inline void AddBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount) {
    AppendBatchTriangles(vertices, triangleCount);
}

void DrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);

// A default material for the 2D debug functions' temporary records.
CMaterial* Plain2DMaterial();

// Gaussian blur table of 13, 25, 77 or 169 taps (four floats per entry).
int ComputeGaussianTable(int samples, float width, float height, float* offsets, float* weights, float multiplier,
                         float deviation);
