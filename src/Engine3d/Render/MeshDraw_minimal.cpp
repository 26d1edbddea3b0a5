// Minimal mesh submission (see MeshDraw.h).
#include "Engine3d/Render/MeshDraw.h"

#include "Engine3d/Render/SceneFrameState.h"

namespace {
M4D g_lastWorld;
CMaterial* g_lastMaterial = nullptr;
} // namespace

int DrawDeviceMeshChain(const sMeshPieceDraw* piece, const M4D& world) {
    int drawn = 0;
    for (; piece && piece->vertexCount > 0; piece = piece->next) {
        if (!(piece->passMask & CurrentPassMask))
            continue;
        g_lastWorld = world;
        g_lastMaterial = piece->material;
        ++FrameStats().drawCalls;
        ++drawn;
    }
    return drawn;
}

const M4D& GetLastMeshPieceWorld() {
    return g_lastWorld;
}

CMaterial* GetLastMeshPieceMaterial() {
    return g_lastMaterial;
}
