// The update of 1,000 and of 10,000 object entities (logic slots, clock,
// extrapolated interpolation and model placement) beside a plain loop over a
// std::vector doing the same slot counting, interpolation and placement
// arithmetic (target: the entities at most 2x the loop). The loop's slots
// start at random phases as the objects' do: with evenly spread phases its
// slot test would follow a pattern the branch predictor learns, which the
// objects' tests never follow.
#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const float kStep = 0.016f;
const float kSlot = 0.04f;

struct Plain {
    float countdown;
    V3D position, angles, velocity, angularVelocity;
    V3D previousPosition, previousAngles;
    V3D drawPosition, drawAngles;
    V3D modelPosition, modelRotation;
};

V3D Velocity(int i) {
    return V3D(float(i % 7) - 3.0f, 50.0f + float(i % 5), float(i % 3) - 1.0f);
}

void BM_ObjUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    cWorld* world = new cWorld;
    SetWorld(world);
    ObjEntityConfig().ActiveExtrapolation = 1;
    std::vector<cObjEntity*> objects;
    for (int i = 0; i < n; ++i) {
        const std::string name = "Obj" + std::to_string(i);
        cObjEntity* o = static_cast<cObjEntity*>(world->CreateEntity(name.c_str(), 0, 0, 0, EntityType::Obj));
        o->LoadModel("Models/Bench.m3d", 1, 1, 1, 1, 0);
        o->SetVelocity(Velocity(i));
        o->SetAngularVelocity(V3D(1, 2, 3));
        objects.push_back(o);
    }
    for (auto _ : state) {
        world->GetTimer().Update(kStep);
        for (cObjEntity* o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    ObjEntityConfig().ActiveExtrapolation = 0;
    delete world;
    SetWorld(nullptr);
}

void BM_PlainLoop(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<Plain> elements(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Plain& e = elements[size_t(i)];
        e = Plain{};
        e.countdown = kSlot * (1.0f - RandRange(0.0f, 1.0f));
        e.velocity = Velocity(i);
        e.angularVelocity = V3D(1, 2, 3);
    }
    for (auto _ : state) {
        for (Plain& e : elements) {
            e.countdown -= kStep;
            while (e.countdown <= 0.0f) {
                e.countdown += kSlot;
                e.previousPosition = e.position + kSlot * e.velocity;
                e.previousAngles = e.angles + kSlot * e.angularVelocity;
            }
            const float f = e.countdown / kSlot;
            const V3D base = e.position + kSlot * e.velocity;
            e.drawPosition = base + f * (e.previousPosition - base);
            const V3D baseAngles = e.angles + kSlot * e.angularVelocity;
            for (int k = 0; k < 3; ++k)
                e.drawAngles[k] = baseAngles[k] + f * WrapAngle(e.previousAngles[k] - baseAngles[k]);
            e.modelRotation = e.drawAngles;
            e.modelPosition = e.drawPosition;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Shared machines are noisy: each runs several times and the ratio uses the fastest runs.
BENCHMARK(BM_PlainLoop)->Arg(1000)->Arg(10000)->Repetitions(QuickCount(5));
BENCHMARK(BM_ObjUpdate)->Arg(1000)->Arg(10000)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"1000", "10000"}) {
        const double obj = reporter.Fastest(std::string("BM_ObjUpdate/") + n);
        const double plain = reporter.Fastest(std::string("BM_PlainLoop/") + n);
        if (obj > 0 && plain > 0)
            std::printf("ratio BM_ObjUpdate / BM_PlainLoop (%s): %.2fx (target at most 2x)\n", n, obj / plain);
    }
    return 0;
}
