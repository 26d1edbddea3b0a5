// NotifySound reaching 100 enemies in 10 teams of "ENEMIES", each radius
// read from its behaviour's section, beside a plain loop over the same AIs
// making the same look-ups, distance tests and event calls.
#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIHearing.h"
#include "AI/Generic/AITeam.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int g_heard = 0;

class HearingAI : public cAI {
public:
    HearingAI(cEntity* e, const char* behaviour) : cAI(e, nullptr, behaviour) {}
    bool OnChildEvent(int event, cAIComponent*) override {
        g_heard += event == EVENT_SOUND;
        return true;
    }
};

struct Level {
    enum { TEAMS = 10, PER_TEAM = 10 };
    cWorld* world;
    std::vector<HearingAI*> ais;

    Level() : world(new cWorld) {
        SetWorld(world);
        for (int t = 0; t < TEAMS; ++t) {
            const std::string behaviour = "Kind" + std::to_string(t % 5);
            cAIBehaviourManager::GetInstance()->CreateAIBehav(behaviour.c_str());
            cAIBehavParamManager::GetInstance()->SetBehavParamValue(behaviour.c_str(), "HearingDetectionRadius",
                                                                    500.0f + 100.0f * float(t % 5), 0, 5000);
            for (int i = 0; i < PER_TEAM; ++i) {
                const std::string name = "E" + std::to_string(t * PER_TEAM + i);
                cEntity* e = world->CreateEntity(name.c_str(), float(i * 120), 0, float(t * 120),
                                                 EntityType::WithLife);
                HearingAI* ai = new HearingAI(e, behaviour.c_str());
                e->SetAIChar(ai);
                ais.push_back(ai);
                cAITeamList::GetInstance()->AddMember(("Team" + std::to_string(t)).c_str(), "ENEMIES",
                                                      name.c_str());
            }
        }
    }
};

Level& TheLevel() {
    static Level level;
    return level;
}

void BM_NotifySound100(benchmark::State& state) {
    TheLevel();
    cAIHearingManager* h = cAIHearingManager::GetInstance();
    for (auto _ : state)
        h->NotifySoundAt(V3D(500, 0, 500), 50.0f, 0, true, "ENEMIES", 0.0f);
    benchmark::DoNotOptimize(g_heard);
}

void BM_PlainLoop100(benchmark::State& state) {
    Level& level = TheLevel();
    cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    const V3D point(500, 0, 500);
    for (auto _ : state) {
        for (HearingAI* ai : level.ais) {
            if (!ai->IsEnabled())
                continue;
            const float radius = params->GetFloat(AIBehaviourName(ai), "HearingDetectionRadius");
            if (radius <= 0.0f)
                continue;
            V3D p;
            ai->GetEntity()->GetPosition(&p);
            const V3D d = p - point;
            const float reach = radius + 50.0f;
            if (reach * reach >= d.x * d.x + d.y * d.y + d.z * d.z)
                ai->OnChildEvent(EVENT_SOUND, nullptr);
        }
    }
    benchmark::DoNotOptimize(g_heard);
}

BENCHMARK(BM_NotifySound100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop100)->Unit(benchmark::kMicrosecond);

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
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double notify = reporter.Fastest("BM_NotifySound100"), plain = reporter.Fastest("BM_PlainLoop100");
    if (notify > 0)
        std::printf("NotifySound to 100 enemies: %.2f us per notification\n", notify * 1e6);
    if (notify > 0 && plain > 0)
        std::printf("ratio BM_NotifySound100 / BM_PlainLoop100: %.2fx (target at most 2x)\n", notify / plain);
    return 0;
}
