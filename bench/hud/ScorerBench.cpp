// A HUD layer's update over 2,000 items in three levels (20 top-level items,
// 9 children each, 10 grandchildren each) whose Render does nothing, beside a
// plain loop calling Render on the same items: the layer's walk, deletion
// passes and per-frame steps against the bare calls (target at most 1.5x).
#include "RatioReporter.h"

#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// With an empty Render, the layer's time is almost entirely its own bookkeeping.
struct EmptyItem : cScorerItem {
    void Render(int) override {}
};

double g_now = 0;
// Lists each item in creation order, a parent before its children. The pointers may be used only
// until the scorer system is shut down.
std::vector<cScorerItem*> g_items;

void Quiet(DebugChannel, const char*, void*) {}

// Links the item in by hand instead of going through the layer's NewItem, so that the benchmark's
// own type can be used.
cScorerItem* Make(cScorer* layer, cScorerItem* parent, const std::string& name) {
    auto* item = new EmptyItem;
    item->layer = 0;
    item->name = name.c_str();
    item->parent = parent;
    // Pointing at the link itself treats an empty and a filled chain alike: with no siblings the
    // loop does not run and the item becomes the first, otherwise it is appended after the last.
    ScorerLink* link = parent ? &parent->firstChild : &layer->firstItem;
    while (*link)
        link = &(*link)->next;
    *link = item;
    g_items.push_back(item);
    return item;
}

// Makes 20 top items, 20 x 9 = 180 children and 180 x 10 = 1800 grandchildren, 2000 in all.
void Build(cScorer* layer) {
    for (int a = 0; a < 20; ++a) {
        cScorerItem* top = Make(layer, nullptr, "T" + std::to_string(a));
        for (int b = 0; b < 9; ++b) {
            cScorerItem* mid = Make(layer, top, "M" + std::to_string(b));
            for (int c = 0; c < 10; ++c)
                Make(layer, mid, "L" + std::to_string(c));
        }
    }
}

void BM_LayerUpdate(benchmark::State& state) {
    cScorer* layer = GetScorerLayer(0);
    for (auto _ : state) {
        // The layer reads this clock through the hook set in main, so each update sees time move
        // on.
        g_now += 0.016;
        layer->Update(0);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g_items.size()));
}

void BM_PlainRenderLoop(benchmark::State& state) {
    for (auto _ : state) {
        for (cScorerItem* item : g_items)
            item->Render(0);
        // Keeps the compiler from assuming that memory is unchanged between rounds and dropping
        // the work.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(g_items.size()));
}

BENCHMARK(BM_LayerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRenderLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    GetHudShellHooks().appTotalTime = [] { return g_now; };
    // Has to come before Build, which hangs its items on a layer of this system.
    if (!InitScorerSystem())
        return 1;
    Build(GetScorerLayer(0));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double layer = reporter.Fastest("BM_LayerUpdate"), plain = reporter.Fastest("BM_PlainRenderLoop");
    if (layer > 0 && plain > 0)
        std::printf("ratio BM_LayerUpdate / BM_PlainRenderLoop: %.2fx (target at most 1.5x)\n", layer / plain);
    // Runs after all benchmarks, since the plain loop still uses the items through g_items.
    ShutdownScorerSystem();
    return 0;
}
