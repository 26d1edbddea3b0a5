// The vegetation builders against the plain work under them: 10,000 grass
// points set on a hilly floor through PlaceGrassBladeInGroup beside the same
// 10,000 downward segment queries alone (target: at most 1.5 x), and the leaf
// cards of a 50,000-vertex tree through BuildVegetationMesh beside one plain
// pass reading its vertices (target: at most 4 x). The grass ratio is the
// median over turns that run both sides back to back (a busy machine slows
// both alike); the sides' fastest runs apart are printed beside it. The tree
// pair takes the fastest of nine repetitions of each side.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/VegetationBuilders.h"
#include "PhysX/Suelo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kQuads = 64;
constexpr float kStep = 100.0f;
constexpr int kGrassPoints = 10000;
constexpr int kTreeTriangles = 16667; // three corners each: 50,001 vertices

CSuelo* g_suelo = nullptr;
sCollisionMesh g_floor;
std::vector<V3D> g_points;
CMaterial g_grass, g_bark, g_leaf;
CMallaTri* g_tree = nullptr;

float Height(int x, int z) {
    return 60.0f * std::sin(float(x) * 0.21f) * std::cos(float(z) * 0.17f);
}

CornerRecord Corner(const V3D& p) {
    CornerRecord c;
    std::memset(&c, 0, sizeof(c));
    c.position[0] = p.x;
    c.position[1] = p.y;
    c.position[2] = p.z;
    c.normal[1] = 1;
    return c;
}

void BuildFloor() {
    CMallaTri m;
    for (int x = 0; x < kQuads; ++x)
        for (int z = 0; z < kQuads; ++z) {
            const V3D p00(float(x) * kStep, Height(x, z), float(z) * kStep);
            const V3D p10(float(x + 1) * kStep, Height(x + 1, z), float(z) * kStep);
            const V3D p01(float(x) * kStep, Height(x, z + 1), float(z + 1) * kStep);
            const V3D p11(float(x + 1) * kStep, Height(x + 1, z + 1), float(z + 1) * kStep);
            m.AddTriangle(Corner(p00), Corner(p01), Corner(p10), nullptr, 0);
            m.AddTriangle(Corner(p10), Corner(p01), Corner(p11), nullptr, 0);
        }
    const float extent = kQuads * kStep;
    g_suelo = new CSuelo;
    g_suelo->grid.Setup(V3D(0, -200, 0), V3D(extent, 200, extent), m.triangleCount, 0.0f, V3D(0, 0, 0),
                        V3D(extent, 0, extent));
    g_floor.sectorSlot = 1; // group 0
    g_suelo->AddMesh(&g_floor, &m, nullptr);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> xz(1.0f, extent - 1.0f);
    for (int i = 0; i < kGrassPoints; ++i)
        g_points.push_back(V3D(xz(rng), 100.0f, xz(rng)));
}

// Small bark triangles through a 1,000-unit crown; one corner in three marked
// as a leaf anchor, red giving its size; one Leaf triangle names the material.
void BuildTree() {
    g_bark.shaderType = SHADER_TYPE_TREE;
    g_leaf.shaderType = SHADER_TYPE_LEAF;
    g_tree = new CMallaTri;
    g_tree->CreateChannel(0);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> at(0.0f, 1000.0f), jitter(-8.0f, 8.0f);
    for (int t = 0; t < kTreeTriangles; ++t) {
        const V3D base(at(rng), at(rng), at(rng));
        CornerRecord c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = Corner(V3D(base.x + jitter(rng), base.y + jitter(rng), base.z + jitter(rng)));
            c[k].channel[0][0] = 40;
            c[k].channel[0][2] = k == 0 ? 1.0f : 0.0f;
        }
        g_tree->AddTriangle(c[0], c[1], c[2], t + 1 == kTreeTriangles ? &g_leaf : &g_bark, 0);
    }
}

void BM_PlaceGrassBlades(benchmark::State& state) {
    int placed = 0;
    for (auto _ : state) {
        CMallaTri group;
        group.CreateChannel(0);
        group.CreateChannel(1);
        CMallaTri* table[1] = {&group};
        placed = 0;
        for (const V3D& p : g_points)
            placed += PlaceGrassBladeInGroup(p.x, p.y, p.z, &g_grass, V3D(0, 1, 0), 1, table, 1, false);
        benchmark::DoNotOptimize(group.triangleCount);
    }
    if (placed != kGrassPoints)
        state.SkipWithError("not every grass point found its ground");
}
BENCHMARK(BM_PlaceGrassBlades)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(15));

