// The world's collision queries run against the physics scene: segment
// tests, sphere sweeps, sphere slides that push the sphere off the level's
// triangles, and box overlaps.
#include "Global/Gvar/Gvar.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/WorldScene.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers collision questions against the SDK scene for a mask of groups. LineTest and SweepSphere
// ask the SDK for one hit along a path, while SlideSphere walks the path in steps and hands an
// overlapped mesh to ResolveSphereOverlap. That method runs rounds: an OverlapTrianglesReport
// picks one closest point on the mesh, the centre is pushed away from it, and the scene is asked
// whether the sphere is now free. Without a scene the queries return false.
const float kCoincident = 0.0001f;
const float kBackOff = 1.2f;
const float kMinHorizontal = 0.01f;

// Compared axis by axis. The callers use it to keep near-zero paths away from the divisions by
// path length.
bool Coincide(const V3D& a, const V3D& b) {
    return std::fabs(a.x - b.x) < kCoincident && std::fabs(a.y - b.y) < kCoincident &&
           std::fabs(a.z - b.z) < kCoincident;
}

int GvarInt(const char* name, int fallback) {
    cGvar* var = FindGvar(name);
    int v = fallback;
    if (var)
        var->AccessInt("Value", &v, false);
    return v;
}

// Closest point of the triangle to p (regions of the triangle's Voronoi diagram).
V3D ClosestOnTriangle(const V3D& p, const V3D& a, const V3D& b, const V3D& c) {
    const V3D ab = b - a, ac = c - a, ap = p - a;
    const float d1 = V3DDot(ab, ap), d2 = V3DDot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const V3D bp = p - b;
    const float d3 = V3DDot(ab, bp), d4 = V3DDot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // Edge ab: vc is not positive when p projects onto or beyond that edge. With the triangle
    // above and p=(1,-2,0), d1=4 and d3=-12, so the fraction is 4/16 and the result (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    const V3D cp = p - c;
    const float d5 = V3DDot(ab, cp), d6 = V3DDot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    // What remains lies inside the triangle, so the three weights are divided by their sum and
    // used as barycentric coordinates.
    const float denom = 1.0f / (va + vb + vc);
    return a + (vb * denom) * ab + (vc * denom) * ac;
}

} // namespace

// ---------------------------------------------------------------- the triangle report

OverlapTrianglesReport::OverlapTrianglesReport(NxTriangleMeshShape* shape, const V3D& centre, float radius,
                                               bool horizontal)
    : m_shape(shape), m_centre(centre), m_radius(radius), m_horizontal(horizontal) {}

// Can be called several times in one overlap query, so the best candidate lives in members and not
// in locals. Returning true asks the SDK for the next batch.
bool OverlapTrianglesReport::onEvent(NxU32 count, NxU32* triangles) {
    for (NxU32 i = 0; i < count && m_shape; ++i) {
        NxTriangle t;
        // The triangle is fetched in world space, the space m_centre is given in.
        if (!m_shape->getTriangle(t, nullptr, nullptr, triangles[i], true))
            continue;
        const V3D p = ClosestOnTriangle(m_centre, Engine(t.verts[0]), Engine(t.verts[1]), Engine(t.verts[2]));
        // The reach is wider than the sphere by the back-off, so a triangle just short of touching
        // it still counts.
        const float reach = m_radius + kBackOff;
        const float d2 = (p - m_centre).LengthSq();
        if (d2 > reach * reach)
            continue;
        // Marks a triangle in reach even if the selection below turns it down; m_accepted tells
        // whether m_point was set.
        m_found = true;
        if (!m_horizontal) {
            if (d2 < m_bestDistanceSq) {
                m_bestDistanceSq = d2;
                m_point = p;
                m_accepted = true;
            }
            continue;
        }
        const float len = std::sqrt(d2);
        // A centre lying on the triangle has no direction to it, so it is treated as vertical,
        // which gives a horizontal share of 0.
        const float ny = len > 0.0f ? (p.y - m_centre.y) / len : 1.0f;
        const float horizontal = 1.0f - ny * ny;
        // A candidate must be both nearer and less vertical than the one held. A floor right below
        // the sphere, with ny=-1 and a share of 0, therefore cannot displace a wall found earlier.
        if (d2 < m_bestDistanceSq && horizontal > m_bestHorizontal) {
            m_bestDistanceSq = d2;
            m_bestHorizontal = horizontal;
            m_point = p;
            m_accepted = true;
        }
    }
    return true;
}

