/*
 * Turns tree meshes into leaf-card meshes and sets grass blades on the level's ground. For leaves,
 * BuildVegetationMesh scans the materials, has FindLeafAnchors choose one marked corner per grid
 * cell, reserves room once, then copies tree triangles and appends two triangles per card. For
 * grass, the Place functions cast a ray down through RayDownForGrass and pass the hit height and
 * light to BuildGrassBlade. Cards and blades share one layout: every corner sits at the root, the
 * corner offset travels in the uv, and channels 0 and 1 carry the shading values. The settings are
 * shared through GetVegetationBuilderVars, and both paths draw from the global random generator.
 */
#include "Engine3d/Render/Passes/VegetationBuilders.h"

#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// A second, untouched instance, so each variable below can register a default beside the live
// value it edits.
VegetationBuilderVars kDefaults;
cFGvar GrassCheckDistanceGvar("GrassCheckDistance", &GetVegetationBuilderVars().GrassCheckDistance,
                              &kDefaults.GrassCheckDistance, 0, "Grass check ray distance");
cFGvar LeafMinDistanceGvar("LeafMinDistance", &GetVegetationBuilderVars().LeafMinDistance, &kDefaults.LeafMinDistance,
                           0, "Leaf min distance");
cFGvar GrassDefaultDensityGvar("GrassDefaultDensity", &GetVegetationBuilderVars().GrassDefaultDensity,
                               &kDefaults.GrassDefaultDensity, 0, "Grass grid size");
cFGvar GrassGridSizeGvar("GrassGridSize", &GetVegetationBuilderVars().GrassGridSize, &kDefaults.GrassGridSize, 0,
                         "Grass grid size");
cFGvar GrassNoiseSizeGvar("GrassNoiseSize", &GetVegetationBuilderVars().GrassNoiseSize, &kDefaults.GrassNoiseSize, 0,
                          "Grass noise size");

// Past this many anchor cells the grid would outgrow any real tree.
constexpr double kMaxLeafCells = double(1 << 20);

// x and y are the corner's offset from the root and end up in the uv; value ends up in channel 0's
// x.
struct Corner {
    float x, y, value;
};
// Blades span y from 0 to -1. The order of the corners matters, since BuildGrassBlade picks them
// by index through its order tables.
const Corner kBladeQuad[4] = {{1, 0, 0.7f}, {-1, 0, 0.5f}, {-1, -1, 0}, {1, -1, 0.2f}};
const Corner kBladeTriangle[3] = {{1, 0, 0.7f}, {-1, 0, 0.5f}, {0, -1, 0.1f}};
// The plain leaf is centred on its anchor, with y from -1 to 1, while the billboard one has the
// anchor on its y = 0 edge. Both list corners around the outline, as the 0-1-2, 2-3-0 split in
// BuildVegetationMesh expects.
const Corner kLeaf[4] = {{-1, 1, 0}, {1, 1, 0.2f}, {1, -1, 0.7f}, {-1, -1, 0.5f}};
const Corner kLeafBillboard[4] = {{-1, 0, 0}, {1, 0, 0.2f}, {1, -1, 0.7f}, {-1, -1, 0.5f}};

// Room for `more` triangles of three corners each. Blades come one by one
// (thousands per grass map), so their meshes grow fourfold when full, which
// copies the arrays fewer times; a known count is reserved exactly.
void MakeRoom(CMallaTri* m, int more, bool exact) {
    // Corners are never shared, so each triangle takes three positions and three uvs.
    const int t = m->triangleCount + more, v = m->vertexCount + 3 * more, u = m->uvCount + 3 * more;
    bool room = m->triangles && m->positions && m->uvs && t <= m->triangleCapacity && v <= m->vertexCapacity &&
                u <= m->uvCapacity;
    // Channel arrays are indexed by triangle, so their capacity is held against t. Channels that
    // were not created are passed over.
    for (const CornerChannel* c : m->channels)
        room = room && (!c || c->capacity >= t);
    if (room)
        return;
    // The current capacities are lower bounds here, so an exact request never asks for smaller
    // arrays. In the growing case, a full mesh of 256 triangles that needs one more asks for
    // max(257, 1024, 256) = 1024.
    if (exact)
        m->Reserve(std::max(t, m->triangleCapacity), std::max(v, m->vertexCapacity), std::max(u, m->uvCapacity));
    else
        m->Reserve(std::max({t, 4 * m->triangleCount, 256}), std::max({v, 4 * m->vertexCount, 768}),
                   std::max({u, 4 * m->uvCount, 768}));
}

