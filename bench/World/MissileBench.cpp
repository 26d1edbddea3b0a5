// The flight steps of 1,000 missiles in one world step, among 300 walking
// characters on a 20,000-unit level, beside 1,000 raw entity line tests over
// the same segments (target: the flight steps at most 1.3x the raw tests).
#include "Entities/MissileEntity.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const int kMissiles = 1000;
const int kWalkers = 300;
const float kHalfLevel = 10000.0f;
// Seconds per step. At 3000 units a second a missile covers 3000 * 0.04 = 120 units, the length of
// every tested segment.
const float kStep = 0.04f;

// Owns the world with its walkers and missiles. The three vectors run in parallel: index i gives a
// missile, its start and its velocity.
struct Range {
    cWorld* world = nullptr;
    std::vector<cMissileEntity*> missiles;
    std::vector<V3D> starts, velocities;
    Range() {
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        world->GetCollisionGrid().Setup(V3D(-kHalfLevel, -1000, -kHalfLevel), V3D(kHalfLevel, 1000, kHalfLevel),
                                        V3D(1000, 2000, 1000));
        std::mt19937 rng(11);
        // Staying within 9000 of the centre leaves 1000 units to the grid's edge, far more than a
        // 120-unit flight, so no segment leaves the level.
        std::uniform_real_distribution<float> at(-kHalfLevel * 0.9f, kHalfLevel * 0.9f);
        std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
        char name[32];
        for (int i = 0; i < kWalkers; ++i) {
            std::snprintf(name, sizeof(name), "W%d", i);
            auto* w =
                static_cast<cWithLifeEntity*>(world->CreateEntity(name, at(rng), 0, at(rng), EntityType::WalkChar));
            // The capsule gets its final size before UpdateInCollisionGrid, so the grid entry is
            // made with that size and not the one the entity was created with.
            w->GetCapsule().SetRadius(40);
            w->GetCapsule().HiCapsule = 100;
            w->GetCapsule().LoCapsule = 100;
            w->UpdateInCollisionGrid();
        }
        for (int i = 0; i < kMissiles; ++i) {
            std::snprintf(name, sizeof(name), "M%d", i);
            const V3D p(at(rng), 50, at(rng));
            const float a = turn(rng);
            auto* m = static_cast<cMissileEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::Missile));
            // A huge time and no explosion on hit are meant to keep the missiles in flight,
            // because later iterations reuse the same pointers. The values go in by address, with
            // true as the last argument to write them.
            double never = 1e9;
            m->AccessFloat("TimeToExplode", &never, true);
            bool off = false;
            m->AccessBool("bExplodeOnHit", &off, true);
            int mode = 3;
            m->AccessInt("CharColMode", &mode, true);
            missiles.push_back(m);
            starts.push_back(p);
            // A unit direction in the horizontal plane times the speed, so each missile stays
            // level at height 50 along its segment.
            velocities.push_back(V3D(std::cos(a), 0, std::sin(a)) * 3000.0f);
        }
    }
    ~Range() {
        delete world;
        SetWorld(nullptr);
    }
    // Every missile back at its start so each step flies the same segment.
    void Reset() {
        for (int i = 0; i < kMissiles; ++i) {
            // The qualified name calls the cEntity version directly, past any override in a
            // derived class. The velocity is restored as well, since a flight step may have
            // changed it.
            missiles[size_t(i)]->cEntity::SetPosition(starts[size_t(i)]);
            missiles[size_t(i)]->SetVelocity(velocities[size_t(i)]);
        }
    }
};

// One range serves both benchmarks, built on the first call and outside the timed loops.
Range& TheRange() {
    static Range range;
    return range;
}

void BM_MissileFlightSteps(benchmark::State& state) {
    Range& r = TheRange();
    for (auto _ : state) {
        // Only the flight is timed. Pausing has a cost of its own, but it is spread over 1000
        // missiles per iteration.
        state.PauseTiming();
        r.Reset();
        state.ResumeTiming();
        for (cMissileEntity* m : r.missiles)
            m->UpdateTimers(kStep);
    }
}

void BM_RawLineTests(benchmark::State& state) {
    Range& r = TheRange();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kMissiles; ++i) {
            V3D point, normal;
            cEntity* e = nullptr;
            const V3D& s = r.starts[size_t(i)];
            // Takes the stored starts, not the missiles' present positions, so the segments are
            // the same whichever benchmark ran before. A velocity of (3000, 0, 0) puts the end 120
            // units along x.
            hits += r.world->CheckLineEntities(r.missiles[size_t(i)], 0xF19, s, s + r.velocities[size_t(i)] * kStep,
                                               &point, &e, true, &normal, 1, false);
        }
        benchmark::DoNotOptimize(hits);
    }
}

BENCHMARK(BM_MissileFlightSteps);
BENCHMARK(BM_RawLineTests);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double flight = reporter.Fastest("BM_MissileFlightSteps"), raw = reporter.Fastest("BM_RawLineTests");
    // Needs both times: with one benchmark filtered out there is nothing to compare.
    if (flight > 0 && raw > 0)
        std::printf("ratio BM_MissileFlightSteps / BM_RawLineTests: %.2fx (target at most 1.3x)\n", flight / raw);
    return 0;
}
