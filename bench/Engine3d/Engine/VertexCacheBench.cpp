// Vertex-cache order of triangle lists: the misses per triangle (ACMR, a
// 24-entry FIFO) of the input order, of ListaVert::ReorderForCache and of a
// score-based reference optimiser (the published linear-speed vertex cache
// optimisation, written here), on a shuffled 20,000-triangle grid and on
// generated models (a sphere in build order, a shuffled torus), with the
// build times of both. Prints the ratios. Target: our ACMR at most 1.15 x
// the reference's and well below the input order's.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/ListaVert/ListaVert.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Three indices per triangle. They are 16-bit, so a mesh can address at most 65,536 vertices, and
// every index must be below `vertices`, since the optimiser uses them to index its per-vertex
// arrays.
struct Mesh {
    std::string name;
    int vertices = 0;
    std::vector<uint16_t> indices;
};

// Moves whole triangles and keeps the corner order inside each, so the winding survives. The fixed
// seed makes the same build measure the same order on every run.
void Shuffle(Mesh& m, unsigned seed) {
    size_t n = m.indices.size() / 3;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::mt19937 rng(seed);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<uint16_t> out;
    out.reserve(m.indices.size());
    for (size_t t : order)
        out.insert(out.end(), m.indices.begin() + long(3 * t), m.indices.begin() + long(3 * t + 3));
    m.indices = out;
}