// Leaves both outputs untouched when no triangle was accepted.
bool OverlapTrianglesReport::GetResult(V3D* point, float* distanceSq) const {
    if (!m_accepted)
        return false;
    if (point)
        *point = m_point;
    if (distanceSq)
        *distanceSq = m_bestDistanceSq;
    return true;
}

// ---------------------------------------------------------------- queries

bool cPhysicsScene::LineTest(uint32_t groups, const V3D& from, const V3D& to, V3D* point, sLineHit* hit) {
    if (point)
        *point = to;
    if (Coincide(from, to) || !m_scene)
        return false;
    const V3D d = to - from;
    const float length = d.Length();
    // The ray needs a unit direction; the segment's length goes in separately as the maximum
    // distance.
    NxRay ray(Nx(from), Nx(d * (1.0f / length)));
    NxRaycastHit h;
    NxShape* shape = m_scene->raycastClosestShape(ray, NX_ALL_SHAPES, h, groups, length, 194);
    if (!shape)
        return false;
    if (point)
        *point = Engine(h.worldImpact);
    if (hit) {
        hit->point = Engine(h.worldImpact);
        hit->normal = Engine(h.worldNormal);
        hit->material = h.materialIndex;
        const char* name = shape->getActor().getName();
        cWorld* world = GetWorld();
        // The link from shape to entity is the actor's name, so an unnamed actor gives a hit with
        // a null entity.
        hit->entity = (world && name && *name) ? world->FindEntity(name) : nullptr;
    }
    return true;
}

bool cPhysicsScene::SweepSphere(uint32_t groups, const V3D& from, const V3D& to, float radius, V3D* point) {
    if (point)
        *point = to;
    if (!m_scene)
        return false;
    // A sweep without a direction is replaced by an overlap test in place; the point stays at the
    // end position.
    if (Coincide(from, to))
        return m_scene->checkOverlapSphere(NxSphere(Nx(to), radius), NX_ALL_SHAPES, groups);
    NxCapsule capsule;
    // A capsule whose two ends coincide is a sphere.
    capsule.p0 = capsule.p1 = Nx(from);
    capsule.radius = radius;
    NxSweepQueryHit h;
    if (m_scene->linearCapsuleSweep(capsule, Nx(to - from), NX_SF_STATICS | NX_SF_DYNAMICS, nullptr, 1, &h, nullptr,
                                    groups) == 0)
        return false;
    const V3D back = from - to;
    // Contact plus radius along the normal is the sphere's centre at the touch, which is then
    // drawn back along the path. Moving along x from 0 to 10 with radius 1 against a wall at 5,
    // the centre is at 4 and the result at 2.8.
    if (point)
        *point = Engine(h.point) + radius * Engine(h.normal) + (kBackOff / back.Length()) * back;
    return true;
}

// Returns true when a triangle mesh stopped the sphere, with the point either pushed free or at
// the last free position. Overlaps with other kinds of shape do not stop it.
bool cPhysicsScene::SlideSphere(uint32_t groups, const V3D& from, const V3D& to, float radius, bool horizontal,
                                V3D* point) {
    V3D out = from;
    if (point)
        *point = out;
    // Written as a negation so that a NaN radius is refused too. A radius of zero would make a
    // zero step, and the loop would not advance.
    if (Coincide(from, to) || !m_scene || !(radius > 0.0f))
        return false;
    const V3D d = to - from;
    const float total = d.Length();
    const V3D unit = d * (1.0f / total);
    const float step = radius / 2.0f;
    for (float travelled = 0.0f;; travelled += step) {
        // The last test is made at the end itself, whatever the step. With a length of 10 and a
        // radius of 8 the centres tested lie at 0, 4, 8 and 10.
        const bool last = travelled >= total;
        const V3D at = last ? to : from + travelled * unit;
        if (m_scene->checkOverlapSphere(NxSphere(Nx(at), radius), NX_ALL_SHAPES, groups)) {
            NxShape* shapes[16];
            const NxU32 n = m_scene->overlapSphereShapes(NxSphere(Nx(at), radius), NX_ALL_SHAPES, 16, shapes, nullptr,
                                                         groups, nullptr, true);
            bool meshes = false;
            for (NxU32 i = 0; i < n && i < 16; ++i) {
                if (!shapes[i]->isTriangleMesh())
                    continue;
                meshes = true;
                V3D resolved;
                if (ResolveSphereOverlap(groups, shapes[i], at, radius, &resolved, horizontal)) {
                    if (point)
                        *point = resolved;
                    return true;
                }
            }
            // Meshes overlap but none could be resolved: stop at the last free position, which is
            // the start if no step was free.
            if (meshes) {
                if (point)
                    *point = out;
                return true;
            }
        } else {
            out = at;
            if (point)
                *point = out;
        }
        if (last)
            break;
    }
    if (point)
        *point = to;
    return false;
}

