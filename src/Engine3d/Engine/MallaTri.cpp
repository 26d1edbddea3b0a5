// Triangle meshes: growth, corners, geometry, combining and the mesh body
// written into map caches.
#include "Engine3d/Engine/MallaTri.h"

#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Util/Arch_dat/TablaHash.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// Stores and edits triangle meshes made of growable position, UV and triangle arrays plus optional
// skin records and corner channels. The three main arrays are separate blocks or, after SetCounts,
// slices of the one block in m_arrays, so SeparateArrays has to run before one of them is resized
// alone. Triangles come in as whole corners through AddTriangle, from device meshes, or from
// another mesh through Merge, which shifts the incoming indices past what is already there.
// Channels run parallel to the triangles. Write flattens the mesh into corner records and Read
// rebuilds it through AddTriangle.
const char* const kArraySource = "Global/Array";
const char* const kMallocSource = "Global/Malloc2";

// Resizes one growable array to capacity elements (freeing it at 0 or less).
template <typename T> void ResizeArray(T** array, int capacity) {
    if (capacity <= 0) {
        MemFree(*array);
        *array = nullptr;
        return;
    }
    *array = static_cast<T*>(MemRealloc(static_cast<void*>(*array), size_t(capacity) * sizeof(T), kArraySource,
                                        __LINE__, MEMORY_TYPE_Temporary));
}

// The growth rule shared by positions, UVs and triangles.
template <typename T> void Grow(T** array, int32_t* capacity, int n) {
    // A null array falls through even when n fits the recorded capacity, so an array that was
    // freed is allocated anew.
    if (*array && n <= *capacity)
        return;
    // The first allocation is exact and later ones add a quarter. Growing a full array of 100 to
    // 101 asks for 101 + 25 = 126, so the next 25 single additions need no reallocation.
    int next = *array ? n + n / 4 : n;
    ResizeArray(array, next);
    *capacity = *array ? next : 0;
}

void Copy3(float out[3], const V3D& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

V3D FromFloats(const float v[3]) {
    return V3D(v[0], v[1], v[2]);
}

// The test is strict and per axis, not a distance. With a tolerance of 2, an offset of 1.9 on all
// three axes passes although the points are about 3.29 apart; a tolerance of 0 matches nothing.
bool Near(const V3D& a, const V3D& b, float tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// The box starts inverted, so the first Extend sets both ends to that point. If no point follows,
// min stays above max, which marks an empty box.
const BBox3D kEmptyBox = {V3D(FLT_MAX, FLT_MAX, FLT_MAX), V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX)};

void Extend(BBox3D* box, const V3D& p) {
    box->min = V3D(std::min(box->min.x, p.x), std::min(box->min.y, p.y), std::min(box->min.z, p.z));
    box->max = V3D(std::max(box->max.x, p.x), std::max(box->max.y, p.y), std::max(box->max.z, p.z));
}

// A null material, a missing table and a material outside the table give the same -1, which Read
// turns into a triangle without a material.
int MaterialIndex(const sChunkContext* context, const CMaterial* material) {
    if (!material || !context || !context->materialCount || !context->materials || !*context->materials)
        return -1;
    for (int i = 0; i < *context->materialCount; ++i)
        if ((*context->materials)[i] == material)
            return i;
    return -1;
}

// Triangles reserved ahead of a read: a damaged count cannot claim more
// memory than this before the stream runs dry.
const int kReadReserveLimit = 65536;

} // namespace

sMeshFrameStats& MeshFrameStats() {
    static sMeshFrameStats stats;
    return stats;
}

CMallaTri::CMallaTri() : IObjeto3D(OBJ3D_MALLATRI) {}

CMallaTri::CMallaTri(CMallaD3D* mesh, bool followChain) : CMallaTri() {
    AppendDeviceMeshes(mesh, followChain);
}

// Merging into an empty mesh copies the arrays, skin and channels, while the material pointers are
// shared. The bounds are not copied, so the caller runs ComputeBounds when it needs them.
CMallaTri::CMallaTri(const CMallaTri* other) : CMallaTri() {
    Merge(other);
}

CMallaTri::~CMallaTri() {
    Clear();
}

