// The goblins' costs beside plain forms of the same work:
// - 200 grenades (half flying, half resting) through their timers beside 200
//   plain sphere missiles (target: at most 1.3x);
// - a flee-point search with all four sweeps beside a plain loop of its
//   twenty line checks, floor probes and walk tests (target: at most 1.2x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIGoblin.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AIEnemyStates.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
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

// Builds one world holding the grenades, the missiles and a single goblin, then times four loops
// over it and prints two cost ratios. The timer loops put each body back at its starting place
// before stepping it, while the flee loops work from the goblin's position and a threat point. A()
// builds the world on first use and hands the same one to every benchmark, so what one loop leaves
// behind is there for the next. main runs the loops through a RatioReporter and divides the
// fastest times it reports.
struct Arena {
    enum { MISSILES = 200 };
    cWorld* world;
    std::vector<CGoblinGrenade*> grenades;
    std::vector<CSphereMissileEntity*> missiles;
    cWalkCharEntity* body = nullptr;
    cAIGoblin* goblin = nullptr;

    Arena() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        InstallGoblinGrenadeClass();
        // strcmp returns 0 on a match, so an entity named Kestrel gets player index 0 and any
        // other name gets -1. No body created here has that name, so this world has no player.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* g = RegisterActClass("BenchGoblin");
        g->DefAction = g->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Goblin");
        for (int i = 0; i < MISSILES; ++i) {
            const std::string n = std::to_string(i);
            auto* grenade = static_cast<CGoblinGrenade*>(
                world->CreateEntity(("Grenade" + n).c_str(), float(i * 10), 100, 0, EntityType::GoblinGrenade));
            auto* missile = static_cast<CSphereMissileEntity*>(
                world->CreateEntity(("Missile" + n).c_str(), float(i * 10), 100, 500, EntityType::SphereMissile));
            // The odd indexes, 100 of the 200, are the resting half. The missile of the same index
            // gets the same bEnabled access, so both groups are split alike.
            if (i % 2) {
                bool off = false;
                grenade->AccessBool("bEnabled", &off, true);
                grenade->CallOnZeroSpeed();
                missile->AccessBool("bEnabled", &off, true);
            }
            grenades.push_back(grenade);
            missiles.push_back(missile);
        }
        // The goblin stands at z 2000, well away from the two rows at z 0 and z 500.
        body = static_cast<cWalkCharEntity*>(world->CreateEntity("Goblin", 0, 0, 2000, EntityType::WalkChar));
        body->SetActClass("BenchGoblin");
        goblin = new cAIGoblin(body, nullptr, "Goblin");
        body->SetAIChar(goblin);
    }
};

Arena& A() {
    // Built on the first call and never deleted, so no destructor runs at exit. Each benchmark
    // calls A() before its timed loop, which keeps the setup out of the measurement.
    static Arena* arena = new Arena;
    return *arena;
}

constexpr float kStep = 1.0f / 30.0f;

// Each iteration starts every body where it was, so the run never ends a flight or a fuse.
void BM_Grenades200(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (size_t i = 0; i < a.grenades.size(); ++i) {
            CGoblinGrenade* g = a.grenades[i];
            g->SetPosition(V3D(float(i * 10), 100, 0));
            // The resets are timed along with the step. Both loops pay for the position, but these
            // two stores are the grenades' alone.
            g->flightTime = 20.0f;
            g->fuse = 1000.0f;
            g->UpdateTimers(kStep);
        }
}

void BM_Missiles200(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (size_t i = 0; i < a.missiles.size(); ++i) {
            CSphereMissileEntity* m = a.missiles[i];
            // The same place the constructor gave this missile; change both together.
            m->SetPosition(V3D(float(i * 10), 100, 500));
            m->UpdateTimers(kStep);
        }
}

void BM_FindFleePoint(benchmark::State& state) {
    Arena& a = A();
    V3D out;
    // The threat is at z 2600 and the goblin at z 2000, so fleeing means heading toward lower z.
    for (auto _ : state)
        benchmark::DoNotOptimize(a.goblin->FindFleePoint(V3D(0, 0, 2600), &out));
}

// The twenty candidates' queries, made directly.
void BM_FleeQueries(benchmark::State& state) {
    Arena& a = A();
    V3D me;
    a.body->GetPosition(&me);
    // The point straight away from the threat: 1500 from the body, at z 500.
    const V3D far = me + V3D(0, 0, -1500);
    const PathQueryParams walk = CreatureWalkTest(a.body);
    for (auto _ : state)
        for (float a0 : {-0.8f, 0.8f, -2.0f, 2.0f})
            for (int k = 0; k < 5; ++k) {
                V3D p = cAICharSpec::RotateAroundY(me, far, a0 + 0.25f * float(k));
                V3D hitPoint, floor;
                sWorldLineHit hit{};
                // All three queries run for each candidate whatever the earlier ones answered, so
                // an iteration costs a fixed 60 queries.
                benchmark::DoNotOptimize(AILineCheckForEntity(a.body, me, p, &hitPoint, &hit));
                benchmark::DoNotOptimize(AIProbeFloorForEntity(a.body, p, &floor, 60.0f, 5000.0f));
                benchmark::DoNotOptimize(CNodesWorld2D::CanWalkBetween(me, p, walk, nullptr));
            }
}

// main looks the results up by these function names, so a rename must be made there too.
BENCHMARK(BM_Grenades200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Missiles200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFleePoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FleeQueries)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The defaults apply only when no argument is given; a caller who passes even one flag sets
    // the repetitions and interleaving alone.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    // Initialize takes the count by pointer because it removes the flags it recognises.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double grenades = reporter.Fastest("BM_Grenades200"), missiles = reporter.Fastest("BM_Missiles200");
    const double flee = reporter.Fastest("BM_FindFleePoint"), queries = reporter.Fastest("BM_FleeQueries");
    // A filter on the command line can leave out one of the pair; the ratio is then not printed
    // and nothing is divided by zero.
    if (grenades > 0 && missiles > 0)
        std::printf("ratio BM_Grenades200 / BM_Missiles200: %.2fx (target at most 1.3x)\n", grenades / missiles);
    if (flee > 0 && queries > 0)
        std::printf("ratio BM_FindFleePoint / BM_FleeQueries: %.2fx (target at most 1.2x)\n", flee / queries);
    return 0;
}
