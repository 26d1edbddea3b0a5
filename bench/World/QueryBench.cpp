// The world's entity queries among 10,000 living entities spread over a
// 100,000-unit level, each beside a brute-force scan of every entity with
// the same precise test: sphere and box queries (target: at least 10x
// faster than the scan) and nearest line hits along 5,000-unit segments
// (target: at least 5x faster).
#include "Entities/WithLifeEntity.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const int kEntities = 10000;
const float kHalfLevel = 50000.0f;

// Owns the world and registers it as the global one. The scans walk the all vector while the
// queries go through the world, so both must cover the same entities. probes and ends are paired
// by index.
struct Level {
    cWorld* world = nullptr;
    std::vector<cWithLifeEntity*> all;
    std::vector<V3D> probes, ends;
    Level() {
        world = new cWorld;
        SetWorld(world);
        world->GetCollisionGrid().Setup(V3D(-kHalfLevel, -1000, -kHalfLevel), V3D(kHalfLevel, 1000, kHalfLevel),
                                        V3D(1000, 2000, 1000));
        // A fixed seed keeps entities and probes the same from run to run.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-kHalfLevel, kHalfLevel);
        char name[32];
        for (int i = 0; i < kEntities; ++i) {
            std::snprintf(name, sizeof(name), "L%d", i);
            auto* e =
                static_cast<cWithLifeEntity*>(world->CreateEntity(name, at(rng), 0, at(rng), EntityType::WithLife));
            // Sized before the grid update below, so that each entity is entered with its final
            // capsule.
            e->GetCapsule().SetRadius(50);
            e->GetCapsule().HiCapsule = 100;
            e->GetCapsule().LoCapsule = 100;
            e->UpdateInCollisionGrid();
            all.push_back(e);
        }
        std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
        // 256 is a power of two, so the benchmarks can wrap their counter with & 255: iteration
        // 256 is back at probe 0. Changing the count means changing that mask.
        for (int i = 0; i < 256; ++i) {
            // Probes stay within 45000 of the centre, so a segment of 5000 units ends no further
            // out than 50000, the edge of the level.
            const V3D p(at(rng) * 0.9f, 0, at(rng) * 0.9f);
            const float a = turn(rng);
            probes.push_back(p);
            ends.push_back(p + V3D(std::cos(a), 0, std::sin(a)) * 5000.0f);
        }
    }
    ~Level() {
        delete world;
        SetWorld(nullptr);
    }
};

// Creating 10,000 entities is slow, so all six benchmarks share one level, made on first use and
// outside the timed loops.
Level& TheLevel() {
    static Level level;
    return level;
}

void BM_SphereQuery(benchmark::State& state) {
    Level& l = TheLevel();
    size_t i = 0;
    for (auto _ : state) {
        // The mask 8 and the radius 500 have to match BM_SphereScan, or the two would answer
        // different questions.
        bool any = l.world->CallForEntitiesInSphere(8, l.probes[i++ & 255], 500.0f, nullptr, true, 0);
        benchmark::DoNotOptimize(any);
    }
}

void BM_SphereScan(benchmark::State& state) {
    Level& l = TheLevel();
    size_t i = 0;
    for (auto _ : state) {
        const V3D& c = l.probes[i++ & 255];
        int n = 0;
        // The mask is tested first, so entities without the bit skip the costlier overlap test.
        // Each match adds 1 to the count.
        for (cWithLifeEntity* e : l.all)
            n += (e->GetCollisionMask() & 8) && e->TestSphereOverlap(nullptr, c, 500.0f, nullptr);
        benchmark::DoNotOptimize(n);
    }
}

void BM_BoxQuery(benchmark::State& state) {
    Level& l = TheLevel();
    size_t i = 0;
    for (auto _ : state) {
        cEntity* out = nullptr;
        bool any = l.world->FindEntitiesInBox(nullptr, 8, l.probes[i++ & 255], V3D(500, 500, 500), &out, false);
        benchmark::DoNotOptimize(any);
    }
}

void BM_BoxScan(benchmark::State& state) {
    Level& l = TheLevel();
    size_t i = 0;
    for (auto _ : state) {
        const V3D& c = l.probes[i++ & 255];
        cEntity* out = nullptr;
        // Keeps the last match and doesn't stop at the first, so every iteration visits all 10,000
        // entities. The overlap test is the sphere of radius 500, with the same centre as the box
        // query.
        for (cWithLifeEntity* e : l.all)
            if ((e->GetCollisionMask() & 8) && e->TestSphereOverlap(nullptr, c, 500.0f, nullptr))
                out = e;
        benchmark::DoNotOptimize(out);
    }
}

void BM_LineQuery(benchmark::State& state) {
    Level& l = TheLevel();
    size_t i = 0;
    for (auto _ : state) {
        V3D hit;
        cEntity* e = nullptr;
        const size_t k = i++ & 255;
        // Both ends come from the same index k; the counter moves once per iteration, so start and
        // end can't drift apart.
        bool any = l.world->CheckLineEntities(nullptr, 8, l.probes[k], l.ends[k], &hit, &e);
        benchmark::DoNotOptimize(any);
    }
}

void BM_LineScan(benchmark::State& state) {
    Level& l = TheLevel();
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ & 255;
        const V3D start = l.probes[k];
        // The nearest hit so far, at first the far end of the segment. It only moves closer to the
        // start.
        V3D best = l.ends[k];
        cEntity* winner = nullptr;
        for (cWithLifeEntity* e : l.all) {
            // Both checks are cheap and come before the segment test, so entities that can't count
            // as hits cost little.
            if (!(e->GetCollisionMask() & 8) || !e->IsHittable())
                continue;
            // The test runs on a copy cut to the best hit so far, so a miss leaves best as it was.
            // If one entity is hit 1200 units along, the next is tested over those 1200 only: a
            // hit at 800 takes over, while one at 3000 is out of reach. That makes the last winner
            // the nearest.
            V3D end = best;
            if (e->CollideSegment(start, &end)) {
                best = end;
                winner = e;
            }
        }
        benchmark::DoNotOptimize(winner);
    }
}

BENCHMARK(BM_SphereQuery);
BENCHMARK(BM_SphereScan);
BENCHMARK(BM_BoxQuery);
BENCHMARK(BM_BoxScan);
BENCHMARK(BM_LineQuery);
BENCHMARK(BM_LineScan);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The scan stands in measured and the query in reference, so the ratio tells how many times
    // faster the query is. A scan of 400 us against a query of 20 us prints 20.00x, and higher is
    // better.
    struct Pair {
        const char* measured;
        const char* reference;
        const char* target;
    } pairs[] = {{"BM_SphereScan", "BM_SphereQuery", " (target at least 10x)"},
                 {"BM_BoxScan", "BM_BoxQuery", " (target at least 10x)"},
                 {"BM_LineScan", "BM_LineQuery", " (target at least 5x)"}};
    for (const Pair& p : pairs) {
        const double scan = reporter.Fastest(p.measured), query = reporter.Fastest(p.reference);
        // A pair with a missing time is skipped without holding back the others.
        if (scan > 0 && query > 0)
            std::printf("ratio %s / %s: %.2fx faster%s\n", p.measured, p.reference, scan / query, p.target);
    }
    return 0;
}
