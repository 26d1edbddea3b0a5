// Minimal per-frame render state (see SceneFrameState.h).
#include "Engine3d/Render/SceneFrameState.h"

// Defines a few render-state globals and replaces vertex drawing with a record of the last block
// and a draw-call count.
uint32_t CurrentPassMask = 0;
uint32_t ShadowCasterPass = 0;
CMaterial* CurrentDebugMaterial = nullptr;

namespace {
sFrameStats g_stats;
const void* g_lastBlock = nullptr;
int g_lastCount = 0;
} // namespace

sFrameStats& FrameStats() {
    return g_stats;
}

// Keeps only the pointer, so the vertices must outlive any read through GetLastVertexPrimitives.
void DrawVertexPrimitives(int, const void* vertices, int count) {
    g_lastBlock = vertices;
    g_lastCount = count;
    ++g_stats.drawCalls;
}

const void* GetLastVertexPrimitives(int* count) {
    if (count)
        *count = g_lastCount;
    return g_lastBlock;
}
