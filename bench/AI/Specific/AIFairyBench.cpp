// One think of 16 fairies choosing among 50 enemies (FindBestTarget with
// its ratings) beside a plain loop over the same enemies computing the same
// distance scores (target: at most 2×).
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIFairy.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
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

// Measures how long sixteen fairies take to pick a target with FindBestTarget, and how long a bare
// scoring loop takes over the same fairies and enemies. Both benchmarks share one Level, built on
// the first call of TheLevel(), and neither moves an entity, so positions hold for the whole run.
// The bare loop depends on that, since it copies the enemy positions before timing starts. main
// then prints the time of one pass and the ratio of the two.
struct Level {
    enum { ENEMIES = 50, FAIRIES = 16 };
    cWorld* world;
    std::vector<cAIEnemy*> enemies;
    std::vector<cAIFairySteerCtrl*> fairies;

    Level() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        for (const char* n : {"Ogre", "Fairy"}) {
            cActClass* c = RegisterActClass(n);
            c->DefAction = c->CreateAction("Relax");
        }
        cEntity* player = world->CreateEntity("Kestrel", 0, 0, 0, EntityType::WalkChar);
        // Runs while the player is the only entity, so no enemy or fairy is stepped before the
        // measurements.
        world->Update(1.0f / 60.0f);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Ogres");
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("Ogres", "TimeToSetCrazyByFairy", 2.0f, 0, 100);
        for (int i = 0; i < ENEMIES; ++i) {
            const std::string name = "E" + std::to_string(i);
            // Ten columns 300 apart and five rows 400 apart, starting at z = 500: i = 49 stands at
            // (2700, 0, 2100).
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), float((i % 10) * 300), 0, float(500 + (i / 10) * 400),
                                    EntityType::WalkChar));
            w->SetActClass("Ogre");
            w->SetLife(100);
            auto* ai = new cAIEnemy(w, nullptr, "Ogres");
            w->SetAIChar(ai);
            cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", name.c_str());
            enemies.push_back(ai);
        }
        for (int i = 0; i < FAIRIES; ++i) {
            const std::string name = "LilFairy" + std::to_string(i);
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), float(i * 100), 100, 0, EntityType::WalkChar));
            w->SetActClass("Fairy");
            auto* f = new cAIFairy(w, nullptr, "Fairy");
            w->SetAIChar(f);
            f->SetOwner(player);
            // Only the steering controls are kept, because both benchmarks reach the fairies
            // through them.
            fairies.push_back(f->Steering());
        }
    }
    ~Level() {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        cAIStatisticsManager::Destroy();
        delete world;
        // Comes after the delete so that the current world is not left pointing at freed memory.
        SetWorld(nullptr);
        ReleaseAITeamList();
        cAIBehavParamManager::Destroy();
        WorldServices().playerIndex = nullptr;
    }
};

Level& TheLevel() {
    // A static object, not a pointer, so the destructor above does run, after main has returned.
    static Level level;
    return level;
}

void BM_FairiesFindBestTarget(benchmark::State& state) {
    Level& level = TheLevel();
    for (auto _ : state) {
        int found = 0;
        for (cAIFairySteerCtrl* f : level.fairies) {
            int status = 0;
            // The comparison adds 1 for a fairy that found a target and 0 otherwise; the status is
            // required by the call but not read here.
            found += f->FindBestTarget(false, &status) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
}

void BM_PlainDistanceScores(benchmark::State& state) {
    Level& level = TheLevel();
    std::vector<V3D> at;
    for (cAIEnemy* e : level.enemies) {
        V3D p;
        e->GetEntity()->GetPosition(&p);
        // Read once, outside the timed loop, so a pass pays for each fairy's position but not for
        // the fifty enemies'.
        at.push_back(p);
    }
    cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
    for (auto _ : state) {
        int found = 0;
        for (cAIFairySteerCtrl* f : level.fairies) {
            V3D self;
            f->GetMovedEntity()->GetPosition(&self);
            const float maxDist = 5000.0f;
            int best = -1;
            float bestScore = 0.0f;
            for (size_t i = 0; i < at.size(); ++i) {
                const float d = (at[i] - self).Length();
                // Nearer enemies score higher: at 1000 units the distance part is 5, at 5000 it is
                // 1, and beyond that -1000 outweighs any modest weight. In this layout distances
                // run from about 510 to 3422, so the division never meets 0 and the penalty is not
                // reached. The weight is looked up for each pair, 800 times a pass.
                const float score = (d > maxDist ? -1000.0f : maxDist / d) + float(table->GetWeight(level.enemies[i]));
                // A score of 0 or less is never chosen, and on a tie the earlier enemy stays.
                if (score > 0.0f && (best < 0 || score > bestScore)) {
                    best = int(i);
                    bestScore = score;
                }
            }
            found += best >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_FairiesFindBestTarget)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDistanceScores)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    // Given any argument of its own, the program leaves the repetition count to the command line.
    if (argc == 1)
        args.push_back(repetitions);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double think = reporter.Fastest("BM_FairiesFindBestTarget");
    const double loop = reporter.Fastest("BM_PlainDistanceScores");
    // The reporter's figure is in seconds, hence the factor 1e6; it covers all sixteen fairies,
    // not one.
    if (think > 0)
        std::printf("time per think of 16 fairies (50 enemies): %.3f us\n", think * 1e6);
    if (think > 0 && loop > 0)
        std::printf("ratio BM_FairiesFindBestTarget / BM_PlainDistanceScores: %.2fx (target at most 2x)\n",
                    think / loop);
    return 0;
}
