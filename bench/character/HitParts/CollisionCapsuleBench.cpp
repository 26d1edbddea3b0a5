// The world's box query over 512 living entities, each answered by its
// collision capsule's touch test, beside a plain loop of the same
// point-to-segment distances over an array of positions (target: the query
// at most 1.5x the loop); the touch tests alone over the same entities and
// the plain distances read from them show the capsule's share and the grid's.
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Geometry.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

// Measures one box query of the world against three loops that do similar work with less around
// it. All four benchmarks share a single Crowd, built on first use before a timed loop begins, so
// they see identical positions and capsules. They go from the full query, through touch tests on
// the entities and distances computed from entity data, down to distances over a packed array. At
// the end main divides the fastest query and touch times by the fastest plain time.
const int kEntities = 512;
const float kRadius = 50.0f, kHi = 100.0f, kLo = 100.0f;
const V3D kCentre(0, 0, 0);
// Half the box's side also serves as a radius in the plain loops, so an entity counts when its
// axis is within 50 + 1200 = 1250 of the centre. At (600, 0, 800) the distance is 1000 and it
// counts; at (1000, 0, 1000) it is about 1414 and it does not.
const V3D kHalfSize(1200, 1200, 1200);

struct Crowd {
    cWorld* world = nullptr;
    std::vector<V3D> positions;
    std::vector<cWithLifeEntity*> all;
    Crowd() {
        world = new cWorld;
        SetWorld(world);
        world->GetCollisionGrid().Setup(V3D(-5000, -1000, -5000), V3D(5000, 1000, 5000), V3D(1000, 2000, 1000));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(-1000.0f, 1000.0f);
        char name[32];
        for (int i = 0; i < kEntities; ++i) {
            std::snprintf(name, sizeof(name), "C%d", i);
            const V3D p(at(rng), 0, at(rng));
            auto* e = static_cast<cWithLifeEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::WithLife));
            e->GetCapsule().SetRadius(kRadius);
            e->GetCapsule().SetHiCapsule(kHi);
            e->GetCapsule().SetLoCapsule(kLo);
            // Runs after the capsule sizes are set, so the grid is updated for the entity in its
            // final shape.
            e->UpdateInCollisionGrid();
            positions.push_back(p);
            all.push_back(e);
        }
    }
    ~Crowd() {
        delete world;
        SetWorld(nullptr);
    }
};

Crowd& TheCrowd() {
    static Crowd crowd;
    return crowd;
}

void BM_BoxQueryTouchTest(benchmark::State& state) {
    Crowd& c = TheCrowd();
    for (auto _ : state) {
        cEntity* out = nullptr;
        bool any = c.world->FindEntitiesInBox(nullptr, 8, kCentre, kHalfSize, &out, false);
        benchmark::DoNotOptimize(any);
        benchmark::DoNotOptimize(out);
    }
}

void BM_TouchTestLoop(benchmark::State& state) {
    Crowd& c = TheCrowd();
    for (auto _ : state) {
        int n = 0;
        for (cWithLifeEntity* e : c.all)
            n += e->GetCapsule().TouchTest(nullptr, kCentre, kHalfSize.x, nullptr);
        benchmark::DoNotOptimize(n);
    }
}

void BM_PlainDistancesOfTheEntities(benchmark::State& state) {
    Crowd& c = TheCrowd();
    const float reach = kRadius + kHalfSize.x;
    for (auto _ : state) {
        int n = 0;
        for (cWithLifeEntity* e : c.all) {
            V3D p;
            // The qualified call runs the cEntity version directly, without virtual dispatch to an
            // override.
            e->cEntity::GetPosition(&p);
            const sCollisionCapsule& k = e->GetCapsule();
            const V3D lo(p.x, p.y - k.LoCapsule, p.z), hi(p.x, p.y + k.HiCapsule, p.z);
            // Comparing squares spares a square root per entity, and the result adds 1 or 0 to n.
            n += PointToSegmentDistanceSq(lo, hi, kCentre, nullptr) <= reach * reach;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_PlainDistances(benchmark::State& state) {
    Crowd& c = TheCrowd();
    const float reach = kRadius + kHalfSize.x;
    for (auto _ : state) {
        int n = 0;
        for (const V3D& p : c.positions) {
            const V3D lo(p.x, p.y - kLo, p.z), hi(p.x, p.y + kHi, p.z);
            n += PointToSegmentDistanceSq(lo, hi, kCentre, nullptr) <= reach * reach;
        }
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_BoxQueryTouchTest);
BENCHMARK(BM_TouchTestLoop);
BENCHMARK(BM_PlainDistances);
BENCHMARK(BM_PlainDistancesOfTheEntities);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double query = reporter.Fastest("BM_BoxQueryTouchTest"), touch = reporter.Fastest("BM_TouchTestLoop");
    const double plain = reporter.Fastest("BM_PlainDistances");
    // Both times must be positive, so nothing is divided by zero and no ratio is printed from an
    // unusable time.
    if (query > 0 && plain > 0)
        std::printf("ratio BM_BoxQueryTouchTest / BM_PlainDistances: %.2fx (target at most 1.5x)\n", query / plain);
    if (touch > 0 && plain > 0)
        std::printf("ratio BM_TouchTestLoop / BM_PlainDistances: %.2fx (the capsule's share)\n", touch / plain);
    return 0;
}