// The add-triangle operation for a mesh MakeRoom has made room in.
void AppendTriangle(CMallaTri* m, const CornerRecord& c0, const CornerRecord& c1, const CornerRecord& c2,
                    CMaterial* material) {
    // The old counts are the write positions. With 4 triangles and 12 vertices present, the new
    // triangle is number 4 and uses vertices 12 to 14.
    const int v = m->vertexCount, u = m->uvCount, t = m->triangleCount;
    m->vertexCount = v + 3;
    m->uvCount = u + 3;
    m->triangleCount = t + 1;
    const CornerRecord* c[3] = {&c0, &c1, &c2};
    TriangleRecord& tri = m->triangles[t];
    for (int k = 0; k < 3; ++k) {
        m->positions[v + k] = V3D(c[k]->position[0], c[k]->position[1], c[k]->position[2]);
        m->uvs[u + k][0] = c[k]->uv[0];
        m->uvs[u + k][1] = c[k]->uv[1];
        tri.vertices[k] = v + k;
        tri.uvs[k] = u + k;
        tri.normals[k] = V3D(c[k]->normal[0], c[k]->normal[1], c[k]->normal[2]);
        // Only channels the mesh has are written; values for the others are dropped.
        for (int n = 0; n < MALLATRI_CHANNELS; ++n)
            if (m->channels[n])
                m->channels[n]->entries[t][k] = V3D(c[k]->channel[n][0], c[k]->channel[n][1], c[k]->channel[n][2]);
    }
    tri.material = material;
    tri.flags = 0;
}

// A triangle without a material matches no kind, so callers may pass the pointer unchecked.
bool IsKind(const CMaterial* m, int kind) {
    return m && m->shaderType == kind;
}

// The tree triangles copied corner by corner into the fresh mesh (its two
// channels made, room reserved), as the add-triangle operation would, without the corner
// records in between: trees run to tens of thousands of vertices.
void CopyTreeTriangles(const CMallaTri* mesh, int count, CMallaTri* out) {
    // count must equal the number of tree triangles in the source: the loop writes one output
    // triangle for each it meets and does not check against count. The counts set here are also
    // where AppendTriangle later continues with the cards.
    out->SetVertexCount(3 * count);
    out->SetUVCount(3 * count);
    out->SetTriangleCount(count);
    const V3D zero(0.0f, 0.0f, 0.0f);
    int i = 0;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        const TriangleRecord& from = mesh->triangles[t];
        if (!IsKind(from.material, SHADER_TYPE_TREE))
            continue;
        TriangleRecord& to = out->triangles[i];
        for (int k = 0; k < 3; ++k) {
            // Output numbering is dense although the source is filtered. If source triangles 0 and
            // 2 are tree, they become 0 and 1, and the second one's corners take vertices 3 to 5.
            const int c = 3 * i + k;
            out->positions[c] = mesh->positions[from.vertices[k]];
            out->uvs[c][0] = mesh->uvs ? mesh->uvs[from.uvs[k]][0] : 0.0f;
            out->uvs[c][1] = mesh->uvs ? mesh->uvs[from.uvs[k]][1] : 0.0f;
            to.vertices[k] = c;
            to.uvs[k] = c;
            to.normals[k] = from.normals[k];
            for (int n = 0; n < 2; ++n) {
                const CornerChannel* src = mesh->channels[n];
                // The channel is read by the source index t and written by the output index i; a
                // missing source channel gives zeros.
                out->channels[n]->entries[i][k] = src && src->entries ? src->entries[t][k] : zero;
            }
        }
        to.material = from.material;
        to.flags = from.flags;
        ++i;
    }
}

