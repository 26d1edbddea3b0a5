// The shadow-volume casters of one omni light against a depth-only draw of
// the same meshes with one plain program, both at 1280 x 720 into the
// frame's light target on OpenGL where a context starts, else on the
// recording device (target: the casters at most 2 x the depth-only draw).
// 333 boxes of 40 materials under the light stand in for the crypt, whose
// world needs the level loader; their faces turned from the light are the
// ones the volume program pushes away. Each side takes the fastest of five
// repetitions.
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/ShadowVolume.h"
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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBoxes = 333;
constexpr int kMaterials = 40;

// The field order has to match kLitFVF, because Direct3D reads position, normal, diffuse colour
// and texture coordinates in that fixed order. One vertex takes 12 + 12 + 4 + 8 = 36 bytes.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

IDirect3DDevice9* g_device = nullptr;
std::vector<CMaterial*> g_materials;
std::vector<LitVertex> g_triangles;
// Holds kMaterials + 1 vertex indices: material m owns the vertices from entry m up to, but not
// including, entry m + 1. The extra last entry closes the range of the last material.
std::vector<size_t> g_firstOfMaterial;
CLuz g_light;
M4D g_view, g_projection;
CRenderTarget* g_target = nullptr;

// Takes the corners in rows, a and b then c and d, and splits the quad along b to c. All six
// vertices carry the same normal, so a test of the normal against the light gives a whole face one
// facing.
void AddQuad(const V3D& a, const V3D& b, const V3D& c, const V3D& d, const V3D& n) {
    for (const V3D* p : {&a, &b, &c, &c, &b, &d})
        g_triangles.push_back({p->x, p->y, p->z, n.x, n.y, n.z, 0xFFFFFFFFu, 0, 0});
}

// An axis-aligned box of half side h around (x, y, z), one normal per face.
void AddBox(float x, float y, float z, float h) {
    // The bits of the index choose the corner: 1 for +x, 2 for +y, 4 for +z. So p[5] is (x + h, y
    // - h, z + h).
    const V3D p[8] = {{x - h, y - h, z - h}, {x + h, y - h, z - h}, {x - h, y + h, z - h}, {x + h, y + h, z - h},
                      {x - h, y - h, z + h}, {x + h, y - h, z + h}, {x - h, y + h, z + h}, {x + h, y + h, z + h}};
    // Each face lists its corners clockwise as seen from outside, in the left-handed space that
    // LookAt uses. Swapping two corners would turn a face inside out while its normal still
    // pointed outwards.
    AddQuad(p[2], p[3], p[0], p[1], V3D(0, 0, -1));
    AddQuad(p[7], p[6], p[5], p[4], V3D(0, 0, 1));
    AddQuad(p[6], p[2], p[4], p[0], V3D(-1, 0, 0));
    AddQuad(p[3], p[7], p[1], p[5], V3D(1, 0, 0));
    AddQuad(p[6], p[7], p[2], p[3], V3D(0, 1, 0));
    AddQuad(p[0], p[1], p[4], p[5], V3D(0, -1, 0));
}

void DrawScene() {
    for (int m = 0; m < kMaterials; ++m) {
        const size_t first = g_firstOfMaterial[size_t(m)], end = g_firstOfMaterial[size_t(m) + 1];
        // An empty range is skipped before g_triangles is indexed, as its start may equal the
        // vector's size. With 333 boxes this happens for materials 37 to 39.
        if (end == first)
            continue;
        SetWorldMatrix(g_IdentityMatrix);
        ApplyMaterial(g_materials[size_t(m)]);
        GetRenderPipeline()->ApplyTransforms();
        DrawUserPrimitives(2, &g_triangles[first], kLitFVF, sizeof(LitVertex), uint32_t((end - first) / 3));
    }
}

void DrawWorld(CLuz*) {
    DrawScene();
}

// Sets the same view everywhere it is kept: the current matrices, the camera state and the state
// cache's transforms. Both benchmarks call it every frame, so they cover the same pixels. The near
// and far distances repeat those of the projection built in main.
void Camera() {
    SetViewMatrix(g_view);
    SetProjectionMatrix(g_projection);
    SetCameraMatrices(g_view, g_projection);
    g_pRenderStateCache->SetTransform(RT_VIEW, g_view);
    g_pRenderStateCache->SetTransform(RT_PROJECTION, g_projection);
    SetNearFar(1, 1000);
}

void BM_ShadowVolumeCasters(benchmark::State& state) {
    // The cast relies on main having checked that this slot is filled; the pointer is not tested
    // again here.
    auto* sv = static_cast<RT::CShadowVolume*>(g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_SHADOWVOLUME));
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        g_target->Activate();
        Camera();
        // Only depth and stencil are cleared, on both sides of the comparison, so the clearing
        // costs each the same and the target's colour is left alone.
        g_pRenderStateCache->Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        sv->IsActive();
        sv->RenderShadow(0, &g_light);
        sv->Render();
        g_target->Resolve();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_ShadowVolumeCasters)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

void BM_DepthOnlyDraw(benchmark::State& state) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        g_target->Activate();
        Camera();
        g_pRenderStateCache->Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        SetRenderPipeline(nullptr);
        g_pRenderStateCache->SetZEnable(true);
        g_pRenderStateCache->SetZWriteEnable(true);
        g_pRenderStateCache->SetCullMode(D3DCULL_NONE);
        // Colour writes are off so that the draw leaves only depth behind. They are switched on
        // again after DrawScene because the state cache is shared with later frames and with the
        // other benchmark.
        g_pRenderStateCache->SetColorWriteMask(false, false, false, false);
        RenderPipelineMatCache().valid = false;
        DrawScene();
        g_pRenderStateCache->SetColorWriteMask(true, true, true, true);
        g_target->Resolve();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_DepthOnlyDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.2);

