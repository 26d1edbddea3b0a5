// The map collision grid: sizing, bucketing triangles into cells as quad
// nodes, their vertical span and gap, mesh changes and the query stamp.
//
// A node belongs to one mesh and one cell; its index array names the mesh's
// triangles that touch the cell (box widened by 0.1 epsilon, so a triangle on
// a border lands in both cells). Every change to the meshes bumps the
// collision version, which invalidates segment hit caches.
#include "PhysX/Suelo.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Both copies start from the member initialisers in the header. Only this one is handed out by
// GetMapCollisionVars and read when a grid is sized, so a changed setting takes effect at the next
// Setup, not in a grid that already stands.
MapCollisionVars V, VD;
cFGvar MapCollisionBalanceGvar("MapCollisionBalance", &V.MapCollisionBalance, &VD.MapCollisionBalance, 0,
                               "Faces per quad balance");
cFGvar MapMinQuadSizeGvar("MapMinQuadSize", &V.MapMinQuadSize, &VD.MapMinQuadSize, 0, "Min quad size (0.0 = ignore)");
cFGvar MapMaxQuadSizeGvar("MapMaxQuadSize", &V.MapMaxQuadSize, &VD.MapMaxQuadSize, 0, "Max quad size (0.0 = ignore)");
cIGvar MapTriCacheRecalcGvar("MapTriCacheRecalc", &V.MapTriCacheRecalc, &VD.MapTriCacheRecalc, 0,
                             "Always recalc planes");

// Starts at 1 because a fresh sSegmentHitCache holds version 0 and must not look current before it
// has recorded a hit.
uint32_t g_collisionVersion = 1;

// A grid larger than this comes from a tiny "quad_size" over a huge level;
// the cell size grows until it fits.
constexpr double kMaxCells = 4.0 * 1024 * 1024;

V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Fractions are cut, not rounded, and x lands in the highest byte: (1, 0.5, 0) gives 255, 127 and
// 0, packed as 0xFF7F00.
uint32_t PackColour(const V3D& c) {
    auto byte = [](float v) -> uint32_t {
        float s = v * 255.0f;
        // The negated comparison also sends a NaN to 0; converting one to an integer would be
        // undefined.
        if (!(s > 0.0f))
            return 0;
        return s >= 255.0f ? 255u : uint32_t(s);
    };
    return (byte(c.x) << 16) | (byte(c.y) << 8) | byte(c.z);
}

// One bit for each face the point lies beyond: 0x01, 0x04 and 0x10 for the upper X, Y and Z faces,
// 0x02, 0x08 and 0x20 for the lower ones. A point exactly on a face sets no bit, so 0 means inside
// or on the border.
int Code(const V3D& p, const V3D& lo, const V3D& hi) {
    int c = 0;
    if (p.x > hi.x)
        c |= 0x01;
    if (p.x < lo.x)
        c |= 0x02;
    if (p.y > hi.y)
        c |= 0x04;
    if (p.y < lo.y)
        c |= 0x08;
    if (p.z > hi.z)
        c |= 0x10;
    if (p.z < lo.z)
        c |= 0x20;
    return c;
}

bool StrictlyInside(const V3D& p, const V3D& lo, const V3D& hi, float d) {
    return p.x > lo.x - d && p.x < hi.x + d && p.y > lo.y - d && p.y < hi.y + d && p.z > lo.z - d && p.z < hi.z + d;
}

// Where an edge crosses the face plane of one out-code bit.
bool EdgeMeetsFace(const V3D& p, const V3D& q, int bit, const V3D& lo, const V3D& hi, float d) {
    int axis = (bit == 0x01 || bit == 0x02) ? 0 : ((bit == 0x04 || bit == 0x08) ? 1 : 2);
    // 0x15 is 0x01, 0x04 and 0x10 together, the three upper-face bits; any other bit takes the
    // lower face.
    float plane = (bit & 0x15) ? hi[axis] : lo[axis];
    float den = q[axis] - p[axis];
    if (den == 0.0f)
        return false;
    float t = (plane - p[axis]) / den;
    V3D at = p + (q - p) * t;
    // Puts the point exactly on the plane, free of rounding from the interpolation. The test that
    // follows is strict, so on this axis it passes only through the margin d; with d at 0 no
    // crossing would count.
    at[axis] = plane;
    return StrictlyInside(at, lo, hi, d);
}

} // namespace