// Packs one card corner. All four corners of a card get the same root position, so the card has no
// area until its uv offsets are applied. Channel 0 holds corner value, size and random; channel 1
// holds the light three times; the remaining channels stay zero.
CornerRecord CardVertex(const V3D& root, const V3D& normal, float cx, float cy, float cornerValue, float size,
                        float random, float light) {
    CornerRecord r = {};
    r.position[0] = root.x;
    r.position[1] = root.y;
    r.position[2] = root.z;
    r.normal[0] = normal.x;
    r.normal[1] = normal.y;
    r.normal[2] = normal.z;
    r.uv[0] = cx;
    r.uv[1] = cy;
    r.channel[0][0] = cornerValue;
    r.channel[0][1] = size;
    r.channel[0][2] = random;
    r.channel[1][0] = r.channel[1][1] = r.channel[1][2] = light;
    return r;
}

// Rounds down to a multiple of 1/127: 0.5 gives floor(63.5) / 127 = 63/127, about 0.496, while 0
// and 1 stay unchanged.
float Steps127(float r) {
    return std::floor(r * 127.0f) / 127.0f;
}

float NextUnit() {
    return float(Rand()) / 32767.0f;
}

// A triangle of -1 marks an empty cell, and the FLT_MAX distance lets the first candidate win.
struct LeafCell {
    int triangle = -1;
    int corner = 0;
    float distance = FLT_MAX;
};

} // namespace

// The function-local static is built on the first call, so the variables above can take addresses
// of its fields during static initialisation.
VegetationBuilderVars& GetVegetationBuilderVars() {
    static VegetationBuilderVars v;
    return v;
}

namespace {

// The anchor grid of a tree mesh: one cell per LeafMinDistance cube of its
// box, each holding the candidate nearest its centre. False (logged) when
// the cell size gives no usable grid.
bool FindLeafAnchors(CMallaTri* mesh, const CornerChannel* colours, BBox3D* box, std::vector<LeafCell>* grid) {
    mesh->GetBounds(box, true);
    const V3D extent = box->max - box->min;
    const float cell = GetVegetationBuilderVars().LeafMinDistance;
    // Counted in double so that a tiny cell size cannot overflow an int before the limit is
    // tested. The added 1 gives points on the far face a cell of their own: an extent of 250 x 100
    // x 0 with cells of 100 gives 3 x 2 x 1.
    const double nx = cell > 0.0f ? std::floor(double(extent.x) / cell) + 1.0 : 0.0;
    const double ny = cell > 0.0f ? std::floor(double(extent.y) / cell) + 1.0 : 0.0;
    const double nz = cell > 0.0f ? std::floor(double(extent.z) / cell) + 1.0 : 0.0;
    // The comparisons are negated so that a NaN size or product is refused too.
    if (!(cell > 0.0f) || !(nx * ny * nz <= kMaxLeafCells)) {
        DebugPrintf("ERROR : BuildVegetationMesh: LeafMinDistance %g gives no usable leaf grid; no leaves made\n",
                    double(cell));
        return false;
    }
    const int cx = int(nx), cy = int(ny), cz = int(nz);
    grid->assign(size_t(cx) * size_t(cy) * size_t(cz), LeafCell());
    for (int t = 0; t < mesh->triangleCount; ++t) {
        if (!IsKind(mesh->triangles[t].material, SHADER_TYPE_TREE))
            continue;
        for (int k = 0; k < 3; ++k) {
            // Channel 0's z marks the corners that may grow a leaf; zero, negative and NaN values
            // do not.
            if (!(colours->entries[t][k].z > 0.0f))
                continue;
            const V3D p = mesh->positions[mesh->triangles[t].vertices[k]];
            // Inside the box rel is never negative, so truncation is the floor.
            const V3D rel = p - box->min;
            // The clamp keeps the index inside the grid when rounding pushes a point on the box's
            // edge across it.
            const int ix = std::min(std::max(int(rel.x / cell), 0), cx - 1);
            const int iy = std::min(std::max(int(rel.y / cell), 0), cy - 1);
            const int iz = std::min(std::max(int(rel.z / cell), 0), cz - 1);
            const V3D centre = box->min + V3D((float(ix) + 0.5f) * cell, (float(iy) + 0.5f) * cell,
                                              (float(iz) + 0.5f) * cell);
            // Squared distances order the candidates as the distances do.
            const V3D off = p - centre;
            const float d = off.x * off.x + off.y * off.y + off.z * off.z;
            // x runs fastest, then y, then z. The strict comparison below keeps the earlier
            // candidate on a tie, so the result follows triangle order.
            LeafCell& c = (*grid)[(size_t(iz) * size_t(cy) + size_t(iy)) * size_t(cx) + size_t(ix)];
            if (d < c.distance)
                c = {t, k, d};
        }
    }
    return true;
}

} // namespace

