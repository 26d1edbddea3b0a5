// Thirty creeping corpses whose coffin check searches on every update, with
// no free coffin within reach (twenty coffins lie beyond 1500 units), beside
// a plain loop making the same smart-object searches (target: at most 1.2x).
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AICreepingCorpse.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AISmartObjectUsers.h"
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

// Times thirty CheckCoffin calls against thirty direct FindNearestSmartData calls and prints the
// ratio of their fastest figures. The constructor builds the crypt on the first call of C(), and
// both benchmarks then work on that one world, so a change to its layout shifts both figures. main
// silences debug output before the crypt exists, runs the benchmarks through a RatioReporter and
// asks it for each figure by name.
struct Crypt {
    enum { CORPSES = 30, COFFINS = 20 };
    cWorld* world;
    std::vector<cAICreepingCorpse*> corpses;

    Crypt() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        CSmartObjectManager::InstallWorldServices();
        InstallSmartObjectUsers();
        // strcmp gives 0 only on a match, so Kestrel becomes player 0 and every other name yields
        // -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("CreepingCorpse");
        c->DefAction = c->CreateAction("Relax");
        c->Radius = 40.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("CreepingCorpse");
        cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
        params->SetBehavParamValue("CreepingCorpse", "LifeTime", 1000, 0, 1000);
        params->SetBehavParamValue("CreepingCorpse", "FXBeforeDeathAdvise", 2, 0, 1000);
        // With no wait between checks, each CheckCoffin call is free to search. The timed loops do
        // not advance the clock, so a positive interval could leave later calls with nothing to
        // do.
        params->SetBehavParamValue("CreepingCorpse", "TimeBetweenCoffinCheck", 0, 0, 1000);
        auto* player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < CORPSES; ++i) {
            const std::string name = "Corpse" + std::to_string(i);
            // Six columns, 100 apart: i = 29 gives column 5 and row 4, so the last corpse stands
            // at (500, 0, 400).
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(
                name.c_str(), 100.0f * float(i % 6), 0, 100.0f * float(i / 6), EntityType::WalkChar));
            w->SetActClass("CreepingCorpse");
            auto* ai = new cAICreepingCorpse(w, nullptr, "CreepingCorpse");
            ai->age = 0.0f;
            w->SetAIChar(ai);
            cAITeamList::GetInstance()->AddMember("CreepingCorpse", "ENEMIES", name.c_str());
            corpses.push_back(ai);
        }
        for (int i = 0; i < COFFINS; ++i) {
            CSmartObject* o = CSmartObjectManager::GetInstance()->CreateSmartObject();
            o->Name = "Coffin" + std::to_string(i);
            o->RawType = "creepingcoffin";
            CSmartData* d = o->CreateSmartData();
            d->UsableBy = "CreepingCorpse";
            // The closest pair is the first coffin at (3000, 0, 3000) and the last corpse at (500,
            // 0, 400), about 3607 apart, so no layout change short of that scale brings a coffin
            // into range.
            d->Pos = V3D(3000.0f + 100.0f * float(i), 0, 3000.0f);
            CSmartObjectManager::GetInstance()->Activate(o);
        }
        GetWorldTimer()->SetTime(100.0f);
    }
};

Crypt& C() {
    // Built on the first call, before a timed loop starts, and never deleted, so no destructor
    // runs at exit.
    static Crypt* c = new Crypt;
    return *c;
}

void BM_CorpseCoffinChecks30(benchmark::State& state) {
    Crypt& c = C();
    for (auto _ : state)
        for (cAICreepingCorpse* corpse : c.corpses)
            benchmark::DoNotOptimize(corpse->CheckCoffin());
}

void BM_CoffinSearches30(benchmark::State& state) {
    Crypt& c = C();
    CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
    for (auto _ : state)
        for (cAICreepingCorpse* corpse : c.corpses)
            benchmark::DoNotOptimize(manager->FindNearestSmartData(corpse, "creepingcoffin", 0.0f, 1500.0f, true, false));
}

BENCHMARK(BM_CorpseCoffinChecks30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoffinSearches30)->Unit(benchmark::kMicrosecond);

// Drops debug messages so that writing them does not enter the timings.
void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Any command-line argument replaces both defaults; without one, args grows from one entry to
    // three.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double checks = reporter.Fastest("BM_CorpseCoffinChecks30"),
                 searches = reporter.Fastest("BM_CoffinSearches30");
    // A command-line filter can leave a benchmark out, so the ratio is printed only when both
    // figures are positive, which also keeps the division defined.
    if (checks > 0 && searches > 0)
        std::printf("ratio BM_CorpseCoffinChecks30 / BM_CoffinSearches30: %.2fx (target at most 1.2x)\n",
                    checks / searches);
    return 0;
}