// Returns true only once the sphere overlaps nothing in the groups, other shapes than this mesh
// included. On false the point is not written.
bool cPhysicsScene::ResolveSphereOverlap(uint32_t groups, NxShape* mesh, const V3D& centre, float radius, V3D* point,
                                         bool horizontal) {
    // The number of push rounds can be tuned by variable, separately for the two modes.
    const int limit = GvarInt(horizontal ? "c_sld2" : "c_sldi", 10);
    NxTriangleMeshShape* shape = mesh ? mesh->isTriangleMesh() : nullptr;
    if (!shape || !m_scene)
        return false;
    static const float kHalfFactor = std::sqrt(2.0f);
    V3D c = centre;
    for (int i = 0; i < limit; ++i) {
        OverlapTrianglesReport report(shape, c, radius, horizontal);
        const NxVec3 half(radius * kHalfFactor, radius * kHalfFactor, radius * kHalfFactor);
        NxBounds3 box;
        box.set(Nx(c) - half, Nx(c) + half);
        V3D p;
        float d2 = 0.0f;
        if (!shape->overlapAABBTriangles(box, NX_QUERY_WORLD_SPACE, &report) || !report.GetResult(&p, &d2))
            return false;
        const float distance = std::sqrt(d2);
        const V3D n = distance > 0.0f ? (c - p) * (1.0f / distance) : V3D(0, 1, 0);
        // The push leaves the centre at radius plus back-off from the point. With radius 10 and
        // distance 7 it is 4.2, ending at 11.2.
        const float push = radius - distance + kBackOff;
        if (!horizontal) {
            c = c + push * n;
        } else {
            // Moving only in x and z, the step must be longer to gain the same distance along n.
            // For n=(0.6,0.8,0) and push 1.8 the share is 0.36 and the move is 3 in x, which is
            // 1.8 along n. Near-vertical normals are refused because the step would grow without
            // bound.
            const float share = 1.0f - n.y * n.y;
            if (share < kMinHorizontal)
                return false;
            c = c + (push / share) * V3D(n.x, 0.0f, n.z);
        }
        if (!m_scene->checkOverlapSphere(NxSphere(Nx(c), radius), NX_ALL_SHAPES, groups)) {
            if (point)
                *point = c;
            return true;
        }
    }
    return false;
}

// The two corners are offsets from the position, and the box stays aligned to the world axes.
bool cPhysicsScene::CheckBox(uint32_t groups, const V3D& position, const V3D& lower, const V3D& upper) {
    if (!m_scene)
        return false;
    NxBounds3 box;
    box.set(Nx(position + lower), Nx(position + upper));
    return m_scene->checkOverlapAABB(box, NX_ALL_SHAPES, groups);
}

// Applies the impulse to each cloth hit, not just the nearest. The direction's length goes into
// the impulse unchanged.
void cPhysicsScene::CheckSegmentAgainstCloths(const V3D& origin, const V3D& direction) {
    // a torn cloth stays listed; a hit may not delete one, but copy the list all the same
    const std::vector<cEntity*> cloths = m_cloths;
    for (cEntity* e : cloths) {
        // The cast is unchecked, so m_cloths may hold nothing but cPxCloth entities.
        auto* cloth = static_cast<cPxCloth*>(e);
        NxU32 vertex = 0;
        if (cloth->RayCast(origin, direction, &vertex, cloth->IsTearable(), nullptr))
            cloth->AddImpulseAtVertex(direction, vertex, true);
    }
}
