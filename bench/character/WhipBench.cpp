// One sweep of a whip between two hit-check events with 256 living
// entities around its owner, beside a plain loop of the same triangle-box
// overlap tests on the same boxes (target: the sweep at most 1.5x the plain
// loop).
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Geometry.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace {

const int kLiving = 256;

// Holds the world for the sweep and, beside it, plain copies of the boxes and triangles, so the
// comparison loop needs no entity access.
struct Yard {
    cWorld* world = nullptr;
    cWalkCharEntity* owner = nullptr;
    cActionMove* lash = nullptr;
    std::vector<V3D> centres;
    // Serves as the class's selection box and as the box of the plain loop, which keeps both sides
    // testing the same size.
    V3D half{25.0f, 90.0f, 25.0f};
    V3D triA[3], triB[3];

    Yard() {
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        world->GetCollisionGrid().Setup(V3D(-2000, -1000, -2000), V3D(2000, 1000, 2000), V3D(250, 2000, 250));
        cActClass* c = RegisterActClass("Whipper");
        c->DefAction = c->CreateAction("Relax");
        c->UseWhip = 1;
        c->SelectionBox = half;
        lash = c->CreateAction("Lash");
        lash->IsWhip = 1;
        // The two events hold the whip at -0.4 and +0.4 radians, a sweep of about 46 degrees. Each
        // has four points at 60, 120, 180 and 240 from the owner; the first event's tip is near
        // (-93.5, 0, 221.1).
        for (int e = 0; e < 2; ++e) {
            lash->AddHitCheck(0.1f * float(e));
            // The list is only handed out as const, so the cast lets the points be written into
            // the event just added.
            auto& events = const_cast<std::vector<sHitCheck>&>(lash->GetHitChecks());
            const float a = e ? 0.4f : -0.4f;
            for (int k = 0; k < 4; ++k)
                events.back().whip[k] = V3D(std::sin(a), 0.0f, std::cos(a)) * (60.0f * float(k + 1));
        }
        std::mt19937 rng(11);
        // The square reaches 480 each way, twice the whip's length, so the sweep meets both
        // entities it can hit and many it must reject.
        std::uniform_real_distribution<float> around(-480.0f, 480.0f);
        char name[32];
        for (int i = 0; i < kLiving; ++i) {
            std::snprintf(name, sizeof(name), "L%d", i);
            const V3D p(around(rng), 0.0f, around(rng));
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::WalkChar));
            w->SetActClass("Whipper");
            world->GetCollisionGrid().Update(w, nullptr);
            // Stored in creation order without the owner, which is created later and is no target
            // of the plain loop.
            centres.push_back(p);
        }
        owner = static_cast<cWalkCharEntity*>(world->CreateEntity("Owner", 0, 0, 0, EntityType::WalkChar));
        owner->SetActClass("Whipper");
        world->GetCollisionGrid().Update(owner, nullptr);
        // The same triangles the sweep builds (no bending: nothing to aim at).
        cWeaponWhip& whip = owner->GetWhip();
        // One untimed sweep; its hits are dropped so the first timed sweep starts with an empty
        // list.
        whip.TestHitEvent(lash, 0, nullptr, false);
        whip.ClearHitList();
        const auto& ev = lash->GetHitChecks();
        // The owner stands at the origin, so the event points are used as world positions without
        // an offset.
        const V3D* here = ev[0].whip;
        const V3D* next = ev[1].whip;
        triA[0] = next[0];
        triA[1] = here[3];
        triA[2] = next[3];
        triB[0] = next[0];
        // Half the tip's movement is added to the midpoint of the second event's inner points:
        // about (93.5, 0, 0) + (58.4, 0, 138.2) = (151.9, 0, 138.2). This pushes the triangle out
        // beyond the straight whip.
        triB[1] = (next[3] - here[3]) * 0.5f + (next[1] + next[2]) * 0.5f;
        triB[2] = next[3];
    }
    ~Yard() {
        // Entities are released with the world before their action class is unregistered.
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
    }
};

Yard& TheYard() {
    static Yard yard;
    return yard;
}

void BM_WhipSweep(benchmark::State& state) {
    Yard& y = TheYard();
    cWeaponWhip& whip = y.owner->GetWhip();
    for (auto _ : state) {
        whip.TestHitEvent(y.lash, 0, nullptr, false);
        benchmark::DoNotOptimize(whip.GetHitCount());
        // Without this, hits of one iteration would carry over into the next. The clearing is part
        // of the measured time.
        whip.ClearHitList();
    }
}

void BM_PlainTriangleBoxLoop(benchmark::State& state) {
    Yard& y = TheYard();
    for (auto _ : state) {
        int hits = 0;
        // The second triangle is tested only if the first misses, and a box counts once even if
        // both would touch it.
        for (const V3D& c : y.centres)
            hits += TriangleBoxOverlap(c, y.half, y.triA) || TriangleBoxOverlap(c, y.half, y.triB);
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_WhipSweep);
BENCHMARK(BM_PlainTriangleBoxLoop);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sweep = reporter.Fastest("BM_WhipSweep"), plain = reporter.Fastest("BM_PlainTriangleBoxLoop");
    // Skipped unless both sides have a time, which also rules out a division by zero.
    if (sweep > 0 && plain > 0)
        std::printf("ratio BM_WhipSweep / BM_PlainTriangleBoxLoop: %.2fx (target at most 1.5x)\n", sweep / plain);
    return 0;
}
