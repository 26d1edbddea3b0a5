// The transparent list against plain drawing.
//
// 1,024 transparent parts at scattered depths go through the transparent
// list (queued, sorted back to front and drawn) and, beside it, are drawn
// at once in submission order with their world matrices, on the recording
// device (target: the sorted list at most 1.3 x the submission order).
#include "DataCopy.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "FileSys/FilePak/PackArchive.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/RecordingDevice.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times one frame of the same translucent quads drawn in two ways and prints the ratio of the
// fastest runs. main prepares the device, the render state cache, the camera and the pass mask,
// then fills g_parts and g_worlds, two parallel arrays that Frame reads by the same index. Frame
// either queues every part and flushes once, or sets each matrix and draws at once. The part count
// equals the list's capacity, so a sorted frame fills the list exactly to its limit.
constexpr int kNodes = kTransparentListCapacity;

IDirect3DDevice9* g_device = nullptr;
std::vector<sMeshPieceDraw> g_parts;
std::vector<M4D> g_worlds;

// Scene begin, scene end and the clearing of the record are shared by both ways, so the two times
// differ only by how the parts reach the device.
void Frame(bool sorted) {
    g_pRenderStateCache->BeginScene();
    for (int i = 0; i < kNodes; ++i) {
        if (sorted) {
            // The queue is handed the address of the part. g_parts gets its size before the runs
            // and is not resized afterwards, so these addresses hold until the flush.
            QueueTransparentNode(&g_parts[size_t(i)], g_worlds[size_t(i)], false, nullptr);
        } else {
            // DrawMeshNode is given no matrix, so the world matrix has to be set before each draw.
            SetWorldMatrix(g_worlds[size_t(i)]);
            DrawMeshNode(&g_parts[size_t(i)], nullptr);
        }
    }
    // Has to come after the whole loop, because sorting needs all the parts, and before EndScene,
    // because the draws happen here.
    if (sorted)
        FlushTransparentNodes(0);
    g_pRenderStateCache->EndScene();
    // Drops the draws recorded in this frame, so the record does not grow with the number of
    // iterations. Both ways pay for it.
    GetRecordingControl(g_device)->ClearDraws();
}

void BM_TransparentListSorted(benchmark::State& state) {
    for (auto _ : state)
        Frame(true);
}
BENCHMARK(BM_TransparentListSorted)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(5));

void BM_SubmissionOrder(benchmark::State& state) {
    for (auto _ : state)
        Frame(false);
}
BENCHMARK(BM_SubmissionOrder)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    // The shaders are copied into a scratch folder removed at exit.
    const std::string& scratch = ScratchFolder();
    // The checks run from left to right: the copy goes to a relative path, so the working
    // directory must have changed first.
    if (scratch.empty() || chdir(scratch.c_str()) != 0 ||
        !CopyInto(SampleDataFolder(ENGINE_SOURCE_DIR "/data") + "/bmp/vsh", "bmp/vsh"))
        return 1;
    LoadPackFile("NoData", nullptr);
    // The backend has to be in place before Direct3DCreate9 asks for the interface.
    InstallRecordingBackend(MakeStandardRecordingSystem());
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return 1;
    SetShaderDevice(g_device);
    // Frame reaches the cache through this global, so it must exist before the first benchmark
    // runs.
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    M4D projection;
    // The parts are placed at depths from 10 to 3010, within the range of 1 to 5000 given here.
    MatrixPerspectiveFov(&projection, 1.2f, 4.0f / 3.0f, 1, 5000);
    SetCameraMatrices(M4D(), projection);
    SetRenderPipeline(nullptr);
    // Matches the passMask given to each part below.
    CurrentPassMask = RENDERPASS_STANDARD;

    const Vertex2D quad[4] = {{-1, -1, 0, 0x80FFFFFFu, 0, 0},
                              {1, -1, 0, 0x80FFFFFFu, 1, 0},
                              {1, 1, 0, 0x80FFFFFFu, 1, 1},
                              {-1, 1, 0, 0x80FFFFFFu, 0, 1}};
    // Two triangles that share corners 0 and 2 make up the quad.
    const uint16_t index[6] = {0, 1, 2, 0, 2, 3};
    CVertexBufferD3D vb;
    CIndexBufferD3D ib;
    CVertexList list;
    list.vertices = quad;
    list.stride = sizeof(Vertex2D);
    list.count = 4;
    list.fvf = kVertex2DFVF;
    if (!vb.CreateFromVertexList(list, false) || !ib.CreateFromIndexList(index, 6, false))
        return 1;
    CMaterial glass;
    glass.flags = MATF_ALWAYS_TRANSPARENT;
    g_parts.resize(kNodes);
    g_worlds.resize(kNodes);
    // A fixed seed gives the same depths in every run, so the sort has the same work each time.
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, so the result is at least 0 and
        // stays below 1. The first call turns seed 777 into 2307240148; shifted that is 9012656,
        // and the result is about 0.537.
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kNodes; ++i) {
        sMeshPieceDraw& p = g_parts[size_t(i)];
        p.passMask = RENDERPASS_STANDARD;
        // All the parts point at the same material and buffers, which are locals of main and have
        // to outlive the benchmark runs.
        p.material = &glass;
        p.vertexBuffer = &vb;
        p.indexBuffer = &ib;
        p.fvf = kVertex2DFVF;
        p.stride = sizeof(Vertex2D);
        p.vertexCount = 4;
        p.triangleCount = 2;
        p.boxMin = V3D(-1, -1, 0);
        p.boxMax = V3D(1, 1, 0);
        // Spreads the parts over x from -200 to 200, y from -150 to 150 and z from 10 to 3010. A
        // value of 0.5 gives 0, 0 and 1510.
        g_worlds[size_t(i)].SetTranslation(V3D(next() * 400 - 200, next() * 300 - 150, 10 + next() * 3000));
    }
    // The same queue number that Frame flushes.
    SetTransparentQueue(0);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double sorted = reporter.Fastest("BM_TransparentListSorted");
    const double plain = reporter.Fastest("BM_SubmissionOrder");
    if (sorted > 0 && plain > 0)
        std::printf("ratio BM_TransparentListSorted / BM_SubmissionOrder: %.2fx (target at most 1.3x)\n",
                    sorted / plain);
    return 0;
}
