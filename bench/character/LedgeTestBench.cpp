// The ledge test of a hanging character per call, on a generated wall (a
// block 230 high whose face the character stands before), beside a plain
// loop of the very segment and sphere queries that call makes, recorded once
// and replayed (target: the test at most 1.3x the plain loop).
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "World/World.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Times LedgeClimbTest on one hanging character against a replay of the world queries it issues.
// Wall builds the scene and installs two hooks that answer segment and sphere queries from the
// list in Boxes, then runs the ledge test once with recording on to fill its query list. Both
// benchmarks afterwards reach the same box routines, so the difference between them is the work
// the ledge test does around its queries. The recording must be complete before the replay runs,
// which the Wall constructor ensures.
struct sBox {
    V3D lo, hi;
};

// The generated level: the wall block, a floor slab and a row of pillars
// behind, so each query has a few boxes to pass.
std::vector<sBox>& Boxes() {
    static std::vector<sBox> boxes;
    return boxes;
}

// Clips the segment against the three slabs of each box and keeps the smallest entry fraction t0.
// From (0, 150, 55) to (0, 150, -45), the wall's z slab gives the fractions 3.55 and 0.55;
// swapped, they mean entry at 0.55, on the face z = 0, with a normal along +z. A miss returns
// false with point set to b and hit left untouched.
bool SegmentBoxes(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned) {
    float best = 2.0f;
    V3D normal;
    for (const sBox& box : Boxes()) {
        float t0 = 0.0f, t1 = 1.0f;
        int axis = -1;
        float sign = 0.0f;
        bool miss = false;
        for (int k = 0; k < 3 && !miss; ++k) {
            const float s = (&a.x)[k], d = (&b.x)[k] - s, lo = (&box.lo.x)[k], hi = (&box.hi.x)[k];
            // A direction this small cannot be divided by; the segment then misses the box exactly
            // when it starts outside the slab.
            if (std::fabs(d) < 1e-9f) {
                miss = s < lo || s > hi;
                continue;
            }
            float e0 = (lo - s) / d, e1 = (hi - s) / d;
            float face = -1.0f;
            if (e0 > e1) {
                std::swap(e0, e1);
                face = 1.0f;
            }
            if (e0 > t0) {
                t0 = e0;
                axis = k;
                sign = face;
            }
            t1 = std::fmin(t1, e1);
            miss = t0 > t1;
        }
        // The axis stays -1 when the segment starts inside the box, so such a box is not reported.
        if (!miss && axis >= 0 && t0 < best) {
            best = t0;
            normal = V3D();
            (&normal.x)[axis] = sign;
        }
    }
    if (best > 1.0f) {
        *point = b;
        return false;
    }
    *point = a + (b - a) * best;
    if (hit)
        hit->plane = V4D(normal.x, normal.y, normal.z, 0.0f);
    return true;
}

// Tries the sphere at nine evenly spaced centres from start to end, comparing its squared radius
// with the squared distance to the nearest point of each box. With radius 40 and centre (0, 150,
// 30), the wall's nearest point is (0, 150, 0), and 900 < 1600 is a hit. The contact is the
// sphere's centre at that sample, and exact touching does not count.
bool SphereBoxes(const V3D& from, const V3D& to, float r, V3D* contact, unsigned, sSphereBoxCache*) {
    for (int i = 0; i <= 8; ++i) {
        const V3D at = from + (to - from) * (float(i) / 8.0f);
        for (const sBox& box : Boxes()) {
            float d2 = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float v = (&at.x)[k];
                const float c = std::fmax((&box.lo.x)[k], std::fmin(v, (&box.hi.x)[k]));
                d2 += (v - c) * (v - c);
            }
            if (d2 < r * r) {
                *contact = at;
                return true;
            }
        }
    }
    *contact = to;
    return false;
}

// The queries one ledge test makes, recorded for the plain loop.
struct sQuery {
    bool sphere;
    V3D a, b;
    float radius;
    unsigned mask;
};
std::vector<sQuery>* g_recording = nullptr;

