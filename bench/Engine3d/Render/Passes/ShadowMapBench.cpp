// The shadow-map pass of one spot light against a depth-only draw of the same
// meshes with one plain program, both into a 587 x 587 map on OpenGL where a
// context starts, else on the recording device (target: the shadow-map pass
// at most 1.5 x the depth-only draw). 2,000 quads of 40 materials stand in
// for the crypt, whose world needs the level loader. Each side takes the
// fastest of five repetitions.
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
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

constexpr int kQuads = 2000;
// Has to divide kQuads evenly: DrawScene gives each material 2000 / 40 = 50 quads, and a remainder
// would never be drawn.
constexpr int kMaterials = 40;

IDirect3DDevice9* g_device = nullptr;
std::vector<CMaterial*> g_materials;
std::vector<Vertex2D> g_quads;
// Points at the light that lives on main's stack, which outlasts the benchmark runs.
CLuz* g_light = nullptr;

// Serves both sides of the comparison, so they share geometry, materials and number of draws; only
// the pipeline set by the caller differs. Each material gets one draw of 50 quads, or 100
// triangles: material 2 starts at vertex 2 * 50 * 6 = 600.
void DrawScene() {
    const int per = kQuads / kMaterials;
    for (int m = 0; m < kMaterials; ++m) {
        SetWorldMatrix(g_IdentityMatrix);
        ApplyMaterial(g_materials[size_t(m)]);
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, &g_quads[size_t(m) * size_t(per) * 6], kVertex2DFVF, sizeof(Vertex2D),
                           uint32_t(per * 2));
    }
}

// Fits DrawScene to the signature of the shadow pass's world hook. The light is ignored, so
// nothing is culled against it.
void DrawWorld(CLuz*) {
    DrawScene();
}

// RenderShadow does the drawing for slot 0 and reaches the quads through the hook set in main, so
// the hook and g_light must be in place before this runs.
void BM_ShadowMapPass(benchmark::State& state) {
    RT::CShadowMap* sm = RT::GetShadowMap();
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        sm->IsActive();
        sm->SetShadowSettings(0);
        sm->RenderShadow(0, g_light, nullptr);
        sm->Render();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_ShadowMapPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

void BM_DepthOnlyDraw(benchmark::State& state) {
    RT::CShadowMap* sm = RT::GetShadowMap();
    // Borrowing the pass's own target gives both sides the same map size, and the light's view and
    // projection below give them the same coverage.
    CRenderTarget* target = sm->colourTargets[0];
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        target->Activate();
        g_pRenderStateCache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
        SetRenderPipeline(nullptr);
        SetViewMatrix(g_light->spotView);
        SetProjectionMatrix(g_light->spotProjection);
        // The two benchmarks share one state cache, so the states this draw depends on are set
        // every frame instead of being taken over from whatever ran before.
        g_pRenderStateCache->SetZEnable(true);
        g_pRenderStateCache->SetZWriteEnable(true);
        g_pRenderStateCache->SetCullMode(1);
        // The pipeline, view and projection have just changed, so the cached matrices are marked
        // invalid before DrawScene calls ApplyTransforms.
        RenderPipelineMatCache().valid = false;
        DrawScene();
        target->Resolve();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_DepthOnlyDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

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

// Objects made on the device go first and the device last. The state cache outlives the frame and
// the materials, and its pointer is cleared once it is deleted.
void TearDownDevice() {
    for (CMaterial* m : g_materials)
        delete m;
    g_materials.clear();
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
    benchmark::Initialize(&argc, argv);
    // Set before the device objects are restored and the shadow map is first fetched, so that the
    // size is known by then.
    GetRenderVars().R_ShadowMapsSize = 587;
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    if (!RT::GetShadowMap())
        return 1;
    for (int m = 0; m < kMaterials; ++m)
        g_materials.push_back(new CMaterial);
    // Quads in rows on the floor (y 0 to 3) under the light.
    for (int i = 0; i < kQuads; ++i) {
        // 50 columns by 40 rows, so each row is exactly one material's batch. Quad 57 is column 7
        // of row 1 at x = -7.56, z = -9.5, and its height is 57 % 7 = 1 step, or 0.5.
        const float x = float(i % 50) * 0.42f - 10.5f, z = float(i / 50) * 0.5f - 10, y = float(i % 7) * 0.5f;
        const float s = 0.5f;
        const Vertex2D a{x, y, z, 0xFFFFFFFFu, 0, 0}, b{x + s, y, z, 0xFFFFFFFFu, 1, 0},
            c{x, y, z + s, 0xFFFFFFFFu, 0, 1}, d{x + s, y, z + s, 0xFFFFFFFFu, 1, 1};
        for (const Vertex2D& v : {a, b, c, c, b, d})
            g_quads.push_back(v);
    }
    CLuz light;
    light.castsShadow = 1;
    light.attenuationStart = 1;
    light.range = 100;
    // Above the origin, looking down.
    light.spotView.Set(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 20, 1);
    // A right angle of view over a square map reaches 17 units to each side at depth 17, which
    // covers quads lying within about 10.6 of the axis.
    MatrixPerspectiveFov(&light.spotProjection, 1.5707964f, 1, 1, 100);
    g_light = &light;
    CurrentLightPass().currentLight = &light;
    RT::GetShadowSceneDraws().world = DrawWorld;
    // Both paths build their programs once, outside the timing.
    {
        RT::CShadowMap* sm = RT::GetShadowMap();
        g_pRenderStateCache->BeginScene();
        sm->IsActive();
        sm->SetShadowSettings(0);
        sm->RenderShadow(0, &light, nullptr);
        sm->Render();
        SetRenderPipeline(nullptr);
        DrawScene();
        g_pRenderStateCache->EndScene();
        // Stops before any timing if the pass left no shadow in slot 0, since an empty pass would
        // yield a flattering ratio.
        if (!sm->hasShadow[0]) {
            std::printf("the shadow-map pass drew nothing\n");
            return 1;
        }
    }
    RatioReporter report;
    // The pattern passed here picks the benchmarks, in place of any filter given on the command
    // line.
    benchmark::RunSpecifiedBenchmarks(&report, "ShadowMapPass|DepthOnlyDraw");
    // The hook and the light state refer to DrawWorld and to main's light, so both go back to
    // their defaults before the teardown.
    RT::GetShadowSceneDraws() = RT::ShadowSceneDraws();
    CurrentLightPass() = LightPassState();
    TearDownDevice();

    double pass = report.Fastest("BM_ShadowMapPass"), depth = report.Fastest("BM_DepthOnlyDraw");
    // For example, 3 ms for the pass against 2.4 ms for the plain draw prints 1.25 and "ok". The
    // verdict does not affect the exit code.
    if (pass > 0 && depth > 0)
        std::printf("2,000 quads into a 587 x 587 map: the shadow-map pass at %.2f x the depth-only draw (target <= 1.5) "
                    "%s\n",
                    pass / depth, pass / depth <= 1.5 ? "ok" : "MISSED");
    if (chdir(old) != 0)
        return 1;
    return 0;
}
