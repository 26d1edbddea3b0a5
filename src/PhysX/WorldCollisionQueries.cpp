// The world's collision queries: the switch between the physics scene and
// the level's map collision, and the map collision's forms of the sphere
// test and slides, which step the sphere along its move (a radius per step
// for the test, half a radius for the slides) so it cannot pass through a
// thin wall. A radius of 0 or one that is not a number gives one plain sweep
// or push-out: a step of it would never advance. While a switch is on, its
// query asks the current world's physics scene; without one nothing is hit.
#include "PhysX/WorldCollisionQueries.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/DebugPoints.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldScene.h"

#include <algorithm>
#include <cmath>

namespace {

// The console variables below are bound to the fields of this one record, and the queries read it
// on each call, so a changed switch takes effect at the next query.
WorldQueryVars QV;

cIGvar PhysxTestSlideSphereGvar("PhysxTestSlideSphere", &QV.PhysxTestSlideSphere, 0,
                                "Tests sphere collisions using Physx");
cIGvar PhysxTestSlide2DSphereGvar("PhysxTestSlide2DSphere", &QV.PhysxTestSlide2DSphere, 0,
                                  "Tests sphere collisions using Physx");
cIGvar PhysxTestSphereGvar("PhysxTestSphere", &QV.PhysxTestSphere, 0, "Tests sphere collisions using Physx");
cIGvar PhysxTestLine3DGvar("PhysxTestLine3D", &QV.PhysxTestLine3D, 0, "Tests lines  collisions using Physx");
cIGvar PhysxTestBoxGvar("PhysxTestBox", &QV.PhysxTestBox, 0, "Tests boxes collisions using Physx");
cIGvar CIterGvar("c_iter", &QV.c_iter, 0, "");
cIGvar CHoldGvar("c_hold", &QV.c_hold, 0, "Freeze WorldSphereCollisionTest calls");
cIGvar CCapsGvar("c_caps", &QV.c_caps, 0, "Detect vertical WorldSphereCollisionTest cases");
cIGvar CSchkGvar("c_schk", &QV.c_schk, 0, "Detect WorldSphereCollisionCheck cases");
cIGvar CSctsGvar("c_scts", &QV.c_scts, 0, "WorldSphereCollisionCheck use: 0=slide, 1=test");
// This and c_sld2 limit the push-outs per step in Slide. They must be at least 1: with 0 no
// push-out runs, the first step counts as unresolved and the sphere stays at its start.
cIGvar CSldiGvar("c_sldi", &QV.c_sldi, 0, "WorldSphereCollisionSlide max. iter.");
cIGvar CSld2Gvar("c_sld2", &QV.c_sld2, 0, "WorldSphereCollisionSlide2D max. iter.");
cIGvar CSboxGvar("c_sbox", &QV.c_sbox, 0, "WorldSphereCollision box cache enable");
cIGvar CLvhdGvar("c_lvhd", &QV.c_lvhd, 0, "WorldLine3DVisibleTest hybrid mode enable");
cIGvar CSboxShowGvar("c_sboxshow", &QV.c_sboxshow, 0, "WorldSphereCollision box info");
cFGvar CSboxMultGvar("c_sboxmult", &QV.c_sboxmult, 0, "WorldSphereCollision box mult");

// Zero means that nothing is saved; SetFineCollisionEpsilon relies on that to tell its first call
// from later ones.
float g_savedEpsilon = 0.0f;

// This is a reference to the engine's own setting, so assigning to it changes the tolerance for
// everyone who reads it.
float& Epsilon() {
    return GetEngineSwitches().collisionTolerance;
}

// The upper bound on the steps of one move, applied by StepFraction.
constexpr float kMaxSteps = 65536.0f;

bool Finite(const V3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The comparison is exact, with no tolerance, and a NaN coordinate makes two points differ.
bool Same(const V3D& a, const V3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The physics segment test on the current world's scene: the level world's
// record gets the hit plane (normal, −normal·point). Nothing is hit without
// a scene or with a point that is not a number.
bool ScenePhysicsLine(const V3D& from, const V3D& to, V3D* point, sPhysicsLineHit* hit, bool, unsigned groupMask) {
    // The end point is written first, so each early return leaves the caller with an unobstructed
    // move.
    if (point)
        *point = to;
    cPhysicsScene* scene = WorldPhysicsManager();
    if (!scene || !Finite(from) || !Finite(to))
        return false;
    cPhysicsScene::sLineHit h;
    if (!scene->LineTest(groupMask, from, to, point, &h))
        return false;
    if (hit) {
        // The fourth number makes normal·p + w zero on the plane: a floor with normal (0, 1, 0)
        // hit at height 3 gets w = -3.
        hit->plane = V4D(h.normal.x, h.normal.y, h.normal.z, -V3DDot(h.normal, h.point));
        hit->point = h.point;
        hit->material = int(h.material);
        hit->entity = h.entity;
    }
    return true;
}

// The segment test's physics form: the level world's physics segment test,
// its record turned into the level record.
bool PhysicsLine(const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit, unsigned groupMask) {
    sPhysicsLineHit h{};
    V3D p = to;
    // The call goes through the level world's entry point, where InstallWorldCollisionQueries
    // hooks in ScenePhysicsLine, so both use one segment test.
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
    // The group mask matters only to the physics form; the map test below has no such argument.
    if (QV.PhysxTestLine3D)
        return PhysicsLine(from, to, point, hit, groupMask);
    sWorldHit h;
    if (!WorldLine3DCollisionTest(from, to, point, &h, 0))
        return false;
    if (hit) {
        // The map's triangle plane already carries its distance term, so it is copied and not
        // computed from the hit point.
        hit->plane = V4D(h.normal.x, h.normal.y, h.normal.z, h.plane);
        hit->point = h.point;
        hit->surface = h.material;
    }
    return true;
}

// The scene of a physics form, or null (the out point set to `to`) when
// there is none to ask, the move is not made of numbers or the radius is
// negative.
cPhysicsScene* SceneFor(const V3D& from, const V3D& to, float r, V3D* out) {
    if (out)
        *out = to;
    cPhysicsScene* scene = WorldPhysicsManager();
    // A radius of 0 is let through here. The sphere test then uses a segment, while the slides
    // refuse it themselves.
    return scene && Finite(from) && Finite(to) && std::isfinite(r) && r >= 0.0f ? scene : nullptr;
}

// A sphere of radius 0 is a point: its sweep is the segment test.
bool RoutedSphereTest(const V3D& from, const V3D& to, float r, V3D* contact, unsigned groupMask,
                      sSphereBoxCache* cache) {
    if (!QV.PhysxTestSphere)
        return WorldSphereCollisionTest(from, to, r, contact, cache);
    cPhysicsScene* scene = SceneFor(from, to, r, contact);
    if (!scene)
        return false;
    return r > 0.0f ? scene->SweepSphere(groupMask, from, to, r, contact)
                    : scene->LineTest(groupMask, from, to, contact, nullptr);
}

// A point has nothing to slide on: it ends at `to`.
bool RoutedSlide(const V3D& from, const V3D& to, float r, V3D* end, unsigned groupMask, sSphereBoxCache* cache) {
    if (!QV.PhysxTestSlideSphere)
        return WorldSphereCollisionSlide(from, to, r, end, cache);
    cPhysicsScene* scene = SceneFor(from, to, r, end);
    // Where this gives false before asking the scene, SceneFor has already set `end` to the
    // target.
    return scene && r > 0.0f && scene->SlideSphere(groupMask, from, to, r, false, end);
}

bool RoutedSlide2D(const V3D& from, const V3D& to, float r, V3D* end, unsigned groupMask, sSphereBoxCache* cache) {
    if (!QV.PhysxTestSlide2DSphere)
        return WorldSphereCollisionSlide2D(from, to, r, end, cache);
    cPhysicsScene* scene = SceneFor(from, to, r, end);
    return scene && r > 0.0f && scene->SlideSphere(groupMask, from, to, r, true, end);
}

bool MapBox(const V3D& offset, const V3D& minimum, const V3D& maximum) {
    CSuelo* s = CurrentMapCollision();
    // Without a map, or with a coordinate that is not finite, the box overlaps nothing.
    return s && Finite(offset) && Finite(minimum) && Finite(maximum) && s->BoxOverlap(offset, minimum, maximum);
}

bool RoutedBox(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned groupMask) {
    if (!QV.PhysxTestBox)
        return MapBox(offset, minimum, maximum);
    cPhysicsScene* scene = WorldPhysicsManager();
    return scene && Finite(offset) && Finite(minimum) && Finite(maximum) &&
           scene->CheckBox(groupMask, offset, minimum, maximum);
}

bool RadiusValid(float r, const char* name) {
    // NaN fails the first comparison and infinity the second. Zero passes, and StepFraction deals
    // with it.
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
    // A step of 0.5 on a move of 4 gives 0.125, or eight steps. A move shorter than one step is
    // divided by the step itself and gives 1.
    float step = stepLength / std::max(length, stepLength);
    // The negated test also catches NaN: a zero radius on a zero move divides 0 by 0, and the move
    // is done as one step.
    if (!(step > 0.0f))
        return 1.0f;
    // Steps of 0.001 over a move of 1000 would give 0.000001, which is raised to 1/65536. Each
    // step is then longer than was asked for.
    if (step < 1.0f / kMaxSteps) {
        DebugPrintf("WARNING : %s(): a move of %f in steps of %f is cut to %d steps\n", name, double(length),
                    double(stepLength), int(kMaxSteps));
        step = 1.0f / kMaxSteps;
    }
    return step;
}

// The slides' shared loop; push is the 3D or the horizontal push-out.
template <class Push>
bool Slide(const V3D& from, const V3D& to, float r, V3D* out, sSphereBoxCache* cache, int iterations, const char* name,
           Push push) {
    // A move inside a box known to be free needs no push-out, so it ends at its target untouched.
    if (cache && SphereBoxCacheTest(from, to, r, cache)) {
        if (out)
            *out = to;
        return false;
    }
    CSuelo* s = CurrentMapCollision();
    if (!s || !Finite(from) || !Finite(to) || !RadiusValid(r, name)) {
        if (out)
            *out = to;
        return false;
    }
    const V3D d = to - from;
    const float half = r * 0.5f;
    float step = StepFraction(half, d.Length(), name);
    // `t` is the fraction of the move reached at the end of the current step, not at its start.
    float t = step;
    V3D position = from;
    bool touched = false;
    int pushes = 0;
    for (;;) {
        // The last position that was settled; the sphere falls back to it when this step cannot be
        // resolved.
        const V3D previous = position;
        if (t < 1.0f) {
            position = position + d * step;
        } else if (touched) {
            // The last step is shortened to the part that remains: with steps of 0.4, `t` runs
            // 0.4, 0.8, 1.2, and the last step becomes 0.4 - 0.2 = 0.2. It is added to the pushed
            // position, because jumping to `to` would undo the earlier pushes.
            step = step - (t - 1.0f);
            position = position + d * step;
        } else {
            // An untouched sphere lands exactly on the target, free of the rounding that the added
            // steps gather.
            position = to;
        }
        bool resolved = false;
        // Pushing out of one wall can move the sphere into another, so the push repeats until it
        // reports no contact. If the last allowed pass still pushes, the step counts as unresolved
        // even if that push freed the sphere.
        for (int i = 0; i < iterations; ++i) {
            if (!push(*s, previous, position, r, &position)) {
                resolved = true;
                break;
            }
            touched = true;
            ++pushes;
        }
        // The limit of 100 covers the whole move, not one step, and it stops the slide even when
        // the current step was resolved.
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
    // True means that something pushed the sphere on the way, even if it still got close to its
    // target.
    return touched;
}

} // namespace

WorldQueryVars& GetWorldQueryVars() {
    return QV;
}

bool WorldLine3DCollisionTest(const V3D& from, const V3D& to, V3D* point, sWorldHit* hit, int kind, bool visible) {
    if (point)
        *point = to;
    CSuelo* s = CurrentMapCollision();
    if (!s || !Finite(from) || !Finite(to))
        return false;
    sSegmentHitCache where;
    V3D p = to;
    // The hybrid mode needs both the caller's `visible` and the c_lvhd switch. `kind` has no
    // effect on that path.
    const bool found =
        visible && QV.c_lvhd ? s->CheckSegment(from, to, &p, 0.0f, &where, 0) : s->LineTest(from, to, &p, &where, kind);
    if (!found)
        return false;
    if (point)
        *point = p;
    if (hit) {
        *hit = sWorldHit();
        hit->point = p;
        // The walk leaves the nearest triangle in the cache.
        const sCollisionQuad* node = where.node;
        // The cache index picks an entry of the node's list, and that entry picks the mesh
        // triangle, so both are checked. If either is out of range, the hit still counts and keeps
        // its point, but the other fields stay at their defaults.
        if (node && node->mesh && where.index >= 0 && size_t(where.index) < node->triangles.size()) {
            const int32_t i = node->triangles[size_t(where.index)];
            if (i >= 0 && size_t(i) < node->mesh->triangles.size()) {
                const sCollisionTri& t = node->mesh->triangles[size_t(i)];
                hit->normal = V3D(t.nx, t.ny, t.nz);
                hit->plane = t.d;
                // Bit 0 marks a two-sided triangle and bit 1 a mesh with COLMESH_WITH_ID, so 3
                // means both.
                hit->flags = ((t.flags & COLTRI_TWO_SIDED) ? 1 : 0) | ((node->mesh->flags & COLMESH_WITH_ID) ? 2 : 0);
                hit->owner = node->mesh->userValue;
                hit->material = t.surface;
            }
        }
    }
    return true;
}

bool WorldSphereStaticTest(const V3D& position, float r) {
    CSuelo* s = CurrentMapCollision();
    if (!s)
        return false;
    // Start and end are the same point, so either form tests a resting sphere; the switch only
    // chooses which of the map's tests answers.
    if (QV.c_scts)
        return s->SweepSphere(position, position, r, nullptr, nullptr, nullptr);
    return s->SphereContact(position, position, r, nullptr, nullptr, nullptr);
}

bool WorldSphereCollisionTest(const V3D& from, const V3D& to, float r, V3D* out, sSphereBoxCache* cache) {
    // Only a resting query without an out point may take this way, since the static test gives no
    // position. It also bypasses the box cache.
    if (QV.c_schk && Same(from, to) && !out)
        return WorldSphereStaticTest(from, r);
    if (cache && SphereBoxCacheTest(from, to, r, cache)) {
        if (out)
            *out = to;
        return false;
    }
    if (!Finite(from) || !Finite(to) || !RadiusValid(r, "WorldSphereCollisionTest")) {
        if (out)
            *out = to;
        return false;
    }
    CSuelo* s = CurrentMapCollision();
    // A move straight up or down is done as one sweep over its full length, without the stepping
    // below. A resting sphere meets the condition too.
    if (s && QV.c_caps && from.x == to.x && from.z == to.z) {
        const V3D end = to;
        if (out)
            *out = end;
        return s->SweepSphere(from, end, r, out, nullptr, nullptr);
    }
    const V3D d = to - from;
    const float step = StepFraction(r, d.Length(), "WorldSphereCollisionTest");
    float t = step;
    // Without a map the loop does not run, and the sphere arrives at its target.
    V3D position = s ? from : to;
    int sweeps = 0;
    while (s) {
        const V3D previous = position;
        // With radius 4 over a length of 10 the fraction is 0.4, so the sphere stops at 4, 8 and
        // then exactly at 10. Each sweep starts where the last one ended, which leaves no gap
        // between them.
        position = t < 1.0f ? position + d * step : to;
        // Values of 2 and up skip the sweeps, so the walk runs to its end and finds nothing.
        if (QV.c_iter < 2) {
            ++sweeps;
            // `position` is both the target of the sweep and the place for its result, so after a
            // hit it holds the contact position. A caller without an out point gets only the yes
            // or no.
            if (s->SweepSphere(previous, position, r, out ? &position : nullptr, nullptr, nullptr)) {
                // A contact position equal to the start means that the sphere was already touching
                // something; this is only logged.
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
    // This is reached only when the walk met nothing. The free move is then reported as blocked at
    // its start, which holds the sphere in place.
    if (QV.c_hold) {
        position = from;
        result = true;
    }
    if (out)
        *out = position;
    return result;
}

bool WorldSphereCollisionSlide(const V3D& from, const V3D& to, float r, V3D* out, sSphereBoxCache* cache) {
    if (QV.c_schk && Same(from, to) && !out)
        return WorldSphereStaticTest(from, r);
    // The push-out is passed in as a function, so both slides share one loop and differ only in
    // that call, their iteration limit and their name in the log.
    return Slide(from, to, r, out, cache, QV.c_sldi, "WorldSphereCollisionSlide",
                 [](CSuelo& s, const V3D& a, const V3D& b, float radius, V3D* p) {
                     return s.SphereContact(a, b, radius, p, nullptr, nullptr);
                 });
}

bool WorldSphereCollisionSlide2D(const V3D& from, const V3D& to, float r, V3D* out, sSphereBoxCache* cache) {
    return Slide(from, to, r, out, cache, QV.c_sld2, "WorldSphereCollisionSlide2D",
                 [](CSuelo& s, const V3D& a, const V3D& b, float radius, V3D* p) {
                     return s.SphereContact2D(a, b, radius, p, nullptr, nullptr);
                 });
}

void InstallWorldCollisionQueries() {
    SetWorldLine3DPhysicsTestHook(&ScenePhysicsLine);
    // The hooks look at the switches on every query, so turning one on or off later needs no new
    // installation.
    SetWorldLine3DTestHook(&RoutedLine);
    WorldShapeQueryHooks h;
    h.sphereTest = &RoutedSphereTest;
    h.sphereSlide = &RoutedSlide;
    h.sphereSlide2D = &RoutedSlide2D;
    h.boxTest = &RoutedBox;
    h.fineTests = &SetFineCollisionEpsilon;
    SetWorldShapeQueryHooks(h);
}

// True means that the move lies in space known to be free, and the caller may skip its own test.
// False says nothing about a hit; it only means that the full test must run.
bool SphereBoxCacheTest(const V3D& from, const V3D& to, float r, sSphereBoxCache* cache) {
    if (!cache || !QV.c_sbox)
        return false;
    const bool show = QV.c_sboxshow != 0;
    // While the count runs, each query lowers it by one and goes to the full test. After 20 is
    // set, the next 20 queries do so, and the one after them looks at the box again.
    if (cache->countdown != 0) {
        --cache->countdown;
        if (show)
            AddDebugPoint(to, 0x800000, r * 0.25f);
        return false;
    }
    // The stamp ties the box to one state of the collision. When the version changes, the old box
    // is ignored and a new one is built below.
    const int32_t stamp = int32_t(GetCollisionVersion());
    bool missed = false;
    if ((cache->flags & SPHEREBOX_FREE) && cache->stamp == stamp) {
        // Both spheres inside the box: the move's bounds are.
        const float* b = cache->box;
        // On x, a move from 1 to 2 with radius 0.5 needs a box reaching at least from 0.5 to 2.5.
        const bool inside = std::min(from.x, to.x) - r >= b[0] && std::min(from.y, to.y) - r >= b[1] &&
                            std::min(from.z, to.z) - r >= b[2] && std::max(from.x, to.x) + r <= b[3] &&
                            std::max(from.y, to.y) + r <= b[4] && std::max(from.z, to.z) + r <= b[5];
        if (inside) {
            // This mark lets a later miss tell a box that was useful, which is rebuilt at once,
            // from one that was not.
            cache->flags |= SPHEREBOX_USED;
            if (show)
                AddDebugPoint(to, 0x008000, r);
            return true;
        }
        missed = true;
    }
    // The box reaches past the target so that later moves can use it too. With a start of 0, a
    // target of 1 and a multiplier of 4, it looks ahead to 4; radius 0.5 widens that to -0.5 to
    // 4.5. The multiplier must be at least 1 for the box to cover the present move.
    const V3D ahead = from + (to - from) * QV.c_sboxmult;
    if (missed && !(cache->flags & SPHEREBOX_USED)) {
        // The box never served a query: moves here outrun it, so stop building them for a while.
        cache->countdown = 20;
        cache->flags &= uint16_t(~(SPHEREBOX_FREE | SPHEREBOX_USED));
        if (show)
            AddDebugPoint(to, 0xFFFF00, r);
        return false;
    }
    const V3D lo(std::min(from.x, ahead.x) - r, std::min(from.y, ahead.y) - r, std::min(from.z, ahead.z) - r);
    const V3D hi(std::max(from.x, ahead.x) + r, std::max(from.y, ahead.y) + r, std::max(from.z, ahead.z) + r);
    // A missing map or a bound that is not finite counts as occupied, so such a box is not marked
    // free.
    const bool hit = !CurrentMapCollision() || !Finite(lo) || !Finite(hi) || WorldBoxTest(V3D(0, 0, 0), lo, hi, 0x40A);
    cache->box[0] = lo.x;
    cache->box[1] = lo.y;
    cache->box[2] = lo.z;
    cache->box[3] = hi.x;
    cache->box[4] = hi.y;
    cache->box[5] = hi.z;
    // The flags are set afresh, which also clears SPHEREBOX_USED: each new box has to serve a
    // query of its own. An occupied box starts the countdown, so that a sphere near walls does not
    // pay for a box test on every query.
    cache->flags = hit ? 0 : SPHEREBOX_FREE;
    cache->countdown = hit ? 20 : 0;
    cache->stamp = stamp;
    if (show) {
        AddDebugPoint(to, hit ? 0xFF0000 : 0x008000, r);
        AddDebugPoint(lo, hit ? 0x800000 : 0xFFFF00, -2.0f);
        AddDebugPoint(hi, 0xFFFF00, 1.0f);
        AddDebugPoint(ahead, 0x0000FF, r);
    }
    // The query that builds a free box already profits from it.
    return !hit;
}

void SetFineCollisionEpsilon(bool restore) {
    // Calls come in pairs: false makes the tolerance finer and true puts it back. A restore with
    // nothing saved changes nothing.
    if (restore) {
        if (g_savedEpsilon != 0.0f)
            Epsilon() = g_savedEpsilon;
        g_savedEpsilon = 0.0f;
        return;
    }
    // A second call before the restore keeps the first saved value.
    if (g_savedEpsilon == 0.0f)
        g_savedEpsilon = Epsilon();
    // The eighth is taken from the saved value, so repeated calls do not add up: 0.08 becomes 0.01
    // and stays 0.01.
    Epsilon() = g_savedEpsilon / 8.0f;
}

namespace {

// |a + D t − c|² = r² on 2 or 3 axes; t of the first point inside, a start
// inside giving 0.
bool SegmentBallHit(const float* a, const float* b, const float* c, int axes, float r, float* tOut) {
    float d[3], m[3];
    float L = 0, B = 0, M = 0;
    for (int i = 0; i < axes; ++i) {
        d[i] = b[i] - a[i];
        m[i] = a[i] - c[i];
        L += d[i] * d[i];
        B += 2.0f * d[i] * m[i];
        M += m[i] * m[i];
    }
    // L is the squared length and is divided by below, so segments that are too short are refused.
    // The negated form refuses NaN as well.
    if (!(L > Epsilon() * 0.0001f))
        return false;
    // A negative value means that the endless line through the segment misses the ball.
    const float disc = B * B - 4.0f * L * (M - r * r);
    if (!(disc >= 0.0f))
        return false;
    const float root = std::sqrt(disc);
    // On one axis, from 0 to 10 with the centre at 5 and radius 2, L is 100, B is -100 and M is
    // 25. The root is 40, giving 0.3 and 0.7: the segment enters at 3 and leaves at 7.
    const float t1 = (-B - root) / (2.0f * L), t2 = (-B + root) / (2.0f * L);
    float t = std::min(t1, t2);
    if (t < 0.0f) {
        // With both crossings before the start, the ball lies behind the segment. With only one of
        // them there, the start is inside.
        if (std::max(t1, t2) < 0.0f)
            return false;
        t = 0.0f;
    }
    // The ball is first met beyond the end of the segment. `tOut` is written only on success.
    if (t > 1.0f)
        return false;
    *tOut = t;
    return true;
}

} // namespace

bool SegmentCircleHit2D(const V3D& a, const V3D& b, float cx, float cz, float r, V3D* out) {
    if (out)
        *out = b;
    // A vertical segment is a single point seen from above and counts as no hit, even inside the
    // circle.
    if (a.x == b.x && a.z == b.z)
        return false;
    const float pa[2] = {a.x, a.z}, pb[2] = {b.x, b.z}, c[2] = {cx, cz};
    float t;
    if (!SegmentBallHit(pa, pb, c, 2, r, &t))
        return false;
    // The height plays no part in the test, but it is interpolated with the rest: climbing from 0
    // to 10 and hitting at 0.3 gives height 3.
    if (out)
        *out = a + (b - a) * t;
    return true;
}

bool SegmentSphereHit(const V3D& a, const V3D& b, float cx, float cy, float cz, float r, V3D* out) {
    if (out)
        *out = b;
    // Equal ends give no direction to follow, so even a point inside the sphere is no hit.
    if (Same(a, b))
        return false;
    const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, c[3] = {cx, cy, cz};
    float t;
    if (!SegmentBallHit(pa, pb, c, 3, r, &t))
        return false;
    if (out)
        *out = a + (b - a) * t;
    return true;
}

bool WorldLineNoTest(const void*, const void*, void*, void*) {
    return false;
}

namespace {

bool CopyBox(const V3D* box, float out[6]) {
    if (!CurrentMapCollision() || !out)
        return false;
    // The caller's array gets the three coordinates of the first corner and then those of the
    // second, so it must have room for six floats.
    const float values[6] = {box[0].x, box[0].y, box[0].z, box[1].x, box[1].y, box[1].z};
    std::copy(values, values + 6, out);
    return true;
}

} // namespace

bool GetMapCollisionBoxA(float box[6]) {
    CSuelo* s = CurrentMapCollision();
    // The map is checked before its box is touched. On false, here and in the three functions
    // below, the caller's array is left unwritten.
    return s && CopyBox(s->sceneBox, box);
}

bool GetMapCollisionBoxC(float box[6]) {
    CSuelo* s = CurrentMapCollision();
    return s && CopyBox(s->collisionBox, box);
}

bool GetMapCollisionBoxD(float box[6]) {
    CSuelo* s = CurrentMapCollision();
    return s && CopyBox(s->sizingBox, box);
}

bool GetMapCollisionBoxE(float box[6]) {
    CSuelo* s = CurrentMapCollision();
    return s && CopyBox(s->thirdBox, box);
}

int WorldPortalCrossing(int sector, const V3D& from, const V3D& to, bool checkSide) {
    return Portal_calc_corte(sector, from, to, checkSide);
}