// Leaves g_device, the shader device and the state cache ready, or returns false before the last
// two are set. The frame's own objects are restored later, in main.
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

// A left-handed view from `eye` towards `at`.
M4D LookAt(const V3D& eye, const V3D& at) {
    V3D look = at - eye;
    look = look * (1.0f / look.Length());
    V3D right, up;
    V3DCross(&right, V3D(0, 1, 0), look);
    right = right * (1.0f / right.Length());
    // Needs no scaling, since look and right are already unit vectors at right angles.
    V3DCross(&up, look, right);
    M4D v;
    v.Set(right.x, up.x, look.x, 0, right.y, up.y, look.y, 0, right.z, up.z, look.z, 0, -V3DDot(eye, right),
          -V3DDot(eye, up), -V3DDot(eye, look), 1);
    return v;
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
    GetShadowVolumeVars().RT_ShadowVolume = 1;
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    g_target = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
    // Without a frame g_target is null, so the test ends there and the frame pointer is not
    // followed.
    if (!g_target || !g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_SHADOWVOLUME)) {
        std::printf("no shadow-volume effect or light target\n");
        return 1;
    }
    for (int m = 0; m < kMaterials; ++m)
        g_materials.push_back(new CMaterial);
    // Boxes on a floor of 20 x 20 around the origin, in material order.
    const int perMaterial = (kBoxes + kMaterials - 1) / kMaterials;
    for (int i = 0; i < kBoxes; ++i) {
        // Notes where a material's vertices start before its first box is added. A box has 36
        // vertices, so material 1 starts at box 9, vertex 324.
        if (i % perMaterial == 0)
            g_firstOfMaterial.push_back(g_triangles.size());
        // 19 boxes to a row, from x = -9.5 to 9.4. The spacing of at least 1.05 exceeds the side
        // of 0.6, so the boxes do not touch. Centre heights run from 0.3 to 1.1, all below the
        // light.
        const float x = float(i % 19) * 1.05f - 9.5f, z = float(i / 19) * 1.1f - 9.5f;
        AddBox(x, 0.3f + float(i % 5) * 0.2f, z, 0.3f);
    }
    // Boxes fill 37 groups, so four more entries are added to reach 41. Materials 37 to 39 get
    // empty ranges and material 36 gets its end.
    while (g_firstOfMaterial.size() <= size_t(kMaterials))
        g_firstOfMaterial.push_back(g_triangles.size());
    // The omni light hangs 6 above the floor's middle; the camera looks down at it.
    g_light.kind = CLuz::KIND_OMNI;
    g_light.castsShadow = 1;
    g_light.range = 40;
    g_light.attenuationStart = 1;
    g_light.world.SetIdentity();
    // The position is kept in the world matrix and again in device.position; the two have to be
    // changed together.
    g_light.world.SetTranslation(V3D(0, 6, 0));
    g_light.device.position = V3D(0, 6, 0);
    g_light.visible = 1;
    g_view = LookAt(V3D(0, 14, -22), V3D(0, 0, 0));
    MatrixPerspectiveFov(&g_projection, 1.0f, 1280.0f / 720.0f, 1, 1000);
    CurrentLightPass().currentLight = &g_light;
    RT::GetShadowSceneDraws().world = DrawWorld;
    // Both paths build their programs once, outside the timing.
    {
        auto* sv = static_cast<RT::CShadowVolume*>(g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_SHADOWVOLUME));
        g_pRenderStateCache->BeginScene();
        g_target->Activate();
        Camera();
        sv->IsActive();
        const uint32_t before = RenderStats().drawCalls;
        const bool drew = sv->RenderShadow(0, &g_light);
        // Taken before Render and the plain DrawScene, whose draws would otherwise be counted as
        // the casters'.
        const uint32_t volumeDraws = RenderStats().drawCalls - before;
        std::printf("the casters: %u draws\n", unsigned(volumeDraws));
        sv->Render();
        SetRenderPipeline(nullptr);
        DrawScene();
        g_target->Resolve();
        g_pRenderStateCache->EndScene();
        uint32_t groups = 0;
        for (int m = 0; m < kMaterials; ++m)
            groups += g_firstOfMaterial[size_t(m) + 1] > g_firstOfMaterial[size_t(m)] ? 1u : 0u;
        // The casters must have made at least one draw for each material that has boxes, 37 here,
        // with none skipped. Otherwise the timing would compare unequal work.
        if (!drew || volumeDraws < groups || sv->skippedDraws != 0) {
            std::printf("the shadow-volume casters drew nothing\n");
            return 1;
        }
    }
    RatioReporter report;
    benchmark::RunSpecifiedBenchmarks(&report, "ShadowVolumeCasters|DepthOnlyDraw");
    RT::GetShadowSceneDraws() = RT::ShadowSceneDraws();
    CurrentLightPass() = LightPassState();
    // The reporter keeps its times, so the ratio can still be worked out after the device is gone.
    TearDownDevice();

    const double casters = report.Fastest("BM_ShadowVolumeCasters"), depth = report.Fastest("BM_DepthOnlyDraw");
    // Both times must be positive before dividing. Casters at 5 ms against 2 ms print 2.50 and
    // "MISSED", and the program still returns 0.
    if (casters > 0 && depth > 0)
        std::printf("%d boxes at 1280 x 720: the shadow-volume casters of an omni light at %.2f x the depth-only draw "
                    "(target <= 2) %s\n",
                    kBoxes, casters / depth, casters / depth <= 2 ? "ok" : "MISSED");
    if (chdir(old) != 0)
        return 1;
    return 0;
}
