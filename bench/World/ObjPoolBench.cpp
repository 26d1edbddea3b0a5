// One object-pool update with 256 elements in flight beside a plain loop
// doing the same fixed step and placement over a std::vector (target: the
// pool at most 1.5x the loop).
#include "World/ObjPool.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <vector>

namespace {

const int kElements = 256;

struct Plain {
    V3D position, rotation, velocity, angularVelocity;
    float timeLeft;
    V3D modelPosition, modelRotation;
};

V3D Velocity(int i) {
    return V3D(float(i % 7) - 3.0f, 50.0f + float(i % 5), float(i % 3) - 1.0f);
}

void BM_PoolUpdate(benchmark::State& state) {
    cWorld* world = new cWorld;
    SetWorld(world);
    cObjPool* pool = world->GetObjectPool("Models/Debris/Rock.m3d");
    pool->maxDistanceSq = 0.0f;
    pool->gravity = 980.0f;
    pool->drag = 0.0f; // a drag would decay velocities into denormals over a long run
    for (int i = 0; i < kElements; ++i) {
        cObjElement* e = pool->Acquire();
        e->velocity = Velocity(i);
        e->angularVelocity = V3D(1, 2, 3);
        e->timeLeft = 1e9f;
        pool->Activate(e);
    }
    for (auto _ : state) {
        // Each call adds more than one step's time: one fixed step runs every time.
        UpdateObjectPool(pool, 0.06f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
    delete world;
    SetWorld(nullptr);
}

void BM_PlainLoop(benchmark::State& state) {
    std::vector<Plain> elements(kElements);
    for (int i = 0; i < kElements; ++i) {
        elements[size_t(i)] = Plain{};
        elements[size_t(i)].velocity = Velocity(i);
        elements[size_t(i)].angularVelocity = V3D(1, 2, 3);
        elements[size_t(i)].timeLeft = 1e9f;
    }
    const float h = 0.05f, gravity = 980.0f, drag = 0.0f;
    float accumulator = 0.0f;
    for (auto _ : state) {
        accumulator += 0.06f;
        if (accumulator > 0.1f)
            accumulator = 0.1f;
        accumulator -= h;
        for (Plain& e : elements) {
            // The same life rule: a spent element would leave the flight.
            e.timeLeft -= h;
            if (e.timeLeft <= 0.0f)
                continue;
            const V3D target = e.position + h * e.velocity;
            e.rotation = e.rotation + h * e.angularVelocity;
            e.velocity.y -= h * gravity;
            e.velocity = e.velocity - e.velocity * (h * drag);
            e.position = target;
        }
        for (Plain& e : elements) {
            e.modelPosition = e.position + accumulator * e.velocity;
            e.modelRotation = e.rotation + accumulator * e.angularVelocity;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

// Shared machines are noisy: each runs several times and the ratio uses the fastest runs.
BENCHMARK(BM_PlainLoop)->Repetitions(QuickCount(5));
BENCHMARK(BM_PoolUpdate)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pool = reporter.Fastest("BM_PoolUpdate");
    const double plain = reporter.Fastest("BM_PlainLoop");
    if (pool > 0 && plain > 0)
        std::printf("ratio BM_PoolUpdate / BM_PlainLoop: %.2fx (target at most 1.5x)\n", pool / plain);
    return 0;
}