void BM_RawSegmentQueries(benchmark::State& state) {
    const float reach = GetVegetationBuilderVars().GrassCheckDistance;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const V3D& p : g_points) {
            sSegmentHitCache cache;
            V3D hit;
            hits += g_suelo->LineTest(p, V3D(p.x, p.y - reach, p.z), &hit, &cache, 0);
        }
        benchmark::DoNotOptimize(hits);
    }
    if (hits != kGrassPoints)
        state.SkipWithError("not every segment found the ground");
}
BENCHMARK(BM_RawSegmentQueries)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(15));

// Both sides back to back in each turn, so a busy machine slows the two alike:
// the ratio is the median of the turns' ratios.
std::vector<double> g_pairRatios;

void BM_GrassPairTurns(benchmark::State& state) {
    const float reach = GetVegetationBuilderVars().GrassCheckDistance;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int hits = 0;
        for (const V3D& p : g_points) {
            sSegmentHitCache cache;
            V3D hit;
            hits += g_suelo->LineTest(p, V3D(p.x, p.y - reach, p.z), &hit, &cache, 0);
        }
        benchmark::DoNotOptimize(hits);
        const auto t1 = Clock::now();
        CMallaTri group;
        group.CreateChannel(0);
        group.CreateChannel(1);
        CMallaTri* table[1] = {&group};
        int placed = 0;
        for (const V3D& p : g_points)
            placed += PlaceGrassBladeInGroup(p.x, p.y, p.z, &g_grass, V3D(0, 1, 0), 1, table, 1, false);
        benchmark::DoNotOptimize(group.triangleCount);
        const auto t2 = Clock::now();
        const double raw = std::chrono::duration<double>(t1 - t0).count();
        const double place = std::chrono::duration<double>(t2 - t1).count();
        if (hits == kGrassPoints && placed == kGrassPoints && raw > 0)
            g_pairRatios.push_back(place / raw);
    }
}
BENCHMARK(BM_GrassPairTurns)->Unit(benchmark::kMillisecond)->Iterations(QuickCount(60));

void BM_BuildVegetationMesh(benchmark::State& state) {
    int triangles = 0;
    for (auto _ : state) {
        std::unique_ptr<CMallaTri> out(BuildVegetationMesh(g_tree, false, true, 0.5f, true));
        triangles = out->triangleCount;
        benchmark::DoNotOptimize(triangles);
    }
    if (triangles <= kTreeTriangles - 1)
        state.SkipWithError("no leaf cards were made");
}
BENCHMARK(BM_BuildVegetationMesh)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(9));

// Every corner read once in the corner form the builder copies.
void BM_PlainVertexPass(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0;
        for (int t = 0; t < g_tree->triangleCount; ++t)
            for (int k = 0; k < 3; ++k) {
                const CornerRecord c = g_tree->GetCorner(t, k);
                sum += c.position[0] + c.position[1] + c.position[2] + c.channel[0][2];
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainVertexPass)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(9));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BuildFloor();
    BuildTree();
    CreateWorld3D();
    if (!GetWorld3D())
        return 1;
    GetWorld3D()->mapCollision = g_suelo;
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();

    const double place = report.Fastest("BM_PlaceGrassBlades"), rays = report.Fastest("BM_RawSegmentQueries");
    if (place > 0 && rays > 0)
        std::printf("10,000 grass points, fastest runs apart: PlaceGrassBladeInGroup at %.2f x the segment queries "
                    "alone\n",
                    place / rays);
    if (!g_pairRatios.empty()) {
        std::sort(g_pairRatios.begin(), g_pairRatios.end());
        const double median = g_pairRatios[g_pairRatios.size() / 2];
        std::printf("10,000 grass points: PlaceGrassBladeInGroup at %.2f x the segment queries alone, median of %zu "
                    "turns that run both (target <= 1.5) %s\n",
                    median, g_pairRatios.size(), median <= 1.5 ? "ok" : "MISSED");
    }
    const double build = report.Fastest("BM_BuildVegetationMesh"), plain = report.Fastest("BM_PlainVertexPass");
    if (build > 0 && plain > 0)
        std::printf("a 50,000-vertex tree: BuildVegetationMesh at %.2f x one plain pass over its vertices "
                    "(target <= 4) %s\n",
                    build / plain, build / plain <= 4.0 ? "ok" : "MISSED");
    delete g_tree;
    delete g_suelo;
    return 0;
}
