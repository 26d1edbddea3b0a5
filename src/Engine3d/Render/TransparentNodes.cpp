// The transparent-node lists (see TransparentNodes.h).
#include "Engine3d/Render/TransparentNodes.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

TransparentNodeVars g_vars;
cIGvar R_ShowTranspBoxGvar("R_ShowTranspBox", &g_vars.R_ShowTranspBox, 0, "Show transparent nodes (0/1)");
cFGvar R_TranspZBiasGvar("R_TranspZBias", &g_vars.R_TranspZBias, 0, "Transp. sort z-bias (def. 200.0)");
cIGvar RenderDecalsGvar("RenderDecals", &g_vars.RenderDecals, 0, "Render transparent meshes (0/1)");

TransparentNodeList g_lists[2];
int g_selector = 0;

// Compares bytes, so a matrix holding -0.0 does not count as identity. It then merely gets a
// numbered group and is set like any other matrix.
bool IsIdentity(const M4D& m) {
    return std::memcmp(m.m, g_IdentityMatrix.m, sizeof(m.m)) == 0;
}

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

V3D SphereCentre(const sMeshPieceDraw* node) {
    return (node->boxMin + node->boxMax) * 0.5f;
}

// Orders the entry pointers by distance, larger first, with a radix sort
// on the distances' bits: no comparisons to mispredict and no pointer
// chased per comparison.
void SortFarthestFirst(TransparentNodeEntry** order, int n) {
    // The work arrays are fixed, so n must not exceed the list capacity. It must also be at least
    // 1, because the digit test below reads the first key; SortAndDraw returns early on an empty
    // list.
    uint32_t keys[kTransparentListCapacity], keysOut[kTransparentListCapacity];
    TransparentNodeEntry* out[kTransparentListCapacity];
    uint32_t counts[4][256] = {};
    for (int i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &order[i]->distance, sizeof(bits));
        // Float bits into an unsigned order, then turned so the farthest is least.
        bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
        // Distance 2.0 (0x40000000) becomes 0x3FFFFFFF and 1.0 (0x3F800000) becomes 0x407FFFFF, so
        // an ascending sort puts 2.0 first.
        keys[i] = ~bits;
        // All four digit counts are taken in one pass; they stay valid because the later passes
        // only reorder the keys.
        for (int d = 0; d < 4; ++d)
            ++counts[d][(keys[i] >> (8 * d)) & 0xFFu];
    }
    uint32_t* from = keys;
    uint32_t* to = keysOut;
    TransparentNodeEntry** fromOrder = order;
    TransparentNodeEntry** toOrder = out;
    for (int d = 0; d < 4; ++d) {
        uint32_t* c = counts[d];
        if (c[(from[0] >> (8 * d)) & 0xFFu] == uint32_t(n))
            continue; // every key has this digit
        // Turns counts into starting slots: counts 3, 0, 2 become 0, 3, 3.
        uint32_t sum = 0;
        for (int b = 0; b < 256; ++b) {
            const uint32_t k = c[b];
            c[b] = sum;
            sum += k;
        }
        // Walking forward keeps keys with equal digits in their earlier order. Sorting from the
        // lowest digit up depends on that, and it leaves parts at equal distance in the order they
        // were pushed.
        for (int i = 0; i < n; ++i) {
            const uint32_t at = c[(from[i] >> (8 * d)) & 0xFFu]++;
            to[at] = from[i];
            toOrder[at] = fromOrder[i];
        }
        std::swap(from, to);
        std::swap(fromOrder, toOrder);
    }
    // After an odd number of passes the result lies in the local array and has to be copied back.
    if (fromOrder != order)
        std::memcpy(order, fromOrder, sizeof(*order) * size_t(n));
}

void ShowEntry(const TransparentNodeEntry& e, const V3D& p) {
    const sMeshPieceDraw* node = e.node;
    DrawWireBox(e.matrix, node->boxMin, node->boxMax, node->skinned ? 0xFFFF00u : 0x00FF00u);
    const uint32_t marker = e.group == 0 ? 0xFFFFFFu : node->skinned ? 0x808000u : 0x008000u;
    DebugDrawAxisMarker(p, 20, marker);
}

} // namespace

TransparentNodeVars& GetTransparentNodeVars() {
    return g_vars;
}

TransparentNodeList& GetTransparentNodeList(int list) {
    return g_lists[list == 1 ? 1 : 0];
}

void SetTransparentQueue(int selector) {
    g_selector = selector;
}

