// One steering step of 200 perching crows, half of them in flight, with
// their scare scans (each crow's think and, in flight, its control's two
// updates), beside a plain loop that makes the same sphere queries and
// integrations directly (target: at most 1.5x).
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AICrowA.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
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

// Sets out 200 crows in rows, sends every second one into flight, and then times their thinking
// and steering against the same kind of work written as a plain loop. The two benchmarks share one
// flock, built on first use, and the even indices mark the flying crows in both the setup and the
// plain loop. The world itself is updated only during construction, so the timed loops drive the
// crows or their bodies directly. main runs both benchmarks and compares the fastest times.
struct Flock {
    enum { CROWS = 200 };
    cWorld* world;
    cWalkCharEntity* player;
    std::vector<cWalkCharEntity*> bodies;
    std::vector<cAICrowA*> crows;

    Flock() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        // strcmp gives 0 on a match, so "Kestrel" becomes player 0 and every other name -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("BenchCrow");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"FlyInit", "Fly", "FlyEnd", "Walk"})
            c->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("CrowA");
        // Flights long enough to stay outbound for the whole run.
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowA", "MinFlyingTime", 1000, 0, 1000);
        // Equal to the minimum, so the range of flying times holds a single value.
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowA", "MaxFlyingTime", 1000, 0, 1000);
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < CROWS; ++i) {
            const std::string name = "Crow" + std::to_string(i);
            // Rows of 20, spaced 300 apart: crow 45 is column 5 of row 2, at x 3500, z 600. The
            // spacing keeps other crows' positions outside the plain loop's query radius of 200.
            const float x = float((i % 20) * 300 + 2000), z = float((i / 20) * 300);
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name.c_str(), x, 0, z, EntityType::WalkChar));
            w->SetActClass("BenchCrow");
            auto* ai = new cAICrowA(w, nullptr, "CrowA");
            w->SetAIChar(ai);
            bodies.push_back(w);
            crows.push_back(ai);
        }
        world->Update(1.0f / 60.0f);
        // Half of them take off from the player brought near, who then leaves.
        for (int i = 0; i < CROWS; i += 2) {
            V3D p;
            bodies[size_t(i)]->GetPosition(&p);
            // The player has to be moved before TakeOff, so that every crow leaves with him 100
            // away.
            player->SetPosition(p + V3D(0, 0, 100));
            crows[size_t(i)]->TakeOff();
        }
        // The nearest starting place, (2000, 0, 0), is about 8600 from here, far beyond the 500
        // tested in the plain loop.
        player->SetPosition(V3D(-5000, 0, -5000));
        world->Update(1.0f / 60.0f);
    }
};

Flock& F() {
    // Kept by a pointer that is never deleted, so the flock outlives both benchmarks and is not
    // torn down at exit.
    static Flock* flock = new Flock;
    return *flock;
}

constexpr float kStep = 1.0f / 60.0f;

void BM_CrowStep200(benchmark::State& state) {
    Flock& f = F();
    for (auto _ : state)
        for (cAICrowA* crow : f.crows) {
            benchmark::DoNotOptimize(crow->Think(kStep));
            // A crow without a steering control gets only its think, which is how the perched ones
            // stay cheaper.
            if (cAICrowASteerCtrl* c = crow->GetSteeringControl()) {
                // Written again before every Integrate, so the timer cannot drift and each
                // iteration measures the same phase of flight.
                c->flightTimer = 0.6f; // past the take-off burst
                c->Integrate(kStep);
                c->ApplyVelocity(kStep);
            }
        }
}

// Gives the sphere query a native function to call that does nothing, so the query's own cost is
// measured.
void NoCallback(cAbstractFile*) {}

// The sphere queries and integrations of one step, made directly.
void BM_Queries200(benchmark::State& state) {
    Flock& f = F();
    cPy_Function handle;
    handle.SetNative(&NoCallback);
    // Carried from one iteration to the next, so the steering below converges instead of starting
    // over.
    std::vector<V3D> velocity(f.bodies.size());
    for (auto _ : state)
        for (size_t i = 0; i < f.bodies.size(); ++i) {
            V3D p, q;
            f.bodies[i]->GetPosition(&p);
            f.player->GetPosition(&q);
            // Squared lengths avoid a square root. The result is unused, and DoNotOptimize keeps
            // the compiler from removing the test.
            benchmark::DoNotOptimize((p - q).LengthSq() < 500.0f * 500.0f);
            benchmark::DoNotOptimize(f.world->CallForEntitiesInSphere(16, p, 200.0f, &handle, true, 1));
            if (i % 2 == 0) {
                const V3D target = p + V3D(0, 400, -500);
                // The wanted velocity is 500 towards the target, about (0, 312, -390); the force
                // is its difference from the present one.
                const V3D force = (target - p).Normalized() * 500.0f - velocity[i];
                // kStep / 0.1 is one sixth, so each step closes a sixth of the gap: from rest, z
                // goes to about -65.
                velocity[i] = velocity[i] + force * (kStep / 0.1f);
                if (velocity[i].LengthSq() > 500.0f * 500.0f)
                    velocity[i] = velocity[i].Normalized() * 500.0f;
                f.bodies[i]->SetVelocity(velocity[i]);
            }
        }
}

BENCHMARK(BM_CrowStep200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Queries200)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    // Comes before anything calls F(), so the flock is built with debug output already silenced.
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Ten interleaved repetitions are the default; a caller who passes any argument has to ask for
    // them.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double step = reporter.Fastest("BM_CrowStep200"), queries = reporter.Fastest("BM_Queries200");
    // An average over flying and perched crows: 0.0004 s per iteration prints as 2 us.
    if (step > 0)
        std::printf("crow step: %.2f us per crow\n", step * 1e6 / Flock::CROWS);
    if (step > 0 && queries > 0)
        std::printf("ratio BM_CrowStep200 / BM_Queries200: %.2fx (target at most 1.5x)\n", step / queries);
    return 0;
}
