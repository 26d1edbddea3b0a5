// The pixel motion blur (the velocity pass over a moving quad that covers
// half the frame, then the composite) against one plain copy of the scene
// target, at 1280 x 720 on OpenGL where a context starts (llvmpipe here),
// else on the recording device. Target: the blur at most 3 x the copy. Each
// side takes the fastest of five repetitions, after an untimed warm-up (the
// software rasteriser compiles its shader variants on the first frames) and
// timed by the wall clock, since the drawing runs on the rasteriser's threads.
// Beside the target the composite is timed alone (no model in the velocity
// target), and a trivial program that reads the scene twice shows what any
// pass with more than one read costs off llvmpipe's fast path for plain
// texturing, which the copy takes.
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "TwoReadsPass.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

IDirect3DDevice9* g_device = nullptr;
// Holds device objects, so it is created after the device and released before it.
TwoReadsPass g_twoReads;

// The field order must match D3DFVF_XYZ | D3DFVF_DIFFUSE: three floats, then a 32-bit colour. Its
// size of 16 bytes is passed as the stride.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};
// The left half of the view at depth 10 (a 90-degree view).
const Vertex kQuad[6] = {{-10, 10, 10, ~0u}, {0, 10, 10, ~0u},  {-10, -10, 10, ~0u},
                         {-10, -10, 10, ~0u}, {0, 10, 10, ~0u}, {0, -10, 10, ~0u}};

// Activates and clears target 8. Each benchmark calls this once per iteration, so the clear is
// part of both sides of every ratio.
CRenderTarget* Scene() {
    CRenderTarget* t = g_pRenderFrame->GetTarget(8);
    t->Activate(true);
    g_pRenderStateCache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF806040u, 1.0f, 0);
    return t;
}

// Times a whole blur: IsActive prepares the velocity pass, the quad is drawn through the effect's
// own material and transform calls, and Render composites. If IsActive returned false, only the
// clear would be timed.
void BM_PixelMotionBlur(benchmark::State& state) {
    auto* blur = static_cast<RT::CPixelMotionBlur*>(g_pRenderFrame->GetEffect(43));
    CModelo model;
    sModelRenderRecord record;
    record.model = &model;
    // Element 12 is the x translation. The current world matrix is the identity, so the quad
    // appears to have moved two units along x since the previous frame, which gives the pass a
    // velocity to write.
    record.previousWorld.m[12] = -2;
    CMaterial material;
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        // Each iteration counts as a new frame.
        ++GlobalFrameCounter();
        if (blur->IsActive()) {
            // Every pixel of the quad passes the depth test, whatever the depth buffer holds, so
            // the amount of work is the same each time.
            g_pRenderStateCache->SetZFunc(D3DCMP_ALWAYS);
            // The record has to be current before ApplyTransforms, as it carries the previous
            // world matrix.
            g_pCurrentModelRecord = &record;
            SetWorldMatrix(g_IdentityMatrix);
            blur->SetMaterial(&material);
            blur->ApplyTransforms();
            DrawUserPrimitives(2, kQuad, D3DFVF_XYZ | D3DFVF_DIFFUSE, sizeof(Vertex), 2);
            // Queued draws must go out while the record is still current and before Render reads
            // the velocity they produce.
            FlushQueuedDraws();
            g_pCurrentModelRecord = nullptr;
            blur->Render();
        }
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_PixelMotionBlur)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2))
    ->MinWarmUpTime(QuickSeconds(0.5))
    ->UseRealTime();

// The same as the full blur without the quad, so the gap between the two times is the cost of
// drawing the velocity.
void BM_Composite(benchmark::State& state) {
    auto* blur = static_cast<RT::CPixelMotionBlur*>(g_pRenderFrame->GetEffect(43));
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        ++GlobalFrameCounter();
        if (blur->IsActive())
            blur->Render();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_Composite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2))
    ->MinWarmUpTime(QuickSeconds(0.5))
    ->UseRealTime();

