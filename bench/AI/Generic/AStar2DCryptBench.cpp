// The floor search over the crypt's committed floor graph: 1,000 seeded
// searches between its floor points. First the full CAStar2D::FindPath with
// the floor graph's own walk and sight queries, over boxes standing for the
// crypt's halls (floor, outer walls, tomb, ledges) answering the scene's
// segment, sphere and box tests; then the same searches with the graph
// queries answered from a table made beforehand, beside a textbook A* over
// the same adjacency.
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kSearches = 1000;
// Detour's findPath on a 904-polygon floor on this machine class.
const double kDetourMicros = 18.0;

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

struct Fixture {
    CNodesWorld2D* graph = nullptr;
    PathQueryParams kestrel;
    std::vector<std::pair<int, int>> pairs; // target point, mover point
    std::vector<V3D> floor;                 // each point's spot on the floor at body height
    std::vector<std::vector<int>> adjacency;
    bool ready = false;
    std::string root;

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
        cActClass* c = RegisterActClass("Kestrel");
        c->Radius = 60.0f;
        c->SRadius = 10.0f;
        c->ForcedFloorDist = 128.0f;
        // The graph's files in a loose data folder of their own.
        namespace fs = std::filesystem;
        const std::string folder = ScratchFolder();
        if (folder.empty())
            return;
        root = folder;
        std::error_code ec;
        fs::create_directories(root + "/Levels/Crypt", ec);
        fs::copy(SampleDataFolder(ENGINE_SOURCE_DIR "/data") + "/Levels/Crypt/AI", root + "/Levels/Crypt/AI",
                 fs::copy_options::recursive, ec);
        if (ec || chdir(folder.c_str()) != 0)
            return;
        MountGamePacks("", "");
        graph = CNodesWorld2D::Create(-1, "Levels/Crypt", V3D(), 1);
        if (!graph || !graph->IsLoaded() || !graph->FindTestWalkOfEntity("Kestrel", &kestrel)) {
            return;
        }
        const int n = graph->PointCount();
        adjacency.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const PointVis* p = graph->GetPointVis(i);
            floor.push_back(V3D(p->position.x, 128.0f, p->position.z));
            for (int l = 0; l < p->numLinks; ++l)
                adjacency[size_t(i)].push_back(graph->IndexOf(p->links[l]));
        }
        std::mt19937 random(1234);
        std::uniform_int_distribution<int> node(0, n - 1);
        for (int s = 0; s < kSearches; ++s)
            pairs.push_back({node(random), node(random)});
        ready = n > 1;
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

const JumpCapability kWalking{0, 0.0f};

void BM_CryptFloorFindPath(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ready) {
        state.SkipWithError("the crypt's floor graph did not load");
        return;
    }
    CAStar2D* search = CAStar2D::GetInstance();
    PathList path;
    bool onGraph = false, found = false;
    int pass = 0;
    size_t total = 0;
    for (auto _ : state) {
        for (const auto& pair : data.pairs) {
            search->FindPath(&path, &kWalking, data.floor[size_t(pair.second)], data.floor[size_t(pair.first)],
                             data.kestrel, &onGraph, &found, &pass);
            total += path.size();
        }
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CryptFloorFindPath)->Unit(benchmark::kMillisecond);

// The floor search with every graph query taken from the table: the mover
// sees only its own point, the target's nearest point is known.
class TableSearch : public CAStar2D {
public:
    explicit TableSearch(CNodesWorld2D* graph) : CAStar2D(graph) {}
    PointVis* moverNode = nullptr;
    PointVis* targetNode = nullptr;
    bool CanSee(const V3D&, const V3D& b) override { return b == moverNode->position; }
    bool CanPass(const V3D&, const V3D&) override { return false; }
    void FindNearestNodeQuick(const V3D&, PointVis** out, int max, int* count, int* pass) override {
        out[0] = moverNode;
        *count = max > 0 ? 1 : 0;
        *pass = 0;
    }
    void FindNearestNode(const V3D&, PointVis** out, int max, int* count, int* pass, int) override {
        out[0] = targetNode;
        *count = max > 0 ? 1 : 0;
        *pass = 1;
    }
};

