// The G-buffer's material pipeline and fill against the fixed pipeline.
//
// 10,000 material switches among 50 materials through CGBuffer::SetMaterial
// and through the fixed pipeline's SetMaterial, on the recording device
// (target: at most 2 x). Then the sample crypt as the program plays it, on
// OpenGL: its world and models filled into the G-buffer, and drawn once forward through
// the fixed pipeline in a frame made without the G-buffer (the device is
// reset between the two, outside the timing; target: the fill at most 2.5 x
// the forward drawing). The two sides take turns in rounds and the fastest
// run of each counts; beside them, a textured full-screen quad drawn with
// raw GL into one target and into four (the software rasteriser's per-pixel
// floor of one pass, and of one pass over the G-buffer's layout).
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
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
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/RecordingDevice.h"

#include "CryptPasses.h"
#include "DataCopy.h"
#include "FrameFloor.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSwitches = 10000;
constexpr int kSwitchMaterials = 50;
constexpr int kRounds = 3;

IDirect3DDevice9* g_device = nullptr;
std::vector<CMaterial*> g_switchMaterials;
DrawCounts g_fillDraws, g_forwardDraws;

void Switch(CRenderPipeline* pipeline) {
    for (int i = 0; i < kSwitches; ++i)
        pipeline->SetMaterial(g_switchMaterials[size_t((i * 7) % kSwitchMaterials)]);
}

void BM_GBufferMaterialSwitches(benchmark::State& state) {
    RT::CGBuffer* g = RT::GetGBuffer();
    for (auto _ : state)
        Switch(g);
}

void BM_FixedMaterialSwitches(benchmark::State& state) {
    for (auto _ : state)
        Switch(&GetFixedPipeline());
}

