// Sphere and box queries over the map collision grid: the nearest contact of
// a sphere with its push-out position (in 3D and in the horizontal plane),
// the first contact of a moving sphere, and a box overlap test.
//
// Every query visits the cells under its box row by row, skips quad nodes by
// height, and tests each triangle once (query stamp); they mark triangles,
// so they run on the main thread.
#include "PhysX/Suelo.h"

#include <cfloat>
#include <cmath>

namespace {

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool Finite(const V3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A zero vector stays zero, so a sphere whose centre sits on the contact gets a zero normal and is
// not pushed.
V3D NormalizeOrZero(const V3D& v) {
    float len = std::sqrt(Dot(v, v));
    return len > 0.0f ? v * (1.0f / len) : V3D(0, 0, 0);
}

struct Candidates {
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    float low = 0, high = 0;
};

// The cells under an X-Z box, clamped to the grid; none when it lies beside.
Candidates CellsUnder(const CQuadGrid& g, const V3D& lo, const V3D& hi) {
    Candidates c;
    if (g.columns <= 0 || g.rows <= 0 || !Finite(lo) || !Finite(hi))
        return c;
    auto cell = [](float v, float origin, float inv) {
        double f = std::floor(double(v - origin) * double(inv));
        return f < -1.0 ? -1 : (f > 1073741824.0 ? 1073741824 : int(f));
    };
    // A box beside the grid ends up with its first cell past its last: with ten columns of 10 from
    // 0, x from 120 to 130 gives c0 = 12 and c1 = 9, and nothing is visited.
    c.c0 = std::max(0, cell(lo.x, g.minimum.x, g.invCellX));
    c.c1 = std::min(g.columns - 1, cell(hi.x, g.minimum.x, g.invCellX));
    c.r0 = std::max(0, cell(lo.z, g.minimum.z, g.invCellZ));
    c.r1 = std::min(g.rows - 1, cell(hi.z, g.minimum.z, g.invCellZ));
    c.low = lo.y;
    c.high = hi.y;
    return c;
}

// Calls fn(mesh, triangle) for every triangle not yet tested in this query;
// fn answers true to stop.
template <class Fn> bool ForCandidates(CSuelo& s, const Candidates& c, Fn fn) {
    const int32_t stamp = int32_t(s.queryStamp);
    for (int r = c.r0; r <= c.r1; ++r)
        for (int col = c.c0; col <= c.c1; ++col)
            for (sCollisionQuad* node = s.grid.cells[size_t(col + r * s.grid.columns)]; node; node = node->next) {
                sCollisionMesh* mesh = node->mesh;
                if (!mesh || (mesh->flags & COLMESH_KIND2) || node->triangles.empty())
                    continue;
                if (c.high < node->bottom || c.low > node->top || (c.high < node->gapTop && node->gapBottom < c.low))
                    continue;
                for (int32_t index : node->triangles) {
                    if (index < 0 || size_t(index) >= mesh->triangles.size())
                        continue;
                    sCollisionTri& t = mesh->triangles[size_t(index)];
                    if ((t.flags & COLTRI_NO_COLLIDE) || t.stamp == stamp)
                        continue;
                    // Stamped before the test, so a triangle listed in several cells reaches fn
                    // once. This relies on the caller having run BeginQuery, or the stamps of the
                    // last query would still match.
                    t.stamp = stamp;
                    t.flags = uint16_t(t.flags | COLTRI_TESTED);
                    ++s.testedInQuery;
                    if (fn(*mesh, t))
                        return true;
                }
            }
    return false;
}

struct Corners {
    V3D p[3];
    Corners(const sCollisionMesh& m, const sCollisionTri& t) {
        for (int k = 0; k < 3; ++k)
            p[k] = m.vertices[size_t(t.v[k])];
    }
};

float ClosestPointOnSegmentSq(const V3D& p, const V3D& s0, const V3D& s1, V3D* closest) {
    const V3D e = s1 - s0;
    const float len2 = Dot(e, e);
    // The place of the foot along the edge, 0 at s0 and 1 at s1, held to the ends below. From
    // (4,3,0) to the edge (0,0,0) to (10,0,0), t is 0.4 and the squared distance 9. An edge
    // without length answers s0.
    float t = len2 > 0.0f ? Dot(p - s0, e) / len2 : 0.0f;
    if (!(t > 0.0f))
        *closest = s0;
    else if (t >= 1.0f)
        *closest = s1;
    else
        *closest = s0 + e * t;
    const V3D d = p - *closest;
    return Dot(d, d);
}

// The nearest point of the three edges; equal distances keep the later edge.
float ClosestEdgePointSq(const V3D& p, const Corners& c, V3D* closest) {
    float best = FLT_MAX;
    for (int k = 0; k < 3; ++k) {
        V3D q;
        float d = ClosestPointOnSegmentSq(p, c.p[k], c.p[(k + 1) % 3], &q);
        if (d <= best) {
            best = d;
            *closest = q;
        }
    }
    return best;
}

bool SphereTriangleContact(const V3D& p, float r, const sCollisionTri& t, const Corners& c, V3D* contact) {
    const V3D n(t.nx, t.ny, t.nz);
    const float s = Dot(n, p) + t.d;
    if (s * s >= r * r)
        return false;
    const V3D projection = p - n * s;
    if (PointInTriangleSameSide(projection, c.p[0], c.p[1], c.p[2])) {
        *contact = projection;
        return true;
    }
    V3D q;
    if (ClosestEdgePointSq(p, c, &q) < r * r) {
        *contact = q;
        return true;
    }
    return false;
}

// a and b are the signed distances of the start and the end from the plane. The time is when the
// distance shrinks to r: from 10 to -2 with r of 1 it is 9 / 12 = 0.75. SweepSphereTriangle uses
// the time only for starts at least r away.
bool SpherePlaneTime(float a, float b, float r, float eps, float* t) {
    if (std::fabs(a) >= r && std::fabs(b) >= r && (a >= 0.0f) == (b >= 0.0f))
        return false;
    if (std::fabs(a - b) < eps)
        *t = 0.0f;
    else
        *t = a >= 0.0f ? (a - r) / (a - b) : (a + r) / (a - b);
    return true;
}

// Only the smaller root counts, as the moment of first contact. A sphere that already overlaps has
// it below 0 and is refused. Callers keep qa away from zero.
bool SmallerRootInUnit(float qa, float qb, float qc, float* t) {
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f)
        return false;
    *t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    return *t >= 0.0f && *t <= 1.0f;
}

bool MovingSphereEdgeTime(const V3D& e0, const V3D& e1, const V3D& a, const V3D& b, float r, float* t) {
    const V3D d = b - a, e = e1 - e0, w = a - e0;
    const float ee = Dot(e, e), dd = Dot(d, d), ed = Dot(e, d), ew = Dot(e, w);
    // Zero when the move runs parallel to the edge; then only the corner at e0 is tested.
    // Otherwise the roots are the times when the centre is r away from the endless line through
    // the edge.
    const float qa = dd * ee - ed * ed;
    if (std::fabs(qa) >= 0.0001f) {
        const float qb = 2.0f * (ee * Dot(d, w) - ed * ew);
        const float qc = ee * (Dot(w, w) - r * r) - ew * ew;
        // The centre never comes within r of the line, so it misses the corners on it as well.
        if (qb * qb - 4.0f * qa * qc < 0.0f)
            return false;
        float root;
        if (SmallerRootInUnit(qa, qb, qc, &root)) {
            const float along = Dot(e, w + d * root) / ee;
            if (along >= 0.0f && along <= 1.0f) {
                *t = root;
                return true;
            }
        }
    }
    if (dd < 0.0001f)
        return false;
    // Only e0 is tested, since the caller goes round the three edges and each corner is the start
    // of one.
    return SmallerRootInUnit(dd, 2.0f * Dot(w, d), Dot(w, w) - r * r, t);
}

bool AnyEdgeWithin(const V3D& p, float r, const Corners& c) {
    V3D q;
    return ClosestEdgePointSq(p, c, &q) < r * r;
}

// The sphere centre where a move a→b first touches the triangle.
bool SweepSphereTriangle(const V3D& a, const V3D& b, float r, const sCollisionTri& t, const Corners& c, float eps,
                         V3D* centre) {
    const V3D n(t.nx, t.ny, t.nz);
    const float pa = Dot(n, a) + t.d, pb = Dot(n, b) + t.d;
    float time;
    if (!SpherePlaneTime(pa, pb, r, eps, &time))
        return false;
    if (std::fabs(pa) >= r) {
        const V3D at = a + (b - a) * time;
        const V3D projection = at - n * (Dot(n, at) + t.d);
        if (PointInTriangleSameSide(projection, c.p[0], c.p[1], c.p[2])) {
            // The time is taken again with r + eps, so the sphere stops just before the contact.
            // It cannot fail here, having succeeded with the smaller radius. A start between r and
            // r + eps gives a negative time, which the clamp turns into 0.
            SpherePlaneTime(pa, pb, r + eps, eps, &time);
            time = std::min(std::max(time, 0.0f), 1.0f);
            *centre = a + (b - a) * time;
            return true;
        }
    } else {
        const V3D projection = a - n * pa;
        if (PointInTriangleSameSide(projection, c.p[0], c.p[1], c.p[2])) {
            // The sphere already touches the face. Moving away from the plane is allowed to its
            // end at b; any other move is held at a.
            const bool away = pa >= 0.0f ? pb > pa : pb < pa;
            *centre = away ? b : a;
            return true;
        }
        if (AnyEdgeWithin(a, r, c)) {
            *centre = a;
            return true;
        }
    }
    const V3D move = b - a;
    if (Dot(move, move) < eps * eps) {
        if (!AnyEdgeWithin(b, r, c))
            return false;
        *centre = a;
        return true;
    }
    // Above any valid fraction, so it also means no hit. The earliest edge or corner wins, and the
    // centre is then drawn back by eps along the move.
    float best = 100.0f;
    for (int k = 0; k < 3; ++k) {
        float te;
        if (MovingSphereEdgeTime(c.p[k], c.p[(k + 1) % 3], a, b, r, &te) && te < best)
            best = te;
    }
    if (!(best >= 0.0f && best <= 1.0f))
        return false;
    *centre = a + move * best - NormalizeOrZero(move) * eps;
    return true;
}

V3D Widen(const V3D& p, float by) {
    return V3D(p.x + by, p.y + by, p.z + by);
}

} // namespace

