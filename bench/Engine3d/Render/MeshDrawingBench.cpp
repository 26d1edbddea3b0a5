// The visibility tests and the mesh batch queue against their plain forms.
//
// 100,000 spheres go through CullSpheresByFrustum and through a plain loop
// of the six plane tests (target: at most 1.3 x the loop's time). 2,000 mesh
// parts of 40 materials, handed over with their materials interleaved, go
// once through the sorted queue and once drawn at once in submission order
// (R_MeshCache 0), on OpenGL at 1280 x 720 where a context starts, else on
// the recording device (target: the queue at most 1.0 x the unsorted time).
// Each draw iteration ends when the device has finished its work; each
// comparison takes the fastest of five repetitions.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "FileSys/FilePak/PackArchive.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs two pairs of benchmarks in one process and prints the time ratio of each pair. The
// benchmark functions take their input from the globals below, so main fills the spheres, makes
// the device and builds the buffers, materials and parts before any timing starts. The two drawing
// benchmarks share DrawParts and differ only in the R_MeshCache switch. After the runs main lets
// go of the materials, the textures, the queue and the state cache, in that order.
constexpr int kSpheres = 100000;
constexpr int kParts = 2000;
constexpr int kMaterials = 40;

sFrustum g_frustum;
std::vector<V3D> g_centres;
std::vector<float> g_radii;
// One result per sphere, shared by both culling benchmarks. The plain loop writes 0 for a sphere
// no plane rejects, else 1 to 6 for the first plane that does.
std::vector<uint8_t> g_codes;

void BM_CullSpheresByFrustum(benchmark::State& state) {
    for (auto _ : state) {
        CullSpheresByFrustum(g_frustum, g_centres.data(), g_radii.data(), kSpheres, g_codes.data());
        benchmark::DoNotOptimize(g_codes.data());
    }
}
BENCHMARK(BM_CullSpheresByFrustum)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(5));

void BM_PlainSixPlaneLoop(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kSpheres; ++i) {
            const V3D& c = g_centres[size_t(i)];
            uint8_t code = 0;
            for (int j = 0; j < 6 && !code; ++j) {
                const Plane& p = g_frustum.planes[j];
                // The planes face outward: a sphere is rejected when the plane's value at its
                // centre exceeds its radius. Radius 5 against a value of 7 is out, against exactly
                // 5 it stays in. A code that is set ends the inner loop, so later planes are not
                // tested.
                if (g_radii[size_t(i)] < p.a * c.x + p.b * c.y + p.c * c.z + p.d)
                    code = uint8_t(j + 1);
            }
            g_codes[size_t(i)] = code;
        }
        benchmark::DoNotOptimize(g_codes.data());
    }
}
BENCHMARK(BM_PlainSixPlaneLoop)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(5));

IDirect3DDevice9* g_device = nullptr;
// The parts hold raw pointers to the materials and to buffers that are locals of main, so they can
// be drawn only while main is running.
std::vector<sMeshPieceDraw> g_parts;
std::vector<CMaterial*> g_materials;
std::vector<IDirect3DTexture9*> g_textures;

void DrawParts() {
    g_pRenderStateCache->BeginScene();
    for (sMeshPieceDraw& p : g_parts)
        QueueMeshParts(&p, nullptr);
    // Has to come before EndScene, so that parts still held by the queue are drawn inside the
    // scene. The unsorted side makes the same call, which keeps the two sides' steps equal.
    FlushMeshQueue();
    g_pRenderStateCache->EndScene();
    // Without this wait the timing would cover little more than handing the commands over.
    g_pRenderStateCache->WaitForGpu();
}