void CMallaTri::Clear() {
    // With m_arrays set, the UVs and triangles point inside that block and are no allocations of
    // their own, so the block is freed once in place of the three.
    if (m_arrays) {
        MemFree(m_arrays);
        m_arrays = nullptr;
    } else {
        MemFree(triangles);
        MemFree(positions);
        MemFree(uvs);
    }
    MemFree(skin);
    triangles = nullptr;
    positions = nullptr;
    uvs = nullptr;
    skin = nullptr;
    for (CornerChannel*& c : channels) {
        if (c) {
            // The entries go first, because the record that holds their pointer is freed next.
            MemFree(c->entries);
            MemFree(c);
            c = nullptr;
        }
    }
    vertexCount = uvCount = triangleCount = 0;
    vertexCapacity = uvCapacity = triangleCapacity = 0;
    bounds = BBox3D();
}

// Lowering the count keeps the memory, since Grow returns early while n fits. Skin records are not
// resized here.
void CMallaTri::SetVertexCount(int n) {
    // Growth may reallocate the array, which is invalid for a slice of the shared block.
    SeparateArrays();
    Grow(&positions, &vertexCapacity, n);
    vertexCount = n;
}

void CMallaTri::SetTriangleCount(int n) {
    SeparateArrays();
    Grow(&triangles, &triangleCapacity, n);
    triangleCount = n;
}

void CMallaTri::SetUVCount(int n) {
    // A zero leaves existing UVs and their count as they were, whereas the vertex and triangle
    // counts do drop to 0.
    if (n == 0)
        return;
    SeparateArrays();
    Grow(&uvs, &uvCapacity, n);
    uvCount = n;
}

void CMallaTri::SetCounts(int nv, int nu, int nt) {
    // a count of 0 or less leaves its array null, as the growth rule does
    const size_t t = size_t(std::max(nt, 0)), v = size_t(std::max(nv, 0)), u = size_t(std::max(nu, 0));
    // positions first, beside the mesh allocated just before them: the bounds
    // read them and little else; the triangles after at their own alignment
    const size_t align = alignof(TriangleRecord);
    // The offset of the triangles is rounded up to their alignment. With 12-byte positions and an
    // alignment of 8, 5 positions and 4 UV pairs take 60 + 32 = 92 bytes, so the triangles start
    // at 96.
    const size_t ahead = (v * sizeof(V3D) + u * sizeof(float[2]) + align - 1) / align * align;
    const size_t bytes = ahead + t * sizeof(TriangleRecord);
    // The shared block is used just for a mesh that has none of the three arrays, since storing
    // new pointers over old ones would lose them. Negative counts, an empty total and a failed
    // allocation fall back to the separate setters.
    char* block = !positions && !uvs && !triangles && bytes && nv >= 0 && nu >= 0 && nt >= 0
                      ? static_cast<char*>(MemAlloc(bytes, kArraySource, __LINE__, MEMORY_TYPE_Temporary))
                      : nullptr;
    if (!block) {
        SetVertexCount(nv);
        SetUVCount(nu);
        SetTriangleCount(nt);
        return;
    }
    m_arrays = block;
    positions = v ? reinterpret_cast<V3D*>(block) : nullptr;
    uvs = u ? reinterpret_cast<float(*)[2]>(block + v * sizeof(V3D)) : nullptr;
    triangles = t ? reinterpret_cast<TriangleRecord*>(block + ahead) : nullptr;
    // Capacity equals count here, and SeparateArrays sizes its copies by capacity, so the two have
    // to describe the slices exactly.
    triangleCount = triangleCapacity = int32_t(t);
    vertexCount = vertexCapacity = int32_t(v);
    if (nu != 0)
        uvCount = uvCapacity = int32_t(u);
}