// Returns null only for a null mesh. Without a leaf material, a channel 0 or a usable grid, the
// result holds just the copied tree triangles, or nothing at all when keepTree is off.
CMallaTri* BuildVegetationMesh(CMallaTri* mesh, bool billboard, bool randomRotated, float aoMult, bool keepTree) {
    if (!mesh)
        return nullptr;
    CMallaTri* out = new CMallaTri();
    out->CreateChannel(0);
    out->CreateChannel(1);
    CMaterial* leaf = nullptr;
    int treeTriangles = 0;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        CMaterial* m = mesh->triangles[t].material;
        // The material test adds 0 or 1. When several leaf materials occur, the last one met is
        // used for every card.
        treeTriangles += IsKind(m, SHADER_TYPE_TREE);
        if (IsKind(m, SHADER_TYPE_LEAF))
            leaf = m;
    }
    // The anchors are found before anything is copied, so that the new mesh
    // is sized once for the tree triangles and the cards together.
    const CornerChannel* colours = mesh->GetChannel(0);
    BBox3D box;
    std::vector<LeafCell> grid;
    // Short-circuit order matters: FindLeafAnchors reads the colour channel without testing it,
    // and box and grid are filled only if it runs.
    const bool leaves = leaf && colours && FindLeafAnchors(mesh, colours, &box, &grid);
    const int cards =
        leaves ? int(std::count_if(grid.begin(), grid.end(), [](const LeafCell& c) { return c.triangle >= 0; })) : 0;
    const int copied = keepTree ? treeTriangles : 0;
    // Each card is two triangles, so 10 copied triangles and 4 cards reserve 18 triangles and 54
    // vertices and uvs.
    if (copied + 2 * cards > 0)
        out->Reserve(copied + 2 * cards, 3 * (copied + 2 * cards), 3 * (copied + 2 * cards));
    if (copied > 0)
        CopyTreeTriangles(mesh, copied, out);
    if (!leaves)
        return out;

    const CornerChannel* second = mesh->GetChannel(1);
    const V3D centre = (box.min + box.max) * 0.5f;
    const V3D half = (box.max - box.min) * 0.5f;
    const Corner* table = billboard ? kLeafBillboard : kLeaf;
    const V3D zero(0.0f, 0.0f, 0.0f);
    for (const LeafCell& c : grid) {
        if (c.triangle < 0)
            continue;
        const V3D p = mesh->positions[mesh->triangles[c.triangle].vertices[c.corner]];
        float ao = second ? second->entries[c.triangle][c.corner].x : 0.0f;
        // Adds more towards the middle of the box and nothing at its faces. An anchor halfway out
        // along x alone has d = 0.5, so an aoMult of 0.4 adds 0.2. An axis without thickness
        // counts as 0, which avoids dividing by zero.
        if (aoMult > 0.0f) {
            const V3D q = p - centre;
            const V3D n(half.x > 0.0f ? q.x / half.x : 0.0f, half.y > 0.0f ? q.y / half.y : 0.0f,
                        half.z > 0.0f ? q.z / half.z : 0.0f);
            const float d = std::fmin(n.Length(), 1.0f);
            ao += (1.0f - d) * aoMult;
        }
        ao = std::fmin(std::fmax(ao, 0.0f), 1.0f);
        // Both random numbers are drawn even when randomRotated is off, so the flag does not shift
        // the sequence for later cards.
        const float random = Steps127(NextUnit());
        const float angle = NextUnit() * 6.2831853f;
        const float cs = std::cos(angle), sn = std::sin(angle);
        const float size = colours->entries[c.triangle][c.corner].x;
        CornerRecord v[4];
        for (int i = 0; i < 4; ++i) {
            float x = table[i].x, y = table[i].y;
            if (randomRotated) {
                // Turns the corner offset about the anchor, all four corners by the same angle; a
                // quarter turn takes (1, 1) to (-1, 1).
                const float rx = x * cs - y * sn, ry = x * sn + y * cs;
                x = rx;
                y = ry;
            }
            v[i] = CardVertex(p, zero, x, y, table[i].value, size, random, ao);
        }
        MakeRoom(out, 2, true);
        // The two triangles share the diagonal between corners 0 and 2 and run round the card in
        // the same direction.
        AppendTriangle(out, v[0], v[1], v[2], leaf);
        AppendTriangle(out, v[2], v[3], v[0], leaf);
    }
    return out;
}

