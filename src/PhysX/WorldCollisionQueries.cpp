// The world's collision queries: the switch between the physics scene and
// the level's map collision, and the map collision's forms of the sphere
// test and slides, which step the sphere along its move (a radius per step
// for the test, half a radius for the slides) so it cannot pass through a
// thin wall. The physics forms of the sphere and box queries are not here:
// while their switches are on they keep the level world's own answer.
#include "PhysX/WorldCollisionQueries.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

#include <algorithm>
#include <cmath>

namespace {

WorldQueryVars V;

cIGvar PhysxTestSlideSphereGvar("PhysxTestSlideSphere", &V.PhysxTestSlideSphere, 0,
                                "Tests sphere collisions using Physx");
cIGvar PhysxTestSlide2DSphereGvar("PhysxTestSlide2DSphere", &V.PhysxTestSlide2DSphere, 0,
                                  "Tests sphere collisions using Physx");
cIGvar PhysxTestSphereGvar("PhysxTestSphere", &V.PhysxTestSphere, 0, "Tests sphere collisions using Physx");
cIGvar PhysxTestLine3DGvar("PhysxTestLine3D", &V.PhysxTestLine3D, 0, "Tests lines  collisions using Physx");
cIGvar PhysxTestBoxGvar("PhysxTestBox", &V.PhysxTestBox, 0, "Tests boxes collisions using Physx");
cIGvar CIterGvar("c_iter", &V.c_iter, 0, "");
cIGvar CHoldGvar("c_hold", &V.c_hold, 0, "Freeze WorldSphereCollisionTest calls");
cIGvar CCapsGvar("c_caps", &V.c_caps, 0, "Detect vertical WorldSphereCollisionTest cases");
cIGvar CSchkGvar("c_schk", &V.c_schk, 0, "Detect WorldSphereCollisionCheck cases");
cIGvar CSctsGvar("c_scts", &V.c_scts, 0, "WorldSphereCollisionCheck use: 0=slide, 1=test");
cIGvar CSldiGvar("c_sldi", &V.c_sldi, 0, "WorldSphereCollisionSlide max. iter.");
cIGvar CSld2Gvar("c_sld2", &V.c_sld2, 0, "WorldSphereCollisionSlide2D max. iter.");

constexpr float kMaxSteps = 65536.0f;

bool Finite(const V3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool Same(const V3D& a, const V3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The segment test's physics form: the level world's physics segment test,
// its record turned into the level record.
bool PhysicsLine(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit, unsigned groupMask) {
    sPhysicsLineHit h{};
    V3D p = to;
    const bool result = WorldLine3DPhysicsTest(from, to, &p, &h, false, groupMask);
    if (point)
        *point = p;
    if (result && hit) {
        hit->plane = h.plane;
        hit->point = p;
        hit->surface = h.material;
    }
    return result;
}

bool RoutedLine(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit, unsigned groupMask) {
    if (V.PhysxTestLine3D)
        return PhysicsLine(from, to, point, hit, groupMask);
    return WorldLine3DCollisionTest(from, to, point, hit, 0);
}

// While a switch is on, the level world's answer without the hook: the
// sphere stops at the segment test's hit.
bool SegmentStop(const V3D& from, const V3D& to, V3D* out, unsigned groupMask) {
    V3D point = to;
    sWorldLineHit record{};
    const bool hit = WorldLine3DTest(from, to, &point, &record, groupMask);
    if (out)
        *out = point;
    return hit;
}

bool RoutedSphereTest(const V3D& from, const V3D& to, float r, V3D* contact, unsigned groupMask) {
    if (V.PhysxTestSphere)
        return SegmentStop(from, to, contact, groupMask);
    return WorldSphereCollisionTest(from, to, r, contact);
}

bool RoutedSlide(const V3D& from, const V3D& to, float r, V3D* end, unsigned groupMask) {
    if (V.PhysxTestSlideSphere)
        return SegmentStop(from, to, end, groupMask);
    return WorldSphereCollisionSlide(from, to, r, end);
}

bool RoutedSlide2D(const V3D& from, const V3D& to, float r, V3D* end, unsigned groupMask) {
    if (V.PhysxTestSlide2DSphere)
        return SegmentStop(from, to, end, groupMask);
    return WorldSphereCollisionSlide2D(from, to, r, end);
}

bool RoutedBox(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned) {
    if (V.PhysxTestBox)
        return false;
    CSuelo* s = CurrentMapCollision();
    return s && Finite(offset) && Finite(minimum) && Finite(maximum) && s->BoxOverlap(offset, minimum, maximum);
}

bool RadiusValid(float r, const char* name) {
    if (r >= 0.0f && std::isfinite(r))
        return true;
    DebugPrintf("WARNING : %s(): radius %f is no radius: no contact\n", name, double(r));
    return false;
}

// The fraction of the move one step covers: `stepLength` of `length`, at
// most the whole move. A radius of 0 would never advance (the move is then
// one sweep, which a point needs), and a tiny one over a long move would take
// billions of steps: both are bounded.
float StepFraction(float stepLength, float length, const char* name) {
    float step = stepLength / std::max(length, stepLength);
    if (!(step > 0.0f))
        return 1.0f;
    if (step < 1.0f / kMaxSteps) {
        DebugPrintf("WARNING : %s(): a move of %f in steps of %f is cut to %d steps\n", name, double(length),
                    double(stepLength), int(kMaxSteps));
        step = 1.0f / kMaxSteps;
    }
    return step;
}

// The slides' shared loop; push is the 3D or the horizontal push-out.
template <class Push>
bool Slide(const V3D& from, const V3D& to, float r, V3D* out, int iterations, const char* name, Push push) {
    CSuelo* s = CurrentMapCollision();
    if (!s || !Finite(from) || !Finite(to) || !RadiusValid(r, name)) {
        if (out)
            *out = to;
        return false;
    }
    const V3D d = to - from;
    const float half = r * 0.5f;
    float step = StepFraction(half, d.Length(), name);
    float t = step;
    V3D position = from;
    bool touched = false;
    int pushes = 0;
    for (;;) {
        const V3D previous = position;
        if (t < 1.0f) {
            position = position + d * step;
        } else if (touched) {
            step = step - (t - 1.0f);
            position = position + d * step;
        } else {
            position = to;
        }
        bool resolved = false;
        for (int i = 0; i < iterations; ++i) {
            if (!push(*s, previous, position, r, &position)) {
                resolved = true;
                break;
            }
            touched = true;
            ++pushes;
        }
        if (!resolved || pushes > 100) {
            DebugPrintf("%s(): partially unresolved collision: %d %f\n", name, pushes, double(t));
            if (out)
                *out = previous;
            return true;
        }
        if (t >= 1.0f)
            break;
        t += step;
    }
    if (out)
        *out = position;
    return touched;
}

} // namespace

WorldQueryVars& GetWorldQueryVars() {
    return V;
}

bool WorldLine3DCollisionTest(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit, int kind) {
    if (point)
        *point = to;
    CSuelo* s = CurrentMapCollision();
    if (!s)
        return false;
    sSegmentHitCache where;
    V3D p = to;
    if (!s->LineTest(from, to, &p, &where, kind))
        return false;
    if (point)
        *point = p;
    if (hit) {
        hit->point = p;
        hit->plane = V4D(0, 0, 0, 0);
        hit->surface = 0;
        // The walk leaves the nearest triangle in the cache.
        const sCollisionQuad* node = where.node;
        if (node && node->mesh && where.index >= 0 && size_t(where.index) < node->triangles.size()) {
            const int32_t i = node->triangles[size_t(where.index)];
            if (i >= 0 && size_t(i) < node->mesh->triangles.size()) {
                const sCollisionTri& t = node->mesh->triangles[size_t(i)];
                hit->plane = V4D(t.nx, t.ny, t.nz, t.d);
                hit->surface = t.surface;
            }
        }
    }
    return true;
}

bool WorldSphereStaticTest(const V3D& position, float r) {
    CSuelo* s = CurrentMapCollision();
    if (!s)
        return false;
    if (V.c_scts)
        return s->SweepSphere(position, position, r, nullptr, nullptr, nullptr);
    return s->SphereContact(position, position, r, nullptr, nullptr, nullptr);
}

bool WorldSphereCollisionTest(const V3D& from, const V3D& to, float r, V3D* out) {
    if (V.c_schk && Same(from, to) && !out)
        return WorldSphereStaticTest(from, r);
    if (!Finite(from) || !Finite(to) || !RadiusValid(r, "WorldSphereCollisionTest")) {
        if (out)
            *out = to;
        return false;
    }
    CSuelo* s = CurrentMapCollision();
    if (s && V.c_caps && from.x == to.x && from.z == to.z) {
        const V3D end = to;
        if (out)
            *out = end;
        return s->SweepSphere(from, end, r, out, nullptr, nullptr);
    }
    const V3D d = to - from;
    const float step = StepFraction(r, d.Length(), "WorldSphereCollisionTest");
    float t = step;
    V3D position = s ? from : to;
    int sweeps = 0;
    while (s) {
        const V3D previous = position;
        position = t < 1.0f ? position + d * step : to;
        if (V.c_iter < 2) {
            ++sweeps;
            if (s->SweepSphere(previous, position, r, out ? &position : nullptr, nullptr, nullptr)) {
                if (out && Same(position, from))
                    DebugPrintf("WorldSphereCollisionTest(): initially colliding: %d %f %p [%.*f %.*f %.*f]\n", sweeps,
                                double(t), static_cast<void*>(out), 6, double(from.x), 6, double(from.y), 6,
                                double(from.z));
                if (out)
                    *out = position;
                return true;
            }
        }
        if (t >= 1.0f)
            break;
        t += step;
    }
    bool result = false;
    if (V.c_hold) {
        position = from;
        result = true;
    }
    if (out)
        *out = position;
    return result;
}

bool WorldSphereCollisionSlide(const V3D& from, const V3D& to, float r, V3D* out) {
    if (V.c_schk && Same(from, to) && !out)
        return WorldSphereStaticTest(from, r);
    return Slide(from, to, r, out, V.c_sldi, "WorldSphereCollisionSlide",
                 [](CSuelo& s, const V3D& a, const V3D& b, float radius, V3D* p) {
                     return s.SphereContact(a, b, radius, p, nullptr, nullptr);
                 });
}

bool WorldSphereCollisionSlide2D(const V3D& from, const V3D& to, float r, V3D* out) {
    return Slide(from, to, r, out, V.c_sld2, "WorldSphereCollisionSlide2D",
                 [](CSuelo& s, const V3D& a, const V3D& b, float radius, V3D* p) {
                     return s.SphereContact2D(a, b, radius, p, nullptr, nullptr);
                 });
}

void InstallWorldCollisionQueries() {
    SetWorldLine3DTestHook(&RoutedLine);
    WorldShapeQueryHooks h;
    h.sphereTest = &RoutedSphereTest;
    h.sphereSlide = &RoutedSlide;
    h.sphereSlide2D = &RoutedSlide2D;
    h.boxTest = &RoutedBox;
    SetWorldShapeQueryHooks(h);
}