void BM_CryptFloorTableQueries(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ready) {
        state.SkipWithError("the crypt's floor graph did not load");
        return;
    }
    TableSearch search(data.graph);
    PathList path;
    bool onGraph = false, found = false;
    int pass = 0;
    size_t total = 0;
    for (auto _ : state) {
        for (const auto& pair : data.pairs) {
            search.moverNode = data.graph->GetPointVis(pair.second);
            search.targetNode = data.graph->GetPointVis(pair.first);
            search.FindPath(&path, &kWalking, search.moverNode->position, search.targetNode->position, data.kestrel,
                            &onGraph, &found, &pass);
            total += path.size();
        }
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CryptFloorTableQueries)->Unit(benchmark::kMillisecond);

// Textbook A* with a priority queue and lazy deletion over the same links,
// from the target's point to the mover's.
void BM_CryptFloorPlainAStar(benchmark::State& state) {
    Fixture& data = Data();
    if (!data.ready) {
        state.SkipWithError("the crypt's floor graph did not load");
        return;
    }
    const size_t n = data.adjacency.size();
    std::vector<float> g(n);
    std::vector<int> parent(n);
    std::vector<char> closed(n);
    size_t total = 0;
    for (auto _ : state) {
        for (const auto& pair : data.pairs) {
            std::fill(g.begin(), g.end(), -1.0f);
            std::fill(closed.begin(), closed.end(), 0);
            const V3D mover = data.graph->GetPointVis(pair.second)->position;
            auto h = [&](int i) { return (data.graph->GetPointVis(i)->position - mover).Length(); };
            typedef std::pair<float, int> Item;
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
            g[size_t(pair.first)] = 0.0f;
            parent[size_t(pair.first)] = -1;
            open.push({h(pair.first), pair.first});
            while (!open.empty()) {
                const int k = open.top().second;
                open.pop();
                if (closed[size_t(k)])
                    continue;
                closed[size_t(k)] = 1;
                if (k == pair.second)
                    break;
                const V3D at = data.graph->GetPointVis(k)->position;
                for (int x : data.adjacency[size_t(k)]) {
                    const float cost = g[size_t(k)] + (data.graph->GetPointVis(x)->position - at).Length();
                    if (g[size_t(x)] >= 0.0f && !(cost < g[size_t(x)]))
                        continue;
                    g[size_t(x)] = cost;
                    parent[size_t(x)] = k;
                    closed[size_t(x)] = 0;
                    open.push({cost + h(x), x});
                }
            }
            for (int i = pair.second; i >= 0; i = parent[size_t(i)])
                ++total;
        }
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CryptFloorPlainAStar)->Unit(benchmark::kMillisecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    Data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.Fastest("BM_CryptFloorFindPath");
    const double table = reporter.Fastest("BM_CryptFloorTableQueries");
    const double plain = reporter.Fastest("BM_CryptFloorPlainAStar");
    if (full > 0) {
        const double micros = full * 1e6 / kSearches;
        std::printf("CAStar2D::FindPath on the crypt's floor graph: %.2f us per search\n", micros);
        std::printf("ratio to Detour's findPath (%.0f us): %.2fx (target at most 10x)\n", kDetourMicros,
                    micros / kDetourMicros);
    }
    if (table > 0 && plain > 0)
        std::printf("ratio BM_CryptFloorTableQueries / BM_CryptFloorPlainAStar: %.2fx (target at most 1.5x)\n",
                    table / plain);
    CAStar2D::Destroy();
    CNodesWorld2D::Destroy();
    UnregisterActClasses();
    UnmountPacks();
    if (!Data().root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(Data().root, ec);
    }
    return 0;
}