// A w x h grid of quads, two triangles each; rows wrap at `wrapX`/`wrapY`.
Mesh Grid(const char* name, int w, int h, bool wrapX, bool wrapY) {
    Mesh m;
    m.name = name;
    // A wrapped direction needs no extra line of vertices, since its last quads reuse the first
    // line. The 100 x 100 grid has 101 x 101 = 10,201 vertices; the 96 x 40 torus has 96 x 40 =
    // 3,840.
    int vx = wrapX ? w : w + 1, vy = wrapY ? h : h + 1;
    m.vertices = vx * vy;
    // The modulo only acts in a wrapped direction, where x = w comes back to column 0; otherwise w
    // is still below vx.
    auto at = [&](int x, int y) { return uint16_t((y % vy) * vx + (x % vx)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
            // Both triangles share the edge b-c and run along it in opposite directions, so they
            // have the same winding.
            m.indices.insert(m.indices.end(), {a, b, c, c, b, d});
        }
    return m;
}

// The position in this list is the benchmark argument and the number after the slash in the
// benchmark names, so DenseRange below must cover exactly these entries.
std::vector<Mesh>& Meshes() {
    static std::vector<Mesh> meshes;
    if (meshes.empty()) {
        Mesh grid = Grid("grid 100x100 shuffled", 100, 100, false, false);
        Shuffle(grid, 1);
        meshes.push_back(grid);
        meshes.push_back(Grid("sphere 64x48 build order", 64, 48, true, false));
        Mesh torus = Grid("torus 96x40 shuffled", 96, 40, true, true);
        Shuffle(torus, 2);
        meshes.push_back(torus);
    }
    return meshes;
}

// Counts vertices not found in the FIFO, per triangle. For (0,1,2), (2,1,3) the misses are 0, 1, 2
// and 3, so 4 / 2 = 2.0; with no triangles the result is 0.
double Acmr(const std::vector<uint16_t>& indices, int triangles) {
    const int size = 24;
    // -1 marks an empty slot and can match no vertex, as the indices are unsigned.
    std::vector<int> fifo(size, -1);
    int head = 0, misses = 0;
    for (int i = 0; i < 3 * triangles; ++i) {
        int v = indices[size_t(i)];
        // A hit leaves the entry where it is. Moving it to the front would make this an LRU cache
        // and change the figures.
        if (std::find(fifo.begin(), fifo.end(), v) != fifo.end())
            continue;
        ++misses;
        fifo[size_t(head)] = v;
        head = (head + 1) % size;
    }
    return triangles ? double(misses) / double(triangles) : 0.0;
}

// The reference: each vertex scores by its place in a simulated 32-entry LRU
// cache and by how few triangles still use it; the best-scoring triangle
// among those touching the cache goes next.
std::vector<uint16_t> ReferenceOptimise(const std::vector<uint16_t>& in, int vertexCount) {
    const int kCache = 32;
    const int triangles = int(in.size() / 3);
    // The last triangle's three vertices get a flat 0.75, then the cache part falls from 1.0 at
    // position 3 to about 0.006 at position 31. Few remaining triangles raise the score: 1 left
    // adds 2.0, 4 left add 1.0, which helps finish vertices off. A vertex with none left scores
    // -1.
    auto vertexScore = [](int active, int position) {
        if (active == 0)
            return -1.0f;
        float score = 0.0f;
        if (position >= 0) {
            if (position < 3)
                score = 0.75f;
            else
                score = std::pow(1.0f - float(position - 3) / float(kCache - 3), 1.5f);
        }
        return score + 2.0f * std::pow(float(active), -0.5f);
    };
    std::vector<int> active(size_t(vertexCount), 0), start(size_t(vertexCount) + 1, 0),
        position(size_t(vertexCount), -1);
    for (uint16_t v : in)
        ++active[v];
    // Running sums: the triangles of v lie in triOf from start[v] up to start[v + 1]. Counts 2, 1,
    // 3 give starts 0, 2, 3, 6. These ranges stay fixed while `active` counts down, so later reads
    // must skip triangles already added.
    for (int v = 0; v < vertexCount; ++v)
        start[size_t(v) + 1] = start[size_t(v)] + active[size_t(v)];
    // `fill` is the next free slot of each vertex, a copy so that `start` stays intact.
    std::vector<int> triOf(in.size()), fill(start.begin(), start.end() - 1);
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            triOf[size_t(fill[in[size_t(3 * t + k)]]++)] = t;
    std::vector<float> vScore(static_cast<size_t>(vertexCount)), tScore(static_cast<size_t>(triangles));
    for (int v = 0; v < vertexCount; ++v)
        vScore[size_t(v)] = vertexScore(active[size_t(v)], -1);
    std::vector<uint8_t> added(static_cast<size_t>(triangles), 0);
    auto triScore = [&](int t) {
        return vScore[in[size_t(3 * t)]] + vScore[in[size_t(3 * t + 1)]] + vScore[in[size_t(3 * t + 2)]];
    };
    for (int t = 0; t < triangles; ++t)
        tScore[size_t(t)] = triScore(t);
    std::vector<uint16_t> out;
    out.reserve(in.size());
    std::vector<int> cache, next;
    int best = -1;
    for (int step = 0; step < triangles; ++step) {
        // Happens at the first step and whenever no triangle left touches the cache. The full scan
        // always finds one, since each step adds exactly one triangle and a score never gets near
        // -1e30.
        if (best < 0) {
            float top = -1e30f;
            for (int t = 0; t < triangles; ++t)
                if (!added[size_t(t)] && tScore[size_t(t)] > top) {
                    top = tScore[size_t(t)];
                    best = t;
                }
        }
        int t = best;
        added[size_t(t)] = 1;
        next.clear();
        for (int k = 0; k < 3; ++k) {
            int v = in[size_t(3 * t + k)];
            out.push_back(uint16_t(v));
            next.push_back(v);
            --active[size_t(v)];
        }
        // The new triangle's vertices come first and the older ones follow in their old order, so
        // `next` can briefly hold 35 entries.
        for (int v : cache)
            if (v != next[0] && v != next[1] && v != next[2])
                next.push_back(v);
        for (size_t i = 0; i < next.size(); ++i) {
            int v = next[i];
            // Entries past 32 have just fallen out and get position -1. They must still be
            // rescored here, or their triangles would keep the cache bonus.
            position[size_t(v)] = i < size_t(kCache) ? int(i) : -1;
            vScore[size_t(v)] = vertexScore(active[size_t(v)], position[size_t(v)]);
        }
        best = -1;
        float top = -1e30f;
        // All vertex scores are up to date before any triangle is rescored, since a triangle may
        // use several vertices of `next`.
        for (int v : next)
            for (int j = start[size_t(v)]; j < start[size_t(v) + 1]; ++j) {
                int u = triOf[size_t(j)];
                if (added[size_t(u)])
                    continue;
                tScore[size_t(u)] = triScore(u);
                if (tScore[size_t(u)] > top) {
                    top = tScore[size_t(u)];
                    best = u;
                }
            }
        // Cut only now, after the evicted vertices' triangles have been rescored.
        if (next.size() > size_t(kCache))
            next.resize(size_t(kCache));
        cache.swap(next);
    }
    return out;
}

// Ours on a fresh list: the reordered triangles and their count.
std::vector<uint16_t> Ours(const Mesh& m, int* triangles) {
    ListaVert list;
    list.Reset(VF_POS);
    list.SetCount(m.vertices, true);
    std::memset(list.data, 0, size_t(m.vertices) * 12);
    // A copy, because the reorder works in place and the mesh must stay in its input order for the
    // next run.
    std::vector<uint16_t> idx = m.indices;
    int verts = 0;
    *triangles = int(idx.size() / 3);
    // The count goes in by value and comes back through the pointer. The returned vector keeps its
    // full length, so callers must go by the count.
    list.ReorderForCache(idx.data(), *triangles, triangles, &verts);
    return idx;
}

// The time includes setting up the list and copying the indices, as Ours does both on each call.
void BM_ReorderForCache(benchmark::State& state) {
    const Mesh& m = Meshes()[size_t(state.range(0))];
    for (auto _ : state) {
        int t = 0;
        benchmark::DoNotOptimize(Ours(m, &t));
    }
}
void BM_ReferenceOptimiser(benchmark::State& state) {
    const Mesh& m = Meshes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceOptimise(m.indices, m.vertices));
}
BENCHMARK(BM_ReorderForCache)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_ReferenceOptimiser)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool allOk = true;
    for (size_t i = 0; i < Meshes().size(); ++i) {
        const Mesh& m = Meshes()[i];
        int triangles = int(m.indices.size() / 3);
        int ourTriangles = 0;
        // Computed again outside the benchmarks, so the ACMR check covers every mesh even when a
        // command-line filter leaves out the timings.
        std::vector<uint16_t> ours = Ours(m, &ourTriangles);
        std::vector<uint16_t> ref = ReferenceOptimise(m.indices, m.vertices);
        double input = Acmr(m.indices, triangles), a = Acmr(ours, ourTriangles), r = Acmr(ref, triangles);
        // Three conditions: no triangle lost or gained, within 1.15 of the reference, and a
        // quarter below the input. The sphere's build order already costs about 1.0, as each quad
        // brings two new vertices, so ours must stay below about 0.75 there.
        bool ok = ourTriangles == triangles && a <= 1.15 * r && a < 0.75 * input;
        allOk = allOk && ok;
        std::printf("%s: ACMR input %.3f, ReorderForCache %.3f, reference %.3f; ours / reference %.3f (target <= "
                    "1.15) %s\n",
                    m.name.c_str(), input, a, r, r > 0 ? a / r : 0.0, ok ? "ok" : "MISSED");
        // Benchmarks with an argument are reported under names such as "BM_ReorderForCache/0".
        std::string arg = "/" + std::to_string(i);
        double tOurs = reporter.Fastest("BM_ReorderForCache" + arg),
               tRef = reporter.Fastest("BM_ReferenceOptimiser" + arg);
        if (tOurs > 0 && tRef > 0)
            std::printf("%s: build time ReorderForCache %.2f ms, reference %.2f ms (%.1f x)\n", m.name.c_str(),
                        tOurs * 1e3, tRef * 1e3, tOurs / tRef);
    }
    // Only the ACMR checks decide the exit code; the build times are just printed.
    return allOk ? 0 : 1;
}
