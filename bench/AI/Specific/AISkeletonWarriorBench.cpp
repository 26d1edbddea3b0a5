// The skeleton warrior's twister: one steering step with ten waypoints
// (waypoint refresh, shortcut pass, the move's floor probe, body and area
// tests, the hit check) beside a plain loop making the same player look-ups,
// floor probes, body tests, area look-ups, floor-graph walks and sphere walk (target: at
// most 1.3x); and its blocked-path test beside three direct traces (target:
// at most 1.2x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AISkeletonWarrior.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Global/ParamFunctor.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Times the warrior's twister step and its blocked-path test, each against a plain loop of like
// queries, all on one shared yard. Both twister loops call Yard::Arm first in every iteration,
// which puts the timers and the body back, so they start from the same place and both pay for the
// reset. The two path loops do not call it and take the body where it stands. main divides the
// fastest times of each pair.
constexpr float kStep = 1.0f / 60.0f;

struct Yard {
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    cWalkCharEntity* body = nullptr;
    cAISkeletonWarrior* warrior = nullptr;
    cAISkeletonWarriorSteerCtrl* steer = nullptr;

    Yard() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        // Only the entity named "Kestrel" counts as a player, with index 0; the player look-ups in
        // the loops below rely on that name.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("SkeletonWarrior");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Twister", "TwisterEnd"})
            c->CreateAction(a);
        c->Radius = 50.0f;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("SkeletonWarrior");
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, -3000, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        body = static_cast<cWalkCharEntity*>(world->CreateEntity("Warrior", 0, 0, 0, EntityType::WalkChar));
        body->SetActClass("SkeletonWarrior");
        warrior = new cAISkeletonWarrior(body, nullptr, "SkeletonWarrior");
        body->SetAIChar(warrior);
        // The last string is the body's entity name, so it has to change together with the name
        // given to CreateEntity.
        cAITeamList::GetInstance()->AddMember("SkeletonWarrior", "ENEMIES", "Warrior");
        // The controller is made directly, so the benchmark can call its steps without running the
        // warrior's whole update.
        steer = new cAISkeletonWarriorSteerCtrl(body, warrior);
        // Ten waypoints in a straight line from z = -300 to z = -3000, the last one on the player.
        // The velocity set below points the same way.
        for (int i = 0; i < 10; ++i)
            steer->Waypoints.PushBack(V3D(0, 0, -300.0f * float(i + 1)));
        steer->velocity = V3D(0, 0, -700);
        // The clock is set once and no loop below advances it.
        GetWorldTimer()->SetTime(10.0f);
    }
    // Every timer run out, so the step makes each of its queries.
    void Arm() {
        steer->fWaypointTimer = 1.0f;
        steer->fHitCheckTimer = 1.0f;
        // Started again from zero, so these times cannot build up over thousands of iterations.
        steer->fTwisterTime = 0.0f;
        steer->fBlockedTime = 0.0f;
        // A step at 700 units a second covers about 11.7 units. Without this the body would reach
        // the first waypoint after some 26 iterations and the work would change.
        body->SetPosition(V3D());
    }
};

Yard& Y() {
    static Yard* y = new Yard;
    return *y;
}

// Remembers the last walking character it is handed, which gives the plain loop a result to keep.
// Null entities and other types are passed over, so last stays null when none is met.
class cCountWalkChars : public IParamFunctor<cEntity*> {
public:
    void Call(cEntity* e) override {
        if (e && e->IsTypeHash(EntityType::WalkChar))
            last = e;
    }
    cEntity* last = nullptr;
};

void BM_TwisterStep(benchmark::State& state) {
    Yard& y = Y();
    for (auto _ : state) {
        y.Arm();
        benchmark::DoNotOptimize(y.steer->ComputeSteering(kStep));
        // The move is part of the timed step, since the floor probe and body tests belong to the
        // comparison.
        y.steer->ApplyVelocity(kStep);
    }
}

