// Value modifiers and scheduled calls beside the work they wrap.
//
// One container update of 1,000 running modifiers, each animating one number
// member of its own target, beside a plain loop that evaluates the same
// curve and writes the same member through AccessFloat (target: at most
// 1.5x). Running 1,000 due scheduled calls beside 1,000 direct calls of the
// same script function through one cPy_Function (target: at most 1.2x).
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/ValueModifier.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kCount = 1000;

class cFader : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cFader);

public:
    cFader() { SetScriptClass(GetScriptClass()); }
    float m_alpha = 0;
};

SCRIPT_CLASS_DEFINE(cFader, "cBaseScriptType") {
    SCRIPT_FIELD("Alpha", SCRIPT_KIND_FLOAT, m_alpha);
}

// Modifiers that never finish (their clock moves by a tiny step against a long FinalTime).
void BM_ContainerUpdate(benchmark::State& state) {
    std::vector<std::unique_ptr<cFader>> targets;
    cValueModifierContainer container;
    for (int i = 0; i < kCount; ++i) {
        targets.emplace_back(new cFader);
        cValueModifier* m = container.New();
        m->m_finalTime = 1e9f;
        m->m_values.Resize(1);
        m->m_values.GetItem(0)->SetValue(targets.back().get(), "Alpha");
        m->m_values.GetItem(0)->m_final[0] = 1.0f;
    }
    float now = 0.0f;
    container.Update();
    for (auto _ : state) {
        now += 1.0f;
        container.SetTime(cValueModifierContainer::TIME_WORLD, now);
        container.Update();
    }
    benchmark::DoNotOptimize(targets[0]->m_alpha);
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_PlainCurveLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<cFader>> targets;
    for (int i = 0; i < kCount; ++i)
        targets.emplace_back(new cFader);
    float now = 0.0f;
    for (auto _ : state) {
        now += 1.0f;
        for (auto& t : targets) {
            const float f = EvalModifierCurve(now / 1e9f, "s");
            double v = 0.0 + (1.0 - 0.0) * f;
            ScriptAccessFloat(t.get(), "Alpha", &v, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Machine() {
    if (!GetLuaState()) {
        LuaStart();
        luaL_dostring(GetLuaState(), "Bench = {n = 0} function Bench.Fn(a) Bench.n = Bench.n + a end\n");
    }
}

void BM_ScheduledCalls(benchmark::State& state) {
    Machine();
    cScheduledFuncStack stack;
    sArgCollection args{};
    cScriptArgsWriter(&args).WriteFloat(1.0f);
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            stack.Add(0.0f, "Bench.Fn", &args, "bench", 0.0f);
        // Only the run is timed (pausing the timer costs more than a call).
        const auto start = std::chrono::steady_clock::now();
        stack.Run(1.0f);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_DirectCalls(benchmark::State& state) {
    Machine();
    cPy_Function f;
    f.SetFunc("Bench.Fn");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCount; ++i) {
            f.PushFloat(1.0f);
            f.Call(false);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Shared machines are noisy: each runs several times and the ratios use the fastest runs.
BENCHMARK(BM_PlainCurveLoop)->Repetitions(QuickCount(5));
BENCHMARK(BM_ContainerUpdate)->Repetitions(QuickCount(5));
BENCHMARK(BM_DirectCalls)->UseManualTime()->Repetitions(QuickCount(5));
BENCHMARK(BM_ScheduledCalls)->UseManualTime()->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* measured;
        const char* reference;
        const char* target;
    } pairs[] = {{"BM_ContainerUpdate", "BM_PlainCurveLoop", " (target at most 1.5x)"},
                 {"BM_ScheduledCalls", "BM_DirectCalls", " (target at most 1.2x)"}};
    for (const Pair& p : pairs) {
        const double m = reporter.Fastest(p.measured), r = reporter.Fastest(p.reference);
        if (m > 0 && r > 0)
            std::printf("ratio %s / %s: %.2fx%s\n", p.measured, p.reference, m / r, p.target);
    }
    return 0;
}
