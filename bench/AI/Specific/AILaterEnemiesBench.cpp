// Fifty later enemies (ghouls and reapers) idling in their chase, each
// drawing a side on every step, beside a plain loop making the same
// queries: the free direction 200 out, the side's clearance test and the
// body gap (target: at most 2x). Prints the time per enemy step.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIGhoulDLC.h"
#include "AI/Specific/AIReaperDLC.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets fifty enemies around one player, starts each one's chase and keeps pointers to the chase
// states. One benchmark forces a fresh strafe decision in each state and runs its step; the other
// goes through the same states and makes the queries by hand. Both read and, in the first case,
// change the same chase objects, so the step loop resets the fields it depends on before each
// call. The world clock is set once and stays still during the timing.
struct Crypt {
    enum { COUNT = 50 };
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    std::vector<cAICharStChaseEnemyDLC*> chases;

    Crypt() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        // Both kinds get the same action names and the same radius, so the two halves of the crowd
        // differ only in their AI class and behaviour name.
        for (const char* kind : {"GhoulDLC", "Reaper"}) {
            cActClass* c = RegisterActClass(kind);
            c->DefAction = c->CreateAction("Relax");
            for (const char* a : {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "StrLeft", "StrRight"})
                c->CreateAction(a);
            c->Radius = 50.0f;
            cAIBehaviourManager::GetInstance()->CreateAIBehav(kind);
        }
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < COUNT; ++i) {
            // Even indexes are ghouls and odd ones reapers, 25 of each.
            const bool ghoul = i % 2 == 0;
            const std::string name = (ghoul ? "Ghoul" : "Reaper") + std::to_string(i);
            // Five rows of ten, 600 apart, with the player at the origin. Enemy 23 is in column 3
            // of row 2, at x -900 and z 1800.
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(
                name.c_str(), 600.0f * float(i % 10) - 2700.0f, 0, 600.0f * float(i / 10) + 600.0f,
                EntityType::WalkChar));
            w->SetActClass(ghoul ? "GhoulDLC" : "Reaper");
            // The two branches create different classes, so each is cast to the common base to
            // give the conditional one type.
            cAIEnemy* ai = ghoul ? static_cast<cAIEnemy*>(new cAIGhoulDLC(w, nullptr, "GhoulDLC"))
                                 : static_cast<cAIEnemy*>(new cAIReaperDLC(w, nullptr, "Reaper"));
            w->SetAIChar(ai);
            cAITeamList::GetInstance()->AddMember(ghoul ? "GhoulDLC" : "Reaper", "ENEMIES", name.c_str());
            ai->StartChase();
            // The cast gives null when the current state is of another class; such an enemy stays
            // in the world but is not stepped or queried.
            if (auto* chase = dynamic_cast<cAICharStChaseEnemyDLC*>(ai->GetStateController()->GetState()))
                chases.push_back(chase);
        }
        GetWorldTimer()->SetTime(10.0f);
    }
};

Crypt& C() {
    static Crypt* c = new Crypt;
    return *c;
}

void BM_LaterEnemyChaseSteps50(benchmark::State& state) {
    Crypt& c = C();
    for (auto _ : state) {
        for (cAICharStChaseEnemyDLC* chase : c.chases) {
            // Puts the timer one second past its period, so the choice of side is due on every
            // step even though the clock stands still.
            chase->strafeTimer = chase->strafePeriod + 1.0f;
            // Clears the mode left by the previous step, so each one starts from the same state.
            chase->m_moveMode = 0;
            benchmark::DoNotOptimize(chase->ChaseStep());
        }
    }
    // Reports how many chases were really stepped, which shows at once if some enemy did not enter
    // the expected state.
    state.counters["steps"] = double(c.chases.size());
}

void BM_LaterEnemyQueries50(benchmark::State& state) {
    Crypt& c = C();
    for (auto _ : state) {
        for (cAICharStChaseEnemyDLC* chase : c.chases) {
            auto* ai = dynamic_cast<cAICharSpec*>(chase->GetAI());
            // Without a cAICharSpec the side is 0, and the distance below is replaced by 0 as
            // well.
            const int side = ai ? ai->FindFreeDirection(200.0f, chase->strafeSide) : 0;
            // Just one side is tested per enemy: the left for AI_SIDE_LEFT, the right for any
            // other answer.
            const bool clear = side == AI_SIDE_LEFT ? chase->IsLeftClear(200.0f) : chase->IsRightClear(200.0f);
            benchmark::DoNotOptimize(clear);
            benchmark::DoNotOptimize(ai ? ai->GetDistanceTo(c.player) : 0.0f);
        }
    }
}

BENCHMARK(BM_LaterEnemyChaseSteps50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaterEnemyQueries50)->Unit(benchmark::kMicrosecond);

// Discards debug messages, so they don't mix with the printed results.
void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, because Initialize takes char pointers and not const ones. They live until
    // main returns, as args only points at them.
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
    const double steps = reporter.Fastest("BM_LaterEnemyChaseSteps50"),
                 queries = reporter.Fastest("BM_LaterEnemyQueries50");
    if (steps > 0)
        std::printf("time per later enemy chase step: %.3f us\n", steps / 50.0 * 1e6);
    if (steps > 0 && queries > 0)
        std::printf("ratio BM_LaterEnemyChaseSteps50 / BM_LaterEnemyQueries50: %.2fx (target at most 2x)\n",
                    steps / queries);
    return 0;
}