MapCollisionVars& GetMapCollisionVars() {
    return V;
}

uint32_t GetCollisionVersion() {
    return g_collisionVersion;
}

// Read afresh on each call, whereas a node's span keeps the tolerance it was computed with until
// ComputeSpanAndGap runs on it again.
float CollisionEpsilon() {
    return GetEngineSwitches().collisionTolerance;
}

// Each cross product shows on which side of one edge p lies; p is inside when they do not point
// against each other. The test expects p in the triangle's plane and works for either winding.
bool PointInTriangleSameSide(const V3D& p, const V3D& a, const V3D& b, const V3D& c, bool zeroVectorRule) {
    V3D e1 = Cross(p - a, b - a);
    V3D e2 = Cross(p - b, c - b);
    V3D e3 = Cross(p - c, a - c);
    float d12 = Dot(e1, e2);
    // With p on the line through a and b, e1 is zero and both products below would be 0, accepting
    // points beyond the edge. For a (0,0,0), b (1,0,0), c (0,0,1) and p (2,0,0), e2 is (0,-1,0)
    // and e3 is (0,2,0); their product of -2 rejects p.
    if (zeroVectorRule && d12 == 0.0f && e1.x == 0.0f && e1.y == 0.0f && e1.z == 0.0f)
        return Dot(e3, e2) >= 0.0f;
    return d12 >= 0.0f && Dot(e1, e3) >= 0.0f;
}

// Goes from cheap to costly: out-codes settle most clear cases, then edges are tried against the
// box faces, and last the box diagonals against the triangle's interior. It relies on the stored
// plane of tri matching its vertices.
bool TriangleTouchesBox(const V3D& lo, const V3D& hi, const sCollisionTri& tri, const V3D* vertices) {
    const V3D& a = vertices[tri.v[0]];
    const V3D& b = vertices[tri.v[1]];
    const V3D& c = vertices[tri.v[2]];
    int ca = Code(a, lo, hi), cb = Code(b, lo, hi), cc = Code(c, lo, hi);
    // All three corners beyond the same face means the whole triangle is beyond it.
    if (ca & cb & cc)
        return false;
    if (ca == 0 || cb == 0 || cc == 0)
        return true;
    const float d = 0.1f * CollisionEpsilon();
    const V3D* ends[3][2] = {{&c, &a}, {&a, &b}, {&b, &c}};
    const int codes[3][2] = {{cc, ca}, {ca, cb}, {cb, cc}};
    for (int e = 0; e < 3; ++e) {
        // Bits that differ name the faces whose planes this edge passes through; the other planes
        // need no crossing test.
        int diff = codes[e][0] ^ codes[e][1];
        for (int bit = 1; bit <= 0x20; bit <<= 1)
            if ((diff & bit) && EdgeMeetsFace(*ends[e][0], *ends[e][1], bit, lo, hi, d))
                return true;
    }
    // Here no corner is inside and no edge was found entering, so the box can only be cut by the
    // middle of the triangle. A plane that cuts a box meets at least one of its four diagonals, so
    // testing those is enough.
    V3D n(tri.nx, tri.ny, tri.nz);
    const V3D diagonals[4][2] = {{V3D(lo.x, lo.y, lo.z), V3D(hi.x, hi.y, hi.z)},
                                 {V3D(hi.x, lo.y, lo.z), V3D(lo.x, hi.y, hi.z)},
                                 {V3D(hi.x, hi.y, lo.z), V3D(lo.x, lo.y, hi.z)},
                                 {V3D(lo.x, hi.y, lo.z), V3D(hi.x, lo.y, hi.z)}};
    for (const auto& diag : diagonals) {
        float da = Dot(n, diag[0]) + tri.d;
        float db = Dot(n, diag[1]) + tri.d;
        // Skipping diagonals with both ends on one side also keeps the divisor below from being 0.
        // A degenerate face has a zero plane, so each diagonal is skipped. For da 3 and db -1 the
        // crossing is at t 0.75.
        if ((da < 0.0f) == (db < 0.0f))
            continue;
        float t = da / (da - db);
        V3D p = diag[0] + (diag[1] - diag[0]) * t;
        if (PointInTriangleSameSide(p, a, b, c))
            return true;
    }
    return false;
}

