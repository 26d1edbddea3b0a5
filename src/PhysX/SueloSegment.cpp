// Segment queries over the map collision grid: the cell walks, the line
// tests of the world and the tools, the visibility rays with their hit
// caches, and the same kind of test against the physics scene.
//
// A walk visits the cells the segment crosses in order and stops once the
// nearest hit lies inside the cells already walked. The line tests mark the
// triangles they touch (stamps and run-time flags) and run on the main
// thread; the visibility rays write nothing shared but the hit-cache
// counters, so the line-check workers run them side by side.
#include "PhysX/Physics.h"
#include "PhysX/Suelo.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float kNoDelta = 3.4028235e38f;

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Finite(const V3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// floor() of a value that may lie far outside an int.
int FloorToInt(double v) {
    double f = std::floor(v);
    if (f < -1073741824.0)
        return -1073741824;
    if (f > 1073741824.0)
        return 1073741824;
    return int(f);
}

// listIndex counts within the node's own list, whose entry is then the index into the mesh; both
// steps are range-checked. The node pointer is checked only for null, so a cached one needs its
// version compared first.
const sCollisionTri* NodeTriangle(const sCollisionQuad* node, int32_t listIndex) {
    if (!node || !node->mesh || listIndex < 0 || size_t(listIndex) >= node->triangles.size())
        return nullptr;
    int32_t t = node->triangles[size_t(listIndex)];
    if (t < 0 || size_t(t) >= node->mesh->triangles.size())
        return nullptr;
    return &node->mesh->triangles[size_t(t)];
}

bool NodeSkippedByHeight(const sCollisionQuad* node, float low, float high) {
    if (node->triangles.empty() || high < node->bottom || low > node->top)
        return true;
    return high < node->gapTop && node->gapBottom < low;
}

// The visibility ray against one triangle: the hit fraction, or a value
// above 1 when it misses.
float VisibilityFraction(const sCollisionTri& t, const sCollisionMesh& mesh, const V3D& a, const V3D& b,
                         float tolerance) {
    V3D n(t.nx, t.ny, t.nz);
    float pa = Dot(n, a) + t.d, pb = Dot(n, b) + t.d;
    // Zero counts as the front side, so a segment lying in the plane misses. Past this line pa and
    // pb differ, which keeps the division below from meeting zero.
    if ((pa >= 0.0f) == (pb >= 0.0f))
        return 2.0f;
    // A start just behind the plane is let through: with a tolerance of 0.1, pa of -0.05 misses
    // and pa of -0.2 is tested. Starts in front get no such allowance.
    if (tolerance > 0.0f && pa < 0.0f && !(pa < -tolerance))
        return 2.0f;
    float f = pa / (pa - pb);
    V3D p = a + (b - a) * f;
    const V3D* v = mesh.vertices.data();
    if (!PointInTriangleSameSide(p, v[t.v[0]], v[t.v[1]], v[t.v[2]], false))
        return 2.0f;
    return f;
}

// Where the walk of a segment starting outside the grid enters it: the
// fraction along a→b, or false when it never does. Jumping there instead of
// stepping cell by cell keeps far-away starts cheap.
bool GridEntry(const CQuadGrid& g, const V3D& a, const V3D& b, float* enter) {
    // The segment is clipped against the x range and then the z range; what is left runs from t0
    // to t1. For a grid from 0 to 100 and a move from x -50 to 150, x leaves 0.25 to 0.75, so the
    // walk enters at 0.25 unless z starts later.
    float t0 = 0.0f, t1 = 1.0f;
    const float lo[2] = {g.minimum.x, g.minimum.z}, hi[2] = {g.maximum.x, g.maximum.z};
    const float from[2] = {a.x, a.z}, to[2] = {b.x, b.z};
    for (int k = 0; k < 2; ++k) {
        float d = to[k] - from[k];
        if (d == 0.0f) {
            if (from[k] < lo[k] || from[k] >= hi[k])
                return false;
            continue;
        }
        float ta = (lo[k] - from[k]) / d, tb = (hi[k] - from[k]) / d;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return false;
    *enter = t0;
    return true;
}

} // namespace

void sGridSegment::Prepare(const V3D& a, const V3D& b) {
    start = a;
    end = b;
    // Start minus end, the sign StepCellFast expects: from 2 to 10 with a border at 6, (2 - 6) *
    // (1 / -8) gives 0.5.
    invDeltaX = a.x != b.x ? 1.0f / (a.x - b.x) : kNoDelta;
    invDeltaZ = a.z != b.z ? 1.0f / (a.z - b.z) : kNoDelta;
}

// Rounds down, so points left of the origin get negative cells and not cell 0. With cells of 10
// and an origin at -20, x of -5 is world cell -1 minus origin cell -2, hence column 1.
void CQuadGrid::CellOfPoint(float x, float z, int* column, int* row) const {
    // The origin is a whole multiple of the cell size, so the rounded term is exact.
    const double rx = 1.0 / double(cellSizeX), rz = 1.0 / double(cellSizeZ);
    *column = FloorToInt(double(x) * rx) - FloorToInt(double(minimum.x) * rx + 0.5);
    *row = FloorToInt(double(z) * rz) - FloorToInt(double(minimum.z) * rz + 0.5);
}

// Moves to the neighbour through which the segment leaves the cell, and answers false when the end
// point lies within it. The fraction is the place of that crossing on the whole segment, not on
// the part within the cell.
bool CQuadGrid::StepCell(int* column, int* row, const V3D& s, const V3D& e, float* fraction) const {
    const float lowX = minimum.x + float(*column) * cellSizeX, highX = minimum.x + float(*column + 1) * cellSizeX;
    const float lowZ = minimum.z + float(*row) * cellSizeZ, highZ = minimum.z + float(*row + 1) * cellSizeZ;
    int side = 0; // 1 +x, 2 -x, 3 +z, 4 -z
    float t = 1.0f;
    // Only the border on the side of the end point can be crossed. From (5,5) to (25,15) in the
    // cell 0 to 10, x is crossed at 5 / 20 = 0.25 and z at 5 / 10 = 0.5, so the step goes to +x.
    if (highX < e.x) {
        t = (s.x - highX) / (s.x - e.x);
        side = 1;
    } else if (lowX > e.x) {
        t = (s.x - lowX) / (s.x - e.x);
        side = 2;
    }
    if (highZ < e.z) {
        float tz = (s.z - highZ) / (s.z - e.z);
        if (tz < t)
            t = tz, side = 3;
    } else if (lowZ > e.z) {
        float tz = (s.z - lowZ) / (s.z - e.z);
        if (tz < t)
            t = tz, side = 4;
    }
    if (fraction)
        *fraction = t;
    switch (side) {
    case 1:
        ++*column;
        return true;
    case 2:
        --*column;
        return true;
    case 3:
        ++*row;
        return true;
    case 4:
        --*row;
        return true;
    default:
        return false;
    }
}

// The same step as StepCell, with the prepared inverses in place of divisions. Without a step the
// fraction is 2 and not 1, and the fraction pointer must not be null.
bool CQuadGrid::StepCellFast(const sGridSegment& sg, int* column, int* row, float* fraction) const {
    const float lowX = minimum.x + float(*column) * cellSizeX, highX = minimum.x + float(*column + 1) * cellSizeX;
    const float lowZ = minimum.z + float(*row) * cellSizeZ, highZ = minimum.z + float(*row + 1) * cellSizeZ;
    int side = 0;
    float t = 2.0f;
    if (highX < sg.end.x) {
        t = (sg.start.x - highX) * sg.invDeltaX;
        side = 1;
    } else if (lowX > sg.end.x) {
        t = (sg.start.x - lowX) * sg.invDeltaX;
        side = 2;
    }
    if (highZ < sg.end.z) {
        float tz = (sg.start.z - highZ) * sg.invDeltaZ;
        if (tz < t)
            t = tz, side = 3;
    } else if (lowZ > sg.end.z) {
        float tz = (sg.start.z - lowZ) * sg.invDeltaZ;
        if (tz < t)
            t = tz, side = 4;
    }
    *fraction = t;
    switch (side) {
    case 1:
        ++*column;
        return true;
    case 2:
        --*column;
        return true;
    case 3:
        ++*row;
        return true;
    case 4:
        --*row;
        return true;
    default:
        return false;
    }
}

// Line tests -------------------------------------------------------------------

bool CSuelo::LineTest(const V3D& a, const V3D& b, V3D* hit, sSegmentHitCache* cache, int kind) {
    return LineWalk(a, b, hit, cache, kind, false);
}

bool CSuelo::LineTestHybrid(const V3D& a, const V3D& b, V3D* hit, sSegmentHitCache* cache) {
    return LineWalk(a, b, hit, cache, 0, true);
}

// Both line tests end up here. With hybrid the excluded flags depend on the mesh, otherwise kind
// picks them for all; kind 2 takes only meshes with COLMESH_WITH_ID.
bool CSuelo::LineWalk(const V3D& a, const V3D& b, V3D* hit, sSegmentHitCache* cache, int kind, bool hybrid) {
    BeginQuery();
    if (!Finite(a) || !Finite(b) || grid.columns <= 0 || grid.rows <= 0)
        return false;
    const uint16_t required = kind == 2 ? COLMESH_WITH_ID : 0;
    const uint16_t kindExcluded = kind == 1 ? 0x0022 : 0x0001;
    const float fc = (a.x - grid.minimum.x) * grid.invCellX, fr = (a.z - grid.minimum.z) * grid.invCellZ;
    // The start must lie on the grid, for there is no jump to an entry point as in CheckSegment.
    // Values just above -1 pass because the cast to int below turns them into 0.
    if (!(fc > -1.0f && fc < float(grid.columns) && fr > -1.0f && fr < float(grid.rows)))
        return false;
    int column = int(fc), row = int(fr);
    float best = 2.0f;
    sCollisionTri* bestTri = nullptr;
    V3D entry = a;
    for (;;) {
        int nextColumn = column, nextRow = row;
        float exitT = 1.0f;
        // The step is worked out before the cell is searched: the exit point gives the height
        // range of this stretch, and its fraction decides later whether a hit belongs to the cells
        // walked.
        const bool more = grid.StepCell(&nextColumn, &nextRow, a, b, &exitT);
        const V3D exit = more ? a + (b - a) * exitT : b;
        const float low = std::min(entry.y, exit.y), high = std::max(entry.y, exit.y);
        for (sCollisionQuad* node = grid.cells[size_t(column + row * grid.columns)]; node; node = node->next) {
            sCollisionMesh* mesh = node->mesh;
            if (!mesh)
                continue;
            const uint16_t excluded = hybrid ? (mesh->hybrid ? 0x0001 : 0x0022) : kindExcluded;
            if ((mesh->flags & required) != required || (mesh->flags & excluded) ||
                NodeSkippedByHeight(node, low, high))
                continue;
            const V3D* v = mesh->vertices.data();
            for (size_t i = 0; i < node->triangles.size(); ++i) {
                int32_t index = node->triangles[i];
                if (index < 0 || size_t(index) >= mesh->triangles.size())
                    continue;
                sCollisionTri& t = mesh->triangles[size_t(index)];
                if (t.flags & excluded)
                    continue;
                t.flags = uint16_t(t.flags | COLTRI_VISITED);
                // The height test must come before the stamp. A triangle missed by this stretch
                // stays unstamped and can be tested in a later cell; once stamped it has been
                // tested against the whole segment and needs no second look.
                if (t.maxY < low || t.minY > high || t.stamp == int32_t(queryStamp))
                    continue;
                t.stamp = int32_t(queryStamp);
                t.flags = uint16_t(t.flags | COLTRI_TESTED);
                ++testedInQuery;
                V3D n(t.nx, t.ny, t.nz);
                float pa = Dot(n, a) + t.d, pb = Dot(n, b) + t.d;
                if ((pa >= 0.0f) == (pb >= 0.0f))
                    continue;
                float f = pa / (pa - pb);
                if (!(f < best) || !PointInTriangleSameSide(a + (b - a) * f, v[t.v[0]], v[t.v[1]], v[t.v[2]]))
                    continue;
                // Without a place for the hit, whether anything is in the way is all that matters,
                // so the first triangle hit ends the walk. It need not be the nearest, and the
                // cache is not written.
                if (!hit) {
                    t.flags = uint16_t(t.flags | COLTRI_NEAREST);
                    return true;
                }
                best = f;
                bestTri = &t;
                if (cache)
                    *cache = {int32_t(GetCollisionVersion()), int32_t(i), node};
            }
        }
        // Triangles reach over cell borders, so a hit may lie beyond this cell. With best at 0.6
        // and the exit at 0.4 the walk goes on, as a triangle of the next cell may be hit at 0.5.
        if (bestTri && best >= 0.0f && best <= 1.0f && !(best > exitT)) {
            bestTri->flags = uint16_t(bestTri->flags | COLTRI_NEAREST);
            *hit = a + (b - a) * best;
            return true;
        }
        if (!more || !grid.InGrid(nextColumn, nextRow))
            return false;
        column = nextColumn;
        row = nextRow;
        entry = exit;
    }
}

// Visibility rays --------------------------------------------------------------

bool CSuelo::CheckSegment(const V3D& a, const V3D& b, V3D* hit, float tolerance, sSegmentHitCache* cache,
                          uint32_t flagMask) {
    // No query stamp or count here: the workers share this object, the rays
    // use no triangle stamps, and a shared count bumped by every ray made each
    // worker wait on the others for its line.
    if (!Finite(a) || !Finite(b))
        return false;
    sSegmentHitCache localCache;
    if (!cache)
        cache = &localCache;
    // The cached triangle only proves that something blocks the ray, not what is nearest, so it
    // serves only callers that want no hit point. It is not checked against flagMask again, so a
    // cache belongs with one mask.
    if (cache->node && !hit) {
        if (cache->version == int32_t(GetCollisionVersion())) {
            const sCollisionTri* t = NodeTriangle(cache->node, cache->index);
            if (t && VisibilityFraction(*t, *cache->node->mesh, a, b, tolerance) <= 1.0f) {
                hitCacheHits.fetch_add(1, std::memory_order_relaxed);
                return true;
            }
            hitCacheMisses.fetch_add(1, std::memory_order_relaxed);
        }
        *cache = sSegmentHitCache();
    }
    if (grid.columns <= 0 || grid.rows <= 0)
        return false;
    const bool level = (flagMask & kSegmentHitsLevelGeometry) != 0;
    flagMask &= ~kSegmentHitsLevelGeometry;
    int column, row, endColumn, endRow;
    grid.CellOfPoint(a.x, a.z, &column, &row);
    grid.CellOfPoint(b.x, b.z, &endColumn, &endRow);
    if ((column < 0 && endColumn < 0) || (row < 0 && endRow < 0) ||
        (column >= grid.columns && endColumn >= grid.columns) || (row >= grid.rows && endRow >= grid.rows))
        return false;
    sGridSegment seg;
    seg.Prepare(a, b);
    seg.filter = int32_t(flagMask);
    V3D entry = a;
    if (!grid.InGrid(column, row)) {
        float enter = 0.0f;
        if (!GridEntry(grid, a, b, &enter))
            return false;
        entry = a + (b - a) * enter;
        grid.CellOfPoint(entry.x, entry.z, &column, &row);
        // An entry on the far border falls one cell too far: on ten cells of 10 from 0, x of 100
        // gives column 10, which is brought back to 9.
        column = std::min(std::max(column, 0), grid.columns - 1);
        row = std::min(std::max(row, 0), grid.rows - 1);
    }
    const uint32_t excluded = flagMask | (level ? 0x0020u : 0x0022u);
    float best = 2.0f;
    for (;;) {
        int nextColumn = column, nextRow = row;
        float exitT = 2.0f;
        const bool more = grid.StepCellFast(seg, &nextColumn, &nextRow, &exitT);
        const V3D exit = more ? a + (b - a) * exitT : b;
        const float low = std::min(entry.y, exit.y), high = std::max(entry.y, exit.y);
        for (sCollisionQuad* node = grid.cells[size_t(column + row * grid.columns)]; node; node = node->next) {
            const sCollisionMesh* mesh = node->mesh;
            if (!mesh || ((mesh->flags & COLMESH_KIND3) && !level) || NodeSkippedByHeight(node, low, high))
                continue;
            // Starting from best, a node replaces the hit only with a nearer one, and the cache is
            // written once per node. A miss answers 2, which is never below the starting best of
            // 2.
            float nodeBest = best;
            int32_t nodeIndex = -1;
            for (size_t i = 0; i < node->triangles.size(); ++i) {
                const sCollisionTri* t = NodeTriangle(node, int32_t(i));
                if (!t || (t->flags & excluded) || t->maxY < low || t->minY > high)
                    continue;
                float f = VisibilityFraction(*t, *mesh, a, b, tolerance);
                if (f < nodeBest) {
                    nodeBest = f;
                    nodeIndex = int32_t(i);
                }
            }
            if (nodeIndex >= 0) {
                best = nodeBest;
                *cache = {int32_t(GetCollisionVersion()), nodeIndex, node};
            }
        }
        if (best >= 0.0f && best <= 1.0f && !(exitT < best)) {
            if (hit)
                *hit = a + (b - a) * best;
            return true;
        }
        if (!more || !grid.InGrid(nextColumn, nextRow))
            return false;
        column = nextColumn;
        row = nextRow;
        entry = exit;
    }
}

bool CSuelo::CheckSegmentValue(const V3D& a, const V3D& b, V3D* hit, float tolerance, sSegmentHitCache* cache,
                               float* value, uint32_t flagMask) {
    if (value)
        *value = 0.0f;
    sSegmentHitCache localCache;
    if (!cache)
        cache = &localCache;
    V3D point;
    // The point is asked for even if the caller does not want it: that bypasses the cache
    // shortcut, so after a hit the cache names the nearest triangle of this very ray.
    if (!CheckSegment(a, b, &point, tolerance, cache, flagMask))
        return false;
    if (hit)
        *hit = point;
    const sCollisionTri* t = NodeTriangle(cache->node, cache->index);
    if (t && value) {
        const V3D* v = cache->node->mesh->vertices.data();
        const V3D e1 = v[t->v[1]] - v[t->v[0]], e2 = v[t->v[2]] - v[t->v[0]], w = point - v[t->v[0]];
        const float d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
        const float dw1 = Dot(w, e1), dw2 = Dot(w, e2);
        // Solves point = corner 0 + u * e1 + w2 * e2. A triangle without area has den of 0 and
        // keeps u and w2 at 0, which gives the value of corner 0.
        const float den = d11 * d22 - d12 * d12;
        float u = 0.0f, w2 = 0.0f;
        if (den != 0.0f) {
            u = (d22 * dw1 - d12 * dw2) / den;
            w2 = (d11 * dw2 - d12 * dw1) / den;
        }
        // Takes bits 16 to 23 of a colour as 0 to 1, so 0x00800000 gives 128 / 255, about 0.5.
        // With corners 0.2, 0.6 and 1.0, u of 0.5 and w2 of 0.25 blend to 0.6.
        auto channel = [](uint32_t c) { return float((c >> 16) & 0xFF) / 255.0f; };
        const float c0 = channel(t->colors[0]), c1 = channel(t->colors[1]), c2 = channel(t->colors[2]);
        *value = c0 + (c1 - c0) * u + (c2 - c0) * w2;
    }
    return true;
}

// Against the physics scene -----------------------------------------------------

bool PhysicsSegmentTest(uint32_t groupMask, const V3D& a, const V3D& b, V3D* hit, V3D* normal) {
    // On a miss the hit holds the end of the segment, while the normal is left untouched.
    if (hit)
        *hit = b;
    if (!Finite(a) || !Finite(b))
        return false;
    const V3D d = b - a;
    if (std::fabs(d.x) < 0.0001f && std::fabs(d.y) < 0.0001f && std::fabs(d.z) < 0.0001f)
        return false;
    NxScene* scene = GetPhysicsScene();
    if (!scene)
        return false;
    // The ray has a unit direction and no end, so the length goes in as the greatest distance;
    // shapes beyond b are not reported. The hint flags ask for the two fields read below.
    const float length = d.Length();
    const V3D dir = d * (1.0f / length);
    NxRay ray(NxVec3(a.x, a.y, a.z), NxVec3(dir.x, dir.y, dir.z));
    NxRaycastHit result;
    if (!scene->raycastClosestShape(ray, NX_ALL_SHAPES, result, groupMask, length,
                                    NX_RAYCAST_IMPACT | NX_RAYCAST_FACE_NORMAL))
        return false;
    if (hit)
        *hit = V3D(result.worldImpact.x, result.worldImpact.y, result.worldImpact.z);
    if (normal)
        *normal = V3D(result.worldNormal.x, result.worldNormal.y, result.worldNormal.z);
    return true;
}
