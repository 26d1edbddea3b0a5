// The mechanical monster's pull over 400 listed pieces (a quarter of them in
// reach, the held list emptied after each pull) beside a plain loop over the
// same list with the same distance test (target: at most 1.2x).
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIMechanicalM.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Entities/SteeringEntMechanicalM.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times the boss's pull against a handwritten walk over the same global list of pieces. Hall
// creates the boss at the origin and the pieces on two rings around it, one inside the reach and
// one outside, so the number of hits is known. Both loops start from the same random seed and
// empty their list of held pieces after each pass, so each iteration begins with nothing held.
constexpr int COUNT = 400;
constexpr float kReach = 1000.0f;

struct Hall {
    cWorld* world = nullptr;
    cAIMechanicalM* boss = nullptr;

    Hall() {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* m = RegisterActClass("MechanicalM");
        m->DefAction = m->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("MechanicalM");
        // The cap of 1000 is above the 400 pieces, so it does not cut a pull short. It is set
        // before the boss is created.
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("MechanicalM", "MaxNumObjToMagnet", 1000, 0, 1000);
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Mech", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("MechanicalM");
        boss = new cAIMechanicalM(w, nullptr, "MechanicalM");
        w->SetAIChar(boss);
        // Rings of pieces: every fourth one within reach.
        for (int i = 0; i < COUNT; ++i) {
            // With the height of 100, a near piece has a squared distance of 260000, under the
            // squared reach of 1000000, and a far one 9010000. That puts 100 of the 400 in reach,
            // with a wide margin on both sides.
            const float r = i % 4 == 0 ? 500.0f : 3000.0f;
            // 400 steps of 0.0157 rad add up to 6.28, about one full turn, so both rings are
            // evenly filled.
            const float a = 0.0157f * float(i);
            const std::string name = "Piece" + std::to_string(i);
            world->CreateEntity(name.c_str(), r * std::cos(a), 100.0f, r * std::sin(a),
                                EntityType::SteeringEntMechanicalM);
        }
    }
};

Hall& H() {
    // The first benchmark to run builds the hall, before its timed loop begins.
    static Hall* h = new Hall;
    return *h;
}

void BM_MagnetObjectsInRange400(benchmark::State& state) {
    Hall& h = H();
    SRand(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.boss->MagnetObjectsInRange(kReach));
        // Emptying the list is part of the timed work here and in the plain loop, so the cost
        // falls on both sides of the ratio.
        while (!h.boss->HeldPieces().IsEmpty())
            h.boss->HeldPieces().PopFront();
    }
}

// The same walk written plainly: a random start, one pass with wrapping, the
// squared distance against the squared reach, the hits appended to a list.
void BM_PlainPull400(benchmark::State& state) {
    Hall& h = H();
    SRand(7);
    CRntDList<cEntity*> held;
    cEntity* self = h.boss->GetEntity();
    for (auto _ : state) {
        CRntDList<cEntity*>& listed = SteeringEntMechanicalMList();
        const unsigned count = listed.GetCount();
        V3D at;
        self->GetPosition(&at);
        auto* node = listed.GetFirst();
        // The remainder needs a count above zero, which the pieces made by Hall provide. The list
        // has no index, so reaching the start takes up to 399 hops from the head.
        for (unsigned skip = unsigned(Rand()) % count; skip > 0; --skip)
            node = node->next;
        // Counts visits and does not look for the end of the list, so each piece is tested exactly
        // once from any start. Starting at piece 390, the walk goes to 399 and then wraps to 0
        // through 389.
        for (unsigned visited = 0; visited < count; ++visited) {
            V3D p;
            node->value->GetPosition(&p);
            const V3D d = p - at;
            // Strictly less, so a piece exactly at the reach is left out.
            if (d.x * d.x + d.y * d.y + d.z * d.z < kReach * kReach)
                held.PushBack(node->value);
            node = node->next ? node->next : listed.GetFirst();
        }
        // Using the count keeps the compiler from dropping the walk as unused work.
        benchmark::DoNotOptimize(held.GetCount());
        while (!held.IsEmpty())
            held.PopFront();
    }
}

BENCHMARK(BM_MagnetObjectsInRange400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPull400)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        // With no arguments, ten repetitions in random order give the reporter several times to
        // pick the fastest from, and spread slow spells of the machine over both loops.
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pull = reporter.Fastest("BM_MagnetObjectsInRange400"), plain = reporter.Fastest("BM_PlainPull400");
    // The ratio is above 1 when the boss's pull is slower than the plain walk.
    if (pull > 0 && plain > 0)
        std::printf("ratio BM_MagnetObjectsInRange400 / BM_PlainPull400: %.2fx (target at most 1.2x)\n", pull / plain);
    return 0;
}
