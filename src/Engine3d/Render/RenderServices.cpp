// The shared vertex batch and immediate primitives.
//
// The batch collects whole triangles for one material and optional 2D shader
// and draws them as one triangle list when it closes (or when it is full, in
// which case it reopens with the same material and shader). Vertices go
// through one dynamic device buffer, appended without overwrite and restarted
// with discard at its start when full; without that buffer they are drawn
// straight from memory.
#include "Engine3d/Render/RenderServices.h"

#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <vector>

namespace {

CVertexBufferD3D* g_shared = nullptr;
uint32_t g_cursor = 0;
IDirect3DTexture9* g_white = nullptr;

struct BatchState {
    bool open = false;
    CMaterial* material = nullptr;
    CGrafico2D_Shader* shader = nullptr;
    std::vector<Vertex2D> vertices;
} g_batch;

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

bool CreateSharedVertexBuffer() {
    if (g_shared)
        return true;
    g_shared = new CVertexBufferD3D;
    if (!g_shared->Create(kSharedBatchVertices * sizeof(Vertex2D), true)) {
        delete g_shared;
        g_shared = nullptr;
        return false;
    }
    g_cursor = 0;
    return true;
}

void ReleaseSharedVertexBuffer() {
    delete g_shared;
    g_shared = nullptr;
    g_cursor = 0;
    if (g_white)
        g_white->Release();
    g_white = nullptr;
    g_batch = BatchState();
}

bool HasSharedVertexBuffer() {
    return g_shared != nullptr;
}

CVertexBufferD3D* SharedVertexBuffer() {
    return g_shared;
}

void DrawVertexPrimitives(uint32_t kind, const Vertex2D* vertices, uint32_t primitiveCount) {
    D3DPRIMITIVETYPE type = PrimitiveKindToDevice(kind);
    if (!vertices || primitiveCount == 0 || type == 0)
        return;
    uint32_t count = PrimitiveVertexCount(type, primitiveCount);
    if (!g_shared || count > kSharedBatchVertices) {
        DrawUserPrimitives(kind, vertices, kVertex2DFVF, sizeof(Vertex2D), primitiveCount);
        return;
    }
    bool discard = g_cursor + count > kSharedBatchVertices;
    if (discard)
        g_cursor = 0;
    void* data = nullptr;
    if (!g_shared->Lock(g_cursor * sizeof(Vertex2D), count * sizeof(Vertex2D), &data, discard) || !data) {
        DrawUserPrimitives(kind, vertices, kVertex2DFVF, sizeof(Vertex2D), primitiveCount);
        return;
    }
    std::memcpy(data, vertices, count * sizeof(Vertex2D));
    g_shared->Unlock();
    DrawPrimitives(kind, g_shared, kVertex2DFVF, sizeof(Vertex2D), 0, g_cursor, primitiveCount);
    g_cursor += count;
}

bool BeginVertexBatch(CMaterial* material, CGrafico2D_Shader* shader) {
    if (g_batch.open) {
        DebugPrintf("WARNING : BeginVertexBatch: a batch is already open\n");
        return false;
    }
    g_batch.open = true;
    g_batch.material = material;
    g_batch.shader = shader;
    g_batch.vertices.clear();
    return true;
}

void GetVertexBatchState(CMaterial** material, CGrafico2D_Shader** shader) {
    *material = g_batch.open ? g_batch.material : nullptr;
    *shader = g_batch.open ? g_batch.shader : nullptr;
}

bool IsVertexBatchOpen() {
    return g_batch.open;
}

void EndVertexBatch() {
    if (!g_batch.open)
        return;
    g_batch.open = false;
    if (g_batch.vertices.empty())
        return;
    bool draw = true;
    if (g_batch.shader)
        draw = g_batch.shader->Begin(g_batch.material, nullptr);
    else
        ApplyMaterial(g_batch.material);
    if (draw)
        DrawVertexPrimitives(2, g_batch.vertices.data(), uint32_t(g_batch.vertices.size() / 3));
    if (g_batch.shader)
        g_batch.shader->End();
    g_batch.vertices.clear();
}

void AppendBatchTriangles(const Vertex2D* vertices, uint32_t triangleCount) {
    if (!g_batch.open || !vertices)
        return;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        if (g_batch.vertices.size() + 3 > kSharedBatchVertices) {
            CMaterial* m = g_batch.material;
            CGrafico2D_Shader* s = g_batch.shader;
            EndVertexBatch();
            BeginVertexBatch(m, s);
        }
        g_batch.vertices.insert(g_batch.vertices.end(), vertices + 3 * t, vertices + 3 * t + 3);
    }
}

void DrawTriangle3D(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    bool reopen = g_batch.open;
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
    static CMaterial* material = new CMaterial;
    return material;
}

int ComputeGaussianTable(int samples, float width, float height, float* offsets, float* weights, float multiplier,
                         float deviation) {
    return GetGaussianKernel(samples, width, height, offsets, weights, multiplier, deviation);
}