// Each array of the one block into a block of its own, before any of them
// is resized or freed by itself.
void CMallaTri::SeparateArrays() {
    // After the first separation this is a plain test, so the growing methods can call it without
    // checking first.
    if (!m_arrays)
        return;
    auto own = [](auto** array, int32_t capacity) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(*array)>>;
        if (!*array)
            return;
        // The copy covers the capacity, not just the count, so the recorded capacity stays true
        // for the new block.
        T* copy = static_cast<T*>(MemAlloc(size_t(capacity) * sizeof(T), kArraySource, __LINE__, MEMORY_TYPE_Temporary));
        if (copy)
            std::memcpy(static_cast<void*>(copy), static_cast<const void*>(*array), size_t(capacity) * sizeof(T));
        *array = copy;
    };
    own(&triangles, triangleCapacity);
    own(&positions, vertexCapacity);
    own(&uvs, uvCapacity);
    // The block is freed after the third copy, because it is the source of all three.
    MemFree(m_arrays);
    m_arrays = nullptr;
    // A null array here was either absent or could not be copied. Zeroing its count keeps the
    // loops over that count from reading through null.
    if (!triangles)
        triangleCount = triangleCapacity = 0;
    if (!positions)
        vertexCount = vertexCapacity = 0;
    if (!uvs)
        uvCount = uvCapacity = 0;
}

// Returns the index of the new slot, whose fields the caller has to fill. The array may move, so
// references from GetTriangle taken before this call must not be used after it.
int CMallaTri::AddTriangleSlot() {
    int t = triangles ? triangleCount : 0;
    SetTriangleCount(t + 1);
    return t;
}

// Changes capacities, up or down, but not the counts; the caller keeps each capacity at or above
// its count.
void CMallaTri::Reserve(int triangleCap, int vertexCap, int uvCap) {
    SeparateArrays();
    if (triangleCap != triangleCapacity || (triangleCap > 0 && !triangles))
        ResizeArray(&triangles, triangleCap);
    if (vertexCap != vertexCapacity || (vertexCap > 0 && !positions))
        ResizeArray(&positions, vertexCap);
    if (uvCap != uvCapacity || (uvCap > 0 && !uvs))
        ResizeArray(&uvs, uvCap);
    triangleCapacity = std::max(triangleCap, 0);
    vertexCapacity = std::max(vertexCap, 0);
    uvCapacity = std::max(uvCap, 0);
    // Channels are indexed by triangle, so they follow the triangle capacity.
    for (int n = 0; n < MALLATRI_CHANNELS; ++n)
        if (channels[n])
            ResizeChannel(n, triangleCapacity);
}

void CMallaTri::ResizeChannel(int n, int capacity) {
    CornerChannel* c = channels[n];
    if (c->capacity == capacity)
        return;
    if (capacity <= 0) {
        // The entries go but the record stays, so an empty channel still counts as present when
        // the mesh is written.
        MemFree(c->entries);
        c->entries = nullptr;
        c->capacity = 0;
        return;
    }
    c->entries = static_cast<V3D(*)[3]>(MemRealloc(static_cast<void*>(c->entries), size_t(capacity) * sizeof(V3D[3]),
                                                   kMallocSource, __LINE__, MEMORY_TYPE_Unknown));
    // New entries read as zero, so a channel created late gives the older
    // triangles nothing.
    if (capacity > c->capacity)
        std::memset(static_cast<void*>(c->entries + std::max(c->capacity, 0)), 0,
                    size_t(capacity - std::max(c->capacity, 0)) * sizeof(V3D[3]));
    c->capacity = capacity;
}

void CMallaTri::SetTriangleVertices(int t, int a, int b, int c) {
    triangles[t].vertices[0] = a;
    triangles[t].vertices[1] = b;
    triangles[t].vertices[2] = c;
}

void CMallaTri::SetTriangleUVs(int t, int a, int b, int c) {
    triangles[t].uvs[0] = a;
    triangles[t].uvs[1] = b;
    triangles[t].uvs[2] = c;
}

void CMallaTri::SetTriangleNormals(int t, const V3D& a, const V3D& b, const V3D& c) {
    triangles[t].normals[0] = a;
    triangles[t].normals[1] = b;
    triangles[t].normals[2] = c;
}

void CMallaTri::GetTriangleCorners(int t, float out[9]) const {
    for (int k = 0; k < 3; ++k)
        Copy3(out + 3 * k, positions[triangles[t].vertices[k]]);
}

CornerRecord CMallaTri::GetCorner(int t, int k) const {
    CornerRecord c;
    // Zeroing first gives missing UVs, missing channels and the reserved field a defined value.
    // Write stores the raw bytes of this record, so leftovers would end up in the stream.
    std::memset(&c, 0, sizeof(c));
    const TriangleRecord& tri = triangles[t];
    Copy3(c.position, positions[tri.vertices[k]]);
    Copy3(c.normal, tri.normals[k]);
    if (uvs) {
        c.uv[0] = uvs[tri.uvs[k]][0];
        c.uv[1] = uvs[tri.uvs[k]][1];
    }
    for (int n = 0; n < MALLATRI_CHANNELS; ++n)
        if (channels[n] && channels[n]->entries)
            Copy3(c.channel[n], channels[n]->entries[t][k]);
    return c;
}

