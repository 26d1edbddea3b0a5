// One think of 50 enemies in an arena (two trigger areas, obstacle clocks,
// chase states, decisions) beside a plain loop that makes the same queries
// directly, as many as a think makes on average (counted over 100 thinks of
// this arena): trigger-area look-ups for every other enemy, the six state
// searches and the do-action search of each, the chase search of the chasers, the
// controller and component searches of some, the channel-0 action tests and
// a statistics read (target: at most 1.5x); prints the time per enemy.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Arena {
    enum { ENEMIES = 50 };
    cWorld* world;
    cWalkCharEntity* player;
    std::vector<cWalkCharEntity*> bodies;
    std::vector<cAIEnemy*> enemies;

    Arena() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallTriggerAreaClass();
        InstallEnemyStateRows();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("BenchOgre");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "Block", "ObstacleBreaker", "Attack"})
            c->CreateAction(a)->AnmTotalTime = 5.0f;
        c->DefAction->AnmTotalTime = 5.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("BenchOgres");
        Area("West", -1500.0f);
        Area("East", 1500.0f);
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", -1500, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < ENEMIES; ++i) {
            const std::string name = "Ogre" + std::to_string(i);
            const float x = (i % 2 ? 1500.0f : -1500.0f) + float((i * 37) % 800 - 400);
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), x, 0, float((i * 53) % 800 - 400), EntityType::WalkChar));
            w->SetActClass("BenchOgre");
            w->SetLife(100);
            auto* ai = new cAIEnemy(w, nullptr, "BenchOgres");
            w->SetAIChar(ai);
            ai->EnsureStateController();
            ai->SetEnable(true);
            // Half of them chase the player.
            if (i % 2 == 0)
                ai->StartChaseDoAction();
            bodies.push_back(w);
            enemies.push_back(ai);
        }
        for (int i = 0; i < 10; ++i)
            world->Update(1.0f / 60.0f);
    }
    void Area(const char* name, float x) {
        auto* a = static_cast<cTriggerAreaEntity*>(world->CreateEntity(name, x, 0, 0, AreaTypeHash));
        const std::string box = std::to_string(int(x)) + ",0,0#0,0,0#800,200,800";
        a->SetBoxesString(box.c_str());
    }
};

Arena& A() {
    static Arena* arena = new Arena;
    return *arena;
}

constexpr float kStep = 1.0f / 30.0f;

void BM_Think50(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (cAIEnemy* ai : a.enemies)
            benchmark::DoNotOptimize(ai->Think(kStep));
}

// The queries one think makes, made directly. Per 50 thinks the enemies
// look up about 25 trigger areas, search six state descriptions and the
// do-action each, the 25 chasers their chase state, and about 24 and 17 of
// them their controller and first component.
void BM_Queries50(benchmark::State& state) {
    Arena& a = A();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    static const char* const kStates[] = {"STATIC STATE",
                                          "ORIENT ENT CHAR STATE",
                                          "LOST PATH CHASE CHAR STATE",
                                          "LOST PATH CHAR STATE",
                                          "GO TO ORIENT CHAR STATE",
                                          "CHASE DO ACTION ENT CHAR STATE"};
    constexpr int kAnyStatus = AI_STATUS_ACTIVE | AI_STATUS_IDLE | AI_STATUS_TERMINATE | AI_STATUS_FAILED;
    for (auto _ : state)
        for (size_t i = 0; i < a.enemies.size(); ++i) {
            cAIEnemy* ai = a.enemies[i];
            if (i % 2 == 0) {
                V3D e;
                a.bodies[i]->GetPosition(&e);
                benchmark::DoNotOptimize(FindTriggerAreaAt(e));
                benchmark::DoNotOptimize(ai->FindSubComponent("CHASE CHAR STATE", false, kAnyStatus));
                benchmark::DoNotOptimize(ai->FindSubComponent("STATE CONTROLLER", true, kAnyStatus));
            }
            if (i % 3 == 0)
                benchmark::DoNotOptimize(ai->FindSubComponent("AI COMPONENT", true, kAnyStatus));
            for (const char* d : kStates)
                benchmark::DoNotOptimize(ai->FindSubComponent(d, false, kAnyStatus));
            benchmark::DoNotOptimize(ai->FindSubComponent("DO ACTION ENT CHAR", false, AI_STATUS_ACTIVE));
            const char* action = a.bodies[i]->GetActCtrl()->GetChannelActionName(0);
            benchmark::DoNotOptimize(std::strstr(action, "Attack"));
            benchmark::DoNotOptimize(std::strstr(action, "Block"));
            benchmark::DoNotOptimize(std::strstr(action, "Dodge"));
            benchmark::DoNotOptimize(stats->blockTime);
        }
}

BENCHMARK(BM_Think50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Queries50)->Unit(benchmark::kMicrosecond);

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
    const double think = reporter.Fastest("BM_Think50"), queries = reporter.Fastest("BM_Queries50");
    if (think > 0)
        std::printf("enemy think: %.2f us per enemy\n", think * 1e6 / Arena::ENEMIES);
    if (think > 0 && queries > 0)
        std::printf("ratio BM_Think50 / BM_Queries50: %.2fx (target at most 1.5x)\n", think / queries);
    return 0;
}