bool CSuelo::SphereContact(const V3D& a, const V3D& b, float r, V3D* position, V3D* contact, V3D* normal) {
    BeginQuery();
    if (!Finite(a) || !Finite(b) || !std::isfinite(r))
        return false;
    Candidates c = CellsUnder(grid, Widen(b, -r), Widen(b, r));
    c.low = std::min(a.y, b.y) - r;
    c.high = std::max(a.y, b.y) + r;
    // A caller that passes no outputs wants a plain yes or no, so the first contact ends the
    // search.
    const bool any = !position && !contact && !normal;
    float bestDist = FLT_MAX;
    sCollisionTri* best = nullptr;
    V3D bestPoint;
    bool first = ForCandidates(*this, c, [&](sCollisionMesh& mesh, sCollisionTri& t) {
        V3D q;
        if (!SphereTriangleContact(b, r, t, Corners(mesh, t), &q))
            return false;
        if (any) {
            t.flags = uint16_t(t.flags | COLTRI_NEAREST);
            return true;
        }
        const V3D d = q - b;
        const float dist = std::sqrt(Dot(d, d));
        if (dist < bestDist) {
            bestDist = dist;
            best = &t;
            bestPoint = q;
        }
        return false;
    });
    if (first)
        return true;
    if (!best)
        return false;
    best->flags = uint16_t(best->flags | COLTRI_NEAREST);
    const V3D m = NormalizeOrZero(b - bestPoint);
    // Pushes the centre out until the sphere is eps clear of the contact: with r of 5 and a
    // distance of 3, it moves 2 + eps along m.
    if (position)
        *position = b + m * (r - bestDist + CollisionEpsilon());
    if (contact)
        *contact = bestPoint;
    if (normal)
        *normal = m;
    return true;
}

