// The helper manager's walk of a script function over 5,000 helpers beside
// a plain loop that calls the same function through one cPy_Function with
// each helper pushed; the ratio is printed at the end.
#include "EditorInterface/EditorHelperManager.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <vector>

namespace {

const int kHelpers = 5000;

std::vector<CEditorHelper*>& Helpers() {
    static std::vector<CEditorHelper*> helpers;
    if (helpers.empty()) {
        LuaStart();
        luaL_dostring(GetLuaState(), "Bench = {} function Bench.Empty(h) end");
        CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
        char name[32];
        for (int i = 0; i < kHelpers; ++i) {
            std::snprintf(name, sizeof(name), "Helper%04d", i);
            helpers.push_back(manager->CreateHelper(name, "Torch"));
        }
        // Each helper's script object is made on its first push, outside the timing.
        manager->ProcessHelpers("Bench.Empty");
    }
    return helpers;
}

void BM_ProcessHelpers(benchmark::State& state) {
    Helpers();
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    for (auto _ : state)
        manager->ProcessHelpers("Bench.Empty");
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

void BM_PlainLoop(benchmark::State& state) {
    std::vector<CEditorHelper*>& helpers = Helpers();
    for (auto _ : state) {
        cPy_Function call;
        call.SetFunc("Bench.Empty");
        for (CEditorHelper* helper : helpers) {
            call.ClearArgs();
            call.PushObject(helper);
            call.Call(false);
        }
        call.ClearArgs();
    }
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_ProcessHelpers);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double walk = reporter.Fastest("BM_ProcessHelpers"), plain = reporter.Fastest("BM_PlainLoop");
    std::printf("ProcessHelpers / plain cPy_Function loop over %d helpers: %.2fx (target <= 1.2x)\n", kHelpers,
                plain > 0 ? walk / plain : 0.0);
    CEditorHelperManager::DeleteInstance();
    LuaClose();
    return 0;
}