// Grid ------------------------------------------------------------------------

void CQuadGrid::Setup(const V3D& boxMin, const V3D& boxMax, int triangleCount, float quadSize, const V3D& sizingMin,
                      const V3D& sizingMax) {
    // Only the pointers are dropped here, so nodes still hanging in the cells must be deleted
    // beforehand. Resetting everything first lets the early return leave columns and rows at 0,
    // which the bucketing code takes as "no grid".
    cells.clear();
    cellCount = columns = rows = 0;
    cellSizeX = cellSizeZ = invCellX = invCellZ = 0;
    minimum = maximum = size = V3D();
    // Written as a negated comparison so that a NaN in the box counts as empty too.
    bool empty = triangleCount <= 0 || !(boxMin.x <= boxMax.x && boxMin.y <= boxMax.y && boxMin.z <= boxMax.z);
    if (empty || !std::isfinite(boxMin.x) || !std::isfinite(boxMax.x) || !std::isfinite(boxMin.z) ||
        !std::isfinite(boxMax.z)) {
        DebugPrintf("QuadGrid: no collision faces, empty grid\n");
        return;
    }
    const MapCollisionVars& v = GetMapCollisionVars();
    double area = double(sizingMax.x - sizingMin.x) * double(sizingMax.z - sizingMin.z);
    // Area per triangle times the balance is the area of a cell that holds about that many faces;
    // the root is its side. An area of 1,200,000 with 3,600 triangles and balance 12 gives 4,000,
    // a side of about 63. With both limits at their default of 200 the result is then 200,
    // whatever the density.
    double s = std::sqrt(area / double(triangleCount) * double(v.MapCollisionBalance));
    if (v.MapMinQuadSize != 0 && v.MapMinQuadSize >= s)
        s = v.MapMinQuadSize;
    // Applied after the minimum, so the maximum wins when the two settings cross. An explicit
    // quadSize below overrides both.
    if (v.MapMaxQuadSize != 0 && v.MapMaxQuadSize <= s)
        s = v.MapMaxQuadSize;
    if (quadSize > 0)
        s = quadSize;
    // Settings of 0 over a flat sizing box leave no size: one cell then spans the box.
    if (!(s > 0) || !std::isfinite(s))
        s = std::max({double(boxMax.x - boxMin.x), double(boxMax.z - boxMin.z), 1.0});
    // Counts are worked out in double so that a huge grid is seen before anything is converted to
    // int. The loop ends because a cell larger than the box leaves at most two columns and two
    // rows.
    for (;;) {
        double c = std::ceil(std::ceil(boxMax.x / s) - std::floor(boxMin.x / s));
        double r = std::ceil(std::ceil(boxMax.z / s) - std::floor(boxMin.z / s));
        if (std::max(c, 1.0) * std::max(r, 1.0) <= kMaxCells)
            break;
        s *= 2;
    }
    const float sf = float(s);
    minimum = boxMin;
    maximum = boxMax;
    // Snaps X and Z outward to multiples of the cell size. With cells of 200, a box from -350 to
    // 510 becomes -400 to 600, which makes 5 columns. Y keeps the exact box, as the grid has no
    // layers.
    minimum.x = std::floor(boxMin.x / sf) * sf;
    minimum.z = std::floor(boxMin.z / sf) * sf;
    maximum.x = std::ceil(boxMax.x / sf) * sf;
    maximum.z = std::ceil(boxMax.z / sf) * sf;
    // A box lying on a grid line still gets one cell.
    if (!(maximum.x > minimum.x))
        maximum.x = minimum.x + sf;
    if (!(maximum.z > minimum.z))
        maximum.z = minimum.z + sf;
    size = maximum - minimum;
    columns = std::max(1, int(std::ceil(size.x / sf)));
    rows = std::max(1, int(std::ceil(size.z / sf)));
    // Derived from the final size and count, not copied from sf, so that the columns span the grid
    // exactly and the inverse below agrees with it.
    cellSizeX = size.x / float(columns);
    cellSizeZ = size.z / float(rows);
    invCellX = float(columns) / size.x;
    invCellZ = float(rows) / size.z;
    cellCount = columns * rows;
    cells.assign(size_t(cellCount), nullptr);
}

