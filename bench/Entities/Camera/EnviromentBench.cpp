// The environment manager's frame: a preset of 60 float properties blended
// over a source preset into their configuration variables, beside writing
// the same 60 blended values through variable pointers found once. Target:
// the manager at most 3x the plain writes.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Entities/Camera/EnviromentManager.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProperties = 60;

std::vector<std::unique_ptr<cFGvar>> g_vars;
std::vector<std::string> g_names;

void Quiet(DebugChannel, const char*, void*) {}

void BM_ApplyPreset(benchmark::State& state) {
    CEnviromentManager* env = GetEnvironmentPresetManager();
    for (auto _ : state) {
        env->fraction = 0.0f; // held below 1 by the forced blend's small steps
        env->ApplyPreset("Target");
    }
}

void BM_PointerWrites(benchmark::State& state) {
    std::vector<cFGvar*> vars;
    for (const std::string& n : g_names)
        vars.push_back(static_cast<cFGvar*>(FindGvar(n.c_str())));
    float fraction = 0.0f;
    for (auto _ : state) {
        fraction += 1e-7f;
        for (int i = 0; i < kProperties; ++i) {
            const float s = float(i), v = float(i) * 2.0f;
            vars[size_t(i)]->SetValue((1.0f - fraction) * s + fraction * v);
        }
        benchmark::ClobberMemory();
    }
}

// Shared machines are noisy: each runs several times and the ratio uses the fastest runs.
BENCHMARK(BM_PointerWrites)->Repetitions(QuickCount(5));
BENCHMARK(BM_ApplyPreset)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    benchmark::Initialize(&argc, argv);
    cWorld* world = new cWorld;
    SetWorld(world);
    CEnviromentManager* env = GetEnvironmentPresetManager();
    env->Initialize();
    CEnviromentPreset* source = env->CreatePreset("Source", false);
    CEnviromentPreset* target = env->CreatePreset("Target", false);
    for (int i = 0; i < kProperties; ++i) {
        g_names.push_back("BenchEnv" + std::to_string(i));
        g_vars.push_back(std::make_unique<cFGvar>(g_names.back().c_str(), 0.0f, GV_OWNED, "bench"));
        source->AddProperty(g_names.back().c_str(), EP_FLOAT, float(i));
        target->AddProperty(g_names.back().c_str(), EP_FLOAT, float(i) * 2.0f);
    }
    // A forced blend from Source to Target that each frame advances a little.
    env->SetPreset("Source", 0.0f);
    env->SetPreset("Target", 1e6f);
    world->GetTimer().Update(0.016f);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double apply = reporter.Fastest("BM_ApplyPreset");
    const double plain = reporter.Fastest("BM_PointerWrites");
    if (apply > 0 && plain > 0) {
        std::printf("ApplyPreset of %d properties: %.3f us per frame\n", kProperties, apply * 1e6);
        std::printf("ratio BM_ApplyPreset / BM_PointerWrites: %.2fx (target at most 3x)\n", apply / plain);
    }
    DeleteEnvironmentPresetManager();
    g_vars.clear();
    delete world;
    SetWorld(nullptr);
    return 0;
}