// The same world and models drawn once through the fixed pipeline, as the
// frame without a G-buffer draws its scene, in each pass the fill draws
// geometry in (the standard one, the terrain's and the vegetation's).
void DrawCryptForward() {
    CRenderTarget* scene = g_pRenderFrame->GetTarget(8);
    g_pRenderStateCache->BeginScene();
    UseCryptCamera();
    scene->Activate();
    g_pRenderStateCache->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    SetRenderPipeline(nullptr);
    g_pRenderStateCache->SetZEnable(true);
    g_pRenderStateCache->SetZWriteEnable(true);
    g_pRenderStateCache->SetZFunc(D3DCMP_LESSEQUAL);
    g_pRenderStateCache->SetAlphaBlendEnable(false);
    g_pRenderStateCache->SetCullMode(D3DCULL_NONE);
    RenderPipelineMatCache().valid = false;
    // The passes the fill draws its geometry in, each where the scene has some.
    for (uint32_t pass : {uint32_t(RENDERPASS_STANDARD), uint32_t(RENDERPASS_TERRAIN), uint32_t(RENDERPASS_VEGETATION)}) {
        SetCurrentRenderPass(pass);
        if (TestRenderPassBits(0, pass))
            DrawWorldForPass();
        if (TestRenderPassBits(1, pass))
            DrawVisibleModels(nullptr);
    }
    SetCurrentRenderPass(0);
    scene->Resolve();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

void BM_CryptFilledIntoTheGBuffer(benchmark::State& state) {
    if (!UseGBuffer(true)) {
        state.SkipWithError("the frame has no G-buffer");
        return;
    }
    TimeSide(state, FillCryptGBuffer, &g_fillDraws);
}

void BM_CryptDrawnForward(benchmark::State& state) {
    if (!UseGBuffer(false)) {
        state.SkipWithError("the frame kept its G-buffer");
        return;
    }
    TimeSide(state, DrawCryptForward, &g_forwardDraws);
}

// One textured full-screen quad at the frame's size writing one target, or
// the G-buffer's four: the software rasteriser's per-pixel floor of a pass
// over the whole frame.
void BM_FullScreenQuad(benchmark::State& state) {
    QuadShape shape;
    shape.targets = int(state.range(0));
    TimeFullScreenQuad(state, CryptWidth(), CryptHeight(), shape);
}

bool StartRecordingDevice() {
    InstallRecordingBackend(MakeStandardRecordingSystem());
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 720;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return false;
    std::printf("device: recording\n");
    SetShaderDevice(g_device);
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    RenderCore_RestoreDeviceObjects();
    RenderCore_BeginFrame();
    M4D view, proj;
    MatrixPerspectiveFov(&proj, 1.2f, 16.0f / 9.0f, 1, 100);
    SetCameraMatrices(view, proj);
    SetNearFar(1, 100);
    return RT::GetGBuffer() != nullptr;
}

void TearDownRecordingDevice() {
    for (CMaterial* m : g_switchMaterials)
        delete m;
    g_switchMaterials.clear();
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

// The material switches on the recording device, in the scratch folder with
// the programs' sources; false when it could not be set up.
bool MeasureSwitches(RatioReporter* report) {
    char old[4096];
    const std::string& folder = ScratchFolder();
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0 ||
        !CopyInto(SampleDataFolder(ENGINE_DATA_DIR) + "/bmp/vsh", "bmp/vsh"))
        return false;
    LoadPackFile("NoData", nullptr);
    InstallRenderPasses();
    const int selfIlum = GetEngineAppVars().RP_SelfIlum;
    GetEngineAppVars().RP_SelfIlum = 0;
    if (!StartRecordingDevice())
        return false;
    // 50 materials of varied flags.
    for (int m = 0; m < kSwitchMaterials; ++m) {
        CMaterial* mat = new CMaterial;
        mat->flags = (m % 3 == 0 ? MATF_ALPHA_TEST : 0u) | (m % 5 == 0 ? MATF_TWO_SIDED : 0u) |
                     (m % 7 == 0 ? MATF_ZBIAS : 0u);
        g_switchMaterials.push_back(mat);
    }
    Switch(RT::GetGBuffer()); // compiles the keys the materials select
    benchmark::RegisterBenchmark("BM_GBufferMaterialSwitches", BM_GBufferMaterialSwitches)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(QuickCount(5));
    benchmark::RegisterBenchmark("BM_FixedMaterialSwitches", BM_FixedMaterialSwitches)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(QuickCount(5));
    benchmark::RunSpecifiedBenchmarks(report);
    benchmark::ClearRegisteredBenchmarks();
    TearDownRecordingDevice();
    UnmountPacks();
    GetEngineAppVars().RP_SelfIlum = selfIlum;
    return chdir(old) == 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter switches;
    if (!MeasureSwitches(&switches))
        return 1;
    const double g = switches.Fastest("BM_GBufferMaterialSwitches"), f = switches.Fastest("BM_FixedMaterialSwitches");

    const CryptStart started = StartCrypt([] {
        GetRenderPipelineVars().RT_GBuffer = 1;
        GetEngineAppVars().RP_SelfIlum = 0;
    });
    if (started == CryptStart::kFailed)
        return 1;
    RatioReporter scene;
    const int frameW = CryptWidth(), frameH = CryptHeight();
    if (started == CryptStart::kLoaded) {
        for (int round = 0; round < QuickCount(kRounds); ++round) {
            benchmark::RegisterBenchmark("BM_CryptFilledIntoTheGBuffer", BM_CryptFilledIntoTheGBuffer)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(QuickSeconds(0.3));
            benchmark::RegisterBenchmark("BM_CryptDrawnForward", BM_CryptDrawnForward)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(QuickSeconds(0.3));
        }
        benchmark::RegisterBenchmark("BM_FullScreenQuad", BM_FullScreenQuad)
            ->Arg(1)
            ->Arg(4)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(QuickCount(3))
            ->MinTime(QuickSeconds(0.2));
        benchmark::RunSpecifiedBenchmarks(&scene);
        UseGBuffer(true);
        StopCrypt();
    }

    if (g > 0 && f > 0)
        std::printf("10,000 material switches: CGBuffer::SetMaterial at %.2f x the fixed pipeline's (target <= 2) %s\n",
                    g / f, g / f <= 2 ? "ok" : "MISSED");
    const double fill = scene.Fastest("BM_CryptFilledIntoTheGBuffer"), forward = scene.Fastest("BM_CryptDrawnForward");
    const double quad = scene.Fastest("BM_FullScreenQuad/1"), quad4 = scene.Fastest("BM_FullScreenQuad/4");
    if (fill > 0 && forward > 0) {
        std::printf("the crypt at %d x %d (filled: %u draws, %u triangles; forward: %u draws, %u triangles): the "
                    "G-buffer fill at %.2f x the forward drawing (target <= 2.5) %s\n",
                    frameW, frameH, unsigned(g_fillDraws.draws), unsigned(g_fillDraws.triangles),
                    unsigned(g_forwardDraws.draws), unsigned(g_forwardDraws.triangles), fill / forward,
                    fill / forward <= 2.5 ? "ok" : "MISSED");
        if (quad > 0 && quad4 > 0)
            std::printf("floor: a textured full-screen quad %.3f ms into one target, %.3f ms into four (%.2f x); "
                        "the fill %.3f ms (%.2f four-target quads; it clears its targets with one), the forward "
                        "drawing %.3f ms (%.2f one-target quads)\n",
                        quad * 1e3, quad4 * 1e3, quad4 / quad, fill * 1e3, fill / quad4, forward * 1e3,
                        forward / quad);
    }
    benchmark::Shutdown();
    return 0;
}