// Fills out only on success, and out may be null when just the answer is wanted.
bool RayDownForGrass(float x, float z, float yStart, float yEnd, GrassGroundHit* out) {
    CSuelo* map = CurrentMapCollision();
    if (!map)
        return false;
    // The visibility ray misses a segment leaving the grid's height band, and
    // no face lies outside it.
    yStart = std::min(yStart, map->grid.maximum.y);
    // With a band of 250 to 300, a ray from 500 to 200 is cut to 300 to 250. A ray wholly above or
    // below the band ends up with its start under its end and is refused by the next test.
    yEnd = std::max(yEnd, map->grid.minimum.y);
    if (!(yStart > yEnd))
        return false;
    // The plain segment query: the visibility rays leave out the level's
    // scene faces, which are the ground the grass stands on.
    sSegmentHitCache cache;
    V3D hit;
    if (!map->LineTest(V3D(x, yStart, z), V3D(x, yEnd, z), &hit, &cache, 0))
        return false;
    float light = 0.0f;
    const sCollisionMesh* mesh = cache.node ? cache.node->mesh : nullptr;
    // The cache index counts within the node's own list, whose entry is the triangle's index in
    // the mesh. Each step is range-checked, and a failed lookup still reports the height, with
    // light left at 0.
    const int32_t index = cache.node && cache.index >= 0 && size_t(cache.index) < cache.node->triangles.size()
                              ? cache.node->triangles[size_t(cache.index)]
                              : -1;
    if (mesh && index >= 0 && size_t(index) < mesh->triangles.size()) {
        // The triangle's light bytes, interpolated at the hit point.
        const sCollisionTri& t = mesh->triangles[size_t(index)];
        const V3D* v = mesh->vertices.data();
        const V3D e1 = v[t.v[1]] - v[t.v[0]], e2 = v[t.v[2]] - v[t.v[0]], w = hit - v[t.v[0]];
        auto dot = [](const V3D& p, const V3D& q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
        // Solves w = u * e1 + k * e2 for the hit's weights. With e1 = (2,0,0), e2 = (0,0,2) and w
        // = (1,0,0.5), den is 16, u is 8/16 = 0.5 and k is 4/16 = 0.25, leaving 0.25 for the first
        // corner. A triangle without area has den 0 and takes the first corner's light.
        const float d11 = dot(e1, e1), d12 = dot(e1, e2), d22 = dot(e2, e2);
        const float dw1 = dot(w, e1), dw2 = dot(w, e2);
        const float den = d11 * d22 - d12 * d12;
        const float u = den != 0.0f ? (d22 * dw1 - d12 * dw2) / den : 0.0f;
        const float k = den != 0.0f ? (d11 * dw2 - d12 * dw1) / den : 0.0f;
        // Only bits 16 to 23 are used, scaled to 0 to 1: 0x00800000 gives 128/255, about 0.502.
        auto channel = [](uint32_t c) { return float((c >> 16) & 0xFF) / 255.0f; };
        const float c0 = channel(t.colors[0]), c1 = channel(t.colors[1]), c2 = channel(t.colors[2]);
        light = c0 + (c1 - c0) * u + (c2 - c0) * k;
    }
    if (out) {
        out->height = hit.y;
        out->light = light;
        // Sector slots count from one here: slot 1 becomes group 0, and slot 0 becomes -1, the
        // same as no sector.
        out->group = cache.node && cache.node->mesh ? int(cache.node->mesh->sectorSlot) - 1 : -1;
    }
    return true;
}

void BuildGrassBlade(float x, float y, float z, CMaterial* material, const V3D& normal, float scale, float lightValue,
                     CMallaTri* mesh, bool singleTriangle) {
    if (!mesh)
        return;
    // Seeded by the place, so a rebuilt level grows the same blades.
    SRand(uint32_t(int(x + y + z)));
    const float random = Steps127(NextUnit());
    // Must come before any array pointer is taken below, since growing the mesh can move its
    // arrays.
    MakeRoom(mesh, singleTriangle ? 1 : 2, false);
    const V3D root(x, y, z);
    const Corner* table = singleTriangle ? kBladeTriangle : kBladeQuad;
    // Corner picks for the triangle list: the quad is split along the diagonal between corners 1
    // and 3.
    static const int kQuadOrder[6] = {3, 0, 1, 1, 2, 3};
    static const int kTriangleOrder[3] = {2, 0, 1};
    const int* order = singleTriangle ? kTriangleOrder : kQuadOrder;
    const int triangles = singleTriangle ? 1 : 2;
    // Written straight into the mesh's arrays: tens of thousands of blades
    // per grass map, each corner differing only in its corner values. The
    // arrays are taken once: a store through them could otherwise be the
    // mesh's own fields, which would be read again after every corner.
    const V3D light(lightValue, lightValue, lightValue);
    const V3D bladeNormal = normal;
    const V3D zero(0.0f, 0.0f, 0.0f);
    const int v0 = mesh->vertexCount, u0 = mesh->uvCount, t0 = mesh->triangleCount;
    mesh->vertexCount = v0 + 3 * triangles;
    mesh->uvCount = u0 + 3 * triangles;
    mesh->triangleCount = t0 + triangles;
    V3D* const positions = mesh->positions + v0;
    float(*const uvs)[2] = mesh->uvs + u0;
    TriangleRecord* const tris = mesh->triangles + t0;
    // Channels 0 and 1 are optional. When present they are filled in CardVertex's layout, with
    // scale in the place of size.
    V3D(*const values)[3] = mesh->channels[0] ? mesh->channels[0]->entries + t0 : nullptr;
    V3D(*const lights)[3] = mesh->channels[1] ? mesh->channels[1]->entries + t0 : nullptr;
    for (int n = 0; n < triangles; ++n) {
        TriangleRecord& tri = tris[n];
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * n + k;
            const Corner& c = table[order[i]];
            positions[i] = root;
            uvs[i][0] = c.x;
            uvs[i][1] = c.y;
            tri.vertices[k] = v0 + i;
            tri.uvs[k] = u0 + i;
            tri.normals[k] = bladeNormal;
            if (values)
                values[n][k] = V3D(c.value, scale, random);
            if (lights)
                lights[n][k] = light;
        }
        tri.material = material;
        tri.flags = 0;
    }
    // Any further channels get zeros, as CardVertex would give them, so the new entries never keep
    // old memory contents.
    for (int m = 2; m < MALLATRI_CHANNELS; ++m)
        if (CornerChannel* extra = mesh->channels[m])
            for (int n = 0; n < triangles; ++n)
                extra->entries[t0 + n][0] = extra->entries[t0 + n][1] = extra->entries[t0 + n][2] = zero;
}