bool CSuelo::SphereContact2D(const V3D& a, const V3D& b, float r, V3D* position, V3D* contact, V3D* normal) {
    BeginQuery();
    if (!Finite(a) || !Finite(b) || !std::isfinite(r))
        return false;
    Candidates c = CellsUnder(grid, Widen(b, -r), Widen(b, r));
    c.low = std::min(a.y, b.y) - r;
    c.high = std::max(a.y, b.y) + r;
    const float eps = CollisionEpsilon();
    float chosenDist = FLT_MAX, chosenH = -1.0f;
    sCollisionTri* chosen = nullptr;
    V3D chosenPoint, chosenNormal;
    ForCandidates(*this, c, [&](sCollisionMesh& mesh, sCollisionTri& t) {
        V3D q;
        if (!SphereTriangleContact(b, r, t, Corners(mesh, t), &q))
            return false;
        const V3D m = NormalizeOrZero(b - q);
        // The squared horizontal part of the unit normal: 1 for an upright wall, 0 for level
        // ground.
        const float h = 1.0f - m.y * m.y;
        const V3D d = q - b;
        const float dist = std::sqrt(Dot(d, d));
        // A contact takes over only if its normal is more horizontal and it is at most a hair
        // farther than the chosen one; being nearer alone is not enough.
        if (dist < chosenDist + 0.01f * eps && h > chosenH) {
            chosenDist = dist;
            chosenH = h;
            chosen = &t;
            chosenPoint = q;
            chosenNormal = m;
        }
        return false;
    });
    if (!chosen)
        return false;
    chosen->flags = uint16_t(chosen->flags | COLTRI_NEAREST);
    if (position) {
        // Straight above or below there is no sideways way out, and dividing by so small a value
        // would throw the sphere far off, so the start position is answered.
        if (chosenH < 0.01f) {
            *position = a;
        } else {
            // Moving k times the normal's x and z gains only k * chosenH along the normal, hence
            // the division. For a normal (0.6, 0.8, 0) chosenH is 0.36, so a depth of 0.18 gives k
            // of 0.5 and a shift of 0.3 in x.
            const float k = (r - chosenDist + 0.25f * eps) / chosenH;
            *position = V3D(b.x + k * chosenNormal.x, b.y, b.z + k * chosenNormal.z);
        }
    }
    if (contact)
        *contact = chosenPoint;
    if (normal)
        *normal = chosenNormal;
    return true;
}

