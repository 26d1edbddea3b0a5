// One AI step of 50 wargs idling in their chase (the catch test of the chase
// hook, then the chase step: the side decision, the 500-unit clearance of a
// sidestep, the combat pose) beside a plain loop that makes the same queries
// directly: the body gap, the 500-unit clearance and, at the rate of the
// side decisions, FindFreeDirection at 200 (target: the wargs at most 2x the
// loop).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWarg.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Times two routes to the same answers on one shared pack of wargs and prints their ratio. The
// first call of P builds the world, the player and the wargs and puts each chase into its direct
// mode by hand, which keeps the set-up out of the timed loops. Both benchmarks then work on that
// one pack, so state left by one run is what the next starts from. main silences debug output
// before anything is built, runs both sides and compares their fastest times.
constexpr float kStep = 1.0f / 30.0f;

// wargs[i] and chases[i] belong together: the constructor fills both vectors in the same pass, and
// the benchmarks index them with one i.
struct Pack {
    enum { WARGS = 50 };
    cWorld* world;
    cWalkCharEntity* player;
    std::vector<cAIWarg*> wargs;
    std::vector<cAICharStChaseWarg*> chases;

    Pack() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        // strcmp gives 0 on a match, so Kestrel becomes player 0 and every other entity gets -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("Warg");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"RelaxCombat", "RelaxCombat0", "RelaxCombat1", "StrLeft", "StrRight", "Walk"})
            c->CreateAction(a)->AnmTotalTime = 5.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("WargGreat");
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < WARGS; ++i) {
            const std::string name = "Warg" + std::to_string(i);
            // Spreads the wargs evenly on a circle of radius 1200 around the player at the origin,
            // 7.2 degrees apart: warg 0 stands at (1200, 0, 0), warg 25 at about (-1200, 0, 0),
            // and neighbours are about 151 units from each other.
            const float a = 6.2831853f * float(i) / float(WARGS);
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(
                name.c_str(), 1200.0f * std::cos(a), 0, 1200.0f * std::sin(a), EntityType::WalkChar));
            w->SetActClass("Warg");
            w->SetLife(100);
            auto* ai = new cAIWarg(w, nullptr, "WargGreat");
            w->SetAIChar(ai);
            ai->EnsureStateController();
            ai->SetEnable(true);
            stChaseParams p;
            p.Set(player, 500.0f, 100000.0f, 1.0f, 3.0f, false);
            const char* desc = "CHASE WARG STATE CHAR";
            // The cast is unchecked, so the description must name a state that really is a
            // cAICharStChaseWarg.
            auto* chase = static_cast<cAICharStChaseWarg*>(ai->CreateState(&desc, &p, ai));
            ai->AddLastSubComp(chase);
            // Set by hand, since the benchmarks call the chase directly and run no whole AI step
            // that could supply a step length.
            ai->lastStepTime = kStep;
            // The qualified name bypasses virtual dispatch: the base class's tick runs even if the
            // chase overrides it.
            for (int t = 0; t < 10; ++t)
                chase->cAIState::PeriodicTick();
            // Near its target, in sight: the chase's direct mode.
            V3D at;
            player->GetPosition(&at);
            chase->SetDirectObjective(at, false);
            // The objective and both timers have to be in place before the single ChaseUpdate
            // below, which is the only one the chase gets here.
            chase->Timer(cAICharStChase::T_ENTER_DIRECT).Trigger();
            chase->Timer(cAICharStChase::T_NEAR_REPLAN).SetCountdown(1.0f);
            chase->ChaseUpdate();
            // Written after ChaseUpdate, so each warg starts from move mode 0 whatever the update
            // chose.
            chase->m_moveMode = 0;
            wargs.push_back(ai);
            chases.push_back(chase);
        }
    }
};

Pack& P() {
    // Built on the first call and never deleted, so no engine object is torn down at program exit.
    static Pack* pack = new Pack;
    return *pack;
}

void BM_WargIdle50(benchmark::State& state) {
    Pack& p = P();
    for (auto _ : state)
        for (size_t i = 0; i < p.wargs.size(); ++i) {
            // The think comes before the step for the same warg, and DoNotOptimize keeps the
            // compiler from dropping results nobody reads.
            benchmark::DoNotOptimize(p.wargs[i]->OnChaseThink(p.chases[i]));
            benchmark::DoNotOptimize(p.chases[i]->ChaseStep());
        }
}

// The same queries, made directly.
void BM_PlainQueries50(benchmark::State& state) {
    Pack& p = P();
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (size_t i = 0; i < p.wargs.size(); ++i) {
            cAICharStChaseWarg* chase = p.chases[i];
            benchmark::DoNotOptimize(p.wargs[i]->GetDistanceTo(p.player));
            // Odd wargs test the right side and even ones the left, 25 of each per step.
            benchmark::DoNotOptimize(i % 2 ? chase->IsRightClear(500.0f) : chase->IsLeftClear(500.0f));
            // A side decision every 4 s, one in three a search.
            if ((step + int(i)) % int(4.0f / kStep) == 0)
                benchmark::DoNotOptimize(p.wargs[i]->FindFreeDirection(200.0f, 0));
        }
    }
}

BENCHMARK(BM_WargIdle50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQueries50)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Any argument on the command line switches both default flags off.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double wargs = reporter.Fastest("BM_WargIdle50"), plain = reporter.Fastest("BM_PlainQueries50");
    // The reported time covers a step of the whole pack: 0.0005 s would print as 500 / 50 = 10 us
    // per warg.
    if (wargs > 0)
        std::printf("warg idle step: %.2f us per warg\n", wargs * 1e6 / Pack::WARGS);
    if (wargs > 0 && plain > 0)
        std::printf("ratio BM_WargIdle50 / BM_PlainQueries50: %.2fx (target at most 2x)\n", wargs / plain);
    return 0;
}
