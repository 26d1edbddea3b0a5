// One frame of 64 live light effects, each with two keys and flicker, against
// setting the same light values (enable, range, colour and intensity) on 64
// light models directly. Target: at most 1.5x. The frames measured are of
// lights past their ramp (the warm-up runs take the effects' clocks beyond
// the last key), the flicker live. The floor is the effects' own work done
// plainly: the same ramp (kept once past its last key, as the effects may)
// and flicker over one packed array of records, the same light writes, with
// no effect objects, pool or virtual calls between. A second floor does the
// same over records kept as the effects are (each as large as an effect and
// stepped through the word at its start, as one of a live list's kinds,
// what a frame reads on the same three cache lines, its light model made
// right after it): what the effects' layout costs at least.
#include "Engine3d/Engine/ModeloHandle.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectLight.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Global/Math/Random.h"

#include "RatioReporter.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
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

// One light's ramp, flicker and the values its light last got.
struct PlainLight {
    float clock = 0, from = 0, to = 0, period = 0.08f, rate = 1 / 0.08f, low = 0.7f, high = 1.0f;
    float time = 0, keyTime = 0, keyRate = 1 / 1000.0f;
    float range = 100, intensity = 1, colour[3] = {1, 0.5f, 0.2f};
    float span[5] = {500, 0.2f, 0, 0.1f, 0.04f};
    float shownRange = -1, shownIntensity = -1, shownColour[3] = {-1, -1, -1};
    // Past the last key the ramp's values stand: kept once, not worked out again.
    bool held = false;
    float heldRange = 0, heldIntensity = 0, heldColour[3] = {};
    bool on = false;
};
std::vector<PlainLight> g_plain(kLights);

