// One frame of 64 live light effects, each with two keys and flicker, against
// setting the same light values (enable, range, colour and intensity) on 64
// light models directly. Target: at most 1.5x.
#include "Engine3d/Engine/ModeloHandle.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectLight.h"
#include "Fx/Engine/Effects/EffectTypes.h"

#include "RatioReporter.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLights = 64;

std::vector<Effects::CEffectBase*> g_effects;
std::vector<std::unique_ptr<CModeloHandle>> g_models;

void Setup() {
    RegisterMemoryModel(Effects::kLightModelFile, {{"DC_Root", M4D()}, {"Light", M4D()}});
    sRegisteredModelExtras light;
    light.lights.resize(1);
    light.lights[0].node = "Light";
    RegisterMemoryModelExtras(Effects::kLightModelFile, light);
    RegisterEffectTypes();
    CEffectSystem* fx = CEffectSystem::CreateInstance();
    fx->Reset();
    fx->InitEffect("EFFECT_LIGHT", kLights, "");
    for (int i = 0; i < kLights; ++i) {
        const std::string name = "light" + std::to_string(i);
        fx->BeginEffect("EFFECT_LIGHT", name.c_str(), nullptr);
        fx->EffectSet("EFFECT_LIGHT", name.c_str(),
                      "ValueRamp 2 0,[100,1,0,(1,0.5,0.2)] 1000,[600,1.2,0,(1,0.6,0.24)]");
        fx->EffectSet("EFFECT_LIGHT", name.c_str(), "RandomInt 0.7,1.0,0.08");
        g_effects.push_back(fx->FindByName(name.c_str()));
        g_models.emplace_back(new CModeloHandle(Effects::kLightModelFile));
    }
}

void BM_LightEffects(benchmark::State& state) {
    for (auto _ : state)
        for (Effects::CEffectBase* e : g_effects)
            benchmark::DoNotOptimize(e->Step(0.016f));
}
BENCHMARK(BM_LightEffects);

void BM_DirectLights(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        const float colour[3] = {1, 0.5f + t * 1e-4f, 0.2f};
        for (auto& m : g_models) {
            m->EnableLight(0, true);
            m->SetLightRange(0, 20, 100 + t);
            m->SetLightColor(0, colour, 1.0f);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectLights);

} // namespace

int main(int argc, char** argv) {
    Setup();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double effects = reporter.Fastest("BM_LightEffects"), direct = reporter.Fastest("BM_DirectLights");
    if (effects > 0 && direct > 0)
        std::printf("light effects / direct light values: %.3f (at most 1.5)\n", effects / direct);
    g_effects.clear();
    g_models.clear();
    CEffectSystem::DestroyInstance();
    ClearMemoryModels();
    benchmark::Shutdown();
    return 0;
}