int GetTransparentQueue() {
    return g_selector;
}

// True means the caller must not draw the part, even when Push drops it because the list is full.
bool QueueTransparentNode(const sMeshPieceDraw* node, const M4D& matrix, bool sameGroup,
                          const sModelRenderRecord* model) {
    if (!node || (g_selector != 0 && g_selector != 1))
        return false;
    g_lists[g_selector].Push(node, matrix, sameGroup, model);
    return true;
}

void FlushTransparentNodes(int list) {
    if (list == 0 || list == 1)
        g_lists[list].SortAndDraw();
}

void TransparentNodeList::Push(const sMeshPieceDraw* node, const M4D& matrix, bool sameGroup,
                               const sModelRenderRecord* model) {
    if (g_vars.RenderDecals == 0)
        return;
    if (count >= kTransparentListCapacity) {
        const uint32_t frame = GlobalFrameCounter();
        if (droppedFrame != frame) {
            droppedFrame = frame;
            DebugPrintf("WARNING : TransparentNodeList: more than %d transparent nodes, the rest are not drawn\n",
                        kTransparentListCapacity);
        }
        return;
    }
    // Pass sameGroup as true only if the matrix equals that of the previous push: SortAndDraw sets
    // the matrix once for neighbours of one group. The counter starts at 1, which leaves 0 for
    // identity matrices.
    if (!sameGroup)
        ++groupCounter;
    TransparentNodeEntry& e = entries[count];
    e.node = node;
    e.matrix = matrix;
    e.group = IsIdentity(matrix) ? 0 : groupCounter;
    e.model = model;
    e.distance = 0;
    // Points into this list's own entries, so a filled list must not be copied or moved.
    order[count] = &e;
    ++count;
}

void TransparentNodeList::SortAndDraw() {
    if (count == 0) {
        groupCounter = 1;
        return;
    }
    // Distances use the view current at the flush, not the one in force when the parts were
    // pushed.
    const M4D& view = GetViewMatrix();
    for (int i = 0; i < count; ++i) {
        TransparentNodeEntry& e = entries[i];
        V3D p = SphereCentre(e.node);
        if (e.group != 0)
            TransformCoordProjective(&p, p, e.matrix);
        if (g_vars.R_ShowTranspBox != 0)
            ShowEntry(e, p);
        V3D v;
        TransformCoordProjective(&v, p, view);
        e.distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The bias makes a part sort as if farther away: with 200, a part at 50 counts as 250 and
        // is drawn before one at 240.
        if (e.node->material && (e.node->material->flags & MATF_SORT_HINT))
            e.distance += g_vars.R_TranspZBias;
    }
    SortFarthestFirst(order, count);
    // Drawing may flush the draw queues again (a viewport change): the list
    // is emptied before it draws.
    const int n = count;
    // The loop below still reads entries and order, so drawing must not push to this list; a
    // nested flush finds it empty and returns.
    count = 0;
    groupCounter = 1;
    // A skinned part of a model is placed by its palette, as in the opaque
    // queue: it sets no matrix, and the next part sets its own again.
    bool placed = false;
    int32_t previous = 0;
    // Sorted order walks the entries and their nodes at random: fetching a
    // few draws ahead keeps each draw from waiting on memory.
    constexpr int kAhead = 4;
    for (int i = 0; i < n && i < kAhead; ++i)
        Prefetch(order[i]->node);
    for (int i = 0; i < n; ++i) {
        // Works in two stages: the entry is fetched eight draws ahead, so that four draws ahead
        // its node pointer can be read without a wait. The second fetch, 64 bytes in, covers the
        // entry's tail, which a 64-byte cache line leaves out.
        if (i + 2 * kAhead < n)
            Prefetch(order[i + 2 * kAhead]);
        if (i + kAhead < n) {
            const TransparentNodeEntry* ahead = order[i + kAhead];
            Prefetch(ahead->node);
            Prefetch(reinterpret_cast<const char*>(ahead) + 64);
        }
        const TransparentNodeEntry* e = order[i];
        // Clearing placed makes the next unskinned part set its matrix even if its group equals
        // previous. A skinned part without a model takes the other branch and uses its matrix.
        if (e->node->skinned && e->model) {
            placed = false;
        } else if (!placed || e->group != previous) {
            SetWorldMatrix(e->matrix);
            placed = true;
            previous = e->group;
        }
        DrawMeshNode(e->node, e->model);
    }
}
