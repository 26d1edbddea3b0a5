// The effect system's world step over 1,000 live effects against a plain
// loop stepping the same objects, and begin/end pairs per second.
#include "Fx/Engine/EffectSystem.h"

#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A light test type: a slot update every 0.05 s and a running sum.
class Ticking : public Effects::CEffectBase {
public:
    // The same number is passed to SetEffectTypeFactory in Start, so the two must change together.
    int GetType() const override { return 22; }
    bool Init() override {
        // A step of 1/60 s is shorter than this interval, so a slot update falls due only about
        // every third step.
        SlotTimeStep = 0.05f;
        // Without an end of life the number of live effects stays the same through a benchmark,
        // however many iterations it runs.
        LifeTime = Effects::kEffectForever;
        return true;
    }
    bool UpdateStep(float step) override {
        sum += step;
        return true;
    }
    bool UpdateFrame(float dt) override {
        sum += dt;
        return true;
    }
    void Release() override {}
    float sum = 0;
};

Effects::CEffectBase* MakeTicking() {
    return new Ticking;
}

// The literal is split because a hex escape takes every hex digit that follows it: B and e of
// Bench would otherwise be read as part of the character code.
const char* const kKey = "EFFECT_RAY\xB7" "Bench";
constexpr int kLive = 1000;

// Registers the factory, then creates, resets and fills the system. Each caller must end with
// DestroyInstance, so that the next benchmark starts from a new system.
CEffectSystem* Start(int count) {
    Effects::SetEffectTypeFactory(22, MakeTicking);
    CEffectSystem* fx = CEffectSystem::CreateInstance();
    fx->Reset();
    fx->InitEffect(kKey, count, nullptr);
    return fx;
}

void BM_UpdateAll(benchmark::State& state) {
    CEffectSystem* fx = Start(kLive);
    for (int i = 0; i < kLive; ++i)
        fx->BeginEffect(kKey, ("fx" + std::to_string(i)).c_str());
    for (auto _ : state)
        fx->UpdateAll(1.0f / 60);
    CEffectSystem::DestroyInstance();
}
BENCHMARK(BM_UpdateAll);

void BM_PlainStep(benchmark::State& state) {
    CEffectSystem* fx = Start(kLive);
    // Borrowed pointers: the system owns the effects, so the list must not be used after
    // DestroyInstance. The distinct names fx0 to fx999 let FindByName pick out each effect.
    std::vector<Effects::CEffectBase*> effects;
    for (int i = 0; i < kLive; ++i) {
        const std::string name = "fx" + std::to_string(i);
        fx->BeginEffect(kKey, name.c_str());
        effects.push_back(fx->FindByName(name.c_str()));
    }
    for (auto _ : state)
        for (Effects::CEffectBase* e : effects)
            benchmark::DoNotOptimize(e->Step(1.0f / 60));
    CEffectSystem::DestroyInstance();
}
BENCHMARK(BM_PlainStep);

void BM_BeginEnd(benchmark::State& state) {
    // Each iteration ends the effect it began, so one name and a small count are enough.
    CEffectSystem* fx = Start(4);
    for (auto _ : state) {
        fx->BeginEffect(kKey, "pair");
        fx->EndEffect(kKey, "pair");
    }
    CEffectSystem::DestroyInstance();
}
BENCHMARK(BM_BeginEnd);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double all = reporter.Fastest("BM_UpdateAll"), plain = reporter.Fastest("BM_PlainStep");
    if (all > 0 && plain > 0)
        std::printf("UpdateAll / plain Step loop over %d effects: %.3f (at most 1.3)\n", kLive, all / plain);
    const double pair = reporter.Fastest("BM_BeginEnd");
    // Fastest gives seconds per iteration, and one iteration is one pair: 0.000002 s would print
    // 500000. The test also keeps the division away from zero.
    if (pair > 0)
        std::printf("begin/end pairs per second: %.0f\n", 1.0 / pair);
    benchmark::Shutdown();
    return 0;
}
