// Vertices of a model's visible meshes for the particle code, numbered
// model-wide through the nodes in table order. The numbering skips hidden and
// not-renderable nodes and the meshes marked "(+xshadow)", so a number can
// name another vertex after a node is hidden or shown.
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Math/Random.h"

#include <vector>

namespace {

constexpr uint32_t kShadowOnlyMaterial = 0x4000;

// Counting and lookup must both use this test, or a number would land in the wrong mesh. A mesh
// without a material counts.
bool MeshCounts(const CMallaD3D* mesh) {
    return !mesh->material || !(mesh->material->flags & kShadowOnlyMaterial);
}

CMallaD3D* NodeMeshes(const CNodoR& entry) {
    CNodo3D* node = entry.node;
    if (!node || node->GetObjectType() != OBJ3D_MALLAD3D)
        return nullptr;
    return static_cast<CMallaD3D*>(node->object);
}

// The node's index in nodeTable and the number of its first vertex.
struct PickEntry {
    int node;
    int first;
};

} // namespace

// Picks count vertices and fills whichever output arrays are given, each needing room for count
// entries. A part other than -1 limits the numbering to that node, starting at 0.
bool PickModelVertices(CModelo* model, int count, CMallaD3D** meshes, int* vertexIndices, int part, int firstVertex,
                       const int* vertexList, int* vertexNumbers) {
    if (!model || count < 0)
        return false;
    std::vector<PickEntry> entries;
    int total = 0;
    bool current = false;
    for (int i = 0; i < model->nodeCount; ++i) {
        const CNodoR& entry = model->nodeTable[i];
        CMallaD3D* chain = NodeMeshes(entry);
        if (!chain)
            continue;
        int vertices = 0;
        bool any = false;
        for (CMallaD3D* m = chain; m; m = m->next)
            if (MeshCounts(m)) {
                any = true;
                vertices += m->vertices.count;
            }
        if (!any)
            continue;
        // Hidden nodes are left out only when the whole model is asked for; a node named by part
        // is used even if hidden.
        if (part == -1 && (entry.node->flags & (NODO_HIDDEN | NODO_NO_RENDER)))
            continue;
        current = current || entry.matrixFrame == RenderFrameCounter();
        if (part != -1 && part != i)
            continue;
        entries.push_back({i, total});
        total += vertices;
    }
    if (entries.empty() || total <= 0)
        return false;
    // One node with a matrix from this frame is enough to skip the pose work.
    if (!current)
        model->Prepare(&model->pose);
    int next = firstVertex;
    for (int s = 0; s < count; ++s) {
        int number;
        // A vertex list comes first; without one, firstVertex -1 means random picks and another
        // value means consecutive numbers.
        if (vertexList)
            number = vertexList[s];
        else if (firstVertex == -1)
            number = Rand() % total;
        else
            number = next++;
        // With 100 vertices, a run from 98 gives 98, 99, 99, 99.
        if (number > total - 1)
            number = total - 1;
        if (number < 0)
            number = 0;
        // The node whose range holds the number.
        size_t lo = 0, hi = entries.size() - 1;
        while (lo < hi) {
            // Rounding up is needed, since lo = mid would otherwise loop forever on two entries.
            // With firsts 0, 40 and 100, number 57 ends at the second entry and leaves 17. Where
            // firsts are equal the last wins, which passes over nodes with no vertices.
            const size_t mid = (lo + hi + 1) / 2;
            if (entries[mid].first <= number)
                lo = mid;
            else
                hi = mid - 1;
        }
        int within = number - entries[lo].first;
        CMallaD3D* found = nullptr;
        for (CMallaD3D* m = NodeMeshes(model->nodeTable[entries[lo].node]); m; m = m->next) {
            if (!MeshCounts(m))
                continue;
            if (within < m->vertices.count) {
                found = m;
                break;
            }
            // With meshes of 10 and 30 vertices, 17 becomes vertex 7 of the second.
            within -= m->vertices.count;
        }
        if (meshes)
            meshes[s] = found;
        if (vertexIndices)
            vertexIndices[s] = within;
        // This is the number after clamping, so it can be passed back as a vertexList entry.
        if (vertexNumbers)
            vertexNumbers[s] = number;
    }
    return true;
}

void ReadMeshVertex(CModelo*, CMallaD3D* mesh, int vertex, V3D* position, V3D* normal, float* uv) {
    // A null mesh, missing data or an index out of range gives default vectors and zero UVs, not
    // an error.
    const bool inside = mesh && mesh->vertices.data && vertex >= 0 && vertex < mesh->vertices.count;
    if (position)
        *position = inside ? mesh->vertices.GetPosition(vertex) : V3D();
    if (normal)
        *normal = inside ? mesh->vertices.GetNormal(vertex) : V3D();
    if (uv) {
        uv[0] = uv[1] = 0;
        if (inside)
            mesh->vertices.GetUV(vertex, &uv[0], &uv[1]);
    }
}
