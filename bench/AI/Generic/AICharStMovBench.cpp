// 50 guards re-planning on the crypt's committed floor graph: each step
// every guard's re-plan timer fires, its movement state runs the re-plan
// with the avoidance among the others, makes its path afresh and checks its
// way on. Beside it the
// same guards with the avoidance answered "nothing in the way" (stopped
// movement, which skips it). Boxes stand for the crypt's halls.
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld2D.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "DataCopy.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kGuards = 50;

struct Box {
    V3D min, max;
};

std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
}

bool SegmentBox(const V3D& a, const V3D& b, const Box& box, float r, float* t) {
    float lo = 0.0f, hi = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        const float mn = box.min[axis] - r, mx = box.max[axis] + r;
        if (std::fabs(d) < 1e-9f) {
            if (a[axis] < mn || a[axis] > mx)
                return false;
            continue;
        }
        float t0 = (mn - a[axis]) / d, t1 = (mx - a[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi)
            return false;
    }
    *t = lo;
    return true;
}

bool FirstHit(const V3D& a, const V3D& b, float r, V3D* at) {
    bool hit = false;
    float best = 2.0f;
    for (const Box& box : Boxes()) {
        float t;
        if (SegmentBox(a, b, box, r, &t) && t < best) {
            best = t;
            hit = true;
        }
    }
    if (hit && at)
        *at = a + (b - a) * best;
    return hit;
}

bool BoxLine(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned) {
    *point = b;
    const bool struck = FirstHit(a, b, 0.0f, point);
    if (struck && hit)
        hit->plane = V4D(0, 1, 0, 0);
    return struck;
}

bool BoxSphere(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned, sSphereBoxCache*) {
    *contact = to;
    return FirstHit(from, to, radius, contact);
}

bool BoxHits(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned) {
    for (const Box& b : Boxes()) {
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = overlap && offset[a] + minimum[a] < b.max[a] && offset[a] + maximum[a] > b.min[a];
        if (overlap)
            return true;
    }
    return false;
}

class BenchMov : public cAICharStMov {
public:
    using cAICharStMov::cAICharStMov;
};

struct Fixture {
    cWorld* world = nullptr;
    std::vector<cAIChar*> ais;
    std::vector<BenchMov*> states;
    bool ready = false;

    Fixture() {
        const float g = 0.2f;
        Boxes() = {{V3D(-1400, -400, -1400), V3D(5400, 0, 1400)},     {V3D(-1400, 0, 1000 + g), V3D(5400, 400, 1400)},
                   {V3D(-1400, 0, -1400), V3D(5400, 400, -1000 - g)}, {V3D(-1400, 0, -1400), V3D(-1000 - g, 400, 1400)},
                   {V3D(5000 + g, 0, -1400), V3D(5400, 400, 1400)},   {V3D(2350, 0, -80), V3D(2650, 90, 80)},
                   {V3D(3300, 0, 800), V3D(3700, 230, 1000)},         {V3D(3300, 0, -1000), V3D(3700, 230, -800)}};
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        hooks.boxTest = &BoxHits;
        SetWorldShapeQueryHooks(hooks);
        SetLevelBoundingBox(V3D(-1000, 0, -1000), V3D(5000, 400, 1000));
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Kestrel");
        c->Radius = 60.0f;
        c->SRadius = 10.0f;
        c->ForcedFloorDist = 128.0f;
        c->DefAction = c->CreateAction("Relax");
        c->CreateAction("Walk");
        // A copy of the crypt's graph in a scratch folder removed at exit.
        const std::string& root = ScratchFolder();
        if (root.empty() ||
            !CopyInto(SampleDataFolder(ENGINE_SOURCE_DIR "/data") + "/Levels/Crypt/AI", root + "/Levels/Crypt/AI") ||
            chdir(root.c_str()) != 0)
            return;
        MountGamePacks("", "");
        CNodesWorld2D* graph = CNodesWorld2D::Create(-1, "Levels/Crypt", V3D(), 1);
        if (!graph || !graph->IsLoaded())
            return;
        // Ten columns of five along the crypt, each guard bound for the far end.
        for (int i = 0; i < kGuards; ++i) {
            const float x = -600.0f + 500.0f * float(i % 10), z = -500.0f + 250.0f * float(i / 10);
            const std::string name = "Guard" + std::to_string(i);
            auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name.c_str(), x, 128, z, EntityType::WalkChar));
            w->SetActClass("Kestrel");
            cAIChar* ai = new cAIChar(w, nullptr, "");
            w->SetAIChar(ai);
            BenchMov* mov = new BenchMov(w, nullptr);
            if (!mov->OnActivate())
                return;
            mov->m_moveSpeed = 1.0f;
            mov->CreatePath(V3D(i % 2 ? 4700.0f : -700.0f, 128, z));
            ais.push_back(ai);
            states.push_back(mov);
        }
        ready = true;
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// One step of all guards with every re-plan timer firing.
void Step(Fixture& data, int mode) {
    for (size_t i = 0; i < data.states.size(); ++i) {
        BenchMov* mov = data.states[i];
        data.ais[i]->SetStep(0.3f);
        mov->m_moveMode = mode;
        mov->m_replanAccum = 0.3f;
        mov->MoveStep();
        mov->CreatePath(mov->GetObjective());
        mov->CheckNextPoint();
    }
}

void BM_ReplanWithAvoidance50(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ready) {
        state.SkipWithError("the crypt's floor graph did not load");
        return;
    }
    for (auto _ : state)
        Step(data, 1);
}
BENCHMARK(BM_ReplanWithAvoidance50)->Unit(benchmark::kMicrosecond);

void BM_ReplanNothingInTheWay50(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ready) {
        state.SkipWithError("the crypt's floor graph did not load");
        return;
    }
    for (auto _ : state)
        Step(data, 0);
}
BENCHMARK(BM_ReplanNothingInTheWay50)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    if (argc == 1)
        args.push_back(repetitions);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Fastest("BM_ReplanWithAvoidance50");
    const double without = reporter.Fastest("BM_ReplanNothingInTheWay50");
    if (with > 0)
        std::printf("one step of 50 guards re-planning: %.1f us\n", with * 1e6);
    if (with > 0 && without > 0)
        std::printf("ratio BM_ReplanWithAvoidance50 / BM_ReplanNothingInTheWay50: %.2fx, avoidance share %.0f%% "
                    "(target at most 3x)\n",
                    with / without, 100.0 * (with - without) / with);
    return 0;
}