void BM_TwisterQueries(benchmark::State& state) {
    Yard& y = Y();
    // Built once outside the loop, as the body and its class stay the same.
    const PathQueryParams walk = CreatureWalkTest(y.body);
    for (auto _ : state) {
        y.Arm();
        V3D at;
        y.body->GetPosition(&at);
        V3D under, floor;
        // The player is looked up by name in both passes of a step, as the twister does.
        V3D kestrel;
        cAICharSpec::GetPlayerEntity()->GetPosition(&kestrel);
        // This probe looks under the player's position, not under the body.
        benchmark::DoNotOptimize(AIProbeFloorForEntity(y.body, kestrel, &under, 100.0f, 5000.0f));
        // Walks from the body to the third waypoint, at z = -900 as Yard fills the list. The links
        // are followed without a null check, so at least three waypoints must be in the list.
        benchmark::DoNotOptimize(
            CNodesWorld2D::CanWalkBetween(at, y.steer->Waypoints.GetFirst()->next->next->value, walk, nullptr));
        // The place one step ahead at the yard's velocity, about 11.7 units along -z.
        const V3D candidate = at + V3D(0, 0, -700.0f * kStep);
        // The body test and the area look-up need a floor point, so they run only when the probe
        // finds one.
        if (AIProbeFloorForEntity(y.body, candidate, &floor, 100.0f, 5000.0f)) {
            // Start and end are the same point, so this tests the body standing there and not a
            // stretch of the way.
            benchmark::DoNotOptimize(AILineCheckBothWaysForEntity(y.body, floor, floor, 50.0f, true, nullptr));
            benchmark::DoNotOptimize(FindTriggerAreaAt(floor));
        }
        benchmark::DoNotOptimize(cAICharSpec::GetPlayerEntity());
        // Made anew each round, so a character from the round before cannot remain in last.
        cCountWalkChars walkers;
        // The radius is 300 and the player stands 3000 away, so the player is outside the sphere.
        y.world->ForEntitiesInSphere(0x10, at, 300.0f, nullptr, &walkers, false, 0);
        benchmark::DoNotOptimize(walkers.last);
    }
}

void BM_AttackPathBlocked(benchmark::State& state) {
    Yard& y = Y();
    for (auto _ : state)
        benchmark::DoNotOptimize(cAICharDoActionEntSkeletonWarrior::IsAttackPathBlocked(y.body));
}

void BM_ThreeTraces(benchmark::State& state) {
    Yard& y = Y();
    for (auto _ : state) {
        V3D at;
        y.body->GetPosition(&at);
        // 600 units along -z, towards the player.
        const V3D forward(at.x, at.y, at.z - 600.0f);
        // Three parallel lines at x offsets 0, 150 and -150, which together cover a strip 300
        // wide.
        for (float shift : {0.0f, 150.0f, -150.0f}) {
            // Declared inside the loop, so one trace's hit is not carried into the next.
            V3D point, normal;
            cEntity* hit = nullptr;
            const V3D s(shift, 0, 0);
            benchmark::DoNotOptimize(
                AITraceWithWorldFlags(false, false, y.body, 16u, at + s, forward + s, &point, &hit, true, &normal, 0));
        }
    }
}

BENCHMARK(BM_TwisterStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwisterQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttackPathBlocked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeTraces)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The defaults apply only when the user gives no arguments at all.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double step = reporter.Fastest("BM_TwisterStep"), queries = reporter.Fastest("BM_TwisterQueries");
    const double blocked = reporter.Fastest("BM_AttackPathBlocked"), traces = reporter.Fastest("BM_ThreeTraces");
    if (step > 0 && queries > 0)
        std::printf("ratio BM_TwisterStep / BM_TwisterQueries: %.2fx (target at most 1.3x)\n", step / queries);
    // Each ratio is printed only if both times are above zero, which also rules out a division by
    // zero when a filter leaves one out.
    if (blocked > 0 && traces > 0)
        std::printf("ratio BM_AttackPathBlocked / BM_ThreeTraces: %.2fx (target at most 1.2x)\n", blocked / traces);
    return 0;
}
