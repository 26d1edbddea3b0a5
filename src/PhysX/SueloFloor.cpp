// The floor queries over the map collision grid: the highest floor inside a
// height band at a point, with its sector and surface.
//
// Both queries keep the band open at both ends and raise its minimum with
// every hit, so the floor found is the highest inside the band whatever the
// order of quads and triangles. The shortcut of GetYSector answers from the
// quads' height ranges alone when one quad stands apart from the others.
#include "PhysX/Suelo.h"

#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"

#include <cmath>

namespace {

// The largest finite float, so a side of the band without a limit goes through the same
// comparisons as one with a limit.
constexpr float kBig = 3.4028235e38f;

void Band(const YSectorQuery& q, float* minimum, float* maximum) {
    *minimum = (q.flags & YSQ_MIN_HEIGHT) ? q.minHeight : -kBig;
    *maximum = (q.flags & YSQ_MAX_HEIGHT) ? q.maxHeight : kBig;
}

// Edges included: a point on the edge two floor triangles share lies on both.
bool OverTriangleXZ(float x, float z, const V3D& p0, const V3D& p1, const V3D& p2) {
    // Each term is the cross product of an edge with the way to the point. All three share a sign
    // inside, whichever way the triangle winds. For (0,0), (4,0), (0,4) and the point (1,1) they
    // are 4, 8 and 4; at (2,0), on the first edge, they are 0, 8 and 8.
    const float c0 = (p1.x - p0.x) * (z - p0.z) - (p1.z - p0.z) * (x - p0.x);
    const float c1 = (p2.x - p1.x) * (z - p1.z) - (p2.z - p1.z) * (x - p1.x);
    const float c2 = (p0.x - p2.x) * (z - p2.z) - (p0.z - p2.z) * (x - p2.x);
    return (c0 >= 0 && c1 >= 0 && c2 >= 0) || (c0 <= 0 && c1 <= 0 && c2 <= 0);
}

// A hit on one triangle: written out, marked, and the band raised. A point
// on a seam between floor triangles counts, or a floor tiled along its
// dummies' grid would have holes exactly where things stand.
bool TestTriangle(sCollisionMesh& mesh, sCollisionTri& t, float x, float z, float* minimum, float maximum,
                  YSectorQuery* q) {
    // The plane equation solved for y, so callers must drop triangles with ny of zero first. A
    // level floor with normal (0,1,0) and d of -5 gives 5.
    float h = -(t.nx * x + t.nz * z + t.d) / t.ny;
    // Written as a negated test so that a height that is not a number is refused too.
    if (!(*minimum < h && h < maximum))
        return false;
    size_t n = mesh.vertices.size();
    for (int32_t i : t.v)
        if (i < 0 || size_t(i) >= n)
            return false;
    if (!OverTriangleXZ(x, z, mesh.vertices[size_t(t.v[0])], mesh.vertices[size_t(t.v[1])],
                        mesh.vertices[size_t(t.v[2])]))
        return false;
    q->height = h;
    q->sector = int32_t(mesh.sectorSlot) - 1;
    q->surface = t.surface;
    t.flags = uint16_t(t.flags | 0x2000);
    *minimum = h;
    return true;
}

} // namespace

// True means the point lies on the grid, even if the cell holds nothing and quads stays null.
// GetYSector needs that difference to choose between the outside list and an empty answer.
bool CSuelo::GetGridCell(sCollisionQuad** quads, float x, float z) {
    *quads = nullptr;
    float fc = (x - grid.minimum.x) * grid.invCellX;
    float fr = (z - grid.minimum.z) * grid.invCellZ;
    // Not-a-number and values beyond an integer are no cell.
    if (!std::isfinite(fc) || !std::isfinite(fr) || std::fabs(fc) >= 2147483520.0f || std::fabs(fr) >= 2147483520.0f)
        return false;
    // The cast drops the fraction towards zero, so -0.5 lands in column 0, while -1.2 becomes -1
    // and, read as unsigned, a huge number that the next test refuses.
    uint32_t column = uint32_t(int32_t(fc));
    uint32_t row = uint32_t(int32_t(fr));
    if (column >= uint32_t(grid.columns) || row >= uint32_t(grid.rows))
        return false;
    size_t index = size_t(grid.columns) * row + column;
    if (index >= grid.cells.size())
        return false;
    *quads = grid.cells[index];
    return true;
}

sCollisionQuad* CSuelo::GetGridCell(float x, float z) {
    sCollisionQuad* q = nullptr;
    GetGridCell(&q, x, z);
    return q;
}

sCollisionQuad* CSuelo::GetGridCellAt(int column, int row) {
    if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows)
        return nullptr;
    size_t index = size_t(grid.columns) * size_t(row) + size_t(column);
    return index < grid.cells.size() ? grid.cells[index] : nullptr;
}

