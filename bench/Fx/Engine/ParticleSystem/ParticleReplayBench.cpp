// 2,000 particle runs over 10 materials and 3 shader variants (10 renderers
// of 200 quads each, every quad its own run): recorded by the particle worker
// and replayed in their pass (binding only when the renderer, material or
// shader changes), beside the same runs bound and drawn at once with "ps_cb"
// 0. On OpenGL (EGL, surfaceless) where a context starts, else on the
// recording device; each frame ends when the device has finished and each
// side takes the fastest of five repetitions (target: the replay at most
// 1.0x the immediate drawing).
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRenderers = 10;
constexpr int kQuadsPerRenderer = 200;

IDirect3DDevice9* g_device = nullptr;

void Quiet(DebugChannel, const char*, void*) {}

// CanDefer answers true on both sides of the comparison, so the ps_cb value that Frame sets is the
// only thing that differs between them.
struct BenchRender : PS::CParticleRender {
    int GetType() const override { return 905; }
    bool CanDefer() const override { return true; }
};

// Each submission writes its quads, one run each.
struct QuadEmitter : PS::CParticleEmitter {
    PS::ParticleBox box;
    QuadEmitter() {
        box.min = V3D(-1, -1, -1);
        box.max = V3D(1, 1, 1);
    }
    int32_t GetLiveCount() const override { return kQuadsPerRenderer; }
    const PS::ParticleBox* GetBounds() const override { return &box; }
    // Reserve, draw and commit all sit inside the loop, so one call makes 200 separate runs
    // instead of one run of 200 quads. That per-run cost is what the benchmark measures. A failed
    // reservation ends the call, and the quads after it are left out of that frame.
    void SubmitToRender(float, PS::CParticleRender*, const M4D*) override {
        for (int i = 0; i < kQuadsPerRenderer; ++i) {
            void* vp = nullptr;
            uint16_t* ip = nullptr;
            if (!ParticleRender_Reserve(kParticleVertexFVF, 24, 4, &vp, 6, &ip))
                return;
            // The quads form a grid of 20 columns and 10 rows. Quad 199 has column 19 and row 9,
            // so x is 0.9 and y is 0.8. Its far edges, at 0.95 and 0.85, still lie inside the -1
            // to 1 range that the bounds box gives.
            const float x = float(i % 20) * 0.1f - 1.0f, y = float(i / 20) * 0.2f - 1.0f;
            ParticleVertex* v = static_cast<ParticleVertex*>(vp);
            v[0] = ParticleVertex(V3D(x, y + 0.05f, 0.5f), 0x80FFFFFFu, 0, 0);
            v[1] = ParticleVertex(V3D(x + 0.05f, y + 0.05f, 0.5f), 0x80FFFFFFu, 1, 0);
            v[2] = ParticleVertex(V3D(x, y, 0.5f), 0x80FFFFFFu, 0, 1);
            v[3] = ParticleVertex(V3D(x + 0.05f, y, 0.5f), 0x80FFFFFFu, 1, 1);
            // Two triangles share the diagonal from corner 0 (top left) to corner 3 (bottom
            // right). The indices count from the first vertex of the quad's own reservation, so
            // every run can copy the same six values.
            static const uint16_t kIndices[6] = {0, 1, 3, 3, 2, 0};
            std::memcpy(ip, kIndices, sizeof(kIndices));
            ParticleRender_DrawTriangles();
            ParticleRender_Commit();
        }
    }
};

int g_recorded = 0;

// Runs one whole particle frame for either side. Both go through the same calls in the same order,
// so the frame overhead weighs equally on each. The flag is stored before the update because
// recording happens there, not in the pass.
void Frame(bool recorded) {
    GetParticleVars().ps_cb = recorded ? 1 : 0;
    g_pRenderStateCache->BeginScene();
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    // The count is read after the wait, when the worker no longer adds commands, and before the
    // pass replays them. Each frame overwrites it, so it describes only the latest one.
    g_recorded = ParticleRender_CommandCount();
    // The renderers built in main get no SetPass call, so this number has to agree with the pass
    // they start out with.
    ParticleSystem_RenderPass(5);
    ParticleSystem_EndFrame();
    g_pRenderStateCache->EndScene();
    // Without this wait the timer would stop once the commands were submitted, and the device's
    // share of the work would fall outside the measurement.
    g_pRenderStateCache->WaitForGpu();
}