// CSuelo ------------------------------------------------------------------------

CSuelo::CSuelo() {
    // Never back to an earlier value: a hit cache kept from another level (or
    // from before a Clear) must not name a node that is gone.
    ++g_collisionVersion;
    for (auto& box : kindBoxes)
        box[0] = box[1] = V3D();
}

// Runs before the grid member is destroyed, so the built-in meshes still exist while their nodes
// lower the reference counts.
CSuelo::~CSuelo() {
    Clear();
}

// Nodes are owned here, but a mesh passed in by a caller is not. Deleting a node writes to its
// mesh's refCount, so such a mesh must stay alive until its nodes are gone; for the same reason
// the nodes go before the meshes are reset.
void CSuelo::Clear() {
    ++g_collisionVersion;
    for (sCollisionQuad*& head : grid.cells) {
        while (head) {
            sCollisionQuad* next = head->next;
            DeleteQuad(head);
            head = next;
        }
    }
    while (grid.outList) {
        sCollisionQuad* next = grid.outList->next;
        DeleteQuad(grid.outList);
        grid.outList = next;
    }
    grid.cells.clear();
    grid.cells.shrink_to_fit();
    grid.cellCount = grid.columns = grid.rows = 0;
    grid.cellSizeX = grid.cellSizeZ = grid.invCellX = grid.invCellZ = 0;
    grid.minimum = grid.maximum = grid.size = V3D();
    grid.meshIdCounter = 0;
    for (auto& kind : grid.meshes)
        for (sCollisionMesh& m : kind)
            m = sCollisionMesh();
    grid.emptyMesh = sCollisionMesh();
    grid.spareMesh = sCollisionMesh();
    for (auto& box : kindBoxes)
        box[0] = box[1] = V3D();
    for (V3D* box : {sceneBox, collisionBox, sizingBox, thirdBox})
        box[0] = box[1] = V3D();
    memoryUsed = quadCount = collisionTriCount = 0;
    hitCacheHits = hitCacheMisses = 0;
    changeCounters[0] = changeCounters[1] = changeCounters[2] = 0;
}

sCollisionQuad* CSuelo::NewQuad() {
    ++quadCount;
    return new sCollisionQuad;
}

// Does not unlink the node: the caller must read next beforehand and repair the list itself.
void CSuelo::DeleteQuad(sCollisionQuad* quad) {
    if (!quad)
        return;
    if (quad->mesh)
        --quad->mesh->refCount;
    --quadCount;
    delete quad;
}

// Relinking to the same mesh leaves its count unchanged. Setting quad->mesh directly would skew
// refCount.
void CSuelo::LinkQuad(sCollisionQuad* quad, sCollisionMesh* mesh) {
    if (quad->mesh)
        --quad->mesh->refCount;
    quad->mesh = mesh;
    if (mesh)
        ++mesh->refCount;
}

void CSuelo::MeshChanged() {
    ++g_collisionVersion;
    changeCounters[0] = changeCounters[1] = changeCounters[2] = 0;
}

// Gives an inclusive range that is never empty: a box wholly outside the grid still yields the
// nearest border cells. Columns and rows must be above 0, which callers check first. With 5
// columns of 200 starting at -400, X from 150 to 900 gives columns 2 to 4.
void CSuelo::CellRange(const V3D& lo, const V3D& hi, int* c0, int* c1, int* r0, int* r1) const {
    auto clampCell = [](float v, int count) {
        // A NaN fails this comparison and lands in cell 0.
        if (!(v > 0.0f))
            return 0;
        if (v >= float(count - 1))
            return count - 1;
        return int(v);
    };
    *c0 = clampCell((lo.x - grid.minimum.x) * grid.invCellX, grid.columns);
    *c1 = clampCell((hi.x - grid.minimum.x) * grid.invCellX, grid.columns);
    *r0 = clampCell((lo.z - grid.minimum.z) * grid.invCellZ, grid.rows);
    *r1 = clampCell((hi.z - grid.minimum.z) * grid.invCellZ, grid.rows);
}