// Replaces existing records with one zeroed record per vertex, that is, no influences. The vertex
// count has to be set before; with no vertices the mesh ends up unskinned.
void CMallaTri::CreateSkinRecords() {
    MemFree(skin);
    skin = vertexCount > 0 ? static_cast<SkinRecord*>(MemAllocZero(size_t(vertexCount) * sizeof(SkinRecord),
                                                                   kMallocSource, __LINE__, MEMORY_TYPE_Unknown))
                           : nullptr;
}

// Replaces a channel that exists, dropping its values. It is sized for the triangles present now:
// SetTriangleCount does not enlarge it later, while AddTriangle and Reserve do. On a mesh without
// triangles the record exists with null entries.
void CMallaTri::CreateChannel(int n) {
    if (n < 0 || n >= MALLATRI_CHANNELS)
        return;
    if (channels[n]) {
        MemFree(channels[n]->entries);
        MemFree(channels[n]);
    }
    CornerChannel* c =
        static_cast<CornerChannel*>(MemAllocZero(sizeof(CornerChannel), kMallocSource, __LINE__, MEMORY_TYPE_Unknown));
    channels[n] = c;
    ResizeChannel(n, triangleCount);
}

// Moves the positions and corner normals in place. The stored bounds keep their old values until
// ComputeBounds runs.
void CMallaTri::Transform(const M4D& m) {
    if (!positions && !triangles)
        return;
    for (int i = 0; i < vertexCount; ++i)
        TransformCoordProjective(&positions[i], positions[i], m);
    for (int t = 0; t < triangleCount; ++t) {
        for (V3D& n : triangles[t].normals) {
            V3D r;
            TransformNormal(&r, n, m);
            float len = r.Length();
            // The matrix may scale, so the normal is brought back to unit length; a zero vector is
            // left alone to avoid dividing by 0.
            n = len > 0.0f ? r * (1.0f / len) : r;
        }
    }
}

// Rebuilds the stored box from the positions and then passes it on. Without vertices the stored
// box stays inverted.
void CMallaTri::ComputeBounds(BBox3D* out, bool replace) {
    bounds = kEmptyBox;
    for (int i = 0; i < vertexCount; ++i)
        Extend(&bounds, positions[i]);
    BBox3D::CopyOrExtend(out, bounds, replace);
}

// Without recompute this hands out the box of the last ComputeBounds, which later edits of the
// positions do not refresh.
void CMallaTri::GetBounds(BBox3D* out, bool recompute) {
    if (recompute)
        ComputeBounds(out, true);
    else if (out)
        *out = bounds;
}

BBox3D CMallaTri::GetTriangleBounds(int t) const {
    BBox3D box = kEmptyBox;
    for (int k = 0; k < 3; ++k)
        Extend(&box, positions[triangles[t].vertices[k]]);
    return box;
}

Plane CMallaTri::GetTrianglePlane(int t) const {
    Plane p;
    p.FromPoints(positions[triangles[t].vertices[0]], positions[triangles[t].vertices[1]],
                 positions[triangles[t].vertices[2]]);
    return p;
}

// Corners are compared in order, so the same triangle with rotated or reversed corners is not
// found. On a hit, tolerance is overwritten with the largest corner distance; on a miss it is
// unchanged. To look for further matches, search again from the result plus 1 with the tolerance
// set anew.
int CMallaTri::FindCoincidentTriangle(int start, const V3D q[3], float* tolerance) const {
    const float tol = *tolerance;
    for (int t = std::max(start, 0); t < triangleCount; ++t) {
        const V3D p[3] = {positions[triangles[t].vertices[0]], positions[triangles[t].vertices[1]],
                          positions[triangles[t].vertices[2]]};
        int k = -1;
        // The last corner near q[0] wins and has to be corner 0. With a tolerance of 2, corners at
        // x = 0 and x = 1 are both near a q[0] at x = 0, so k ends as 1 and this triangle is
        // passed over.
        for (int i = 0; i < 3; ++i)
            if (Near(p[i], q[0], tol))
                k = i;
        if (k != 0 || !Near(q[1], p[1], tol) || !Near(q[2], p[2], tol))
            continue;
        float d = 0.0f;
        // This is a true distance, so it can exceed the per-axis tolerance: up to about 3.46 for a
        // tolerance of 2.
        for (int i = 0; i < 3; ++i)
            d = std::max(d, (q[i] - p[i]).Length());
        *tolerance = d;
        return t;
    }
    return -1;
}

