// The arrow indicators' target choice among 300 living entities around the
// user, beside a plain loop of use tests on each of them (target: the choice
// at most 1.3x the plain loop).
#include "Entities/ArrowIndicator.h"
#include "Entities/WithLifeEntity.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

const int kLiving = 300;

// Owns the world and registers it as the global one; living holds plain pointers to entities the
// world created, valid only as long as it is.
struct Crowd {
    cWorld* world = nullptr;
    cWithLifeEntity* user = nullptr;
    std::vector<cEntity*> living;
    Crowd() {
        world = new cWorld;
        SetWorld(world);
        // The fixed seed gives the same crowd on each run, so timings can be compared.
        std::mt19937 rng(7);
        // The user stands at the origin, so a corner entity is at most about 400 * 1.414 = 566
        // units away.
        std::uniform_real_distribution<float> at(-400.0f, 400.0f);
        // Both ends are included, so the priorities are 0, 1, 2 and 3.
        std::uniform_int_distribution<int> priority(0, 3);
        user = static_cast<cWithLifeEntity*>(world->CreateEntity("User", 0, 0, 0, EntityType::WithLife));
        user->SetActive(true);
        char name[32];
        for (int i = 0; i < kLiving; ++i) {
            std::snprintf(name, sizeof(name), "L%d", i);
            auto* w =
                static_cast<cWithLifeEntity*>(world->CreateEntity(name, at(rng), 0, at(rng), EntityType::WithLife));
            w->SetActive(true);
            w->GetArrowIndicator().bArrowCanUse = true;
            w->GetArrowIndicator().ArrPriority = priority(rng);
            living.push_back(w);
        }
    }
    ~Crowd() {
        // The world is still registered while it is torn down; clearing the global afterwards
        // leaves no dangling pointer.
        delete world;
        SetWorld(nullptr);
    }
};

// Built on first use and shared by both benchmarks. The library may call a benchmark function
// several times, and the static keeps those calls from creating the 300 entities again.
Crowd& TheCrowd() {
    static Crowd crowd;
    return crowd;
}

void BM_ArrowChooseTarget(benchmark::State& state) {
    Crowd& c = TheCrowd();
    for (auto _ : state)
        benchmark::DoNotOptimize(ArrowChooseTarget(c.user, 0.3f, nullptr));
}

void BM_PlainUseTests(benchmark::State& state) {
    Crowd& c = TheCrowd();
    // Read once before the loop, so the lookup is not part of the timed work.
    const float radius = ArrowVars().ArrowActiveRadius;
    for (auto _ : state) {
        // Each test that passes adds to the sum. Handing the sum to DoNotOptimize keeps the
        // compiler from dropping the loop.
        int passed = 0;
        for (cEntity* e : c.living)
            passed += ArrowTestUse(c.user, e, 0.3f, radius, nullptr, true);
        benchmark::DoNotOptimize(passed);
    }
}

BENCHMARK(BM_ArrowChooseTarget);
BENCHMARK(BM_PlainUseTests);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double choose = reporter.Fastest("BM_ArrowChooseTarget"), plain = reporter.Fastest("BM_PlainUseTests");
    // Skips the ratio unless both benchmarks gave a time, for example when a command line filter
    // left one out.
    if (choose > 0 && plain > 0)
        std::printf("ratio BM_ArrowChooseTarget / BM_PlainUseTests: %.2fx (target at most 1.3x)\n", choose / plain);
    return 0;
}
