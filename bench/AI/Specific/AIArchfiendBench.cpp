// One update of the final boss (its AI off, so the update is its rain) with
// 32 rain balls falling, each calling its hook into an empty script module,
// beside the same 32 calls made through script-function handles directly
// with the same distance tests (target: at most 1.3x).
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/ArchfiendRing.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Stages a world with a player and a boss, then times the boss's step against a handwritten loop.
// Both benchmarks share one Yard, built on first use, and lift its balls again before each step
// with the clock stopped. The handwritten loop moves positions of its own and calls the script
// function by name. That function is empty, so the figures show the cost of getting into the
// script and not of work done there.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kBalls = 32;

// A flat floor at height 0. Only a line that starts at or above it and ends below counts as a hit,
// so one ending exactly at 0 misses. The hit keeps the start's x and z, which is exact for a
// vertical fall.
bool Floor(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    if (start.y >= 0.0f && end.y < 0.0f) {
        *point = V3D(start.x, 0.0f, start.z);
        return true;
    }
    *point = end;
    return false;
}

struct Yard {
    cWorld* world;
    cWalkCharEntity* player;
    cAIArchfiend* boss;

    Yard() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        SetWorldLine3DTestHook(&Floor);
        LuaStart();
        // Needs the state that LuaStart made. All five hooks become empty functions in the
        // Archfiend table, where the direct loop's "Archfiend.RainBallUpdate" is found.
        luaL_dostring(GetLuaState(), "Archfiend = {}\n"
                                     "for _, n in ipairs({'RainBallUpdate', 'RainFallBegin', 'RainBallExplode',\n"
                                     "  'ResolvePlayerRainDamage', 'OnCreateRainBall'}) do\n"
                                     "  Archfiend[n] = function() end end\n");
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        k->Radius = 50;
        cActClass* a = RegisterActClass("Archfiend");
        a->DefAction = a->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Archfiend");
        cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
        params->SetBehavParamValue("Archfiend", "MaxRainBalls", kBalls, 0, 64);
        params->SetBehavParamValue("Archfiend", "RainBallRadius", 200, 0, 1000);
        params->SetBehavParamValue("Archfiend", "MagicCheckFrequency", 1000, 0, 1000);
        // The player stands 9000 along z while the balls are launched on a ring of 1500 around the
        // origin, at least 7500 away, so the distance test of 80 in the direct loop stays false.
        player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 0, 9000, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Archfiend01", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Archfiend");
        boss = new cAIArchfiend(w, nullptr, "Archfiend");
        w->SetAIChar(boss);
        boss->SetEnable(false);
        for (int i = 0; i < kBalls; ++i) {
            // Spreads the balls evenly: ball 8 of 32 gets a quarter turn and starts near (0, 4000,
            // 1500).
            const float a = 6.2831853f * float(i) / kBalls;
            boss->RainBall(unsigned(i))->Launch(V3D(1500 * std::cos(a), 4000, 1500 * std::sin(a)), 0.0f);
        }
    }
    // Every ball high up again, falling.
    void Refill() {
        // Puts back the height and the state but leaves x and z alone, so a ball that has landed
        // falls again in its old place.
        for (int i = 0; i < kBalls; ++i) {
            CRainBall* b = boss->RainBall(unsigned(i));
            b->position.y = 4000.0f;
            b->exploded = false;
            b->active = true;
            b->delay = 0.0f;
        }
    }
};

Yard& Y() {
    // Never deleted, so the world and its entities last until the process ends and no destructor
    // runs at exit.
    static Yard* yard = new Yard;
    return *yard;
}

void BM_BossRainUpdate32(benchmark::State& state) {
    Yard& y = Y();
    for (auto _ : state) {
        // Stopping the clock has a cost of its own; both benchmarks do it once per iteration, so
        // it weighs on them alike.
        state.PauseTiming();
        y.Refill();
        state.ResumeTiming();
        y.boss->StepAndUpdate(kStep);
    }
}

// The same hooks and distance tests, made directly.
void BM_DirectCalls32(benchmark::State& state) {
    Yard& y = Y();
    std::vector<V3D> at(kBalls);
    // Copies of the start positions, so this loop's falling leaves the boss's balls untouched.
    for (int i = 0; i < kBalls; ++i)
        at[size_t(i)] = y.boss->RainBall(unsigned(i))->start;
    for (auto _ : state) {
        state.PauseTiming();
        y.Refill();
        state.ResumeTiming();
        for (int i = 0; i < kBalls; ++i) {
            V3D& p = at[size_t(i)];
            // About 66.7 per step, so a fall from 4000 takes some 60 steps before the wrap below
            // lifts the point again.
            p.y -= 4000.0f * kStep;
            V3D q;
            // Looked up by name for every ball, so 32 lookups are part of the measured time.
            y.world->FindEntity("Kestrel")->GetPosition(&q);
            benchmark::DoNotOptimize((q - p).Length() < 80.0f);
            cPy_Function f;
            // Without a resolved function the loop would time little more than the distance tests.
            // The push order is the order of the script's arguments.
            if (f.SetFunc("Archfiend.RainBallUpdate")) {
                f.PushString("RainBall_ 1");
                f.PushFloat(p.x);
                f.PushFloat(p.y);
                f.PushFloat(p.z);
                f.PushInt(1);
                f.Call(true);
            }
            if (p.y < 0.0f)
                p.y = 4000.0f;
        }
    }
}

BENCHMARK(BM_BossRainUpdate32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectCalls32)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    // Set before the first call of Y(), so messages from building the world go to the empty sink
    // too.
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // These defaults apply only to a run without arguments; any argument drops both. Interleaving
    // mixes the repetitions of the two benchmarks, so a slow spell of the machine is less likely
    // to hit just one.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    // Initialize removes the flags it knows and lowers the count, so it gets a variable of its
    // own.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double boss = reporter.Fastest("BM_BossRainUpdate32"), direct = reporter.Fastest("BM_DirectCalls32");
    // Not divided by the ball count: this is the time of a whole update with all 32.
    if (boss > 0)
        std::printf("boss update with 32 falling rain balls: %.2f us per update\n", boss * 1e6);
    if (boss > 0 && direct > 0)
        std::printf("ratio BM_BossRainUpdate32 / BM_DirectCalls32: %.2fx (target at most 1.3x)\n", boss / direct);
    return 0;
}
