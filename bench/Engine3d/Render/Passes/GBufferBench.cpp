// The G-buffer's material pipeline and fill against the fixed pipeline.
//
// 10,000 material switches among 50 materials through CGBuffer::SetMaterial
// and through the fixed pipeline's SetMaterial, on the recording device
// (target: at most 2 x). Then a scene of 2,000 textured quads of 40
// materials over a 1280 x 720 frame, filled into the G-buffer and drawn once
// forward through the fixed pipeline, on OpenGL where a context starts, else
// on the recording device (target: the fill at most 2.5 x the forward time);
// the crypt itself needs the level loader, so this scene stands in for it.
// Each comparison takes the fastest of five repetitions.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "FileSys/FilePak/PackArchive.h"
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

// Kept divisible by kSwitchMaterials, so one call of Switch visits each of the 50 materials
// exactly 200 times. The final report prints "10,000" as fixed text, so a change here has to be
// made there too.
constexpr int kSwitches = 10000;
constexpr int kSwitchMaterials = 50;
constexpr int kQuads = 2000;
// Must divide kQuads evenly: DrawScene gives each material kQuads / kSceneMaterials = 50 quads,
// and a remainder would be built but never drawn.
constexpr int kSceneMaterials = 40;

// These globals hold one run's state. main fills them after StartDevice, and TearDownDevice
// empties them, so the second run starts clean on another device.
IDirect3DDevice9* g_device = nullptr;
std::vector<CMaterial*> g_switchMaterials;
std::vector<CMaterial*> g_sceneMaterials;
std::vector<IDirect3DTexture9*> g_textures;
std::vector<Vertex2D> g_quads;

// Steps through the materials by 7. As 7 and 50 share no factor, every 50 steps touch all of them
// once: 0, 7, 14, ... 49, 6, 13. No material follows itself, even from one call to the next (the
// last index is 69993 % 50 = 43, then 0 again), so a switch cannot be skipped as a repeat.
void Switch(CRenderPipeline* pipeline) {
    for (int i = 0; i < kSwitches; ++i)
        pipeline->SetMaterial(g_switchMaterials[size_t((i * 7) % kSwitchMaterials)]);
}

void BM_GBufferMaterialSwitches(benchmark::State& state) {
    RT::CGBuffer* g = RT::GetGBuffer();
    for (auto _ : state)
        Switch(g);
}
BENCHMARK(BM_GBufferMaterialSwitches)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FixedMaterialSwitches(benchmark::State& state) {
    for (auto _ : state)
        Switch(&GetFixedPipeline());
}
BENCHMARK(BM_FixedMaterialSwitches)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Draws through whichever pipeline is current, so the same function serves both sides: the
// G-buffer gets it as its world draw, and the forward benchmark calls it directly. Material m owns
// quads 50m to 50m + 49, six vertices each. For m = 39 the batch starts at vertex 11,700 and ends
// at 12,000, the end of g_quads.
void DrawScene() {
    for (int m = 0; m < kSceneMaterials; ++m) {
        ApplyMaterial(g_sceneMaterials[size_t(m)]);
        GetRenderPipeline()->ApplyTransforms();
        const int per = kQuads / kSceneMaterials;
        DrawUserPrimitives(2, &g_quads[size_t(m) * size_t(per) * 6], kVertex2DFVF, sizeof(Vertex2D),
                           uint32_t(per * 2));
    }
}