bool CSuelo::GetYSector(float x, float z, YSectorQuery* q) {
    BeginQuery();
    bool result = false;
    float minimum, maximum;
    Band(*q, &minimum, &maximum);
    sCollisionQuad* quads = nullptr;
    bool inGrid = GetGridCell(&quads, x, z);
    if (!inGrid) {
        quads = grid.outList;
    } else if (!quads) {
        return false;
    } else if (GetRenderPipelineVars().FastGetYSector) {
        // lower follows the bottom of the best quad so far, so quads wholly beneath it drop out.
        // With a band from 0 to 10, quads at 1 to 2 and 5 to 6 leave the second as best and
        // separate; one at 1.5 to 5.5 between them in the list clears separate and sends the query
        // on to the triangles.
        float lower = minimum;
        sCollisionQuad* best = nullptr;
        sCollisionQuad* above = nullptr;
        bool separate = true;
        for (sCollisionQuad* n = quads; n; n = n->next) {
            if (!n->mesh || (n->mesh->flags & 0x5))
                continue;
            if (maximum < n->bottom || n->top < lower) {
                if (maximum < n->bottom)
                    above = n;
                continue;
            }
            if (!best || best->top < n->bottom) {
                best = n;
                separate = true;
            } else {
                separate = false;
                if (best->top < n->top)
                    best = n;
            }
            lower = best->bottom;
        }
        if (best && separate) {
            // No triangle is read here: the height is the top of the band, lowered to the quad's
            // top when another quad begins above the band. The surface stays as the caller left
            // it.
            q->height = maximum;
            q->sector = int32_t(best->mesh->sectorSlot) - 1;
            if (maximum > best->top && above)
                q->height = best->top;
            return true;
        }
    }
    for (sCollisionQuad* n = quads; n; n = n->next) {
        if (!n->mesh || (n->mesh->flags & 0x5) || maximum < n->bottom || n->top < minimum)
            continue;
        sCollisionMesh& mesh = *n->mesh;
        for (int32_t index : n->triangles) {
            if (index < 0 || size_t(index) >= mesh.triangles.size())
                continue;
            sCollisionTri& t = mesh.triangles[size_t(index)];
            // ny of zero would divide by zero in TestTriangle. Triangles facing down still count
            // here, unlike in FindFloor.
            if ((t.flags & 0x5) || minimum > t.maxY || maximum < t.minY || t.ny == 0)
                continue;
            if (TestTriangle(mesh, t, x, z, &minimum, maximum, q))
                result = true;
        }
    }
    return result;
}

// Unlike GetYSector this has no list for points beyond the grid and no shortcut, but it can limit
// the slope through the y of the normal.
bool CSuelo::GetYSectorFiltered(float x, float z, YSectorQuery* q) {
    BeginQuery();
    bool result = false;
    float minimum, maximum;
    Band(*q, &minimum, &maximum);
    bool slope = (q->flags & (YSQ_MIN_NORMAL | YSQ_MAX_NORMAL)) != 0;
    float minNormal = (q->flags & YSQ_MIN_NORMAL) ? q->minNormalY : -1.0f;
    float maxNormal = (q->flags & YSQ_MAX_NORMAL) ? q->maxNormalY : 1.0f;
    uint32_t skip = (q->flags & YSQ_SECOND_SKIP_MASK) ? 0x26u : 0x1u;
    sCollisionQuad* quads = GetGridCell(x, z);
    if (!quads)
        return false;
    for (sCollisionQuad* n = quads; n; n = n->next) {
        if (!n->mesh || (n->mesh->flags & skip) || maximum < n->bottom || minimum > n->top)
            continue;
        // The whole band lies in the node's gap: with a gap from 3 to 8, a band from 4 to 7 skips
        // the node. The minimum rises with hits, so later nodes can drop out here as well.
        if (maximum < n->gapTop && minimum > n->gapBottom)
            continue;
        sCollisionMesh& mesh = *n->mesh;
        for (int32_t index : n->triangles) {
            if (index < 0 || size_t(index) >= mesh.triangles.size())
                continue;
            sCollisionTri& t = mesh.triangles[size_t(index)];
            if ((t.flags & skip) || minimum > t.maxY || maximum < t.minY)
                continue;
            if (slope && (t.ny < minNormal || t.ny > maxNormal))
                continue;
            if (t.ny == 0)
                continue;
            if (TestTriangle(mesh, t, x, z, &minimum, maximum, q))
                result = true;
        }
    }
    return result;
}

// Reads only: no BeginQuery and no marks on triangles, and q is written only for a hit. The band
// is closed here, so a floor exactly at the minimum or maximum counts.
bool CSuelo::FindFloor(float x, float z, YSectorQuery* q) const {
    if (!q || !std::isfinite(x) || !std::isfinite(z))
        return false;
    float minimum, maximum;
    Band(*q, &minimum, &maximum);
    sCollisionQuad* quads = const_cast<CSuelo*>(this)->GetGridCell(x, z);
    bool found = false;
    for (sCollisionQuad* n = quads; n; n = n->next) {
        if (!n->mesh || (n->mesh->flags & 0x5) || maximum < n->bottom || n->top < minimum)
            continue;
        const sCollisionMesh& mesh = *n->mesh;
        const size_t vertexCount = mesh.vertices.size();
        for (int32_t index : n->triangles) {
            if (index < 0 || size_t(index) >= mesh.triangles.size())
                continue;
            const sCollisionTri& t = mesh.triangles[size_t(index)];
            // Walls and ceilings are no floor.
            if ((t.flags & 0x5) || !(t.ny > 0) || minimum > t.maxY || maximum < t.minY)
                continue;
            const float h = -(t.nx * x + t.nz * z + t.d) / t.ny;
            // q->height is compared only after a first hit, because until then it holds whatever
            // the caller left there. Of floors at equal height the first one stays.
            if (!(minimum <= h && h <= maximum) || (found && h <= q->height))
                continue;
            bool valid = true;
            for (int32_t v : t.v)
                valid = valid && v >= 0 && size_t(v) < vertexCount;
            if (!valid || !OverTriangleXZ(x, z, mesh.vertices[size_t(t.v[0])], mesh.vertices[size_t(t.v[1])],
                                          mesh.vertices[size_t(t.v[2])]))
                continue;
            q->height = h;
            q->sector = int32_t(mesh.sectorSlot) - 1;
            q->surface = t.surface;
            found = true;
        }
    }
    return found;
}