// Gives the triangle three positions and three UV pairs of its own, even where equal ones exist;
// WeldPositions can join the positions afterwards.
void CMallaTri::AddTriangle(const CornerRecord& c0, const CornerRecord& c1, const CornerRecord& c2, CMaterial* material,
                            uint32_t flags) {
    const int v = positions ? vertexCount : 0;
    const int u = uvs ? uvCount : 0;
    const int t = triangles ? triangleCount : 0;
    SeparateArrays();
    SetVertexCount(v + 3);
    Grow(&uvs, &uvCapacity, u + 3);
    uvCount = u + 3;
    SetTriangleCount(t + 1);
    const CornerRecord* c[3] = {&c0, &c1, &c2};
    for (int k = 0; k < 3; ++k) {
        positions[v + k] = FromFloats(c[k]->position);
        uvs[u + k][0] = c[k]->uv[0];
        uvs[u + k][1] = c[k]->uv[1];
    }
    for (int n = 0; n < MALLATRI_CHANNELS; ++n) {
        if (!channels[n])
            continue;
        // Following the capacity instead of the count lets the channels grow in the same large
        // steps as the triangles.
        ResizeChannel(n, triangleCapacity);
        for (int k = 0; k < 3; ++k)
            channels[n]->entries[t][k] = FromFloats(c[k]->channel[n]);
    }
    // Taken after the triangle count has grown, since growth may move the array.
    TriangleRecord& tri = triangles[t];
    for (int k = 0; k < 3; ++k) {
        tri.vertices[k] = v + k;
        tri.uvs[k] = u + k;
        tri.normals[k] = FromFloats(c[k]->normal);
    }
    tri.material = material;
    tri.flags = flags;
}

// Appends the pieces behind what the mesh holds. Positions and UVs are added in step, so one
// device index serves both: index 5 of a piece that starts at position 100 and UV 80 becomes 105
// and 85.
void CMallaTri::AppendDeviceMeshes(CMallaD3D* mesh, bool followChain) {
    SeparateArrays();
    for (CMallaD3D* piece = mesh; piece; piece = followChain ? piece->next : nullptr) {
        const int v = positions ? vertexCount : 0;
        const int u = uvs ? uvCount : 0;
        const ListaVert& list = piece->vertices;
        for (int i = 0; i < list.count; ++i) {
            SetVertexCount(v + i + 1);
            positions[v + i] = list.GetPosition(i);
            Grow(&uvs, &uvCapacity, u + i + 1);
            uvCount = u + i + 1;
            list.GetUV(i, &uvs[u + i][0], &uvs[u + i][1]);
        }
        // A piece without indices still contributes its vertices, but no triangles.
        for (int j = 0; j < piece->triangleCount && piece->indices; ++j) {
            const uint16_t* idx = piece->indices + 3 * j;
            int t = AddTriangleSlot();
            TriangleRecord& tri = triangles[t];
            for (int k = 0; k < 3; ++k) {
                tri.vertices[k] = v + idx[k];
                tri.uvs[k] = u + idx[k];
                tri.normals[k] = list.GetNormal(idx[k]);
            }
            tri.material = piece->material;
            tri.flags = 0;
        }
    }
}

// Adds a single zero pair that the existing triangles share, so their UV indices are valid once
// real pairs are appended behind it.
void CMallaTri::EnsureUVs() {
    if (!triangles || triangleCount == 0 || uvs)
        return;
    SeparateArrays();
    ResizeArray(&uvs, 1);
    uvCapacity = 1;
    uvCount = 1;
    uvs[0][0] = uvs[0][1] = 0.0f;
    for (int t = 0; t < triangleCount; ++t)
        SetTriangleUVs(t, 0, 0, 0);
}

