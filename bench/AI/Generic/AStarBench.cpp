// The A* search over a graph of 10,000 points (a jittered grid, 4 to 8
// links each) beside a plain textbook A* over the same adjacency: 1,000
// seeded searches each, the search object's sight and node queries
// answered from the graph alone (the mover sees only its own node).
#include "AI/Generic/AStar.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace {

// Builds one graph and one list of node pairs from a constant seed, then times two ways of
// searching them. The fixture stores the links twice, in the graph object and in plain index
// lists, so both benchmarks walk the same network. GraphOnlySearch answers the library search's
// queries and needs its moverNode set before a search starts. main builds the fixture before the
// benchmarks run, which keeps that cost out of the timed loops, and then compares the fastest
// times.
const int kSide = 100;
const float kSpacing = 100.0f;
// One benchmark iteration runs this many searches, so main divides by it to get the time of one.
const int kSearches = 1000;

// Lays the points and links into a graph through the base's fields.
struct BenchLayout : CNodesWorldSup {
    // The member pointers are named through BenchLayout because a derived class may reach a
    // protected base field that way and still apply the pointer to a plain CNodesWorldSup.
    static void Lay(CNodesWorldSup* g, const std::vector<V3D>& points) {
        g->ReleaseGraphMemory();
        PointVis*& array = g->*(&BenchLayout::m_points);
        // calloc zeroes the points, so they start with no links until LinkPoints adds them.
        array = static_cast<PointVis*>(std::calloc(points.size(), sizeof(PointVis)));
        g->*(&BenchLayout::m_numPointVis) = int(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            array[i].position = points[i];
        (g->*(&BenchLayout::m_graphs))[0] = GraphSlot{array, 0, int(points.size())};
        g->*(&BenchLayout::m_numGraphs) = 1;
    }
};

class BenchGraph : public CNodesWorld {};

struct Fixture {
    BenchGraph graph;
    std::vector<std::vector<int>> adjacency;
    std::vector<std::pair<int, int>> pairs; // target node, mover node

