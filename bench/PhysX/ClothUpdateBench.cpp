// The cloth's per-frame update beside a plain copy.
//
// A cloth of 4,000 vertices (80 x 50, two copies) takes the simulation's
// positions and triangles each frame (CCloth::UpdateVertices), beside a
// plain copy of the same bytes (the vertex template and the index list)
// into the same locked buffers, on the recording device (target: the update
// at most 2x the copy).
#include "PhysX/Cloth.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/RecordingDevice.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The grid gives 4,000 vertices and 79 x 49 squares, so 7,742 triangles and 23,226 indices. A
// vertex number has to fit uint16_t, so kColumns * kRows may not go above 65,536.
constexpr int kColumns = 80, kRows = 50;

// A benchmark function receives nothing but its State, so the cloth and its input sit in globals.
// main fills all three before it runs the benchmarks.
CCloth* g_cloth = nullptr;
std::vector<float> g_positions;
std::vector<uint32_t> g_indices;

void BM_ClothUpdateVertices(benchmark::State& state) {
    for (auto _ : state)
        g_cloth->UpdateVertices(uint32_t(kColumns * kRows), g_positions.data(), g_indices.data());
}
BENCHMARK(BM_ClothUpdateVertices)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(5));

// Locks both buffers from offset 0 and fills them with memcpy from the cloth's own arrays. The two
// locks and unlocks are inside the timing, so the figure is for a whole buffer refill and not for
// memcpy alone.
void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        void* vertices = nullptr;
        void* indices = nullptr;
        if (g_cloth->vertexBuffer->Lock(0, 0, &vertices, true) && g_cloth->indexBuffer->Lock(0, 0, &indices, true)) {
            // The byte count comes from the cloth's own count and stride, so the copy follows any
            // change to the vertex layout.
            std::memcpy(vertices, g_cloth->vertices.data, size_t(g_cloth->vertices.count) * size_t(g_cloth->stride));
            std::memcpy(indices, g_cloth->indices.data(), g_cloth->indices.size() * sizeof(uint16_t));
        }
        g_cloth->vertexBuffer->Unlock();
        g_cloth->indexBuffer->Unlock();
        benchmark::DoNotOptimize(vertices);
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    InstallRecordingBackend(MakeStandardRecordingSystem());
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != 0)
        return 1;
    SetShaderDevice(device);
    g_pRenderStateCache = new CRenderStateCache(device);
    g_pRenderStateCache->Reset(true);

    std::vector<V3D> where;
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    for (int z = 0; z < kRows; ++z)
        for (int x = 0; x < kColumns; ++x) {
            where.push_back(V3D(x * 5.0f, 0, z * 5.0f));
            // The divisor is the number of columns or rows, not one less, so u runs from 0 to
            // 79/80 = 0.9875 and v from 0 to 49/50 = 0.98.
            uvs.insert(uvs.end(), {float(x) / kColumns, float(z) / kRows});
        }
    for (int z = 0; z + 1 < kRows; ++z)
        for (int x = 0; x + 1 < kColumns; ++x) {
            // Corners of one square: a and b on row z, c and d on the next row. For x = 2, z = 1
            // they are 82, 83, 162 and 163, which gives the triangles (82, 162, 83) and (83, 162,
            // 163).
            const uint16_t a = uint16_t(z * kColumns + x), b = uint16_t(a + 1), c = uint16_t(a + kColumns),
                           d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    CMaterial material;
    g_cloth = new CCloth;
    // The third argument is the number of indices, 23,226, and not the number of triangles.
    if (!g_cloth->Init(1, uint32_t(where.size()), uint32_t(triangles.size()), where.data(), triangles.data(),
                       uvs.data(), &material) ||
        !g_cloth->CreateBuffers())
        return 1;
    // The frame's positions lie one unit below those given to Init, so the update's input differs
    // from the starting shape.
    for (const V3D& p : where)
        g_positions.insert(g_positions.end(), {p.x, p.y - 1.0f, p.z});
    // Init takes 16-bit indices and UpdateVertices 32-bit ones, so the same list is widened here.
    g_indices.assign(triangles.begin(), triangles.end());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double update = reporter.Fastest("BM_ClothUpdateVertices");
    const double copy = reporter.Fastest("BM_PlainCopy");
    if (update > 0 && copy > 0)
        std::printf("ratio BM_ClothUpdateVertices / BM_PlainCopy: %.2fx (target at most 2x)\n", update / copy);
    // Init was given the address of the local material, so the cloth is deleted while that
    // material still exists.
    delete g_cloth;
    return 0;
}
