// Twenty floating heads' think steps beside a plain loop of the same queries:
// each head's selection test walks the group and, for every relaxed head,
// probes the floor below it and below the player and tests the line between
// (target: at most 1.3x). The floor is a plane every line meets at y = 0.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFloatingHeads.h"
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

// Compares twenty TrySelect calls with a handwritten version of the group walk, its floor probes
// and its line tests. Arena installs FloorLine as the world's line test: a line hits only if it
// starts above y = 0 and ends at or below it, so a probe from a head at y = 100 finds the floor,
// while a line between two floor points, starting at y = 0, is clear. Because of that, heads stay
// selectable, and Release must undo each selection before the next head is tried.
bool FloorLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    if (start.y > 0.0f && end.y <= 0.0f) {
        // The caller may pass no point. The hit takes the start's x and z, which is where a
        // vertical line crosses the plane.
        if (point)
            *point = V3D(start.x, 0.0f, start.z);
        return true;
    }
    // On a miss the point is the line's far end, so a caller that ignores the result still gets a
    // defined position.
    if (point)
        *point = end;
    return false;
}

struct Arena {
    enum { HEADS = 20 };
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    std::vector<cAIFloatingHeads*> heads;
    // The heads in the order the team lists them, which is the order a selection test walks.
    std::vector<cAIFloatingHeads*> group;

    Arena() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        // The hook is global and is set before the first head exists, so all line tests in the run
        // see the same plane.
        SetWorldLine3DTestHook(&FloorLine);
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* c = RegisterActClass("BenchHead");
        c->DefAction = c->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("FloatingHeads");
        for (const char* p : {"TimePlayerInPlaceToCatch", "MinTimeBetwCreateHead", "MaxTimeBetwCreateHead"})
            cAIBehavParamManager::GetInstance()->SetBehavParamValue("FloatingHeads", p, 0.0f, -1.0f, 1000.0f);
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 100, 0, EntityType::WalkChar));
        for (int i = 0; i < HEADS; ++i) {
            const std::string n = "Head" + std::to_string(i);
            // x runs from -600 to 540 in steps of 60 while z cycles through 800, 850, 900 and 950,
            // so the heads differ in their distance from the player.
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(n.c_str(), float(i * 60 - 600), 100, 800 + float(i % 4) * 50, EntityType::WalkChar));
            w->SetActClass("BenchHead");
            auto* head = new cAIFloatingHeads(w, nullptr, "FloatingHeads");
            w->SetAIChar(head);
            head->OnActivate();
            cAITeamList::GetInstance()->AddMember("FloatingHeads", "ENEMIES", n.c_str());
            heads.push_back(head);
        }
        // A static count, set after the OnActivate calls so that it is 1 whatever they did to it.
        cAIFloatingHeads::ActiveHeads = 1;
        cAIEntityList members;
        cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", cAIFloatingHeads::kKind, &members, false);
        // The cast relies on the kKind filter in the query above, which must let through floating
        // heads only.
        for (cAI* ai : members.ais)
            group.push_back(static_cast<cAIFloatingHeads*>(ai));
    }
};

Arena& A() {
    static Arena* arena = new Arena;
    return *arena;
}

// The one head a test picks goes back to wandering, so every head tests again.
void Release(cAIFloatingHeads* h) {
    if (!h->selected)
        return;
    // A selection shows in the head's own flag, the class-wide HeadSelected and the steering mode.
    // All three go back together, or the next TrySelect would start from a different state.
    h->selected = false;
    cAIFloatingHeads::HeadSelected = false;
    h->GetSteerCtrl()->mode = cAIFloatingHeadsSteerCtrl::WANDER_PLAYER;
}

void BM_HeadsThink20(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (cAIFloatingHeads* h : a.heads) {
            // Selecting and releasing happen within one head's turn, so a pick by one head cannot
            // block the next in the list.
            h->TrySelect();
            benchmark::DoNotOptimize(h->selected);
            Release(h);
        }
}

// The same walk of the group and the same floor probes and line tests, made directly.
void BM_HeadsQueries20(benchmark::State& state) {
    Arena& a = A();
    V3D target;
    a.player->GetPosition(&target);
    for (auto _ : state)
        for (size_t i = 0; i < a.heads.size(); ++i) {
            // Starts afresh for each head, so twenty heads walking a group of twenty make 400
            // visits a pass.
            cAIFloatingHeads* best = nullptr;
            float bestSq = 0.0f;
            for (cAIFloatingHeads* h : a.group) {
                cEntity* e = h->GetEntity();
                V3D at;
                e->GetPosition(&at);
                // Squared distances are enough, as they are only compared with each other.
                const float d = (at - target).LengthSq();
                // Once a head has passed, one no nearer is dropped before the costly queries. For
                // distances 1000, 900 and 950 in group order, the first two are probed and the
                // third is skipped, so the amount of work depends on that order.
                if (best && !(d < bestSq))
                    continue;
                V3D mine, theirs, hitPoint;
                sWorldLineHit hit{};
                const float raise = static_cast<cWalkCharEntity*>(e)->GetBodyHeight();
                // Short-circuiting matters to the cost: the player's floor is probed only if the
                // head's own was found, and the line is tested only with both points known. A hit
                // on that line means the way is blocked.
                if (AIProbeFloorForEntity(e, at, &mine, raise, 5000.0f) &&
                    AIProbeFloorForEntity(e, target, &theirs, raise, 5000.0f) &&
                    !AILineCheckForEntity(e, mine, theirs, &hitPoint, &hit)) {
                    best = h;
                    bestSq = d;
                }
            }
            benchmark::DoNotOptimize(best);
        }
}

BENCHMARK(BM_HeadsThink20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadsQueries20)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The defaults apply only to a run without arguments; interleaving mixes the repetitions of
    // the two benchmarks, so slow drift of the machine falls on both.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double think = reporter.Fastest("BM_HeadsThink20"), queries = reporter.Fastest("BM_HeadsQueries20");
    // Either figure can be missing if the command line filters a benchmark out, and then no ratio
    // is printed.
    if (think > 0 && queries > 0)
        std::printf("ratio BM_HeadsThink20 / BM_HeadsQueries20: %.2fx (target at most 1.3x)\n", think / queries);
    return 0;
}
