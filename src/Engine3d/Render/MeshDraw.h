// Mesh drawing: one routine draws every mesh part of the scene.
//
// The scene layer above hands its parts and models over as plain records
// (sMeshPieceDraw, sModelRenderRecord), so this layer needs nothing of the
// mesh and model classes. DrawMeshNode draws one part through the installed
// render pipeline with its skinning palette, optional occlusion queries,
// material and transforms, and keeps the frame statistics; QueueMeshParts
// (MeshQueue.h) is how the scene hands over whole chains.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CMaterial;
class CVertexBufferD3D;
class CIndexBufferD3D;
class CTextura;

constexpr int kSkinPaletteBones = 38;
constexpr int kSkinPalettePoolSize = 4096;
// Bone matrices in 3 x 4 form: the transposed upper 3 x 4 of a 4 x 4 matrix.
struct SkinMatrix3x4 {
    float m[12];
};

// A part's skin record: its palettes of this frame and its occlusion slot.
struct sSkinEntry {
    SkinMatrix3x4* palette = nullptr;
    SkinMatrix3x4* previousPalette = nullptr;
    uint32_t paletteFrame = 0xFFFFFFFFu;
    int32_t queryIndex = -1;
    uint32_t queryFrame = 0xFFFFFFFFu;
};

// Part kinds the drawing tells apart.
enum : uint32_t { MESHPART_NO_PREVIOUS_PALETTE = 2048 };

struct sMeshPieceDraw {
    const sMeshPieceDraw* next = nullptr;
    uint32_t passMask = 0;
    CMaterial* material = nullptr;
    int vertexCount = 0;
    int triangleCount = 0;
    CVertexBufferD3D* vertexBuffer = nullptr;
    CIndexBufferD3D* indexBuffer = nullptr;
    uint32_t fvf = 0;
    uint32_t stride = 0;
    // The part's own fields.
    uint32_t kind = 0;
    uint8_t skinned = 0;
    int boneCount = 0;
    // Model skeleton indices of the part's bones (boneCount of them).
    const int16_t* boneIndices = nullptr;
    int32_t baseVertex = 0;
    int firstTriangle = 0;
    // Index of this part's skin entry in a model record.
    int skinIndex = 0;
    // The node matrix of a part drawn without a model.
    M4D nodeMatrix;
    // The part's bounding box in its own coordinates (the transparent sort
    // takes its centre).
    V3D boxMin, boxMax;
    // Used when there is no model record.
    mutable sSkinEntry defaultSkin;
    // Written by the pixel-count pass.
    mutable uint32_t pixelCount = 0;
    mutable uint32_t pixelCountFrame = 0xFFFFFFFFu;
};

// What the scene layer tells about the model being drawn.
struct sModelRenderRecord {
    void* model = nullptr;
    uint32_t renderFlags = 0;
    float fade = 1.0f;
    sSkinEntry* skins = nullptr;
    int skinCount = 0;
    M4D world;
    // The world matrix of the previous motion-blur frame (the current one when it missed frames).
    M4D previousWorld;
    float wrinkleWeights[4] = {0, 0, 0, 0};
    // The skeleton: the current and previous-frame bone matrices, boneCount of each.
    const M4D* bones = nullptr;
    const M4D* previousBones = nullptr;
    int boneCount = 0;
};

extern const sMeshPieceDraw* g_pCurrentMeshNode;
extern const sModelRenderRecord* g_pCurrentModelRecord;

// The palette pool, emptied with every frame (RenderCore_BeginFrame).
struct SkinPalettePoolState {
    SkinMatrix3x4 entries[kSkinPalettePoolSize];
    int used = 0;
    uint32_t lastOverflowFrame = 0xFFFFFFFFu;
    SkinMatrix3x4 temporaryA[kSkinPaletteBones];
    SkinMatrix3x4 temporaryB[kSkinPaletteBones];
};
SkinPalettePoolState& SkinPalettePool();

// Frame totals reset by the render device's frame.
extern uint32_t TriangleCount;
extern uint32_t VertexCount;

void PrepareSkinMatrices(const sMeshPieceDraw* part, const sModelRenderRecord* record, sSkinEntry* skin,
                         bool cached);
int DrawMeshNode(const sMeshPieceDraw* part, const sModelRenderRecord* record);
// Empties the palette pool, the occlusion model count and the last model.
void BeginMeshDrawFrame();

// The light pass the passes above set while they draw lit geometry.
struct LightPassState {
    void* currentLight = nullptr;
    int lightIndex = -1;
    int kind = 0;
    uint32_t shadowPassFlags = 0;
};
LightPassState& CurrentLightPass();

// The editor's material blink: parts whose material carries this shader block
// flicker for 24 frames.
void StartMaterialBlink(const void* shaderBlock);

// The rest of the family (no caller in the game; the tools and tests reach them).
int DrawIndexedUserMesh(const void* vertices, uint32_t fvf, uint32_t stride, int vertexCount, const uint16_t* indices,
                        int triangleCount, bool count);
int DrawIndexedMeshBuffers(const sMeshPieceDraw* part);
// The vertex format's code and stride come from the caller (the formats live above).
int DrawIndexedByKind(uint32_t fvf, uint32_t stride, CVertexBufferD3D* vb, CIndexBufferD3D* ib, int vertexCount,
                      int triangleCount);
int DrawIndexedByKindBuffers(uint32_t fvf, uint32_t stride, CVertexBufferD3D* vb, CIndexBufferD3D* ib,
                             int baseVertex, int vertexCount, int startIndex, int triangleCount);
// Keeps the light map and its mode (2 -> 5, 4 -> 6, others 4) for the passes that draw with it.
void SetLightMapTexture(CTextura* texture, int mode);
CTextura* GetLightMapTexture(int* mode);
bool PipelineAcceptPart(const sMeshPieceDraw* part);
void PipelineSetMaterial(CMaterial* material);
void PipelineSetObjectConstants(int boneCount, const float* bones);
void PipelineApplyTransforms();
void PipelineDrawIndexed(CVertexBufferD3D* vb, CIndexBufferD3D* ib, uint32_t fvf, uint32_t stride, int32_t baseVertex,
                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);