void CSuelo::AddMesh(sCollisionMesh* mesh, const CMallaTri* source, int* idOut) {
    if (!mesh || !source)
        return;
    MeshChanged();
    if (idOut) {
        *idOut = ++grid.meshIdCounter;
        mesh->meshId = uint16_t(*idOut);
        mesh->flags = uint16_t(mesh->flags | COLMESH_WITH_ID);
    }
    // Remembers where the new part starts, so several sources can share one mesh. Face corners are
    // shifted by firstVertex: with 100 vertices present, corner 5 becomes 105.
    const int firstTri = int(mesh->triangles.size());
    const int firstVertex = int(mesh->vertices.size());
    const int nv = source->vertexCount, nt = source->triangleCount;
    mesh->vertices.reserve(size_t(firstVertex + nv));
    for (int i = 0; i < nv; ++i)
        mesh->vertices.push_back(source->positions[i]);
    const CornerChannel* colours = source->GetChannel(1);
    mesh->triangles.reserve(size_t(firstTri + nt));
    for (int t = 0; t < nt; ++t) {
        const TriangleRecord& f = source->triangles[t];
        sCollisionTri tri;
        bool bad = false;
        for (int k = 0; k < 3; ++k) {
            bad = bad || f.vertices[k] < 0 || f.vertices[k] >= nv;
            tri.v[k] = firstVertex + f.vertices[k];
            tri.colors[k] = colours && colours->entries ? PackColour(colours->entries[t][k]) : 0;
        }
        // Takes a tag laid out as in MakeTriangleCode but drops the sector slot in bits 16 to 23:
        // 0x05030010 gives flags 0x0010 and surface 5.
        tri.flags = uint16_t(f.flags & 0xFFFF);
        tri.surface = uint16_t(f.flags >> 24);
        if (bad) {
            // a face naming no vertex of its mesh is kept but never hit
            tri.v[0] = tri.v[1] = tri.v[2] = firstVertex;
        }
        const V3D& a = mesh->vertices[size_t(tri.v[0])];
        const V3D& b = mesh->vertices[size_t(tri.v[1])];
        const V3D& c = mesh->vertices[size_t(tri.v[2])];
        tri.minY = std::min({a.y, b.y, c.y});
        tri.maxY = std::max({a.y, b.y, c.y});
        // Corner order decides the front side. Corners (0,50,0), (0,50,1), (1,50,0) give the
        // normal (0,1,0) and d -50, so a point at height 60 is 10 in front.
        V3D n = Cross(b - a, c - a);
        float len = n.Length();
        // Faces collapsed above, slivers without area and non-finite corners fail here. They stay
        // in the list, so indices still match the source, but get a zero plane and the no-collide
        // flag.
        if (len > 0.0f && std::isfinite(len)) {
            n = n * (1.0f / len);
            tri.nx = n.x;
            tri.ny = n.y;
            tri.nz = n.z;
            tri.d = -Dot(n, a);
        } else {
            tri.nx = tri.ny = tri.nz = tri.d = 0;
            tri.flags = uint16_t(tri.flags | COLTRI_NO_COLLIDE | COLTRI_SCENE);
        }
        if (idOut)
            tri.flags = uint16_t(tri.flags | COLTRI_MODEL);
        mesh->triangles.push_back(tri);
    }
    if (!mesh->vertices.empty()) {
        // Taken over all vertices, the earlier ones included, so the box only grows. RemoveMesh
        // finds the nodes through this box; one that shrank would leave nodes behind.
        mesh->boxMin = mesh->boxMax = mesh->vertices[0];
        for (const V3D& p : mesh->vertices)
            for (int k = 0; k < 3; ++k) {
                mesh->boxMin[k] = std::min(mesh->boxMin[k], p[k]);
                mesh->boxMax[k] = std::max(mesh->boxMax[k], p[k]);
            }
    }
    QuadAddMesh(mesh, firstTri);
}

