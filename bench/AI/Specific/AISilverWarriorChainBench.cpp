// The silver warrior's chain test with 200 walking characters spread over a
// hall 3600 units wide: the collision grid's query round the warrior with a
// triangle-box test for each character it returns, beside testing every
// walking character of the world (target: at least 3x faster).
#include "AI/Specific/AISilverWarrior.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Fills one hall with walkers and times two searches for those that touch the warrior's triangle,
// one through the collision grid and one over all characters. The grid is set up first and each
// entity is entered into it right after creation, as the grid search depends on it. Both loops
// take the hall from H() and write into a vector of their own, and main compares their fastest
// times.
struct Hall {
    enum { CHARACTERS = 200 };
    cWorld* world;
    cEntity* warrior = nullptr;
    V3D triangle[3];

    Hall() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Walker");
        c->DefAction = c->CreateAction("Relax");
        c->Radius = 40.0f;
        // The scatter below runs from -1750 to 1749 on x and z, so even a walker of radius 40 at
        // the edge stays inside these bounds.
        world->GetCollisionGrid().Setup(V3D(-1800, -500, -1800), V3D(1800, 500, 1800), V3D(300, 1000, 300));
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Silver", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Walker");
        warrior = w;
        world->GetCollisionGrid().Update(w, nullptr);
        for (int i = 0; i < CHARACTERS; ++i) {
            const std::string name = "Walker" + std::to_string(i);
            // A fixed scatter over the hall (a few fall near the warrior).
            const float x = -1750.0f + float((i * 733) % 3500), z = -1750.0f + float((i * 1297) % 3500);
            // Walker 0 stands at (-1750, -1750) and walker 1 at (-1017, -453). Neither 733 nor
            // 1297 shares a factor with 3500, so no two of the 200 have the same x or the same z.
            auto* e = static_cast<cWalkCharEntity*>(world->CreateEntity(name.c_str(), x, 0, z, EntityType::WalkChar));
            e->SetActClass("Walker");
            world->GetCollisionGrid().Update(e, nullptr);
        }
        // A flat triangle with its tip over the warrior, 500 wide at z = -250. It covers 62500
        // square units, under half a percent of the hall, so few walkers can touch it.
        triangle[0] = V3D(0, 100, 0);
        triangle[1] = V3D(250, 100, -250);
        triangle[2] = V3D(-250, 100, -250);
    }
};

// Built on the first call, ahead of the timed loop, and never deleted.
Hall& H() {
    static Hall* h = new Hall;
    return *h;
}

void BM_ChainGridQuery200(benchmark::State& state) {
    Hall& h = H();
    std::vector<cEntity*> hits;
    for (auto _ : state) {
        // clear() keeps the vector's capacity, so once it has grown the later rounds time the
        // search and not memory allocation.
        hits.clear();
        // The position must agree with where Hall puts the warrior, the origin.
        SilverWarriorChainHits(h.warrior, V3D(0, 0, 0), h.triangle, &hits);
        benchmark::DoNotOptimize(hits.data());
    }
}

void BM_ChainEveryCharacter200(benchmark::State& state) {
    Hall& h = H();
    std::vector<cEntity*> hits;
    for (auto _ : state) {
        hits.clear();
        // No position is passed here, because this search has no grid cells to choose.
        SilverWarriorChainHitsAll(h.warrior, h.triangle, &hits);
        benchmark::DoNotOptimize(hits.data());
    }
}

BENCHMARK(BM_ChainGridQuery200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainEveryCharacter200)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double all = reporter.Fastest("BM_ChainEveryCharacter200"), grid = reporter.Fastest("BM_ChainGridQuery200");
    if (all > 0 && grid > 0)
        std::printf("ratio BM_ChainEveryCharacter200 / BM_ChainGridQuery200: %.2fx (target at least 3x)\n", all / grid);
    return 0;
}
