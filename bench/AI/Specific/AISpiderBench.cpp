// The spider's web balls beside plain work: 100 flying web balls stepped
// through their timers (the missile physics, the direction angles, the
// entity trace and the physics segment test of each step) beside a plain
// loop making the same traces and segment tests (target: at most 1.3x).
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AISpiderMissile.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
const V3D kVelocity(0.0f, 0.0f, -900.0f);

V3D Start(size_t i) {
    return V3D(float(i) * 200.0f, 150.0f, 0.0f);
}

struct Arena {
    enum { WEBS = 100 };
    cWorld* world;
    std::vector<CSpiderMissile*> webs;

    Arena() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        InstallGoblinGrenadeClass();
        cActClass* s = RegisterActClass("BenchSpider");
        s->DefAction = s->CreateAction("Relax");
        // The thrower, far behind the lanes: its balls test the entities they meet.
        auto* spider = static_cast<cWalkCharEntity*>(world->CreateEntity("Spider", 0, 0, 5000, EntityType::WalkChar));
        spider->SetActClass("BenchSpider");
        for (int i = 0; i < WEBS; ++i) {
            const V3D at = Start(size_t(i));
            auto* web = static_cast<CSpiderMissile*>(
                world->CreateEntity(("Web" + std::to_string(i)).c_str(), at.x, at.y, at.z, EntityType::SpiderMissile));
            web->SetParent(spider);
            webs.push_back(web);
        }
        // Characters beside the lanes, for the trace to look at.
        for (int i = 0; i < 20; ++i) {
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(
                ("Walker" + std::to_string(i)).c_str(), float(i) * 1000.0f + 100.0f, 0, -300, EntityType::WalkChar));
            w->SetActClass("BenchSpider");
        }
    }
};

Arena& A() {
    static Arena* arena = new Arena;
    return *arena;
}

// Each iteration starts every ball where it was, so no flight ends.
void BM_SpiderWebs100(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (size_t i = 0; i < a.webs.size(); ++i) {
            CSpiderMissile* web = a.webs[i];
            web->SetPosition(Start(i));
            web->SetSphereVelocity(kVelocity);
            web->age = 0.0f;
            web->UpdateTimers(kStep);
        }
    // A ball that hit something would be deleted and step for nothing.
    for (CSpiderMissile* web : a.webs)
        if (web->IsQueuedForDeletion())
            state.SkipWithError("a web ball hit something");
}

// The same segments, traced and tested directly.
void BM_WebTraces100(benchmark::State& state) {
    Arena& a = A();
    for (auto _ : state)
        for (size_t i = 0; i < a.webs.size(); ++i) {
            CSpiderMissile* web = a.webs[i];
            const V3D p = Start(i);
            const V3D d = kVelocity.Normalized();
            const V3D from = p - d * 20.0f, to = p + kVelocity * kStep + d * 20.0f;
            V3D point, normal = d;
            cEntity* struck = nullptr;
            benchmark::DoNotOptimize(
                AITraceWithWorldFlags(true, true, web, 0xF11, from, to, &point, &struck, true, &normal, 0));
            sPhysicsLineHit hit{};
            benchmark::DoNotOptimize(WorldLine3DPhysicsTest(from, to, &point, &hit, false, 6));
            web->SetPosition(p);
        }
}

BENCHMARK(BM_SpiderWebs100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WebTraces100)->Unit(benchmark::kMicrosecond);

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
    const double webs = reporter.Fastest("BM_SpiderWebs100"), traces = reporter.Fastest("BM_WebTraces100");
    if (webs > 0 && traces > 0)
        std::printf("ratio BM_SpiderWebs100 / BM_WebTraces100: %.2fx (target at most 1.3x)\n", webs / traces);
    return 0;
}