bool CSuelo::SweepSphere(const V3D& a, const V3D& b, float r, V3D* position, V3D* position2, V3D* direction) {
    BeginQuery();
    if (!Finite(a) || !Finite(b) || !std::isfinite(r))
        return false;
    V3D lo(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r);
    V3D hi(std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r);
    const Candidates c = CellsUnder(grid, lo, hi);
    const float eps = CollisionEpsilon();
    const bool any = !position && !position2 && !direction;
    float bestDist = FLT_MAX;
    sCollisionTri* best = nullptr;
    V3D bestCentre;
    bool first = ForCandidates(*this, c, [&](sCollisionMesh& mesh, sCollisionTri& t) {
        V3D centre;
        if (!SweepSphereTriangle(a, b, r, t, Corners(mesh, t), eps, &centre))
            return false;
        if (any) {
            t.flags = uint16_t(t.flags | COLTRI_NEAREST);
            return true;
        }
        // The stop nearest to a is the earliest on the path. A face the sphere touches but moves
        // away from answers b, the far end, so any earlier stop wins over it.
        const V3D d = centre - a;
        const float dist = std::sqrt(Dot(d, d));
        if (dist < bestDist) {
            bestDist = dist;
            best = &t;
            bestCentre = centre;
        }
        return false;
    });
    if (first)
        return true;
    if (!best)
        return false;
    best->flags = uint16_t(best->flags | COLTRI_NEAREST);
    if (position)
        *position = bestCentre;
    if (position2)
        *position2 = bestCentre;
    // The direction of what is left of the move after the stop; zero when the stop is b itself.
    if (direction)
        *direction = NormalizeOrZero(b - bestCentre);
    return true;
}

bool CSuelo::BoxOverlap(const V3D& position, const V3D& minOffset, const V3D& maxOffset) {
    const V3D lo = position + minOffset, hi = position + maxOffset;
    const Candidates c = CellsUnder(grid, lo, hi);
    // A box beside the grid, or one with values that are not finite, gives an empty range and ends
    // before a query is begun.
    if (c.c1 < c.c0 || c.r1 < c.r0)
        return false;
    BeginQuery();
    return ForCandidates(*this, c, [&](sCollisionMesh& mesh, sCollisionTri& t) {
        return TriangleTouchesBox(lo, hi, t, mesh.vertices.data());
    });
}
