// The grenade controller's nearest-grenade query over 200 listed grenades,
// every other one inactive, beside a plain loop over an array of their
// positions and active flags (target: at most 1.5x). Prints the time per query.
#include "AI/AIManagers.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AIGrenadeController.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Fills the controller's list with grenades and keeps a copy of their positions and active flags
// in plain arrays, then times the same nearest search over each. Both loops take their query
// points from QueryPoint, counting from zero, so they meet the same sequence of searches. The
// arrays are written once in the constructor and only read afterwards, so they match the listed
// grenades as long as nothing moves or toggles those.
struct Field {
    enum { GRENADES = 200 };
    cWorld* world;
    std::vector<V3D> positions;
    std::vector<char> active;

    Field() : world(new cWorld) {
        SetWorld(world);
        InstallGoblinGrenadeClass();
        cAIGrenadeController* list = cAIGrenadeController::GetInstance();
        for (int i = 0; i < GRENADES; ++i) {
            // Scattered, so the nearest changes with the query point.
            const V3D at(float((i * 37) % 200) * 10.0f, float(i % 7) * 5.0f, float((i * 53) % 200) * 10.0f);
            cEntity* g = world->CreateEntity(("Grenade" + std::to_string(i)).c_str(), at.x, at.y, at.z,
                                             EntityType::GoblinGrenade);
            const bool on = i % 2 == 0;
            g->SetActive(on);
            list->AddGrenade(g);
            positions.push_back(at);
            active.push_back(on ? 1 : 0);
        }
    }
};

Field& F() {
    static Field* field = new Field;
    return *field;
}

// 41 and 37 have no common factor, so the points repeat only after 1517 queries. For k = 42 the
// point is (50, 0, 275).
V3D QueryPoint(unsigned k) { return V3D(float(k % 41) * 50.0f, 0.0f, float(k % 37) * 55.0f); }

void BM_FindNearestGrenade(benchmark::State& state) {
    // The result is dropped, but the call is needed: it fills the controller's list if this
    // benchmark happens to run first.
    F();
    const cAIGrenadeController* list = cAIGrenadeController::GetInstance();
    unsigned k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(list->FindNearestGrenade(QueryPoint(k++)));
}

// The same search over plain arrays.
void BM_PlainNearest(benchmark::State& state) {
    const Field& f = F();
    unsigned k = 0;
    for (auto _ : state) {
        const V3D point = QueryPoint(k++);
        int best = -1;
        float bestDist = 0.0f;
        for (size_t i = 0; i < f.positions.size(); ++i) {
            if (!f.active[i])
                continue;
            const float d = (f.positions[i] - point).Length();
            // A negative best means nothing has been found yet, so the first active grenade is
            // taken at any distance. The strict comparison keeps the earlier one on a tie.
            if (best < 0 || d < bestDist) {
                best = int(i);
                bestDist = d;
            }
        }
        // Without this use of the result the compiler could drop the whole search.
        benchmark::DoNotOptimize(best);
    }
}

BENCHMARK(BM_FindNearestGrenade)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PlainNearest)->Unit(benchmark::kNanosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.Fastest("BM_FindNearestGrenade"), plain = reporter.Fastest("BM_PlainNearest");
    // One iteration is one query, so seconds times 1e9 gives nanoseconds per query. This line
    // needs only the list's own result, while the ratio needs both.
    if (list > 0)
        std::printf("FindNearestGrenade over 200 listed grenades: %.0f ns per query\n", list * 1e9);
    if (list > 0 && plain > 0)
        std::printf("ratio BM_FindNearestGrenade / BM_PlainNearest: %.2fx (target at most 1.5x)\n", list / plain);
    return 0;
}