// Joins positions whose bits are identical and renumbers them in order of first use; positions no
// triangle refers to are dropped. Because bits are compared, 0.0 and -0.0 stay apart. Normals and
// UVs belong to the corners and are untouched.
void CMallaTri::WeldPositions() {
    if (!triangles)
        return;
    SeparateArrays();
    CTablaHash table(3511);
    V3D* welded = vertexCount > 0 ? static_cast<V3D*>(MemAlloc(size_t(vertexCount) * sizeof(V3D), kArraySource,
                                                               __LINE__, MEMORY_TYPE_Temporary))
                                  : nullptr;
    int distinct = 0;
    char key[32];
    for (int t = 0; t < triangleCount; ++t) {
        for (int32_t& vi : triangles[t].vertices) {
            const V3D p = positions[vi];
            uint32_t bits[3];
            std::memcpy(bits, &p, sizeof(bits));
            // Three groups of eight digits and two spaces make 26 characters, which with the
            // terminator fit the 32-byte key.
            std::snprintf(key, sizeof(key), "%08X %08X %08X", bits[0], bits[1], bits[2]);
            intptr_t found;
            if (table.Find(key, &found) == 0) {
                vi = int32_t(found);
                continue;
            }
            welded[distinct] = p;
            table.Insert(key, distinct, false);
            vi = distinct++;
        }
    }
    // The old array is the source of the lookups above, so it is freed after the loop.
    MemFree(positions);
    positions = welded;
    if (distinct == 0) {
        MemFree(positions);
        positions = nullptr;
    }
    vertexCount = vertexCapacity = distinct;
}

void CMallaTri::Merge(const CMallaTri* other) {
    if (!other || (!other->positions && !other->triangles))
        return;
    const int v = positions ? vertexCount : 0;
    const int u = uvs ? uvCount : 0;
    const int t = triangles ? triangleCount : 0;
    // Existing triangles need a valid UV index before the other mesh's pairs arrive. This has to
    // precede uBase, because it may add a pair.
    if ((triangles || positions) && other->uvs && !uvs)
        EnsureUVs();
    const int uBase = uvs ? uvCount : 0;
    (void)u;
    if (other->positions && other->vertexCount > 0) {
        SetVertexCount(v + other->vertexCount);
        std::memcpy(static_cast<void*>(positions + v), other->positions, size_t(other->vertexCount) * sizeof(V3D));
    }
    if (other->uvs && other->uvCount > 0) {
        SetUVCount(uBase + other->uvCount);
        std::memcpy(uvs + uBase, other->uvs, size_t(other->uvCount) * sizeof(float[2]));
    } else if (uvs) {
        // The other mesh has no UVs, so its triangles share one zero pair added at the end: with
        // 10 pairs present, they point at pair 10.
        SetUVCount(uBase + 1);
        uvs[uBase][0] = uvs[uBase][1] = 0.0f;
    }
    for (int j = 0; j < other->triangleCount; ++j) {
        const TriangleRecord& src = other->triangles[j];
        int slot = AddTriangleSlot();
        TriangleRecord& dst = triangles[slot];
        for (int k = 0; k < 3; ++k) {
            dst.vertices[k] = src.vertices[k] + v;
            dst.uvs[k] = other->uvs ? src.uvs[k] + uBase : uBase;
            dst.normals[k] = src.normals[k];
        }
        dst.material = src.material;
        dst.flags = src.flags;
    }
    // If one side is skinned, the result gets a record for each vertex; those from the unskinned
    // side stay zeroed, with no influences.
    if (skin || other->skin) {
        const int total = positions ? vertexCount : 0;
        SkinRecord* merged = total > 0
                                 ? static_cast<SkinRecord*>(MemAllocZero(size_t(total) * sizeof(SkinRecord),
                                                                         kMallocSource, __LINE__, MEMORY_TYPE_Unknown))
                                 : nullptr;
        if (merged && skin)
            std::memcpy(static_cast<void*>(merged), skin, size_t(std::min(v, total)) * sizeof(SkinRecord));
        if (merged && other->skin && other->vertexCount > 0)
            std::memcpy(static_cast<void*>(merged + v), other->skin,
                        size_t(std::min(other->vertexCount, total - v)) * sizeof(SkinRecord));
        MemFree(skin);
        skin = merged;
    }
    for (int n = 0; n < MALLATRI_CHANNELS; ++n) {
        const CornerChannel* src = other->channels[n];
        if (!src)
            continue;
        if (!channels[n]) {
            // Created before the new triangles count, so they come zeroed by
            // the resize below.
            const int saved = triangleCount;
            triangleCount = t;
            CreateChannel(n);
            triangleCount = saved;
        }
        // AddTriangleSlot does not touch channels, so room for the appended triangles is made here
        // before they are filled.
        ResizeChannel(n, triangleCapacity);
        for (int j = 0; j < other->triangleCount && src->entries; ++j)
            for (int k = 0; k < 3; ++k)
                channels[n]->entries[t + j][k] = src->entries[j][k];
    }
}

