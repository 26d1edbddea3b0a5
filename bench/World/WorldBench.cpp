// The world step beside a plain loop, and FindEntity beside a standard map.
//
// A step over 1,000 and 10,000 entities whose Update only counts is
// measured beside a loop that calls the same Update on the same objects
// through a std::vector (target: the step at most 2x the loop). FindEntity
// looks up 10,000 names (457 buckets, the name confirmed on a key match)
// beside std::unordered_map<std::string, cEntity*>; its ratio is printed.
#include "Entities/Entity.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times two operations of cWorld against baselines that do the same work without it. Each
// benchmark builds its own Level, which creates a world, makes it current and constructs the named
// entities, and then times only the loop over state. The step and the plain loop take their entity
// count from the benchmark argument, while both lookup benchmarks ask for 10,000 names in the same
// shuffled order. After the runs, main takes the fastest times from the reporter and prints the
// ratios.
class Counter : public cEntity {
public:
    Counter(const char* name) : cEntity(name, 0, 0, 0) {}
    void Update() override { ++updates; }
    int updates = 0;
};

struct Level {
    cWorld* world;
    std::vector<cEntity*> entities;
    std::vector<std::string> names;
    explicit Level(int count) {
        world = new cWorld;
        // The world is made current before the first Counter is built, since no entity is handed
        // to it explicitly below.
        SetWorld(world);
        for (int i = 0; i < count; ++i) {
            names.push_back("Actor_" + std::to_string(i));
            entities.push_back(new Counter(names.back().c_str()));
        }
    }
    // Deletes the world while it is still the current one and clears the setting only afterwards.
    ~Level() {
        delete world;
        SetWorld(nullptr);
    }
};

void WorldStep(benchmark::State& state) {
    Level level(int(state.range(0)));
    for (auto _ : state)
        level.world->Update(0.02f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PlainLoop(benchmark::State& state) {
    Level level(int(state.range(0)));
    for (auto _ : state) {
        for (cEntity* e : level.entities)
            e->Update();
        // Makes the compiler assume that memory is read here, so the counter increments of one
        // pass cannot be dropped or merged with those of the next.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The number in the name is a label that main looks up; the entity count comes from the Arg given
// at registration, so the two must agree.
void BM_WorldStep_1000(benchmark::State& state) {
    WorldStep(state);
}
void BM_PlainLoop_1000(benchmark::State& state) {
    PlainLoop(state);
}
void BM_WorldStep_10000(benchmark::State& state) {
    WorldStep(state);
}
void BM_PlainLoop_10000(benchmark::State& state) {
    PlainLoop(state);
}

// The fixed seed gives both lookup benchmarks the same sequence, and shuffling keeps the queries
// from following creation order.
std::vector<std::string> Shuffled(const std::vector<std::string>& names) {
    std::vector<std::string> query = names;
    std::mt19937 rng(42);
    std::shuffle(query.begin(), query.end(), rng);
    return query;
}

void BM_FindEntity(benchmark::State& state) {
    Level level(10000);
    const std::vector<std::string> query = Shuffled(level.names);
    for (auto _ : state) {
        // Summing the returned pointers makes each lookup feed a value that is kept, so none can
        // be removed as unused.
        uintptr_t sum = 0;
        for (const std::string& q : query)
            sum += reinterpret_cast<uintptr_t>(level.world->FindEntity(q.c_str()));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_UnorderedMap(benchmark::State& state) {
    Level level(10000);
    std::unordered_map<std::string, cEntity*> map;
    for (cEntity* e : level.entities)
        map.emplace(e->GetName(), e);
    const std::vector<std::string> query = Shuffled(level.names);
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (const std::string& q : query) {
            auto it = map.find(q);
            sum += it == map.end() ? 0 : reinterpret_cast<uintptr_t>(it->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

// Shared machines are noisy: each runs several times and the ratios use the fastest runs.
BENCHMARK(BM_PlainLoop_1000)->Arg(1000)->Repetitions(QuickCount(5));
BENCHMARK(BM_WorldStep_1000)->Arg(1000)->Repetitions(QuickCount(5));
BENCHMARK(BM_PlainLoop_10000)->Arg(10000)->Repetitions(QuickCount(5));
BENCHMARK(BM_WorldStep_10000)->Arg(10000)->Repetitions(QuickCount(5));
BENCHMARK(BM_UnorderedMap)->Repetitions(QuickCount(5));
BENCHMARK(BM_FindEntity)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* measured;
        const char* reference;
        const char* target;
    } pairs[] = {{"BM_WorldStep_1000", "BM_PlainLoop_1000", " (target at most 2x)"},
                 {"BM_WorldStep_10000", "BM_PlainLoop_10000", " (target at most 2x)"},
                 {"BM_FindEntity", "BM_UnorderedMap", ""}};
    for (const Pair& p : pairs) {
        auto m = reporter.fastest.find(p.measured);
        auto r = reporter.fastest.find(p.reference);
        // A pair without both times is skipped, as is a reference time that cannot be divided by.
        // Times of 3 and 2 would print 1.50x; the target is only text and does not affect the exit
        // code.
        if (m == reporter.fastest.end() || r == reporter.fastest.end() || r->second <= 0)
            continue;
        std::printf("ratio %s / %s: %.2fx%s\n", p.measured, p.reference, m->second / r->second, p.target);
    }
    return 0;
}
