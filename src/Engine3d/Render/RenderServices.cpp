// The shared vertex batches and immediate primitives.
//
// Two dynamic buffers of sr_vb vertices take every immediate draw; vertices
// are appended without overwrite and the buffer restarts with discard (after
// the device has caught up) when full. The buffers alternate frame by frame,
// so a frame never overwrites what the previous one may still be drawing. The
// batch collects whole triangles for one material and optional 2D shader in
// the buffer itself and draws them as one triangle list when it closes (or
// when the buffer is full, after which it reopens with the same material and
// shader). With sr_vb 0 there are no buffers and no batches: primitives are
// drawn straight from memory.
#include "Engine3d/Render/RenderServices.h"

#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <vector>

namespace {

IDirect3DTexture9* g_white = nullptr;
SharedBatchState g_batch;
// The open batch's vertices, kept in memory and sent to the buffer in one
// upload when the batch is drawn (one upload per sprite cost more than the draw).
std::vector<Vertex2D> g_staged;
// The first upload after a wrap discards the buffer's old contents.
bool g_stagedDiscard = false;
SharedBatchVars g_batchVars;
cIGvar sr_vbGvar("sr_vb", &g_batchVars.sr_vb, 0, "Sprite Render Vertex Buffer Size (0 for no VB)");

CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

} // namespace

RenderCoreState& GetRenderCoreState() {
    static RenderCoreState state;
    return state;
}

IDirect3DTexture9* MaterialDiffuseTexture(CMaterial* material) {
    CMapaMat* map = material ? material->maps[MAT_SLOT_DIFFUSE] : nullptr;
    if (!map)
        return nullptr;
    if (map->current && map->current->device)
        return map->current->device;
    return map->own.device;
}

IDirect3DTexture9* WhiteTexture() {
    if (g_white || !Cache() || !Cache()->GetDevice())
        return g_white;
    IDirect3DTexture9* t = nullptr;
    if (FAILED(Cache()->GetDevice()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)) || !t)
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(t->LockRect(0, &locked, nullptr, 0))) {
        *static_cast<uint32_t*>(locked.pBits) = 0xFFFFFFFFu;
        t->UnlockRect(0);
    }
    g_white = t;
    return g_white;
}

SharedBatchVars& GetSharedBatchVars() {
    return g_batchVars;
}

const SharedBatchState& GetSharedBatchState() {
    return g_batch;
}

namespace {

void FreeSharedBuffers() {
    for (CVertexBufferD3D*& b : g_batch.buffers) {
        delete b;
        b = nullptr;
    }
    g_batch.capacity = 0;
    g_staged.clear();
    g_stagedDiscard = false;
    g_batch.writePosition = g_batch.batchStart = 0;
    g_batch.depth = 0;
    g_batch.material = nullptr;
    g_batch.shader = nullptr;
}

} // namespace

bool CreateSharedVertexBuffers() {
    FreeSharedBuffers();
    const int size = g_batchVars.sr_vb;
    if (uint64_t(size > 0 ? size : 0) * sizeof(Vertex2D) > 0x7FFFFFFFu) {
        DebugPrintf("ERROR : CreateSharedVertexBuffers: %d vertices do not fit a buffer, drawing from memory\n", size);
    } else if (size > 0) {
        for (CVertexBufferD3D*& b : g_batch.buffers) {
            b = new CVertexBufferD3D;
            if (!b->Create(uint32_t(size) * sizeof(Vertex2D), true)) {
                DebugPrintf("ERROR : CreateSharedVertexBuffers: no dynamic buffer of %d vertices\n", size);
                FreeSharedBuffers();
                return false;
            }
        }
        g_batch.capacity = uint32_t(size);
    }
    g_batch.current = 0;
    g_batch.writePosition = 0;
    g_batch.batchStart = 0;
    g_batch.depth = 0;
    return true;
}

void ReleaseSharedVertexBuffers() {
    FreeSharedBuffers();
    if (g_white)
        g_white->Release();
    g_white = nullptr;
}

void FlipSharedVertexBuffers() {
    g_batch.writePosition = 0;
    g_batch.batchStart = 0;
    if (GetRenderVars().R_DrawFrame)
        g_batch.current ^= 1;
}

bool HasSharedVertexBuffer() {
    return g_batch.buffers[0] != nullptr;
}

CVertexBufferD3D* SharedVertexBuffer() {
    return g_batch.buffers[g_batch.current];
}

namespace {

// Back to the buffer's start: the device may still read what it holds.
void WrapSharedBuffer() {
    g_batch.writePosition = 0;
    g_batch.batchStart = 0;
    if (Cache())
        Cache()->WaitForGpu();
}

// Copies count vertices to the buffer from start (discard after a wrap).
bool WriteShared(uint32_t start, const Vertex2D* vertices, uint32_t count, bool discard) {
    CVertexBufferD3D* buffer = SharedVertexBuffer();
    void* data = nullptr;
    if (!buffer || !buffer->Lock(start * sizeof(Vertex2D), count * sizeof(Vertex2D), &data, discard))
        return false;
    if (data)
        std::memcpy(data, vertices, count * sizeof(Vertex2D));
    buffer->Unlock();
    return data != nullptr;
}

} // namespace

