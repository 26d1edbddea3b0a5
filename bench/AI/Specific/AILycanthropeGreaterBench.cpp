// Twelve greater lycanthropes circling the player, one AI step each (the
// pack's surround test, answered once per 0.1 s, and a strafe choice with
// FindFreeDirection at 200) beside a plain loop making the same queries: one
// hull of twelve points with the player's four probes, then each one's side
// probes (target: at most 1.5x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AILycanthropeGreater.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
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
#include <string>
#include <vector>

namespace {

// Places twelve lycanthropes in a ring around the player and keeps each one beside its chase
// state, at the same index in two vectors. The step benchmark asks each for the surround answer
// and a side; the query benchmark builds the hull and the side probes itself. Both move the world
// clock forward once per iteration through Tick, so the pack's shared answer has to be worked out
// again each time. The clock value lives in the shared object, so it keeps rising when the
// benchmarks are interleaved.
struct Pack {
    enum { COUNT = 12 };
    cWorld* world;
    cWalkCharEntity* player = nullptr;
    std::vector<cAILycanthropeGreater*> lycans;
    std::vector<cAICharStChaseLycanthropeGreater*> chases;
    float now = 1.0f;

    Pack() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallEnemyStateRows();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        cActClass* c = RegisterActClass("LycanthropeGreater");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "Run", "RelaxCombat", "RelaxCombat0", "RelaxCombat1"})
            c->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("LycanthropeGreater");
        // A big group: every choice asks for a free side.
        cAIAttackParamsTable::GetInstance()->SetParams("LycanthropeGreater", 3, 1, 3, 4, 1.0f);
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        for (int i = 0; i < COUNT; ++i) {
            // Twelve equal steps of 30 degrees on a circle of radius 700. Index 3 gives a quarter
            // turn, which is the point (700, 0, 0).
            const float a = 6.2831853f * float(i) / float(COUNT);
            const std::string name = "Lycan" + std::to_string(i);
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), 700.0f * std::sin(a), 0, 700.0f * std::cos(a), EntityType::WalkChar));
            w->SetActClass("LycanthropeGreater");
            auto* ai = new cAILycanthropeGreater(w, nullptr, "LycanthropeGreater");
            w->SetAIChar(ai);
            cAITeamList::GetInstance()->AddMember("LycanthropeGreater", "ENEMIES", name.c_str());
            ai->SetEnable(true);
            ai->StartChase();
            lycans.push_back(ai);
            // A failed cast is stored as null and not skipped, which keeps chases[i] paired with
            // lycans[i]. Both loops therefore test the pointer before using it.
            chases.push_back(dynamic_cast<cAICharStChaseLycanthropeGreater*>(ai->GetStateController()->GetState()));
        }
    }
    // The next 0.1 s of world time: the pack's answer is due again.
    void Tick() {
        // Slightly more than the 0.1 s interval, so the step does not land exactly on its edge.
        now += 0.1001f;
        GetWorldTimer()->SetTime(now);
    }
};

Pack& P() {
    static Pack* pack = new Pack;
    return *pack;
}

void BM_PackStep12(benchmark::State& state) {
    Pack& p = P();
    for (auto _ : state) {
        // One tick for the whole pack: the first call below renews the surround answer, and the
        // other eleven in this iteration reuse it.
        p.Tick();
        for (size_t i = 0; i < p.lycans.size(); ++i) {
            benchmark::DoNotOptimize(cAILycanthropeGreater::IsPlayerSurrounded());
            if (p.chases[i])
                p.chases[i]->ChooseSide();
        }
    }
}

// The same queries made directly: twelve positions and four probes into one
// hull with its inside test, then each one's side probes at 200.
void BM_PackQueries12(benchmark::State& state) {
    Pack& p = P();
    // Alternates between 2 and 1 after each probe, so both sides are tried equally often. It lives
    // outside the timed loop and carries over from one iteration to the next.
    int side = 2;
    for (auto _ : state) {
        p.Tick();
        std::vector<V3D> points;
        for (cAILycanthropeGreater* l : p.lycans) {
            V3D at;
            l->GetEntity()->GetPosition(&at);
            points.push_back(at);
        }
        V3D k;
        p.player->GetPosition(&k);
        // The sine and cosine turn the player's yaw into four level directions at right angles. At
        // yaw 0 they are -z, -x, +x and +z. Each has length 1, so the probes below are 500 long.
        const float yaw = p.player->GetAngles().y, s = std::sin(yaw), c = std::cos(yaw);
        for (const V3D& d : {V3D(-s, 0, -c), V3D(-c, 0, s), V3D(c, 0, -s), V3D(s, 0, c)}) {
            V3D hit;
            sWorldLineHit info;
            // Only a probe that meets something adds a point, so the hull is built from 12 to 16
            // points.
            if (AILineCheckForEntity(p.player, k, k + d * 500.0f, &hit, &info))
                points.push_back(hit);
        }
        std::vector<AISegment> edges;
        // The hull is made once per iteration and not once per lycanthrope, to match the answer
        // the pack shares.
        AIConvexHullEdgesXZ(points, &edges, true);
        benchmark::DoNotOptimize(AIIsPointInsideEdges(k, edges));
        for (size_t i = 0; i < p.lycans.size(); ++i) {
            cAICharStChaseLycanthropeGreater* chase = p.chases[i];
            cWalkCharEntity* w = p.lycans[i]->GetWalkChar();
            if (!chase || !w)
                continue;
            const V3D dir = chase->GetSideDirection(side);
            V3D at, hitPoint;
            w->GetPosition(&at);
            // The body's radius is added so that the 200 is measured from its edge and not from
            // its centre.
            const V3D to = at + (w->GetRadius() + 200.0f) * dir;
            cEntity* hitEntity = nullptr;
            // The second trace runs only when the first line check meets nothing, so a blocked
            // side costs one query and a free one costs two.
            benchmark::DoNotOptimize(AILineCheckForEntity(w, at, to, &hitPoint, nullptr) ||
                                     AITraceWithWorldFlags(true, false, w, 16u, at, to, &hitPoint, &hitEntity, true,
                                                           nullptr, 0));
            side = side == 2 ? 1 : 2;
        }
    }
}

BENCHMARK(BM_PackStep12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackQueries12)->Unit(benchmark::kMicrosecond);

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
    // The count must include the two flags added above, or Initialize would not see them.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double step = reporter.Fastest("BM_PackStep12"), queries = reporter.Fastest("BM_PackQueries12");
    // Both times are per iteration of twelve animals, so they divide directly without scaling.
    if (step > 0 && queries > 0)
        std::printf("ratio BM_PackStep12 / BM_PackQueries12: %.2fx (target at most 1.5x)\n", step / queries);
    return 0;
}