void BM_RecordedAndReplayed(benchmark::State& state) {
    for (auto _ : state)
        Frame(true);
    // One iteration is one frame of 10 x 200 = 2,000 runs, so the items rate reads as runs per
    // second.
    state.SetItemsProcessed(state.iterations() * kRenderers * kQuadsPerRenderer);
}
// The reporter looks results up by the function's name, so renaming a benchmark also means
// changing the string passed to Fastest in main.
BENCHMARK(BM_RecordedAndReplayed)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_BoundAndDrawnAtOnce(benchmark::State& state) {
    for (auto _ : state)
        Frame(false);
    state.SetItemsProcessed(state.iterations() * kRenderers * kQuadsPerRenderer);
}
BENCHMARK(BM_BoundAndDrawnAtOnce)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// Creates the device, then the render state cache that Frame uses through its global pointer. It
// returns false when neither backend yields a Direct3D object or when device creation fails, and
// in that case the cache is never made.
bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // The && keeps Direct3DCreate9Ex from being called unless the OpenGL backend was installed. If
    // either step fails, the recording backend is installed and the object is created again
    // through it.
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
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
    // The old directory is saved before the change, so that the end of main can go back to it.
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    const std::string data = SampleDataFolder(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/"));
    // The shader folder is copied to a relative path, so this has to follow the chdir into the
    // scratch folder. "bmp/vsh" is appended directly, which means the data path must end in a
    // slash. The quotes keep a path with spaces in one piece.
    const std::string copy = "mkdir -p bmp && cp -r '" + data + "bmp/vsh' bmp/";
    if (std::system(copy.c_str()) != 0)
        return 1;
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex();
    LoadPackFile("NoData", nullptr);
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    SetCameraMatrices(M4D(), M4D());
    GetParticleVars().ps_checkvisibility = 0;
    if (!ParticleSystem_Init() || !ParticleSystem_InitRender())
        return 1;

    PS::CParticleSystem* system = new PS::CParticleSystem;
    PS::CParticleBatch* batch = system->AddBatch();
    // Taking i % 3 gives the default shader to four renderers (0, 3, 6 and 9) and each of the
    // others to three. Neighbours in the batch never share a shader.
    const int shaders[3] = {PS::PARTICLE_SHADER_DEFAULT, PS::PARTICLE_SHADER_SOFTZ, PS::PARTICLE_SHADER_BLOODALPHA};
    for (int i = 0; i < kRenderers; ++i) {
        BenchRender* r = new BenchRender;
        r->SetShaderType(shaders[i % 3]);
        // Ten materials that differ in their blend and depth settings.
        char value[8];
        // BlendDest runs through 2 to 6 twice, and ZWrite changes after the first five, so no two
        // renderers get the same pair. Renderers 2 and 7 both get BlendDest 4, for example, but
        // ZWrite 1 and 0.
        std::snprintf(value, sizeof(value), "%d", i % 5 + 2);
        r->SetMaterialProperty("BlendDest", value);
        r->SetMaterialProperty("ZWrite", i < 5 ? "1" : "0");
        batch->AddRender(r);
    }
    // Every renderer draws each emitter of its batch.
    batch->AddEmitter(new QuadEmitter);
    // The instance and both counts come after the last AddRender and AddEmitter, so they see the
    // finished batch, and the system is registered only when it is complete.
    system->AddInstance();
    system->CountPassRenderers();
    system->CountParticles();
    ParticleSystem_Register(system);

    // The driver builds its state variants on first use: once, outside the timing.
    Frame(true);
    Frame(false);
    // The last warm-up frame is a recorded one again, because Frame(false) has overwritten
    // g_recorded and the next line prints the count for the recorded path.
    Frame(true);
    std::printf("recorded runs per frame: %d\n", g_recorded);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double replay = reporter.Fastest("BM_RecordedAndReplayed");
    const double immediate = reporter.Fastest("BM_BoundAndDrawnAtOnce");
    // A benchmark filter on the command line can leave one side without a time. The test then
    // skips the verdict and avoids a division by zero. A missed target is only printed and does
    // not change the exit code.
    if (replay > 0 && immediate > 0) {
        const double ratio = replay / immediate;
        std::printf(
            "2000 particle runs: recorded and replayed take %.2f x binding and drawing at once (target <= 1.0) %s\n",
            ratio, ratio <= 1.0 ? "ok" : "MISSED");
    }
    // The system is unregistered before it is deleted, so the particle runtime does not keep a
    // pointer to freed memory. The render state cache goes after the particle and material
    // clean-up.
    ParticleSystem_Unregister(system);
    delete system;
    ParticleSystem_CleanUpRender();
    ParticleSystem_CleanUp();
    ResetDeviceState();
    GetGlobalMaterialList().DeleteAll();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetDebugSink(nullptr, nullptr);
    benchmark::Shutdown();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
