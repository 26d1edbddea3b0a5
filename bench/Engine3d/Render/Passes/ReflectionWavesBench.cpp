// The reflection pass and the water pass beside the G-buffer fill of the
// same 400 world quads, at 1280 x 720 on OpenGL where a context starts (else
// the recording device). Targets: the reflection at most 0.7 x the fill; the
// water surfaces at most 2 x the same surfaces through the G-buffer's
// standard programs. Each comparison takes the fastest of five repetitions.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/Reflection.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/Waves.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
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

constexpr int kQuads = 400;

IDirect3DDevice9* g_device = nullptr;
CMaterial* g_stone = nullptr;
CMaterial* g_water = nullptr;
// DrawWorld reads its material from here because the G-buffer's world hook calls it without
// arguments; each benchmark sets it before its loop.
CMaterial* g_current = nullptr;
IDirect3DTexture9* g_texture = nullptr;
std::vector<Vertex2D> g_quads;

// Applies the material and transforms anew for every quad and issues one draw of two triangles
// each, so a frame carries 400 small draws rather than one batch. Quad 3 covers vertices 18 to 23.
void DrawWorld() {
    for (int i = 0; i < kQuads; ++i) {
        ApplyMaterial(g_current);
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, &g_quads[size_t(i) * 6], kVertex2DFVF, sizeof(Vertex2D), 2);
    }
}

// The loop does not call DrawWorld itself: the quads come in through the world hook that main
// sets. The fastest time here divides both printed ratios.
void BM_WorldFilledIntoTheGBuffer(benchmark::State& state) {
    RT::CGBuffer* g = RT::GetGBuffer();
    g_current = g_stone;
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        g->IsActive();
        g->Fill();
        g->Render();
        g_pRenderStateCache->EndScene();
        // Waiting inside the loop counts the drawing into the frame's time, not just the issuing
        // of the calls.
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_WorldFilledIntoTheGBuffer)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

void BM_WorldReflected(benchmark::State& state) {
    RT::CReflection* r = RT::GetReflection();
    g_current = g_stone;
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        r->IsActive();
        DrawWorld();
        // Pushes out draws still queued, so that the quads are submitted before Render finishes
        // the pass.
        FlushQueuedDraws();
        r->Render();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_WorldReflected)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

// Draws the same quads as the fill but with g_water, so the ratio covers the change of material as
// well as the change of pass. BeginPass has to come before DrawWorld, since it selects the pass
// the quads are drawn for.
void BM_WaterSurfaces(benchmark::State& state) {
    RT::CWaves* w = RT::GetWaves();
    g_current = g_water;
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        w->IsActive();
        w->BeginPass(RENDERPASS_DEFORMATION);
        DrawWorld();
        FlushQueuedDraws();
        w->Render();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_WaterSurfaces)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

// Direct3DCreate9Ex is tried only once the GL backend is installed; if either step fails, the
// recording backend takes over. False also means that one of the three passes is absent, which
// lets the benchmarks use their pass pointers unchecked.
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
    return RT::GetGBuffer() && RT::GetReflection() && RT::GetWaves();
}

void TearDownDevice() {
    for (CMaterial* m : {g_stone, g_water}) {
        // The maps borrow g_texture without taking a reference, so their pointers are cleared
        // before the materials go. The one Release below then answers the one CreateTexture in
        // main.
        for (CMapaMat* map : m->maps)
            if (map)
                map->own.device = nullptr;
        DestroyWavesMaterialShader(m);
        delete m;
    }
    g_texture->Release();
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

// Needs g_texture to exist already. The map's own entry is given that texture and made the current
// one. The caller owns the material until TearDownDevice deletes it.
CMaterial* Textured(int kind) {
    CMaterial* m = new CMaterial;
    m->shaderType = kind;
    CMapaMat* map = m->SetTexture(MAT_SLOT_DIFFUSE, "bench.tga");
    map->own.device = g_texture;
    map->current = &map->own;
    if (kind == SHADER_TYPE_WAVES)
        CreateWavesMaterialShader(m);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    std::string copy = std::string("mkdir -p bmp && cp -r '") + ENGINE_SOURCE_DIR + "/data/bmp/vsh' bmp/";
    if (std::system(copy.c_str()) != 0)
        return 1;
    LoadPackFile("NoData", nullptr);
    InstallRenderPasses();
    GetEngineAppVars().RP_SelfIlum = 0;
    ResetReflectionVars();
    GetReflectionVars().RT_ReflectionPlane[1] = 1;
    benchmark::Initialize(&argc, argv);
    if (!StartDevice())
        return 1;
    SetScenePassBits(0, RENDERPASS_STANDARD);
    SetScenePassBits(1, 0);
    GetGBufferSceneDraws().world = DrawWorld;
    if (FAILED(g_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &g_texture)))
        return 1;
    g_stone = Textured(SHADER_TYPE_NONE);
    g_water = Textured(SHADER_TYPE_WAVES);
    for (int i = 0; i < kQuads; ++i) {
        // A grid of 20 columns by 20 rows facing the z axis at depth 10. Quad 0 starts at (-10.5,
        // -6) and quad 399 at (9.45, 5.4). With a side of 1, columns leave gaps of 0.05 while rows
        // overlap by 0.4.
        const float x = float(i % 20) * 1.05f - 10.5f, y = float(i / 20) * 0.6f - 6, z = 10, s = 1.0f;
        const Vertex2D a{x, y, z, 0xFFFFFFFFu, 0, 0}, b{x + s, y, z, 0xFFFFFFFFu, 1, 0},
            c{x, y + s, z, 0xFFFFFFFFu, 0, 1}, d{x + s, y + s, z, 0xFFFFFFFFu, 1, 1};
        // Both triangles share the diagonal from b to c and wind the same way, so culling treats
        // the two halves of a quad alike.
        for (const Vertex2D& v : {a, b, c, c, b, d})
            g_quads.push_back(v);
    }
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report);
    // Takes DrawWorld out of the hook before the materials and quads' device objects are torn
    // down.
    GetGBufferSceneDraws() = GBufferSceneDraws();
    TearDownDevice();
    const double fill = report.Fastest("BM_WorldFilledIntoTheGBuffer");
    const double mirror = report.Fastest("BM_WorldReflected"), water = report.Fastest("BM_WaterSurfaces");
    // A benchmark without a positive time, such as one filtered out on the command line, prints no
    // ratio. For example, 1.3 ms against a fill of 2 ms gives 0.65 and "ok". A missed target
    // changes only the text, not the exit code.
    if (mirror > 0 && fill > 0)
        std::printf("400 quads at 1280 x 720: the reflection at %.2f x the G-buffer fill (target <= 0.7) %s\n",
                    mirror / fill, mirror / fill <= 0.7 ? "ok" : "MISSED");
    if (water > 0 && fill > 0)
        std::printf("400 quads at 1280 x 720: the water pass at %.2f x the G-buffer's standard programs "
                    "(target <= 2) %s\n",
                    water / fill, water / fill <= 2 ? "ok" : "MISSED");
    if (chdir(old) != 0)
        return 1;
    return 0;
}
