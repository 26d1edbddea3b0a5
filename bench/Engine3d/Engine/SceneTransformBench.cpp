// CEscena::UpdateAllTransforms over a 200-node hierarchy beside the same
// quaternion-to-matrix conversions and matrix products done in a flat loop.
// Target: the scene update at most 1.5 times the flat loop.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"

#include <cstdio>
#include <vector>

namespace {

const int kNodes = 200;

// Swallows the engine's debug messages. main installs it as the debug sink before any benchmark
// runs, so building the nodes prints nothing between the results.
void Quiet(DebugChannel, const char*, void*) {}

// A tree of 200 nodes: each node's parent is one of the earlier nodes.
struct Hierarchy {
    // The three vectors repeat the scene's inputs by node number, so the flat loop works on
    // exactly the same rotations, positions and parents.
    CEscena scene;
    std::vector<V4D> rotations;
    std::vector<V3D> positions;
    std::vector<int> parents;
    Hierarchy() {
        std::vector<CNodo3D*> nodes;
        for (int i = 0; i < kNodes; ++i) {
            CNodo3D* n = new CNodo3D();
            n->SetNameF("node%03d", i);
            scene.AddNode(n);
            // Three children per node: nodes 1 to 3 hang from node 0, nodes 4 to 6 from node 1,
            // and node 199 from node 66. A parent's number is always lower than its child's, so
            // nodes[parent] already exists here.
            int parent = i == 0 ? -1 : (i - 1) / 3;
            if (parent >= 0)
                n->SetParent(nodes[size_t(parent)]);
            QuatFromAxisAngle(&n->rotation, V3D(0.0f, 1.0f, 0.0f), 0.01f * float(i));
            n->position = V3D(float(i % 7), 1.0f, float(i % 5));
            nodes.push_back(n);
            rotations.push_back(n->rotation);
            positions.push_back(n->position);
            parents.push_back(parent);
        }
    }
};

// Built on the first call and kept, so its construction stays outside the timed loops and both
// benchmarks share one tree.
Hierarchy& Shared() {
    static Hierarchy h;
    return h;
}

void BM_SceneUpdateAllTransforms(benchmark::State& state) {
    Hierarchy& h = Shared();
    for (auto _ : state) {
        h.scene.UpdateAllTransforms();
        benchmark::DoNotOptimize(h.scene.first->next->world.m[12]);
    }
}
BENCHMARK(BM_SceneUpdateAllTransforms);

void BM_FlatTransforms(benchmark::State& state) {
    Hierarchy& h = Shared();
    // Allocated before the timed loop, so only the matrix work is measured.
    std::vector<M4D> world(kNodes);
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i) {
            M4D local;
            QuatToMatrix(&local, h.rotations[size_t(i)]);
            MatrixTranslate(&local, h.positions[size_t(i)]);
            int p = h.parents[size_t(i)];
            // world[p] was computed earlier in this same pass because p < i. A loop in any other
            // order would multiply by a matrix from the previous pass.
            if (p >= 0)
                MatrixMultiply(&world[size_t(i)], local, world[size_t(p)]);
            else
                world[size_t(i)] = local;
        }
        benchmark::DoNotOptimize(world[1].m[12]);
    }
}
BENCHMARK(BM_FlatTransforms);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetDebugSink(&Quiet, nullptr);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double scene = reporter.Fastest("BM_SceneUpdateAllTransforms"), flat = reporter.Fastest("BM_FlatTransforms");
    // The ratio needs both times; it is printed only and does not change the exit code.
    if (scene > 0 && flat > 0) {
        double r = scene / flat;
        std::printf("UpdateAllTransforms over %d nodes vs the flat loop: %.2f x (target <= 1.50) %s\n", kNodes, r,
                    r <= 1.5 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
