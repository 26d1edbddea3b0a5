// CMallaD3D: the drawable mesh, a chain of pieces built from a triangle mesh.
//
// The triangles are grouped by material and flags; a group is split when it
// passes 20480 triangles or, for skinned meshes, 38 bones, and each group
// becomes one piece with its own vertex format, 16-bit indices, material,
// bone palette, boxes and render-pass mask. The first piece is the node's
// object and owns the next. While the device objects exist every piece holds
// a static vertex and index buffer. The chain is saved as nested "MD3D"
// chunks inside compiled scene caches. Main thread only.
#pragma once

#include "Engine3d/Render/RenderPipeline.h" // the pass bits
#include "Engine3d/Engine/ListaVert/ListaVert.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Global/Math/Geometry.h"
#include "Global/Malloc2/Malloc2.h"

#include <cstdint>

class CIndexBufferD3D;
class CMallaD3D;
class CMallaTri;
class CMaterial;
class CVertexBufferD3D;
class cChunkStream;

enum : unsigned {
    MALLAD3D_TANGENTS = 0x2,
    MALLAD3D_POSITION_ONLY = 0x40,
    MALLAD3D_NO_WELD = 0x80,
};

enum {
    MALLAD3D_MAX_TRIANGLES = 20480,
    MALLAD3D_MAX_TRIANGLES_SKINNED = 20480,
    MALLAD3D_MAX_BONES = 38,
};

// The per-draw record of one piece as model node entries keep it.
class CMallaD3DInstance : public CMemAlloc<MEMORY_TYPE_CMallaD3D> {
public:
    explicit CMallaD3DInstance(CMallaD3D* owner) : mesh(owner) {}
    CMallaD3D* mesh;
    int32_t values[2] = {0, 0};
    int32_t slots[2] = {-1, -1};
    int32_t last = 0;
};

// "R_UseSkin" and "R_UseSkinCache" (the render pipeline's settings).
int UseSkinningSetting();
int UseSkinCacheSetting();

// The material facts the build reads.
int MaterialVertexFormat(const CMaterial* material, bool skinned, bool hasChannel3, bool hasChannel4);
uint32_t MaterialChannelMask(int shaderType);
bool MaterialAlphaFromChannel2(int shaderType);
uint32_t MaterialPassMask(const CMaterial* material);

class CMallaD3D : public IObjeto3D, public CMemAlloc<MEMORY_TYPE_CMallaD3D> {
public:
    CMallaD3D();
    ~CMallaD3D() override;

    void BuildFromTriangleMesh(CMallaTri* mesh, unsigned flags, unsigned nodeFlags, uint32_t* passMask, int forcedKind);
    void SetOwner(CNodo3D* node);
    void ComputePieceBounds();
    void ComputeChainBounds(BBox3D* out, bool replace);
    void GetBounds(BBox3D* out, bool recompute);
    uint32_t ComputePassMasks(uint32_t accumulated, uint32_t nodeFlags);
    int32_t CreateBuffers();
    int CountPieces() const;

    void Update(CNodoR*) override {}
    void Render(CNodoR* entry) override;
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;
    bool Save(cChunkStream* stream, sChunkContext* context) override;
    // False, with a log line, on a damaged chunk; no half-read piece stays
    // in the chain.
    bool Load(cChunkStream* stream, sChunkContext* context) override;

    int32_t pieceIndex = -1;
    CMallaD3D* next = nullptr;
    int32_t triangleCount = 0;
    uint16_t* indices = nullptr;
    ListaVert vertices;
    uint16_t* sourceVertices = nullptr;
    CMaterial* material = nullptr;
    BBox3D chainBox = {};
    BBox3D pieceBox = {};
    V3D centre;
    uint32_t passMask = 0;
    uint8_t skinned = 0;
    int32_t paletteCount = 0;
    int16_t* palette = nullptr;
    uint8_t oneBone = 0;
    CMallaD3DInstance* instance = nullptr;
    uint32_t renderWords[2] = {0, 0};
    uint32_t deviceCounters[2] = {0, 0};
    int32_t bufferFormat = 0;
    CVertexBufferD3D* vertexBuffer = nullptr;
    CIndexBufferD3D* indexBuffer = nullptr;
    CNodo3D* owner = nullptr;
    // The draw record the renderer last took (its pixel count included).
    const sMeshPieceDraw& DrawRecord() const { return draw; }

private:
    void BuildChain(CMallaTri* mesh, unsigned flags, int forcedKind);
    void BuildPalette(const CMallaTri* mesh);
    bool LoadBody(cChunkStream* s, sChunkContext* context, int depth);
    void FreeArrays();
    sMeshPieceDraw draw;
};
