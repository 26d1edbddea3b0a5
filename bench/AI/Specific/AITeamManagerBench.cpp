// The team manager's update over 100 candidate enemies of four kinds, half
// of them able to attack, beside a plain loop over the same enemies sorted
// by weight that makes the same CanAttackNow and BeginAttackTurn calls
// (target: at most 3×). Between rounds the attackers end their sequences
// (CountAttack) and Reset empties the list, outside the timed part.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures what the manager's own work adds to handing out attack turns. BenchEnemy answers the
// manager's questions from one flag, and Level gives the same hundred enemies to the manager and
// to a vector sorted by weight. One loop times a manager update, the other walks the vector until
// a weight budget is spent. They share the enemies and their bIsAttacking flags, so each loop
// clears the flags between rounds while timing is paused.
class BenchEnemy : public cAIEnemy {
public:
    using cAIEnemy::cAIEnemy;
    // This and BeginAttackTurn read the same flag, so an enemy that says it can attack also starts
    // when asked.
    bool CanAttackNow() override { return able; }
    bool BeginAttackTurn() override { return able; }
    // Succeeds without doing anything, so no real chase is timed.
    bool StartChase() override { return true; }
    bool able = false;
};

struct Level {
    enum { ENEMIES = 100 };
    cWorld* world;
    std::vector<BenchEnemy*> enemies;

    Level() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* c = RegisterActClass("BenchEnemy");
        c->DefAction = c->CreateAction("Relax");
        world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar);
        world->Update(1.0f / 60.0f);
        const char* kinds[] = {"SwordMaster", "WitchChild", "Witch", "Ghoul"};
        for (const char* k : kinds)
            cAIBehaviourManager::GetInstance()->CreateAIBehav(k);
        cAIAttackParamsTable::GetInstance()->SetParams("Ghoul", 4, 1, 1, 0, 0.0f);
        cAITeamManager* teams = cAITeamManager::GetInstance();
        for (int i = 0; i < ENEMIES; ++i) {
            const std::string name = "E" + std::to_string(i);
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), float(i * 50), 0, 500, EntityType::WalkChar));
            w->SetActClass("BenchEnemy");
            w->SetLife(100);
            auto* ai = new BenchEnemy(w, nullptr, kinds[i % 4]);
            // Blocks of four alternate: E0 to E3 can attack, E4 to E7 cannot, E8 to E11 can. A
            // block holds one enemy of each kind, so every kind has 13 able enemies out of 25.
            ai->able = (i / 4) % 2 == 0;
            w->SetAIChar(ai);
            teams->AddCandidate(ai, false);
            enemies.push_back(ai);
        }
        // The plain loop's order: heaviest kind first, as the manager keeps them.
        cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
        // The sort is stable, so enemies of equal weight keep the order in which they were created
        // and handed to the manager.
        std::stable_sort(enemies.begin(), enemies.end(),
                         [table](BenchEnemy* a, BenchEnemy* b) { return table->GetWeight(a) > table->GetWeight(b); });
    }
    // The managers go first, while the world and its entities still exist. The global world
    // pointer is cleared after the delete, so it does not point at freed memory.
    ~Level() {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        cAIStatisticsManager::Destroy();
        delete world;
        SetWorld(nullptr);
        WorldServices().playerIndex = nullptr;
    }
};

// A static object and not a leaked pointer, so ~Level runs when the program exits.
Level& TheLevel() {
    static Level level;
    return level;
}

void BM_TeamManagerUpdate(benchmark::State& state) {
    Level& level = TheLevel();
    cAITeamManager* teams = cAITeamManager::GetInstance();
    for (auto _ : state) {
        teams->Update(1.0f / 60.0f);
        state.PauseTiming();
        // One CountAttack call need not end a sequence, so it is repeated until the enemy's flag
        // drops. The loop ends only because CountAttack clears that flag at some point.
        for (BenchEnemy* e : level.enemies)
            while (e->bIsAttacking)
                teams->CountAttack(e);
        teams->Reset();
        state.ResumeTiming();
    }
}

void BM_WeightSortedLoop(benchmark::State& state) {
    Level& level = TheLevel();
    cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
    // Looked up ahead of the timed loop and kept in step with enemies, so weights[i] belongs to
    // enemies[i].
    std::vector<int> weights;
    for (BenchEnemy* e : level.enemies)
        weights.push_back(table->GetWeight(e));
    // enemies[0] is the heaviest after the sort. If it weighed 4 and allowed two attackers, the
    // budget would be 8.
    const int budget = table->GetMaxAttackers(level.enemies[0]) * weights[0];
    for (auto _ : state) {
        int total = 0;
        // The budget is checked before an enemy is added, so the last one may pass it: with a
        // budget of 8 and a total of 7, an enemy of weight 3 still gets its turn and the total
        // ends at 10.
        for (size_t i = 0; i < level.enemies.size() && total < budget; ++i) {
            BenchEnemy* e = level.enemies[i];
            // The tests stop at the first failure, so an enemy that cannot attack is not asked to
            // begin, and only one that began adds its weight.
            if (!e->bIsAttacking && e->CanAttackNow() && e->BeginAttackTurn()) {
                e->bIsAttacking = true;
                total += weights[i];
            }
        }
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        // Without this the next round would pass over the enemies already chosen and soon find
        // none left to start.
        for (BenchEnemy* e : level.enemies)
            e->bIsAttacking = false;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_TeamManagerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeightSortedLoop)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    // No interleaving is asked for here, so by default the two benchmarks run in the order they
    // are registered.
    if (argc == 1)
        args.push_back(repetitions);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double update = reporter.Fastest("BM_TeamManagerUpdate"), loop = reporter.Fastest("BM_WeightSortedLoop");
    // Fastest() is in seconds; times 1e6 it prints as microseconds, so 0.000002 shows as 2.000.
    if (update > 0)
        std::printf("time per cAITeamManager::Update (100 candidates): %.3f us\n", update * 1e6);
    if (update > 0 && loop > 0)
        std::printf("ratio BM_TeamManagerUpdate / BM_WeightSortedLoop: %.2fx (target at most 3x)\n", loop > 0 ? update / loop : 0.0);
    return 0;
}
