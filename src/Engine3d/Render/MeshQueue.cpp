// The mesh batch queue (see MeshQueue.h).
#include "Engine3d/Render/MeshQueue.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <new>

namespace {
// Walks chains of mesh parts and sends each part one of three ways: to the transparent list, into
// a fixed-size batch, or straight to DrawMeshNode when batching is off. The batch is sorted and
// drawn by FlushMeshQueue, which also runs when the batch is full. An entry copies the world
// matrix but only points to its part and model record, so both must stay alive until the queue is
// flushed or dropped.
MeshQueueVars g_vars;
cIGvar R_MeshCacheGvar("R_MeshCache", &g_vars.R_MeshCache, 0,
                       "Use mesh cache for non-transparent nodes (0/1, 10=info)");

int g_capacity = 0;
MeshQueueEntry* g_entries = nullptr;
// Sorting moves these pointers, not the entries with their matrices.
MeshQueueEntry* g_order[kMeshQueueCapacity];
int g_count = 0;

// Gives parts that share a diffuse texture the same sort key. The map's current frame takes
// precedence over its own texture; a part without a material or diffuse map gets 0 and sorts
// first.
uintptr_t TextureKey(const sMeshPieceDraw* part) {
    CMapaMat* map = part->material ? part->material->maps[MAT_SLOT_DIFFUSE] : nullptr;
    if (!map)
        return 0;
    const MaterialTexturePair* frame = map->current ? map->current : &map->own;
    return reinterpret_cast<uintptr_t>(frame->device) >> 1;
}

bool Unskinned(const sMeshPieceDraw* part) {
    return !part->skinned;
}
} // namespace

MeshQueueVars& GetMeshQueueVars() {
    return g_vars;
}

int GetMeshQueueCount() {
    return g_count;
}

int CompareQueuedMeshes(const MeshQueueEntry* a, const MeshQueueEntry* b) {
    if (a->textureKey != b->textureKey)
        return a->textureKey < b->textureKey ? -1 : 1;
    const uintptr_t ma = reinterpret_cast<uintptr_t>(a->part->material);
    const uintptr_t mb = reinterpret_cast<uintptr_t>(b->part->material);
    if (ma != mb)
        return ma < mb ? -1 : 1;
    // With a unskinned and b skinned this is 0 - 1 = -1, so a goes first. Two parts alike give 0,
    // and std::sort promises no order between them.
    return (Unskinned(b->part) ? 1 : 0) - (Unskinned(a->part) ? 1 : 0);
}

int QueueMeshParts(const sMeshPieceDraw* part, const sModelRenderRecord* model) {
    if (!g_entries) {
        g_entries = static_cast<MeshQueueEntry*>(
            MEM_ALLOC(sizeof(MeshQueueEntry) * kMeshQueueCapacity, MEMORY_TYPE_Unknown));
        // Nothing of the chain is drawn in this case; the next call tries the allocation again.
        if (!g_entries)
            return 0;
        g_capacity = kMeshQueueCapacity;
    }
    if (!part)
        return 0;
    const M4D world = model ? model->world : part->nodeMatrix;
    bool follow = false;
    const int32_t group = g_count;
    for (; part && part->vertexCount > 0; part = part->next) {
        if (!(part->passMask & CurrentPassMask))
            continue;
        // Keeps the write index below the capacity: with 1024 entries waiting, the flush draws
        // them and the count restarts at 0.
        if (g_count == g_capacity)
            FlushMeshQueue();
        if (part->material && part->material->IsTransparent()) {
            if (!QueueTransparentNode(part, world, follow, model)) {
                SetWorldMatrix(world);
                DrawMeshNode(part, model);
            }
            // Tells QueueTransparentNode that an earlier part of this chain was already
            // transparent.
            follow = true;
        } else if (g_vars.R_MeshCache != 0) {
            MeshQueueEntry* e = new (&g_entries[g_count]) MeshQueueEntry{part, world, TextureKey(part), group, model};
            g_order[g_count] = e;
            ++g_count;
        } else {
            SetWorldMatrix(world);
            DrawMeshNode(part, model);
        }
    }
    return 0;
}

int FlushMeshQueue() {
    if (g_count > 0)
        std::sort(g_order, g_order + g_count,
                  [](const MeshQueueEntry* a, const MeshQueueEntry* b) { return CompareQueuedMeshes(a, b) < 0; });
    int32_t previousGroup = -1;
    if (g_vars.R_MeshCache == 10 && g_count > 0) {
        const V3D eye = GetCameraPosition();
        DebugPrintf("Mesh queue: %d parts drawn sorted, camera at (%.0f, %.0f, %.0f)\n", g_count, double(eye.x),
                    double(eye.y), double(eye.z));
    }
    // Drawing can flush again (a viewport change): the queue is emptied first.
    const int count = g_count;
    // A nested flush then finds a count of 0 and draws nothing twice.
    g_count = 0;
    for (int i = 0; i < count; ++i) {
        const MeshQueueEntry* e = g_order[i];
        // Unskinned neighbours of one group share a single matrix call: groups 7, 7, 9 need two.
        // The starting value -1 matches no group, as groups are taken from the queue count.
        if (e->group != previousGroup && !e->part->skinned)
            SetWorldMatrix(e->world);
        DrawMeshNode(e->part, e->model);
        // A skinned part leaves the identity as world matrix: the next part
        // of its group must set the group's matrix again.
        previousGroup = e->part->skinned ? -1 : e->group;
    }
    return 0;
}

// Keeps the allocated entries for reuse; the queued parts are never drawn.
void DropMeshQueue() {
    g_count = 0;
}

void FreeMeshQueue() {
    MemFree(g_entries);
    g_entries = nullptr;
    // With the pointer null and the capacity 0, a later QueueMeshParts allocates afresh.
    g_capacity = 0;
    g_count = 0;
}