    Fixture() {
        // One engine feeds the jitter, the diagonals and the pairs in turn, so an extra draw
        // anywhere changes everything drawn after it.
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> jitter(-20.0f, 20.0f);
        std::vector<V3D> points;
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
                points.push_back(V3D(x * kSpacing + jitter(random), 0.0f, z * kSpacing + jitter(random)));
        BenchLayout::Lay(&graph, points);
        adjacency.resize(points.size());
        // Stores a link in both directions on both sides. A point has the same index in the graph
        // and in adjacency, and the points must be laid before this runs.
        auto link = [&](int a, int b) {
            graph.LinkPoints(graph.GetPointVis(a), graph.GetPointVis(b));
            graph.LinkPoints(graph.GetPointVis(b), graph.GetPointVis(a));
            adjacency[size_t(a)].push_back(b);
            adjacency[size_t(b)].push_back(a);
        };
        std::bernoulli_distribution diagonal(0.5);
        for (int x = 0; x < kSide; ++x) {
            for (int z = 0; z < kSide; ++z) {
                // Node x=3, z=7 is 307; its forward links go to 407, 308, 408 and 406. Looking
                // only forward in x, or in z within a row, makes each link once.
                const int i = x * kSide + z;
                if (x + 1 < kSide)
                    link(i, i + kSide);
                if (z + 1 < kSide)
                    link(i, i + 1);
                if (x + 1 < kSide && z + 1 < kSide && diagonal(random))
                    link(i, i + kSide + 1);
                if (x + 1 < kSide && z > 0 && diagonal(random))
                    link(i, i + kSide - 1);
            }
        }
        // Both bounds are inclusive. A pair may name the same node twice, which gives a path of
        // one node in the plain search.
        std::uniform_int_distribution<int> node(0, kSide * kSide - 1);
        for (int s = 0; s < kSearches; ++s)
            pairs.push_back({node(random), node(random)});
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// Sight and node queries from the graph alone.
class GraphOnlySearch : public CAStarSup {
public:
    explicit GraphOnlySearch(CNodesWorldSup* graph) : CAStarSup(graph, 6000.0f) {}
    PointVis* moverNode = nullptr;
    PointVis* targetNode = nullptr;

    // Compares only the end of the sight line, and exactly, so a line counts as clear just when it
    // ends on the mover's own node.
    bool CanSee(const V3D&, const V3D& b) override { return b == moverNode->position; }
    bool CanPass(const V3D&, const V3D&) override { return false; }
    void FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) override {
        NearestQuick(point, out, max, count, pass, m_nodeSearchRadius);
    }
    void FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) override {
        Nearest(point, out, max, count, pass, group, m_nodeSearchRadius, 20);
    }

protected:
    // The grid cell of the point gives its node.
    int Adjacent(const V3D& point, PointVis** out, int max, float, bool, int kind, bool) override {
        if (max < 1 || (kind != ADJ_VISIBLE && kind != ADJ_PASSABLE))
            return 0;
        // Jitter is at most 20 of a spacing of 100, so rounding finds the right cell: (315, 0,
        // 690) gives 3 and 7, node 307. The point has to lie over the grid, as those from Exact
        // do.
        const int x = int(std::lround(point.x / kSpacing)), z = int(std::lround(point.z / kSpacing));
        out[0] = m_graph->GetPointVis(x * kSide + z);
        return 1;
    }
    bool LoadTypeEntry(const char*) override { return false; }
};

// The unjittered grid place of a node, which Adjacent rounds back to the same index: 307 gives
// (300, 0, 700).
V3D Exact(int node) {
    return V3D(float(node / kSide) * kSpacing, 0.0f, float(node % kSide) * kSpacing);
}

void BM_AStarSup(benchmark::State& state) {
    Fixture& data = Data();
    GraphOnlySearch search(&data.graph);
    PathList path;
    PathQueryParams params;
    bool onGraph = false, found = false;
    int pass = 0;
    size_t total = 0;
    for (auto _ : state) {
        for (const auto& pair : data.pairs) {
            // CanSee reads this node, so it has to change with the pair before FindPath runs.
            search.moverNode = data.graph.GetPointVis(pair.second);
            search.FindPath(&path, nullptr, Exact(pair.second), Exact(pair.first), params, &onGraph, &found, &pass);
            total += path.size();
        }
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_AStarSup)->Unit(benchmark::kMillisecond);

// Textbook A* with a priority queue and lazy deletion, same costs and
// heuristic, from the target's node to the mover's.
void BM_PlainAStar(benchmark::State& state) {
    Fixture& data = Data();
    const size_t n = data.adjacency.size();
    std::vector<float> g(n);
    std::vector<int> parent(n);
    std::vector<char> closed(n);
    size_t total = 0;
    for (auto _ : state) {
        for (const auto& pair : data.pairs) {
            // -1 marks a node not reached yet, as real costs are never negative. parent needs no
            // reset, because the final walk touches only entries written in this search.
            std::fill(g.begin(), g.end(), -1.0f);
            std::fill(closed.begin(), closed.end(), 0);
            const V3D mover = data.graph.GetPointVis(pair.second)->position;
            // Links are straight lines, so the straight distance to the mover never exceeds the
            // remaining path length, apart from rounding.
            auto h = [&](int i) { return (data.graph.GetPointVis(i)->position - mover).Length(); };
            typedef std::pair<float, int> Item;
            // std::greater puts the lowest estimate on top; equal estimates go by the lower node
            // index.
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
            g[size_t(pair.first)] = 0.0f;
            parent[size_t(pair.first)] = -1;
            open.push({h(pair.first), pair.first});
            while (!open.empty()) {
                const int k = open.top().second;
                open.pop();
                // A node is pushed again when its cost drops, so later copies of a finished node
                // are dropped here.
                if (closed[size_t(k)])
                    continue;
                closed[size_t(k)] = 1;
                if (k == pair.second)
                    break;
                const V3D at = data.graph.GetPointVis(k)->position;
                for (int x : data.adjacency[size_t(k)]) {
                    const float cost = g[size_t(k)] + (data.graph.GetPointVis(x)->position - at).Length();
                    if (g[size_t(x)] >= 0.0f && !(cost < g[size_t(x)]))
                        continue;
                    g[size_t(x)] = cost;
                    parent[size_t(x)] = k;
                    // Reopens a finished node that got cheaper. With this heuristic that can come
                    // only from float rounding.
                    closed[size_t(x)] = 0;
                    open.push({cost + h(x), x});
                }
            }
            // Follows the parents from the mover to the target, whose parent is -1. The straight
            // links join the whole grid, so the mover's node is always reached.
            for (int i = pair.second; i >= 0; i = parent[size_t(i)])
                ++total;
        }
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    Data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sup = reporter.Fastest("BM_AStarSup"), plain = reporter.Fastest("BM_PlainAStar");
    // A command-line filter can leave one benchmark out, so both times are tested before dividing.
    if (sup > 0 && plain > 0) {
        // Times are in seconds per iteration: 0.05 s for 1,000 searches prints as 50 us.
        std::printf("CAStarSup: %.2f us per search; plain A*: %.2f us per search\n", sup * 1e6 / kSearches,
                    plain * 1e6 / kSearches);
        std::printf("ratio BM_AStarSup / BM_PlainAStar: %.2fx (target at most 1.5x)\n", sup / plain);
    }
    return 0;
}