bool RecordSegment(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned mask) {
    if (g_recording)
        g_recording->push_back({false, a, b, 0.0f, mask});
    return SegmentBoxes(a, b, point, hit, mask);
}

bool RecordSphere(const V3D& from, const V3D& to, float r, V3D* contact, unsigned mask, sSphereBoxCache* cache) {
    if (g_recording)
        g_recording->push_back({true, from, to, r, mask});
    return SphereBoxes(from, to, r, contact, mask, cache);
}

struct Wall {
    cWorld* world = nullptr;
    cWalkCharEntity* climber = nullptr;
    std::vector<sQuery> queries;

    Wall() {
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        Boxes() = {{V3D(-500, 0, -300), V3D(500, 230, 0)}, {V3D(-2000, -20, -2000), V3D(2000, 0, 2000)}};
        for (int i = 0; i < 8; ++i)
            Boxes().push_back({V3D(-700.0f + 200.0f * float(i), 0, 400), V3D(-660.0f + 200.0f * float(i), 400, 440)});
        SetWorldLine3DTestHook(&RecordSegment);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &RecordSphere;
        SetWorldShapeQueryHooks(hooks);
        cActClass* c = RegisterActClass("Climber");
        c->DefAction = c->CreateAction("Relax");
        c->Radius = 40.0f;
        c->ClimbY = 90.0f;
        c->ClimbFloorDist = 100.0f;
        c->ClimbWallFoot = 160.0f;
        c->ClimbType = "Six";
        climber = static_cast<cWalkCharEntity*>(world->CreateEntity("Climber", 0, 150, 55, EntityType::WalkChar));
        climber->SetActClass("Climber");
        climber->bClimbTestArg = 1;
        g_recording = &queries;
        V3D hold;
        float yaw = 0.0f;
        char kind[HOLD_KIND_SIZE] = {};
        if (!LedgeClimbTest(climber, 1, 0, 150, 55, 0.0f, &hold, &yaw, kind, 0))
            std::fprintf(stderr, "the generated wall has no ledge\n");
        // Switched off before any timing: the replay passes through the same hooks, and a push
        // into queries while that list is being iterated could invalidate the iterators.
        g_recording = nullptr;
    }
    // The world goes first, while the hooks and action classes its character was set up with are
    // still in place.
    ~Wall() {
        delete world;
        SetWorld(nullptr);
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        UnregisterActClasses();
    }
};

Wall& TheWall() {
    static Wall wall;
    return wall;
}

void BM_LedgeTest(benchmark::State& state) {
    Wall& w = TheWall();
    V3D hold;
    float yaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    for (auto _ : state) {
        // Each call starts with an empty kind, as the recorded one did.
        kind[0] = 0;
        benchmark::DoNotOptimize(LedgeClimbTest(w.climber, 1, 0, 150, 55, 0.0f, &hold, &yaw, kind, 0));
        benchmark::DoNotOptimize(hold);
    }
}

void BM_PlainLedgeQueries(benchmark::State& state) {
    Wall& w = TheWall();
    for (auto _ : state) {
        int hits = 0;
        for (const sQuery& q : w.queries) {
            V3D p;
            sWorldLineHit hit{};
            hits += q.sphere ? WorldSphereTest(q.a, q.b, q.radius, &p, q.mask)
                             : WorldLine3DTest(q.a, q.b, &p, &hit, q.mask);
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_LedgeTest);
BENCHMARK(BM_PlainLedgeQueries);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The first call to TheWall builds the scene and makes the recording, so this line also keeps
    // that work ahead of the benchmarks.
    std::printf("the ledge test makes %zu world queries per call\n", TheWall().queries.size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double test = reporter.Fastest("BM_LedgeTest"), plain = reporter.Fastest("BM_PlainLedgeQueries");
    if (test > 0 && plain > 0)
        std::printf("ratio BM_LedgeTest / BM_PlainLedgeQueries: %.2fx (target at most 1.3x)\n", test / plain);
    return 0;
}
