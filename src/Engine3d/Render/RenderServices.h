// What the render passes offer the rest of the render layer: material
// application, the two shared buffers of 24-byte vertices through which every
// immediate draw goes, the triangle batch inside them, and immediate 3D
// primitives (the world matrix is set with the camera state, CameraState.h).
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

// sr_vb: vertices per shared buffer, read when the buffers are made; 0 or
// less: no buffers, everything is drawn from memory and no batch opens.
struct SharedBatchVars {
    int sr_vb = 65536;
};
SharedBatchVars& GetSharedBatchVars();

// The two buffers and the write and batch positions (vertices).
struct SharedBatchState {
    CVertexBufferD3D* buffers[2] = {nullptr, nullptr};
    int current = 0;
    uint32_t capacity = 0;
    uint32_t writePosition = 0;
    uint32_t batchStart = 0;
    int depth = 0;
    CMaterial* material = nullptr;
    CGrafico2D_Shader* shader = nullptr;
};
const SharedBatchState& GetSharedBatchState();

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
// Whether draws with the material leave the same pixels on a fixed-point
// target in any order: blended, the destination kept whole (factor one) and
// the source weighed by the fragment alone, without writing depth. The
// saturated sums of such terms do not depend on their order.
bool MaterialDrawsInAnyOrder(const CMaterial* material);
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

// At device-object creation; released when the device state is reset.
bool CreateSharedVertexBuffers();
void ReleaseSharedVertexBuffers();
// End of every presented frame: back to the start, and (while frames are
// drawn) over to the other buffer.
void FlipSharedVertexBuffers();
// Buffer 0 exists.
bool HasSharedVertexBuffer();
// The current buffer.
CVertexBufferD3D* SharedVertexBuffer();
// kind: 1 line list, 2 triangle list, 3 strip, 4 fan. An open batch is drawn
// first and reopened after, so its triangles stay one run.
void DrawVertexPrimitives(uint32_t kind, const Vertex2D* vertices, uint32_t primitiveCount);
// False (nothing opened) without shared buffers or with a batch open.
bool BeginVertexBatch(CMaterial* material, CGrafico2D_Shader* shader);
void EndVertexBatch();
bool IsVertexBatchOpen();
// The open batch's material and 2D shader (null when none is open).
void GetVertexBatchState(CMaterial** material, CGrafico2D_Shader** shader);
// Whole triangles; a batch that outgrows the buffer is drawn in parts.
void AddBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount);

void DrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);

// A default material for the 2D debug functions' temporary records.
CMaterial* Plain2DMaterial();

// Gaussian blur table of 13, 25, 77 or 169 taps (four floats per entry).
int ComputeGaussianTable(int samples, float width, float height, float* offsets, float* weights, float multiplier,
                         float deviation);
