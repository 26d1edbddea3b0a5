// Minimal mesh submission (see MeshDraw.h).
#include "Engine3d/Render/MeshDraw.h"

#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"

namespace {
// Draws a chain of mesh parts at once, without queueing, and keeps the world matrix and material
// of the last part that matched the pass mask. The two getters at the end report that pair, which
// stays as it was when a chain has no matching part.
M4D g_lastWorld;
CMaterial* g_lastMaterial = nullptr;
} // namespace

int DrawDeviceMeshChain(const sMeshPieceDraw* piece, const M4D& world) {
    int drawn = 0;
    // A part without vertices ends the walk, so parts linked behind it are not visited.
    for (; piece && piece->vertexCount > 0; piece = piece->next) {
        if (!(piece->passMask & CurrentPassMask))
            continue;
        g_lastWorld = world;
        g_lastMaterial = piece->material;
        ++FrameStats().drawCalls;
        ++drawn;
        // The part is already recorded and counted here: one without buffers or triangles still
        // shows in the return value and the getters, though nothing is drawn for it.
        if (!g_pRenderStateCache || !piece->vertexBuffer || !piece->indexBuffer || piece->triangleCount <= 0)
            continue;
        SetWorldMatrix(world);
        if (piece->material)
            ApplyMaterial(piece->material);
        if (CRenderPipeline* pipeline = GetRenderPipeline())
            pipeline->ApplyTransforms();
        DrawIndexedTriangleList(piece->vertexBuffer, piece->indexBuffer, piece->fvf, piece->stride, 0,
                                uint32_t(piece->vertexCount), 0, uint32_t(piece->triangleCount));
    }
    return drawn;
}

const M4D& GetLastMeshPieceWorld() {
    return g_lastWorld;
}

CMaterial* GetLastMeshPieceMaterial() {
    return g_lastMaterial;
}