namespace {

// The node of mesh in a list, or a first node without a mesh, or a new last node.
sCollisionQuad* NodeFor(CSuelo& s, sCollisionQuad** head, sCollisionMesh* mesh) {
    // Makes sure the loop below runs at least once, so last is set by the time a node is appended
    // to it.
    if (!*head)
        *head = s.NewQuad();
    sCollisionQuad* last = nullptr;
    for (sCollisionQuad* q = *head; q; q = q->next) {
        if (q->mesh == mesh && mesh->meshId == s.grid.meshIdCounter)
            return q;
        last = q;
    }
    if (!(*head)->mesh) {
        s.LinkQuad(*head, mesh);
        (*head)->buildCount = 0;
        (*head)->triangles.clear();
        return *head;
    }
    sCollisionQuad* q = s.NewQuad();
    s.LinkQuad(q, mesh);
    last->next = q;
    return q;
}

// While building, the vector's size is room and buildCount is the true length. Room grows 4, 8, 16
// and so on; QuadAddMesh trims the excess afterwards.
void Push(sCollisionQuad* q, int32_t index) {
    if (size_t(q->buildCount) >= q->triangles.size())
        q->triangles.resize(std::max<size_t>(4, size_t(q->buildCount) * 2));
    q->triangles[size_t(q->buildCount++)] = index;
}

} // namespace

void CSuelo::QuadAddMesh(sCollisionMesh* mesh, int firstTriangle) {
    if (!mesh)
        return;
    // A mesh of an out sector bypasses the cells: its single node is rewritten with all triangles,
    // whatever firstTriangle says.
    if (mesh->outSector) {
        sCollisionQuad* q = NodeFor(*this, &grid.outList, mesh);
        q->triangles.resize(mesh->triangles.size());
        for (size_t i = 0; i < mesh->triangles.size(); ++i)
            q->triangles[i] = int32_t(i);
        q->buildCount = int32_t(q->triangles.size());
        ComputeSpanAndGap(q);
        return;
    }
    bool any = false;
    if (grid.columns > 0 && grid.rows > 0 && !mesh->triangles.empty()) {
        int c0, c1, r0, r1;
        CellRange(mesh->boxMin, mesh->boxMax, &c0, &c1, &r0, &r1);
        // Push writes at buildCount, so it must equal the stored length before indices are
        // appended to existing nodes.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                for (sCollisionQuad* q = grid.cells[size_t(c + r * grid.columns)]; q; q = q->next)
                    q->buildCount = int32_t(q->triangles.size());
        const float d = 0.1f * CollisionEpsilon();
        const V3D* verts = mesh->vertices.data();
        for (size_t t = size_t(std::max(0, firstTriangle)); t < mesh->triangles.size(); ++t) {
            const sCollisionTri& tri = mesh->triangles[t];
            V3D lo = verts[tri.v[0]], hi = lo;
            for (int k = 1; k < 3; ++k)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], verts[tri.v[k]][a]);
                    hi[a] = std::max(hi[a], verts[tri.v[k]][a]);
                }
            float fc0 = (lo.x - grid.minimum.x) * grid.invCellX, fc1 = (hi.x - grid.minimum.x) * grid.invCellX;
            float fr0 = (lo.z - grid.minimum.z) * grid.invCellZ, fr1 = (hi.z - grid.minimum.z) * grid.invCellZ;
            if (!(fc1 >= 0 && fr1 >= 0 && fc0 < float(grid.columns) && fr0 < float(grid.rows)))
                continue; // wholly outside the grid (or not a number)
            int tc0 = std::max(0, int(fc0)), tc1 = std::min(grid.columns - 1, int(fc1));
            int tr0 = std::max(0, int(fr0)), tr1 = std::min(grid.rows - 1, int(fr1));
            for (int r = tr0; r <= tr1; ++r)
                for (int c = tc0; c <= tc1; ++c) {
                    // The box covers the grid's full height, so X and Z choose the cell. A
                    // triangle wholly above or below that height plus the margin still gets no
                    // cell.
                    V3D cellMin(grid.minimum.x + float(c) * grid.cellSizeX - d, grid.minimum.y - d,
                                grid.minimum.z + float(r) * grid.cellSizeZ - d);
                    V3D cellMax(grid.minimum.x + float(c + 1) * grid.cellSizeX + d, grid.maximum.y + d,
                                grid.minimum.z + float(r + 1) * grid.cellSizeZ + d);
                    if (!TriangleTouchesBox(cellMin, cellMax, tri, verts))
                        continue;
                    sCollisionQuad* q = NodeFor(*this, &grid.cells[size_t(c + r * grid.columns)], mesh);
                    Push(q, int32_t(t));
                    any = true;
                }
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                for (sCollisionQuad* q = grid.cells[size_t(c + r * grid.columns)]; q; q = q->next)
                    if (q->mesh == mesh) {
                        // Without this cut the spare entries left by Push, all 0, would be read as
                        // further mentions of triangle 0.
                        q->triangles.resize(size_t(q->buildCount));
                        q->triangles.shrink_to_fit();
                        ComputeSpanAndGap(q);
                    }
    }
    if (!any)
        DebugPrintf("QuadAddMesh: No triangles included in the collision system.\n");
}