void DrawVertexPrimitives(uint32_t kind, const Vertex2D* vertices, uint32_t primitiveCount) {
    D3DPRIMITIVETYPE type = PrimitiveKindToDevice(kind);
    if (!vertices || primitiveCount == 0 || type == 0)
        return;
    const uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    // A primitive larger than a whole buffer goes straight from memory.
    if (!HasSharedVertexBuffer() || count >= g_batch.capacity) {
        DrawUserPrimitives(kind, vertices, kVertex2DFVF, sizeof(Vertex2D), primitiveCount);
        return;
    }
    // The open batch's triangles must stay one run in the buffer (and a wrap
    // would overwrite them): the batch is drawn first and reopened after.
    const bool reopen = g_batch.depth != 0;
    CMaterial* material = g_batch.material;
    CGrafico2D_Shader* shader = g_batch.shader;
    if (reopen)
        EndVertexBatch();
    bool discard = false;
    if (g_batch.writePosition + count >= g_batch.capacity) {
        WrapSharedBuffer();
        discard = true;
    }
    if (WriteShared(g_batch.writePosition, vertices, count, discard)) {
        DrawPrimitives(kind, SharedVertexBuffer(), kVertex2DFVF, sizeof(Vertex2D), 0, g_batch.writePosition,
                       primitiveCount);
        g_batch.writePosition += count;
        g_batch.batchStart = g_batch.writePosition;
    } else {
        DrawUserPrimitives(kind, vertices, kVertex2DFVF, sizeof(Vertex2D), primitiveCount);
    }
    if (reopen)
        BeginVertexBatch(material, shader);
}

bool BeginVertexBatch(CMaterial* material, CGrafico2D_Shader* shader) {
    if (!HasSharedVertexBuffer() || g_batch.depth != 0)
        return false;
    g_batch.depth = 1;
    g_batch.batchStart = g_batch.writePosition;
    g_batch.material = material;
    g_batch.shader = shader;
    return true;
}

void GetVertexBatchState(CMaterial** material, CGrafico2D_Shader** shader) {
    *material = g_batch.depth ? g_batch.material : nullptr;
    *shader = g_batch.depth ? g_batch.shader : nullptr;
}

bool IsVertexBatchOpen() {
    return g_batch.depth != 0;
}

void EndVertexBatch() {
    if (!HasSharedVertexBuffer() || g_batch.depth == 0)
        return;
    g_batch.depth = 0;
    bool sent = true;
    if (!g_staged.empty()) {
        sent = WriteShared(g_batch.batchStart, g_staged.data(), uint32_t(g_staged.size()), g_stagedDiscard);
        g_staged.clear();
        g_stagedDiscard = false;
    }
    const uint32_t triangles = (g_batch.writePosition - g_batch.batchStart) / 3;
    if (triangles > 0 && sent) {
        bool draw = true;
        if (g_batch.shader)
            draw = g_batch.shader->Begin(g_batch.material, nullptr);
        else
            ApplyMaterial(g_batch.material);
        if (draw)
            DrawPrimitives(2, SharedVertexBuffer(), kVertex2DFVF, sizeof(Vertex2D), 0, g_batch.batchStart, triangles);
        if (g_batch.shader)
            g_batch.shader->End();
    }
    g_batch.material = nullptr;
    g_batch.shader = nullptr;
    g_batch.batchStart = g_batch.writePosition;
    RenderPipelineMatCache().valid = false;
}

void AddBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount) {
    if (!vertices || !HasSharedVertexBuffer() || g_batch.depth == 0)
        return;
    const uint32_t perBuffer = (g_batch.capacity - 1) / 3;
    while (triangleCount > 0) {
        bool discard = false;
        uint32_t room = (g_batch.capacity - 1 - g_batch.writePosition) / 3;
        if (room < triangleCount && room < perBuffer) {
            // Full: what the batch holds is drawn, and it goes on from the start.
            CMaterial* material = g_batch.material;
            CGrafico2D_Shader* shader = g_batch.shader;
            EndVertexBatch();
            WrapSharedBuffer();
            BeginVertexBatch(material, shader);
            discard = true;
            room = perBuffer;
        }
        if (room == 0)
            return;
        const uint32_t n = triangleCount < room ? triangleCount : room;
        g_stagedDiscard = g_stagedDiscard || discard;
        g_staged.insert(g_staged.end(), vertices, vertices + 3 * n);
        g_batch.writePosition += 3 * n;
        vertices += 3 * n;
        triangleCount -= n;
    }
}

void DrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    bool reopen = g_batch.depth != 0;
    CMaterial* m = g_batch.material;
    CGrafico2D_Shader* s = g_batch.shader;
    EndVertexBatch();
    ApplyMaterial(GetStaticMaterial(1));
    if (CRenderPipeline* p = GetRenderPipeline())
        p->ApplyTransforms();
    Vertex2D v[3] = {{a.x, a.y, a.z, colour, 0, 0}, {b.x, b.y, b.z, colour, 0, 0}, {c.x, c.y, c.z, colour, 0, 0}};
    DrawVertexPrimitives(2, v, 1);
    if (reopen)
        BeginVertexBatch(m, s);
}

CMaterial* Plain2DMaterial() {
    static CMaterial material;
    return &material;
}

int ComputeGaussianTable(int samples, float width, float height, float* offsets, float* weights, float multiplier,
                         float deviation) {
    return GetGaussianKernel(samples, width, height, offsets, weights, multiplier, deviation);
}