void BM_PartsThroughTheQueue(benchmark::State& state) {
    // Set at the start of each run because the warm-up in main and the other drawing benchmark
    // leave the switch at 0.
    GetMeshQueueVars().R_MeshCache = 1;
    for (auto _ : state)
        DrawParts();
}
BENCHMARK(BM_PartsThroughTheQueue)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_PartsInSubmissionOrder(benchmark::State& state) {
    GetMeshQueueVars().R_MeshCache = 0;
    for (auto _ : state)
        DrawParts();
}
BENCHMARK(BM_PartsInSubmissionOrder)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // If either step fails, the recording backend takes over, so the benchmark still runs on a
    // machine without OpenGL. A CreateDevice that fails further down is not tried again on the
    // other backend; it ends the program with 1.
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 720;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return false;
    std::printf("device: %s\n", gl ? GLContextDescription() : "recording");
    SetShaderDevice(g_device);
    // DrawParts reaches the device through this global, so it is made as soon as the device
    // exists.
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Spheres spread around a camera looking down +z: some in, some out.
    BuildFrustum(&g_frustum, M4D(), [] {
        M4D p;
        MatrixPerspectiveFov(&p, 1.2f, 16.0f / 9.0f, 1, 1000);
        return p;
    }());
    g_centres.resize(kSpheres);
    g_radii.resize(kSpheres);
    g_codes.resize(kSpheres);
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned product wraps modulo 2^32, and the fixed start value gives the same number
        // sequence on every run. The upper 24 bits over 2^24 lie in [0, 1); a float holds 24 bits
        // exactly, so the result cannot round up to 1.
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kSpheres; ++i) {
        // x and y span -1000 to 1000 and z spans -200 to 2200, beyond both the near plane at 1 and
        // the far plane at 1000, so spheres are rejected by different planes and after a different
        // number of tests.
        g_centres[size_t(i)] = V3D(next() * 2000 - 1000, next() * 2000 - 1000, next() * 2400 - 200);
        g_radii[size_t(i)] = next() * 50;
    }

    const std::string folder = ScratchFolder();
    char old[4096];
    // The old folder is saved before the change, since main goes back to it at the end.
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    // Recreates the bmp/vsh path inside the scratch folder, so relative lookups still find it from
    // the new working directory.
    std::string copy = std::string("mkdir -p bmp && cp -r '") +
                       SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data") + "/bmp/vsh' bmp/";
    if (std::system(copy.c_str()) != 0)
        return 1;
    LoadPackFile("NoData", nullptr);
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    SetCameraMatrices(M4D(), M4D()); // clip space is world space
    SetRenderPipeline(nullptr);
    CurrentPassMask = RENDERPASS_STANDARD;

    // One vertex buffer of 2,000 small quads over the screen, 40 textured materials.
    std::vector<Vertex2D> v(size_t(kParts) * 4);
    std::vector<uint16_t> index(size_t(kParts) * 6);
    for (int i = 0; i < kParts; ++i) {
        // A grid of 50 columns 0.04 apart and 40 rows 0.05 apart. Part 75 is column 25 of row 1,
        // at x = 0 and y = -0.95. The side of 0.03 leaves gaps, so no quads overlap and the
        // drawing order cannot change the picture.
        float x = float(i % 50) / 25 - 1, y = float(i / 50) / 20 - 1, s = 0.03f;
        Vertex2D* q = &v[size_t(i) * 4];
        q[0] = Vertex2D{x, y, 0.5f, 0xFFFFFFFFu, 0, 0};
        q[1] = Vertex2D{x + s, y, 0.5f, 0xFFFFFFFFu, 1, 0};
        q[2] = Vertex2D{x + s, y + s, 0.5f, 0xFFFFFFFFu, 1, 1};
        q[3] = Vertex2D{x, y + s, 0.5f, 0xFFFFFFFFu, 0, 1};
        // Indices count from the start of the shared vertex buffer, which is why baseVertex stays
        // 0 below. The largest is 1999 * 4 + 3 = 7999; above 16,384 parts they would no longer fit
        // 16 bits.
        const uint16_t b = uint16_t(i * 4);
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        for (int k = 0; k < 6; ++k)
            index[size_t(i) * 6 + size_t(k)] = quad[k];
    }
    CVertexBufferD3D vb;
    CIndexBufferD3D ib;
    CVertexList list;
    list.vertices = v.data();
    list.stride = sizeof(Vertex2D);
    list.count = uint32_t(v.size());
    list.fvf = kVertex2DFVF;
    if (!vb.CreateFromVertexList(list, false) || !ib.CreateFromIndexList(index.data(), uint32_t(index.size()), false))
        return 1;
    for (int m = 0; m < kMaterials; ++m) {
        IDirect3DTexture9* t = nullptr;
        if (FAILED(g_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
            return 1;
        g_textures.push_back(t);
        CMaterial* mat = new CMaterial;
        CMapaMat* map = mat->SetTexture(MAT_SLOT_DIFFUSE, "bench.tga");
        // The map only borrows the texture: g_textures holds it as well and is what releases it at
        // the end.
        map->own.device = t;
        map->state = 0;
        g_materials.push_back(mat);
    }
    g_parts.resize(kParts);
    for (int i = 0; i < kParts; ++i) {
        sMeshPieceDraw& p = g_parts[size_t(i)];
        p.passMask = RENDERPASS_STANDARD;
        p.material = g_materials[size_t(i % kMaterials)]; // interleaved: every part changes material
        p.vertexBuffer = &vb;
        p.indexBuffer = &ib;
        p.fvf = kVertex2DFVF;
        p.stride = sizeof(Vertex2D);
        p.baseVertex = 0;
        // Each part names the whole vertex range, and firstTriangle picks out its own quad: part
        // 75 draws triangles 150 and 151, whose indices start at 450.
        p.vertexCount = kParts * 4;
        p.firstTriangle = i * 2;
        p.triangleCount = 2;
    }
    // The driver builds its state variants on first use: once per order, outside the timing.
    for (int cache : {1, 0}) {
        GetMeshQueueVars().R_MeshCache = cache;
        DrawParts();
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double cull = reporter.Fastest("BM_CullSpheresByFrustum");
    double plain = reporter.Fastest("BM_PlainSixPlaneLoop");
    // Each ratio is printed only when both of its times are positive. A missed target changes the
    // printed word, not the exit code.
    if (cull > 0 && plain > 0) {
        double r = cull / plain;
        std::printf("100,000 spheres: CullSpheresByFrustum at %.2f x the plain loop's time (target <= 1.3) %s\n", r,
                    r <= 1.3 ? "ok" : "MISSED");
    }
    double queued = reporter.Fastest("BM_PartsThroughTheQueue");
    double unsorted = reporter.Fastest("BM_PartsInSubmissionOrder");
    if (queued > 0 && unsorted > 0) {
        double r = queued / unsorted;
        std::printf("2,000 parts of 40 materials: the queue at %.2f x the unsorted time (target <= 1.0) %s\n", r,
                    r <= 1.0 ? "ok" : "MISSED");
    }
    for (CMaterial* m : g_materials) {
        // Takes the borrowed texture out of the map before the material goes, leaving the one
        // release to the loop below.
        m->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        delete m;
    }
    for (IDirect3DTexture9* t : g_textures)
        t->Release();
    FreeMeshQueue();
    ResetDeviceState();
    GetGlobalMaterialList().DeleteAll();
    delete g_pRenderStateCache;
    if (chdir(old) != 0)
        return 1;
    return 0;
}