// Sweeps upward through the triangles' height ranges, merging those that overlap and keeping the
// widest stretch none of them covers. Ranges 0-10, 8-20 and 50-60 with a margin of 0.1 give the
// span -0.1 to 60.1 and the gap 20 to 50.
void CSuelo::ComputeSpanAndGap(sCollisionQuad* q) const {
    const float e = 0.1f * CollisionEpsilon();
    const sCollisionMesh* mesh = q->mesh;
    std::vector<const sCollisionTri*> tris;
    if (mesh)
        for (int32_t i : q->triangles)
            if (i >= 0 && size_t(i) < mesh->triangles.size())
                tris.push_back(&mesh->triangles[size_t(i)]);
    // With no usable triangle these limits stay inverted, leaving bottom above top, and the
    // function returns before the sweep.
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const sCollisionTri* t : tris) {
        lo = std::min(lo, t->minY);
        hi = std::max(hi, t->maxY);
    }
    q->bottom = lo - e;
    q->top = hi + e;
    q->gapBottom = q->bottom;
    q->gapTop = q->top;
    // Lowest bottom below the span top starts the sweep.
    int first = -1;
    for (size_t i = 0; i < tris.size(); ++i)
        if (tris[i]->minY < q->top && (first < 0 || tris[i]->minY < tris[size_t(first)]->minY))
            first = int(i);
    if (first < 0)
        return;
    // The first candidate gap is just the margin below the lowest triangle; any wider one replaces
    // it.
    q->gapTop = tris[size_t(first)]->minY;
    std::vector<const sCollisionTri*> rest;
    for (size_t i = 0; i < tris.size(); ++i)
        if (int(i) != first)
            rest.push_back(tris[i]);
    float cover = tris[size_t(first)]->maxY;
    for (;;) {
        if (rest.empty()) {
            if (q->top - cover > q->gapTop - q->gapBottom) {
                q->gapBottom = cover;
                q->gapTop = q->top;
            }
            return;
        }
        float lowestAbove = q->top;
        int next = -1;
        bool rose = false;
        for (size_t i = 0; i < rest.size();) {
            const sCollisionTri* t = rest[i];
            // Already covered, so it can go. Erasures happen only past the position held in next,
            // so that index stays valid.
            if (t->maxY <= cover) {
                rest.erase(rest.begin() + long(i));
                continue;
            }
            // Once the cover rises, ranges passed over earlier in this pass may now overlap it, so
            // the scan starts again from the front.
            if (t->minY <= cover) {
                cover = t->maxY;
                rest.erase(rest.begin() + long(i));
                rose = true;
                break;
            }
            if (t->minY < lowestAbove || next < 0) {
                if (t->minY < lowestAbove)
                    lowestAbove = t->minY;
                next = int(i);
            }
            ++i;
        }
        if (rose)
            continue;
        if (next < 0)
            continue; // everything was set aside: the last candidate follows
        // Strictly wider, so of equal gaps the lowest is kept.
        if (lowestAbove - cover > q->gapTop - q->gapBottom) {
            q->gapBottom = cover;
            q->gapTop = lowestAbove;
        }
        cover = rest[size_t(next)]->maxY;
        rest.erase(rest.begin() + long(next));
    }
}

