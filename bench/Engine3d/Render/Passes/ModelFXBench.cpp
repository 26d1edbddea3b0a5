// The model-effect pass's glow mode over 200 models with an enabled Glow_A
// beside the G-buffer fill of the same models, at 1280 x 720 on OpenGL where a
// context starts (else the recording device). Target: the glow at most 1.5 x
// the fill. Each comparison takes the fastest of five repetitions.
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/ModelFXRender.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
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

// main builds exactly this many models and six vertices for each, and DrawModels indexes both
// arrays by it. The number is also fixed text in the final report.
constexpr int kModels = 200;

IDirect3DDevice9* g_device = nullptr;
CMaterial* g_material = nullptr;
IDirect3DTexture9* g_texture = nullptr;
std::vector<CModelo*> g_models;
std::vector<Vertex2D> g_quads;
// One record serves all models; DrawModels only changes its model pointer.
sModelRenderRecord g_record;

// Used by both benchmarks: the G-buffer calls it as its world draw, while the glow benchmark calls
// it itself. The material is the same for every model but is applied again each time, because the
// current record, and with it the model's effects, has changed.
void DrawModels() {
    for (int i = 0; i < kModels; ++i) {
        g_record.model = g_models[size_t(i)];
        // Set before ApplyMaterial and ApplyTransforms, so that the pipeline sees this model while
        // it prepares the draw.
        g_pCurrentModelRecord = &g_record;
        ApplyMaterial(g_material);
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, &g_quads[size_t(i) * 6], kVertex2DFVF, sizeof(Vertex2D), 2);
    }
    // No model is current outside the loop, so later passes do not pick up the last one.
    g_pCurrentModelRecord = nullptr;
}

void BM_ModelsFilledIntoTheGBuffer(benchmark::State& state) {
    RT::CGBuffer* g = RT::GetGBuffer();
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        g->IsActive();
        g->Fill();
        g->Render();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_ModelsFilledIntoTheGBuffer)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// Here the benchmark drives the pass by hand: choose the sub-pass, let IsActive set it up, draw
// the models, then let Render finish. The sub-pass is chosen before IsActive so that the set-up is
// for the glow mode.
void BM_ModelsGlowing(benchmark::State& state) {
    RT::CModelFXRender* pass = RT::GetModelFXRender();
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        ModelFxSubPass() = RT::MODELFXRENDER_GLOW;
        pass->IsActive();
        // The fill may have applied this very material through the G-buffer. Marking the cache
        // invalid makes the first ApplyMaterial set it up again for the current pipeline.
        RenderPipelineMatCache().valid = false;
        DrawModels();
        pass->Render();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_ModelsGlowing)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

// Tries OpenGL first and falls back to the recording device, then restores the device objects and
// sets the camera. It succeeds only if both passes exist, since the benchmarks use them without a
// null check.
bool StartDevice() {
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
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    M4D view, proj;
    MatrixPerspectiveFov(&proj, 1.2f, 16.0f / 9.0f, 1, 100);
    SetCameraMatrices(view, proj);
    SetNearFar(1, 100);
    return RT::GetGBuffer() != nullptr && RT::GetModelFXRender() != nullptr;
}

void TearDownDevice() {
    for (CModelo* m : g_models)
        delete m;
    g_models.clear();
    // Diffuse and glow maps share one texture and neither holds a reference of its own. Both
    // pointers are cleared so that the single Release below is the only one; unused slots are null
    // and skipped.
    for (CMapaMat* map : g_material->maps)
        if (map)
            map->own.device = nullptr;
    delete g_material;
    g_texture->Release();
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    GetGlobalMaterialList().DeleteAll();
    // The state cache goes after the render frame and the shared buffers, and the device last of
    // all.
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    g_device = nullptr;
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
    GetEngineAppVars().RP_SelfIlum = 0;
    benchmark::Initialize(&argc, argv);
    if (!StartDevice())
        return 1;
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, 0);
    // Fill reaches the models through this hook, so it has to be set before the benchmarks run.
    GetGBufferSceneDraws().world = DrawModels;
    if (FAILED(g_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_texture)))
        return 1;
    g_material = new CMaterial;
    // The casts make the list one of plain ints, the slot type passed to SetTexture.
    for (int slot : {int(MAT_SLOT_DIFFUSE), int(MAT_SLOT_GLOW)}) {
        CMapaMat* map = g_material->SetTexture(slot, "bench.tga");
        map->own.device = g_texture;
        map->current = &map->own;
    }
    for (int i = 0; i < kModels; ++i) {
        CModelo* m = new CModelo;
        m->modelFX = new CModelFXSet;
        // The set is initialised with a mask holding just the Glow_A bit. This comes before
        // SetModelFXEnabled, whose result is used at once as the glow effect to set its Amount.
        m->modelFX->Init(1u << MODELFX_GLOW_A);
        static_cast<CModelFXGlow*>(m->SetModelFXEnabled(MODELFX_GLOW_A, true))->Amount = 0.5f;
        g_models.push_back(m);
        // Twenty columns by ten rows of unit quads. The steps of 1.05 and 1.2 exceed the side, so
        // no two overlap and each model's pixels are drawn once. Model 199 sits at x = 9.45, y =
        // 4.8.
        const float x = float(i % 20) * 1.05f - 10.5f, y = float(i / 20) * 1.2f - 6, z = 10, s = 1.0f;
        const Vertex2D a{x, y, z, 0xFFFFFFFFu, 0, 0}, b{x + s, y, z, 0xFFFFFFFFu, 1, 0},
            c{x, y + s, z, 0xFFFFFFFFu, 0, 1}, d{x + s, y + s, z, 0xFFFFFFFFu, 1, 1};
        for (const Vertex2D& v : {a, b, c, c, b, d})
            g_quads.push_back(v);
    }
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    // Removes the hook while the models still exist; afterwards DrawModels would index an emptied
    // array.
    GetGBufferSceneDraws() = GBufferSceneDraws();
    TearDownDevice();
    double glow = report.Fastest("BM_ModelsGlowing"), fill = report.Fastest("BM_ModelsFilledIntoTheGBuffer");
    // A command-line filter can leave one benchmark out, in which case no ratio is printed. With 3
    // ms of glow over 2 ms of fill it would be 1.50, which still counts as ok.
    if (glow > 0 && fill > 0)
        std::printf("200 models at 1280 x 720: the glow mode at %.2f x the G-buffer fill (target <= 1.5) %s\n",
                    glow / fill, glow / fill <= 1.5 ? "ok" : "MISSED");
    if (chdir(old) != 0)
        return 1;
    return 0;
}