// y is only where the search starts; the blade's root takes the height of the hit. With a check
// distance of 300, a point at 1000 finds ground down to 700.
bool PlaceGrassBlade(float x, float y, float z, CMaterial* material, const V3D& normal, float scale, CMallaTri* mesh,
                     bool singleTriangle) {
    GrassGroundHit hit;
    if (!RayDownForGrass(x, z, y, y - GetVegetationBuilderVars().GrassCheckDistance, &hit))
        return false;
    BuildGrassBlade(x, hit.height, z, material, normal, scale, hit.light, mesh, singleTriangle);
    return true;
}

bool PlaceGrassBladeInGroup(float x, float y, float z, CMaterial* material, const V3D& normal, float scale,
                            CMallaTri** meshes, int meshCount, bool singleTriangle) {
    GrassGroundHit hit;
    if (!meshes || !RayDownForGrass(x, z, y, y - GetVegetationBuilderVars().GrassCheckDistance, &hit))
        return false;
    // The group comes from the hit sector, so it may be -1 or past the caller's table, and an
    // entry may be null. All are tested before anything is added.
    if (hit.group < 0 || hit.group >= meshCount || !meshes[hit.group])
        return false;
    BuildGrassBlade(x, hit.height, z, material, normal, scale, hit.light, meshes[hit.group], singleTriangle);
    return true;
}
