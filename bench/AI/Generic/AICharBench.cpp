// The AI's proximity query among 500 living entities filed in the collision
// grid beside a loop over every living entity with the same tests (target:
// at least 3× faster), and the think step of 200 AI characters with vision
// nodes beside reading the same node matrices directly (target: at most
// 1.5×).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/WithLifeEntity.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Level {
    enum { LIVING = 500, CHARACTERS = 200 };
    cWorld* world;
    cWalkCharEntity* asker;
    std::vector<cWalkCharEntity*> characters;
    std::vector<cAIChar*> ais;
    int node = -1;

    Level() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        world->GetCollisionGrid().Setup(V3D(-20000, -1000, -20000), V3D(20000, 1000, 20000), V3D(1000, 2000, 1000));
        M4D eye;
        eye.SetTranslation(V3D(0, 150, 0));
        RegisterMemoryModel("Models/BenchEye.m3d", {{"Root", M4D()}, {"Eye", eye}});
        cActClass* c = RegisterActClass("BenchHero");
        c->DefAction = c->CreateAction("Relax");
        // Living entities spread over 40,000 × 40,000 units.
        for (int i = 0; i < LIVING; ++i) {
            const std::string name = "L" + std::to_string(i);
            const float x = float((i * 7919) % 40000 - 20000), z = float((i * 104729) % 40000 - 20000);
            cEntity* e = world->CreateEntity(name.c_str(), x, 0, z, EntityType::WithLife);
            e->SetCollisionMask(16);
            e->UpdateInCollisionGrid();
        }
        asker = static_cast<cWalkCharEntity*>(world->CreateEntity("Asker", 0, 0, 0, EntityType::WalkChar));
        for (int i = 0; i < CHARACTERS; ++i) {
            const std::string name = "C" + std::to_string(i);
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), float(i * 10), 0, 30000, EntityType::WalkChar));
            w->SetActClass("BenchHero");
            w->LoadModel("Models/BenchEye.m3d", 1, 1, 1, 1, 0);
            node = w->GetModelHandle()->FindNode("Eye");
            c->AI_NodeVision = node;
            cAIChar* ai = new cAIChar(w, nullptr, "none");
            w->SetAIChar(ai);
            ai->UpdateVision();
            characters.push_back(w);
            ais.push_back(ai);
        }
    }
};

Level& L() {
    static Level level;
    return level;
}

void BM_NearPointGrid(benchmark::State& state) {
    Level& l = L();
    for (auto _ : state) {
        cEntity* found = nullptr;
        benchmark::DoNotOptimize(AIFindEntitiesNearPoint(l.asker, 16, V3D(100, 0, 100), 500.0f, &found, nullptr));
    }
}

// The same tests on every living entity, without the grid.
void BM_NearPointLoop(benchmark::State& state) {
    Level& l = L();
    const V3D point(100, 0, 100);
    const unsigned mask = AIEntityMoveMask(l.asker);
    for (auto _ : state) {
        cEntity* found = nullptr;
        for (cWithLifeEntity* e = static_cast<cWithLifeEntity*>(l.world->GetFirstWithLifeEntity()); e;
             e = e->GetNextWithLife()) {
            if (e == l.asker || !(e->GetCollisionMask() & 16))
                continue;
            V3D p;
            e->GetPosition(&p);
            if (AIBodyDistanceAt(l.asker, e, point, p) > 500.0f || AILineCheck(p, point, mask, nullptr, nullptr))
                continue;
            found = e;
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Think200(benchmark::State& state) {
    Level& l = L();
    for (auto _ : state)
        for (cAIChar* ai : l.ais) {
            ai->SetThinkTimer(0.1f); // every think refreshes the vision
            benchmark::DoNotOptimize(ai->Think(0.04f));
        }
}

void BM_NodeMatrices200(benchmark::State& state) {
    Level& l = L();
    for (auto _ : state)
        for (cWalkCharEntity* w : l.characters) {
            M4D m;
            benchmark::DoNotOptimize(w->GetModelHandle()->GetNodeMatrix(&m, l.node, nullptr));
            benchmark::DoNotOptimize(m);
        }
}

BENCHMARK(BM_NearPointGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearPointLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Think200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeMatrices200)->Unit(benchmark::kMicrosecond);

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
    const double grid = reporter.Fastest("BM_NearPointGrid"), loop = reporter.Fastest("BM_NearPointLoop");
    if (grid > 0 && loop > 0)
        std::printf("ratio BM_NearPointLoop / BM_NearPointGrid: %.2fx (target at least 3x)\n", loop / grid);
    const double think = reporter.Fastest("BM_Think200"), nodes = reporter.Fastest("BM_NodeMatrices200");
    if (think > 0 && nodes > 0)
        std::printf("ratio BM_Think200 / BM_NodeMatrices200: %.2fx (target at most 1.5x)\n", think / nodes);
    return 0;
}