void BM_PlainLightFloor(benchmark::State& state) {
    for (auto _ : state) {
        for (size_t i = 0; i < g_plain.size(); ++i) {
            PlainLight& l = g_plain[i];
            CModeloHandle* m = g_models[i].get();
            l.time += 0.016f;
            float clock = l.clock + 0.016f;
            if (clock > l.period) {
                while (clock > l.period)
                    clock -= l.period;
                l.from = l.to;
                l.to = RandRange(l.low, l.high);
            }
            l.clock = clock;
            const float f = l.from + clock * l.rate * (l.to - l.from);
            if (!l.held) {
                float t = (l.time - l.keyTime) * l.keyRate;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                const float w = (3 - 2 * t) * t * t;
                l.heldRange = l.range + w * l.span[0];
                l.heldIntensity = l.intensity + w * l.span[1];
                for (int c = 0; c < 3; ++c)
                    l.heldColour[c] = l.colour[c] + w * l.span[2 + c];
                l.held = t >= 1;
            }
            const float range = l.heldRange, k = l.heldIntensity;
            const float intensity = k < f ? k : f;
            const float* colour = l.heldColour;
            if (!l.on) {
                m->EnableLight(0, true);
                l.on = true;
            }
            if (range != l.shownRange) {
                m->SetLightRange(0, 20, range);
                l.shownRange = range;
            }
            if (intensity != l.shownIntensity || colour[0] != l.shownColour[0] || colour[1] != l.shownColour[1] ||
                colour[2] != l.shownColour[2]) {
                m->SetLightColor(0, colour, intensity);
                l.shownIntensity = intensity;
                for (int c = 0; c < 3; ++c)
                    l.shownColour[c] = colour[c];
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLightFloor);

// The same plain work over records kept as the effects keep theirs. Each is
// as large as a light effect and is one of a live list's many kinds, so its
// step is reached through the word at its start (where an effect keeps its
// type's table) and tests its life, as every effect's does. Its clock and
// life sit where the effect's frame time and life do, the rest of what a
// settled frame reads right after the effect base (the same three cache
// lines), and its own light model is made right after it, as an effect's
// pool makes them.
struct LaidOutLight {
    float clock = 0, from = 0, to = 0, period = 0.08f, rate = 1 / 0.08f;
    bool held = false, on = false;
    float shownRange = -1, shownIntensity = -1, shownColour[3] = {-1, -1, -1};
    float heldRange = 0, heldIntensity = 0, heldColour[3] = {};
    CModeloHandle* model = nullptr;
    float low = 0.7f, high = 1.0f, keyTime = 0, keyRate = 1 / 1000.0f;
    float range = 100, intensity = 1, colour[3] = {1, 0.5f, 0.2f};
    float span[5] = {500, 0.2f, 0, 0.1f, 0.04f};
};
using LaidOutStep = bool (*)(char* record, float dt);
// Where an effect keeps its frame time and its life.
size_t g_effectClock = 0, g_effectLife = 0;
constexpr size_t kEffectRest = sizeof(Effects::CEffectBase);
static_assert(kEffectRest + sizeof(LaidOutLight) <= sizeof(Effects::CEffectLight), "a record fits an effect's size");
std::vector<char*> g_laidOut;

bool StepLaidOutLight(char* block, float dt) {
    float& time = *std::launder(reinterpret_cast<float*>(block + g_effectClock));
    const float life = *std::launder(reinterpret_cast<const float*>(block + g_effectLife));
    LaidOutLight& l = *std::launder(reinterpret_cast<LaidOutLight*>(block + kEffectRest));
    time += dt;
    if (!(time < life))
        return false;
    float clock = l.clock + dt;
    if (clock > l.period) {
        while (clock > l.period)
            clock -= l.period;
        l.from = l.to;
        l.to = RandRange(l.low, l.high);
    }
    l.clock = clock;
    const float f = l.from + clock * l.rate * (l.to - l.from);
    if (!l.held) {
        float t = (time - l.keyTime) * l.keyRate;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const float w = (3 - 2 * t) * t * t;
        l.heldRange = l.range + w * l.span[0];
        l.heldIntensity = l.intensity + w * l.span[1];
        for (int c = 0; c < 3; ++c)
            l.heldColour[c] = l.colour[c] + w * l.span[2 + c];
        l.held = t >= 1;
    }
    const float range = l.heldRange, k = l.heldIntensity;
    const float intensity = k < f ? k : f;
    const float* colour = l.heldColour;
    if (!l.on) {
        l.model->EnableLight(0, true);
        l.on = true;
    }
    if (range != l.shownRange) {
        l.model->SetLightRange(0, 20, range);
        l.shownRange = range;
    }
    if (intensity != l.shownIntensity || colour[0] != l.shownColour[0] || colour[1] != l.shownColour[1] ||
        colour[2] != l.shownColour[2]) {
        l.model->SetLightColor(0, colour, intensity);
        l.shownIntensity = intensity;
        for (int c = 0; c < 3; ++c)
            l.shownColour[c] = colour[c];
    }
    return true;
}

size_t OffsetIn(const Effects::CEffectBase* e, const float* field) {
    const size_t at = size_t(reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(e));
    // Past the step's word and inside the base, as an effect keeps them.
    return at >= sizeof(LaidOutStep) && at + sizeof(float) <= kEffectRest ? at : 0;
}

// False when the effects' base has no room for the record's head.
bool SetupLaidOut() {
    const Effects::CEffectBase* e = g_effects.front();
    g_effectClock = OffsetIn(e, &e->FrameTime);
    g_effectLife = OffsetIn(e, &e->LifeTime);
    if (!g_effectClock || !g_effectLife || g_effectClock == g_effectLife)
        return false;
    for (int i = 0; i < kLights; ++i) {
        char* block = static_cast<char*>(::operator new(sizeof(Effects::CEffectLight)));
        new (block) LaidOutStep(&StepLaidOutLight);
        new (block + g_effectClock) float(0);
        new (block + g_effectLife) float(Effects::kEffectForever);
        LaidOutLight* l = new (block + kEffectRest) LaidOutLight;
        l->model = new CModeloHandle(Effects::kLightModelFile);
        g_laidOut.push_back(block);
    }
    return true;
}

void BM_LaidOutLightFloor(benchmark::State& state) {
    if (g_laidOut.empty())
        state.SkipWithError("the effects' base has no room for the records' head");
    for (auto _ : state)
        for (char* block : g_laidOut) {
            const LaidOutStep step = *std::launder(reinterpret_cast<LaidOutStep*>(block));
            benchmark::DoNotOptimize(step(block, 0.016f));
        }
}
BENCHMARK(BM_LaidOutLightFloor);

} // namespace

int main(int argc, char** argv) {
    Setup();
    SetupLaidOut();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double effects = reporter.Fastest("BM_LightEffects"), direct = reporter.Fastest("BM_DirectLights");
    const double plain = reporter.Fastest("BM_PlainLightFloor"), laidOut = reporter.Fastest("BM_LaidOutLightFloor");
    if (effects > 0 && direct > 0 && plain > 0) {
        std::printf("light effects / direct light values: %.3f (target at most 1.5; floor %.3f, the ramp and flicker "
                    "done plainly",
                    effects / direct, plain / direct);
        if (laidOut > 0)
            std::printf("; %.3f over the effects' layout", laidOut / direct);
        std::printf(")\n");
    }
    for (char* block : g_laidOut) {
        LaidOutLight* l = std::launder(reinterpret_cast<LaidOutLight*>(block + kEffectRest));
        delete l->model;
        l->~LaidOutLight();
        ::operator delete(block);
    }
    g_laidOut.clear();
    g_effects.clear();
    g_models.clear();
    CEffectSystem::DestroyInstance();
    ClearMemoryModels();
    benchmark::Shutdown();
    return 0;
}