// The wait for the GPU is inside the timed loop, so the figure covers the drawing itself and not
// just its submission. IsActive is called for its effect, with its result ignored, and has to come
// before Fill and Render.
void BM_SceneFilledIntoTheGBuffer(benchmark::State& state) {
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
BENCHMARK(BM_SceneFilledIntoTheGBuffer)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

void BM_SceneDrawnForward(benchmark::State& state) {
    CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        scene->Activate();
        g_pRenderStateCache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        // The null pipeline selects the fixed one. Depth and cull state are set by hand too,
        // because the G-buffer benchmark may have left others behind.
        SetRenderPipeline(nullptr);
        g_pRenderStateCache->SetZEnable(true);
        g_pRenderStateCache->SetZWriteEnable(true);
        g_pRenderStateCache->SetCullMode(1);
        // Forgets the last applied material, so the first ApplyMaterial is not compared with one
        // set through the other pipeline.
        RenderPipelineMatCache().valid = false;
        DrawScene();
        scene->Resolve();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_SceneDrawnForward)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

// Creates the device and the state cache. The recording backend is used when wantGL is false, or
// when either the GL install or the creation of the D3D object fails. Returns false if no device
// results.
bool MakeDevice(bool wantGL) {
    IDirect3D9* d3d = nullptr;
    // The order of the && matters: the D3D object may be asked for only once the GL backend is
    // installed.
    bool gl = wantGL && InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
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

// Undoes StartDevice and the scene set-up, with the device last because everything else was made
// from it. It runs after both parts; after the first, the scene vectors are empty and their loops
// do nothing.
void TearDownDevice() {
    for (CMaterial* m : g_switchMaterials)
        delete m;
    for (CMaterial* m : g_sceneMaterials) {
        // The map borrowed the texture without adding a reference. Clearing the pointer leaves the
        // single Release to the g_textures loop below.
        m->maps[MAT_SLOT_DIFFUSE]->own.device = nullptr;
        delete m;
    }
    g_switchMaterials.clear();
    g_sceneMaterials.clear();
    for (IDirect3DTexture9* t : g_textures)
        t->Release();
    g_textures.clear();
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    GetGlobalMaterialList().DeleteAll();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    g_device = nullptr;
}

// Brings up everything a run needs. The null check at the end matters, since the benchmarks and
// main use GetGBuffer() without testing it.
bool StartDevice(bool gl) {
    if (!MakeDevice(gl))
        return false;
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    M4D view, proj;
    MatrixPerspectiveFov(&proj, 1.2f, 16.0f / 9.0f, 1, 100);
    SetCameraMatrices(view, proj);
    SetNearFar(1, 100);
    return RT::GetGBuffer() != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    // The shader folder is copied under the scratch folder because the process now runs there and
    // relative paths resolve against it.
    std::string copy = std::string("mkdir -p bmp && cp -r '") + ENGINE_SOURCE_DIR + "/data/bmp/vsh' bmp/";
    if (std::system(copy.c_str()) != 0)
        return 1;
    LoadPackFile("NoData", nullptr);
    InstallRenderPasses();
    GetEngineAppVars().RP_SelfIlum = 0;
    benchmark::Initialize(&argc, argv);

    // Material switches on the recording device: 50 materials of varied flags.
    if (!StartDevice(false))
        return 1;
    for (int m = 0; m < kSwitchMaterials; ++m) {
        CMaterial* mat = new CMaterial;
        // The divisors 3, 5 and 7 produce all eight flag combinations within 50 materials: 1 has
        // none, 15 has alpha test and two-sided, 0 has all three.
        mat->flags = (m % 3 == 0 ? MATF_ALPHA_TEST : 0u) | (m % 5 == 0 ? MATF_TWO_SIDED : 0u) |
                     (m % 7 == 0 ? MATF_ZBIAS : 0u);
        g_switchMaterials.push_back(mat);
    }
    Switch(RT::GetGBuffer()); // compiles the keys the materials select
    RatioReporter switches;
    // The name filter keeps the scene benchmarks out of this run, as their quads and materials do
    // not exist yet.
    benchmark::RunSpecifiedBenchmarks(&switches, "Switches");
    TearDownDevice();

    // The scene on OpenGL where a context starts.
    if (!StartDevice(true))
        return 1;
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, 0);
    GetGBufferSceneDraws().world = DrawScene;
    for (int m = 0; m < kSceneMaterials; ++m) {
        IDirect3DTexture9* t = nullptr;
        if (FAILED(g_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
            return 1;
        g_textures.push_back(t);
        CMaterial* mat = new CMaterial;
        CMapaMat* map = mat->SetTexture(MAT_SLOT_DIFFUSE, "bench.tga");
        // The texture is put into the map by hand, so t is what gets drawn whatever the name
        // refers to.
        map->own.device = t;
        map->current = &map->own;
        g_sceneMaterials.push_back(mat);
    }
    // Quads in rows over the view at distance 10, a little overlapping.
    for (int i = 0; i < kQuads; ++i) {
        // Fifty columns by forty rows, so each material covers one row. Quad 1999 sits at x =
        // 10.08, y = 5.7, z = 10.04. The z step gives direct neighbours in a row or column
        // different depths where they overlap.
        const float x = float(i % 50) * 0.42f - 10.5f, y = float(i / 50) * 0.3f - 6, z = 10 + float(i % 7) * 0.01f;
        const float s = 0.5f;
        const Vertex2D a{x, y, z, 0xFFFFFFFFu, 0, 0}, b{x + s, y, z, 0xFFFFFFFFu, 1, 0},
            c{x, y + s, z, 0xFFFFFFFFu, 0, 1}, d{x + s, y + s, z, 0xFFFFFFFFu, 1, 1};
        // Two triangles sharing the edge b-c, both wound the same way, so culling treats them
        // alike.
        for (const Vertex2D& v : {a, b, c, c, b, d})
            g_quads.push_back(v);
    }
    // Both paths build their programs once, outside the timing.
    {
        RT::CGBuffer* gb = RT::GetGBuffer();
        g_pRenderStateCache->BeginScene();
        gb->IsActive();
        gb->Fill();
        gb->Render();
        SetRenderPipeline(nullptr);
        RenderPipelineMatCache().valid = false;
        DrawScene();
        g_pRenderStateCache->EndScene();
    }
    RatioReporter scene;
    benchmark::RunSpecifiedBenchmarks(&scene, "Scene");
    // Drops the pointer to DrawScene before the quads' materials are deleted.
    GetGBufferSceneDraws() = GBufferSceneDraws();
    TearDownDevice();

    double g = switches.Fastest("BM_GBufferMaterialSwitches"), f = switches.Fastest("BM_FixedMaterialSwitches");
    // Both times must be positive, which also rules out a division by zero. A missed target is
    // only printed; the exit code stays 0.
    if (g > 0 && f > 0)
        std::printf("10,000 material switches: CGBuffer::SetMaterial at %.2f x the fixed pipeline's (target <= 2) %s\n",
                    g / f, g / f <= 2 ? "ok" : "MISSED");
    double fill = scene.Fastest("BM_SceneFilledIntoTheGBuffer"), forward = scene.Fastest("BM_SceneDrawnForward");
    if (fill > 0 && forward > 0)
        std::printf("2,000 quads at 1280 x 720: the G-buffer fill at %.2f x the forward drawing (target <= 2.5) %s\n",
                    fill / forward, fill / forward <= 2.5 ? "ok" : "MISSED");
    if (chdir(old) != 0)
        return 1;
    return 0;
}
