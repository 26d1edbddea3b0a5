// Material application, the shared vertex batch and immediate primitives.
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

void SetDepthBiasEnable(bool on) {
    if (Cache())
        Cache()->SetDecalBias(on);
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

void BindMaterialTexture(CMaterial* material) {
    CMaterial* over = GetRenderCoreState().overrideMaterial;
    if (over)
        material = over;
    if (!Cache())
        return;
    IDirect3DTexture9* texture = MaterialDiffuseTexture(material);
    // A material without a picture draws in its vertex colours.
    Cache()->SetTexture(0, texture ? texture : WhiteTexture());
    CMapaMat* map = material ? material->maps[MAT_SLOT_DIFFUSE] : nullptr;
    uint32_t wrapU = map && (map->tiling & 1) ? 1 : 2, wrapV = map && (map->tiling & 2) ? 1 : 2;
    Cache()->SetSamplerAddressUV(0, wrapU, wrapV);
    if (map && map->filter) {
        const TextureFilterSettings& f = GetTextureFilterSettings();
        Cache()->SetSamplerFilter(0, f.filter, 0, f.anisotropy);
    } else {
        Cache()->SetSamplerFilter(0, 1, 0, 1);
    }
}

void ApplyMaterialStates(CMaterial* material) {
    CMaterial* over = GetRenderCoreState().overrideMaterial;
    if (over)
        material = over;
    if (!material || !Cache())
        return;
    BindMaterialTexture(material);
    Cache()->SetZWriteEnable(material->depthWrite != 0);
    Cache()->SetZFunc(uint32_t(material->depthFunc));
    SetDepthBiasEnable((material->flags & 0x1000) != 0);
    CMapaMat* map = material->maps[MAT_SLOT_DIFFUSE];
    bool alphaTested = (material->flags & 0x20) != 0;
    bool blend = !alphaTested && ((map && map->hasAlpha) || (material->flags & 0x20000));
    Cache()->SetAlphaBlendEnable(blend);
    if (blend) {
        CMaterial* codes = GetRenderCoreState().blendMaterial ? GetRenderCoreState().blendMaterial : material;
        Cache()->SetBlendFunc(uint32_t(codes->srcBlend), uint32_t(codes->dstBlend));
    }
}

void ApplyMaterial(CMaterial* material) {
    ++RenderStats().materialChanges;
    if (CRenderPipeline* p = GetRenderPipeline())
        p->SetMaterial(material);
    else
        ApplyMaterialStates(material);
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

void SetWorldMatrix(const M4D& matrix) {
    if (Cache())
        Cache()->SetTransform(0, matrix);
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