// Stores a count, the record size and five presence flags, then for each triangle a material
// index, the flags word and three corners. Vertex and UV indices are not stored, so sharing
// between corners is lost on reading, and neither is the skin.
void CMallaTri::Write(cChunkStream* s, const sChunkContext* context) const {
    const int n = triangles ? triangleCount : 0;
    s->WriteInt(n);
    s->WriteInt(int32_t(sizeof(CornerRecord)));
    for (int c = 0; c < MALLATRI_CHANNELS; ++c)
        s->WriteInt(channels[c] ? 1 : 0);
    for (int t = 0; t < n; ++t) {
        s->WriteInt(MaterialIndex(context, triangles[t].material));
        s->WriteInt(int32_t(triangles[t].flags));
        for (int k = 0; k < 3; ++k) {
            CornerRecord c = GetCorner(t, k);
            s->WriteBytes(&c, sizeof(c));
        }
    }
}

bool CMallaTri::Read(cChunkStream* s, const sChunkContext* context, bool noneOutsideTable) {
    const int32_t n = s->ReadInt();
    s->ReadInt(); // record size: always the 96 bytes above
    int32_t flagged[MALLATRI_CHANNELS];
    for (int32_t& f : flagged)
        f = s->ReadInt();
    if (s->GetStatus() != 0)
        return false;
    if (n < 0) {
        DebugPrintf("ERROR : CMallaTri: bad triangle count %d\n", n);
        s->SetError();
        return false;
    }
    // Created before the first triangle, so AddTriangle fills them as it goes.
    for (int c = 0; c < MALLATRI_CHANNELS; ++c)
        if (flagged[c])
            CreateChannel(c);
    // A count of 1000000 reserves 65536 triangles and 196608 positions and UVs; beyond that
    // AddTriangle grows the arrays as data really arrives.
    const int reserve = std::min(n, kReadReserveLimit);
    Reserve(reserve, 3 * reserve, 3 * reserve);
    bool badIndex = false;
    // Without a table the count is 0, so -1 is the one index that passes the checks below.
    const int materialCount =
        context && context->materialCount && context->materials && *context->materials ? *context->materialCount : 0;
    for (int t = 0; t < n; ++t) {
        int32_t index = s->ReadInt();
        uint32_t flags = uint32_t(s->ReadInt());
        CornerRecord c[3];
        s->ReadBytes(c, sizeof(c));
        // Checked per triangle, so a huge count over a short stream ends at the first failed read.
        if (s->GetStatus() != 0) {
            Clear();
            return false;
        }
        if ((index < -1 || index >= materialCount) && noneOutsideTable) {
            // One warning per mesh is enough; later bad indices are replaced silently.
            if (!badIndex)
                DebugPrintf("WARNING : CMallaTri: material %d outside the table of %d, none taken\n", index,
                            materialCount);
            badIndex = true;
            index = -1;
        }
        if (index < -1 || index >= materialCount) {
            DebugPrintf("ERROR : CMallaTri: material %d outside the table of %d\n", index, materialCount);
            s->SetError();
            Clear();
            return false;
        }
        AddTriangle(c[0], c[1], c[2], index < 0 ? nullptr : (*context->materials)[index], flags);
    }
    return true;
}

// Draws nothing and just feeds the counters, with three vertices per triangle regardless of
// sharing.
void CMallaTri::Render(CNodoR*) {
    MeshFrameStats().triangles += triangleCount;
    MeshFrameStats().vertices += 3 * triangleCount;
}
