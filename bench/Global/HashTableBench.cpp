// Name lookup in CHashTable3 beside std::unordered_map<std::string, void*>.
//
// 50,000 names of the kinds the engine registers (variables, entities,
// script members) are looked up once each per pass, in shuffled order. The
// engine's tables keep 457 buckets and never rehash, which suits their few
// thousand entries; the table is measured both at 457 buckets and with a
// bucket count scaled to the names, and each is printed as a ratio of the
// standard map's time.
#include "Global/HashTable3.h"

#include <benchmark/benchmark.h>

#include "QuickRun.h"
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const int kNames = 50000;

struct Names {
    std::vector<std::string> text;  // the registered names (kept alive for the table)
    std::vector<std::string> query; // the same names, separate copies, shuffled
    Names() {
        static const char* prefixes[] = {"gv_", "Actor_", "Trophy", "AI_", "Sound/", "m_", "HUD.", "Level"};
        static const char* suffixes[] = {"", "_Torch", "Speed", ".Pos", "_Main", "Volume"};
        std::mt19937 rng(1234);
        for (int i = 0; i < kNames; ++i)
            text.push_back(std::string(prefixes[i % 8]) + std::to_string(rng() % 1000000) + "_" + std::to_string(i) +
                           suffixes[(i / 8) % 6]);
        query = text;
        std::shuffle(query.begin(), query.end(), rng);
    }
};

const Names& GetNames() {
    static Names names;
    return names;
}

void LookupCHashTable3(benchmark::State& state, uint32_t buckets) {
    const Names& names = GetNames();
    CHashTable3 table(buckets, false);
    for (size_t i = 0; i < names.text.size(); ++i)
        table.Insert(names.text[i].c_str(), table.Hash(names.text[i].c_str()), reinterpret_cast<void*>(i + 1));
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (const std::string& q : names.query) {
            void* value = nullptr;
            table.Lookup(q.c_str(), &value);
            sum += reinterpret_cast<uintptr_t>(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_CHashTable3_457(benchmark::State& state) {
    LookupCHashTable3(state, 457);
}
void BM_CHashTable3_Scaled(benchmark::State& state) {
    LookupCHashTable3(state, 65521);
}

void BM_UnorderedMap(benchmark::State& state) {
    const Names& names = GetNames();
    std::unordered_map<std::string, void*> map;
    for (size_t i = 0; i < names.text.size(); ++i)
        map.emplace(names.text[i], reinterpret_cast<void*>(i + 1));
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (const std::string& q : names.query) {
            auto it = map.find(q);
            sum += it == map.end() ? 0 : reinterpret_cast<uintptr_t>(it->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

// Shared machines are noisy: every benchmark runs several times and the
// ratio uses each one's fastest run.
BENCHMARK(BM_UnorderedMap)->Repetitions(QuickCount(7));
BENCHMARK(BM_CHashTable3_457)->Repetitions(QuickCount(3));
BENCHMARK(BM_CHashTable3_Scaled)->Repetitions(QuickCount(7));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto reference = reporter.fastest.find("BM_UnorderedMap");
    if (reference == reporter.fastest.end() || reference->second <= 0)
        return 0;
    for (const char* name : {"BM_CHashTable3_Scaled", "BM_CHashTable3_457"}) {
        auto it = reporter.fastest.find(name);
        if (it != reporter.fastest.end())
            std::printf("ratio %s / std::unordered_map: %.2fx (fastest runs, target 1.5x)\n", name,
                        it->second / reference->second);
    }
    return 0;
}
