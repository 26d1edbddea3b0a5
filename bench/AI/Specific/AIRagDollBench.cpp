// The rag doll's costs beside plain forms of the same work:
// - thirty bugs' steering steps (each casting its wander ray) beside a plain
//   loop casting the same rays and summing the same forces (target: at most 1.3x);
// - twenty balls' motion steps beside a plain loop of the same sweeps: the
//   level line and the entity box query (target: at most 1.3x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIRagDoll.h"
#include "AI/Specific/AIRagDollBugs.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/LevelWorld.h"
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

// Builds one scene of bugs and balls, then times each kind of work twice over it: through the
// classes' own step and as a plain loop of the same world tests. All four loops reach the scene
// through A(), so both halves of a pair work on the same entities. The step loops put back the
// state that a step would change before every call, which keeps iterations alike. main runs them
// through one RatioReporter and divides the engine time by the plain time.
struct Arena {
    enum { BUGS = 30, BALLS = 20 };
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    std::vector<cAIRagDollBugs*> bugs;
    std::vector<CRagdollBall*> balls;

    Arena() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        InstallRagdollBallClass();
        // strcmp gives 0 on a match, so the entity named "Kestrel" is player 0 and every other
        // name yields -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* c = RegisterActClass("BenchBug");
        c->DefAction = c->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("RagDollBugs");
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        for (int i = 0; i < BUGS; ++i) {
            const std::string n = "Bug" + std::to_string(i);
            // Bug 0 stands at x = -600 and bug 29 at x = 560, all 3000 from the player along z, so
            // the direction to the player never has zero length.
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(n.c_str(), float(i * 40 - 600), 0, 3000, EntityType::WalkChar));
            w->SetActClass("BenchBug");
            auto* bug = new cAIRagDollBugs(w, nullptr, "RagDollBugs");
            w->SetAIChar(bug);
            // The loops below use GetSteerCtrl() without a null check, so each bug must have its
            // controller by the end of this setup.
            bug->OnActivate();
            bugs.push_back(bug);
        }
        for (int i = 0; i < BALLS; ++i) {
            const std::string n = "Ball" + std::to_string(i);
            // Ball 0 is at x = 0 and ball 19 at x = 7600. The two ball loops rebuild these
            // positions from the index, so a change of spacing, height or depth has to be made in
            // all three places.
            balls.push_back(static_cast<CRagdollBall*>(
                world->CreateEntity(n.c_str(), float(i * 400), 500, -4000, EntityType::RagdollBall)));
        }
    }
};

// The first call builds the arena. Benchmarks call this ahead of their timed loop, so the setup is
// not measured; the arena is never deleted and stays valid until the process ends.
Arena& A() {
    static Arena* arena = new Arena;
    return *arena;
}

constexpr float kStep = 1.0f / 30.0f;

void BM_BugSteering30(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (cAIRagDollBugs* b : a.bugs) {
            cAIRagDollBugsSteerCtrl* s = b->GetSteerCtrl();
            // Every step wanders: no state change, no attack turn.
            s->state = cAIRagDollBugsSteerCtrl::WANDER_PLAYER;
            s->timeInState = 0.0f;
            // The timer is static and shared by all bugs, so it is cleared before each bug's step
            // and not once per round.
            cAIRagDollBugs::AttackTimer = 0.0f;
            benchmark::DoNotOptimize(s->ComputeSteering(kStep));
        }
}

// The same rays and forces, made directly.
void BM_BugRays30(benchmark::State& state) {
    Arena& a = A();
    V3D target;
    // Read once, since nothing in this loop moves the player.
    a.player->GetPosition(&target);
    for (auto _ : state)
        for (cAIRagDollBugs* b : a.bugs) {
            cAIRagDollBugsSteerCtrl* s = b->GetSteerCtrl();
            V3D at;
            b->GetEntity()->GetPosition(&at);
            // Height is dropped, so the heading is level: from (0, 0, 3000) to a player at the
            // origin it is (0, 0, -1).
            const V3D flat = V3D(target.x - at.x, 0.0f, target.z - at.z).Normalized();
            // The velocity wanted at full speed minus the present one; for a bug at rest this is
            // just the heading times maxSpeed.
            const V3D seek = V3D(flat.x * s->maxSpeed - s->velocity.x, 0.0f, flat.z * s->maxSpeed - s->velocity.z);
            const V3D d = V3D(seek.x, 0.0f, seek.z).Normalized();
            const V3D start = at + V3D(0.0f, 50.0f, 0.0f);
            V3D hitPoint;
            sWorldLineHit hit{};
            // d has unit length, so the ray reaches about 100000 units.
            WorldLine3DTest(start, start + d * 99999.9f, &hitPoint, &hit, 0u);
            // The hit point goes into the result, so the compiler cannot drop the ray's outcome.
            benchmark::DoNotOptimize(d * 1000.0f + (start - hitPoint).Normalized());
        }
}

void BM_Balls20(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (size_t i = 0; i < a.balls.size(); ++i) {
            CRagdollBall* b = a.balls[i];
            // Position and velocity are set again each time because the step moves the ball;
            // otherwise later iterations would sweep other parts of the world than the plain loop
            // does.
            b->SetPosition(V3D(float(i * 400), 500, -4000));
            b->SetSphereVelocity(V3D(300, -200, 0));
            b->UpdateTimers(kStep);
        }
}

// The balls' sweeps, made directly.
void BM_BallSweeps20(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (size_t i = 0; i < a.balls.size(); ++i) {
            CRagdollBall* b = a.balls[i];
            const V3D p(float(i * 400), 500, -4000);
            // One step of a downward pull of 2000: -200 - 2000/30 gives about -266.7. The end
            // point m then lies 10 along x and about 8.9 below p.
            const V3D v(300, -200 - 2000 * kStep, 0);
            const V3D m = p + v * kStep;
            const V3D u = v.Normalized();
            V3D hitPoint;
            sPhysicsLineHit hit{};
            // The line is lengthened by 150 at both ends, so a move of about 13.4 is tested over
            // about 313.4 units.
            benchmark::DoNotOptimize(WorldLine3DPhysicsTest(p - u * 150.0f, m + u * 150.0f, &hitPoint, &hit, false, 6));
            cEntity* found = nullptr;
            benchmark::DoNotOptimize(
                a.world->FindEntitiesInBox(b, 0xF11u, m, V3D(150.0f, 150.0f, 150.0f), &found, true));
        }
}

BENCHMARK(BM_BugSteering30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BugRays30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Balls20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallSweeps20)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    // Set before the first A() call, so messages from building the scene are dropped too.
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, as args holds char pointers; they live until main returns, so the pointers
    // stay valid.
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Any argument of the user's replaces both defaults, so a run with only a filter makes no ten
    // repetitions unless asked.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The strings must match the registered function names.
    const double bugs = reporter.Fastest("BM_BugSteering30"), rays = reporter.Fastest("BM_BugRays30");
    const double balls = reporter.Fastest("BM_Balls20"), sweeps = reporter.Fastest("BM_BallSweeps20");
    if (bugs > 0 && rays > 0)
        std::printf("ratio BM_BugSteering30 / BM_BugRays30: %.2fx (target at most 1.3x)\n", bugs / rays);
    if (balls > 0 && sweeps > 0)
        std::printf("ratio BM_Balls20 / BM_BallSweeps20: %.2fx (target at most 1.3x)\n", balls / sweeps);
    return 0;
}