void BM_TwoReads(benchmark::State& state) {
    CRenderStateCache* c = g_pRenderStateCache;
    for (auto _ : state) {
        c->BeginScene();
        CRenderTarget* out = g_pRenderFrame->GetTarget(9);
        // Scene() runs first, as an argument, so target 8 is cleared before Draw reads it and
        // writes target 9.
        g_twoReads.Draw(Scene(), out);
        // Leaves depth testing on for the next iteration and the benchmarks that follow.
        c->SetZEnable(true);
        out->Resolve();
        c->EndScene();
        c->WaitForGpu();
    }
}
BENCHMARK(BM_TwoReads)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2))
    ->MinWarmUpTime(QuickSeconds(0.5))
    ->UseRealTime();

// The divisor of every printed ratio. The scene is resolved before the copy reads it.
void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        CRenderTarget* scene = Scene();
        scene->Resolve();
        g_pRenderFrame->CopyTarget(scene, g_pRenderFrame->GetTarget(9), true, false);
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_PlainCopy)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2))
    ->MinWarmUpTime(QuickSeconds(0.5))
    ->UseRealTime();

// OpenGL is tried first. If either of its two steps fails, the recording backend is installed and
// d3d is created again from it; a null d3d is caught before CreateDevice.
bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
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
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    std::string copy = std::string("mkdir -p bmp && cp -r '") +
                       SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data") + "/bmp/vsh' bmp/";
    if (std::system(copy.c_str()) != 0)
        return 1;
    LoadPackFile("NoData", nullptr);
    InstallRenderPasses();
    // Switches the effect on; this has to be done before the benchmarks ask IsActive.
    GetRenderVars().RT_PixelMotionBlur = 1;
    benchmark::Initialize(&argc, argv);
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    // The benchmarks cast effect 43 and use it without a null check, so its absence ends the
    // program here.
    if (!g_pRenderFrame || !g_pRenderFrame->GetEffect(43))
        return 1;
    M4D view, proj;
    // 1.5707964 is pi / 2, a field of view of 90 degrees. The quad at depth 10 lies between the
    // planes at 1 and 100.
    MatrixPerspectiveFov(&proj, 1.5707964f, 1280.0f / 720.0f, 1, 100);
    SetCameraMatrices(view, proj);
    // No game loop advances the clock here, so a frame time of 1/60 s is set by hand.
    RenderClock().elapsed = 1.0f / 60;
    if (!g_twoReads.Create()) {
        std::printf("the two-read program does not build\n");
        return 1;
    }
    RatioReporter reporter;
    // The filter matches all four benchmarks, and passing it here takes the place of a filter from
    // the command line.
    benchmark::RunSpecifiedBenchmarks(&reporter, "BM_");
    // From here on the order matters: the test pass, the frame and the shared buffers go while the
    // state cache and device still exist, and the device is released last.
    g_twoReads.Release();
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    // The reporter keeps its times after the device is gone. A blur of 6 ms over a copy of 2 ms
    // gives 3.00, still ok because the limit is inclusive.
    double blur = reporter.Fastest("BM_PixelMotionBlur"), plain = reporter.Fastest("BM_PlainCopy");
    if (blur > 0 && plain > 0)
        std::printf("1280 x 720: the pixel motion blur at %.2f x one plain copy of the scene target (target <= 3) %s\n",
                    blur / plain, blur / plain <= 3 ? "ok" : "MISSED");
    // These two ratios are printed for comparison only and have no target.
    const double composite = reporter.Fastest("BM_Composite"), reads = reporter.Fastest("BM_TwoReads");
    if (composite > 0 && plain > 0)
        std::printf("1280 x 720: the composite alone (no model moved) at %.2f x one plain copy\n", composite / plain);
    if (reads > 0 && plain > 0)
        std::printf("1280 x 720: a program that only reads the scene twice at %.2f x one plain copy\n", reads / plain);
    if (chdir(old) != 0)
        return 1;
    return 0;
}