// Finds nodes through the mesh's box, which must be the same as when they were bucketed. The mesh
// keeps its vertices and triangles; only its nodes go.
void CSuelo::RemoveMesh(sCollisionMesh* mesh) {
    if (!mesh)
        return;
    MeshChanged();
    if (grid.columns <= 0 || grid.rows <= 0)
        return;
    int c0, c1, r0, r1;
    CellRange(mesh->boxMin, mesh->boxMax, &c0, &c1, &r0, &r1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            // Holding the address of the link treats the first node like any other. After a
            // deletion it stays put, since it already leads to the following node.
            sCollisionQuad** link = &grid.cells[size_t(c + r * grid.columns)];
            while (*link) {
                sCollisionQuad* q = *link;
                if (q->mesh == mesh) {
                    *link = q->next;
                    DeleteQuad(q);
                } else {
                    link = &q->next;
                }
            }
        }
}

// Disabling keeps the nodes in place and just adds both kind bits, turning 0x0004 into 0x0007.
// Enabling replaces the whole flag word, so the caller must have saved it before disabling;
// savedFlags is ignored when disabling.
void CSuelo::SetMeshEnabled(sCollisionMesh* mesh, bool enable, uint16_t savedFlags) {
    if (!mesh)
        return;
    MeshChanged();
    mesh->flags = enable ? savedFlags : uint16_t(mesh->flags | COLMESH_KIND2 | COLMESH_KIND3);
}

// Books the count of the previous query, so the latest one enters the totals only when another
// begins.
void CSuelo::BeginQuery() {
    testedTotal += testedInQuery;
    testedMax = std::max(testedMax, testedInQuery);
    testedInQuery = 0;
    ++queries;
    // A triangle's stamp starts at 0, so 0 is never used for a query. Only when the counter wraps
    // does the slow path run: old stamps could match reused numbers, so they are cleared and
    // counting resumes at 1.
    if (++queryStamp != 0)
        return;
    queryStamp = 1;
    auto forEachNode = [&](auto fn) {
        for (sCollisionQuad* head : grid.cells)
            for (sCollisionQuad* q = head; q; q = q->next)
                fn(q);
        for (sCollisionQuad* q = grid.outList; q; q = q->next)
            fn(q);
    };
    // Two passes are needed because many nodes can share a mesh and fileIndex may hold leftover
    // values. The first clears the mark everywhere; the second uses it to reset each mesh's
    // triangles once, and leaves it at 1.
    forEachNode([](sCollisionQuad* q) {
        if (q->mesh)
            q->mesh->fileIndex = 0;
    });
    forEachNode([](sCollisionQuad* q) {
        if (!q->mesh || q->mesh->fileIndex)
            return;
        q->mesh->fileIndex = 1;
        for (sCollisionTri& t : q->mesh->triangles)
            t.stamp = 0;
    });
}

// Counts reserved capacity, not used length. Meshes kept by callers lie outside the grid's arrays,
// so only their nodes are included.
size_t CSuelo::MemoryHeld() const {
    size_t bytes = grid.cells.capacity() * sizeof(sCollisionQuad*);
    auto meshBytes = [](const sCollisionMesh& m) {
        return m.vertices.capacity() * sizeof(V3D) + m.triangles.capacity() * sizeof(sCollisionTri);
    };
    for (const auto& kind : grid.meshes)
        for (const sCollisionMesh& m : kind)
            bytes += meshBytes(m);
    bytes += meshBytes(grid.emptyMesh) + meshBytes(grid.spareMesh);
    auto nodes = [&](const sCollisionQuad* q) {
        for (; q; q = q->next)
            bytes += sizeof(sCollisionQuad) + q->triangles.capacity() * sizeof(int32_t);
    };
    for (const sCollisionQuad* head : grid.cells)
        nodes(head);
    nodes(grid.outList);
    return bytes;
}
