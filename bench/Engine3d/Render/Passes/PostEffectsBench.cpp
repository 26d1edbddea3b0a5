// The full-screen post effects, each against one plain copy of the scene
// target, at 1280 x 720 on OpenGL where a context starts (llvmpipe here),
// else on the recording device. Targets: FXAA at most 3 x the copy, the fog
// at most 2 x, the depth of field with its scene blur at most 3 x, the god
// rays at most 3 x. The scene is a picture full of hard edges (FXAA leaves
// flat areas early) over a G-buffer depth in the middle of both the fog's
// and the depth of field's ranges, drawn once; every timed frame binds it
// again and runs the pass. Each side takes the fastest of five repetitions,
// after an untimed warm-up (the software rasteriser compiles its shader
// variants on the first frames), timed by the wall clock since the drawing
// runs on the rasteriser's threads. The frame's scene targets are 8-bit
// (RT_HDR 2), so llvmpipe draws the copy on its fast path for plain
// texturing programs, which no pass with arithmetic can take. Beside the
// targets the depth of field's two passes are timed alone, and a trivial
// program that reads the scene twice shows what any pass with more than one
// read costs off that path.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/PostEffects.h"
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
#include <vector>

namespace {

constexpr uint32_t kWidth = 1280, kHeight = 720;
IDirect3DDevice9* g_device = nullptr;
TwoReadsPass g_twoReads;

// Diagonal stripes crossed by a coarse checkerboard: hard edges everywhere.
uint32_t Pattern(uint32_t x, uint32_t y) {
    const bool stripe = ((x + y) / 24) & 1;
    const bool check = ((x / 40) + (y / 40)) & 1;
    const uint32_t v = stripe ? (check ? 0xE0u : 0x90u) : (check ? 0x30u : 0x08u);
    return 0xFF000000u | v << 16 | (v / 2) << 8 | (255 - v);
}

// Draws the picture into frame target 8 and a depth of 2000 (z/w) into the
// G-buffer's depth target.
bool MakeScene() {
    CRenderStateCache* c = g_pRenderStateCache;
    IDirect3DTexture9* tex = nullptr;
    if (g_device->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex) != D3D_OK)
        return false;
    D3DLOCKED_RECT r;
    tex->LockRect(0, &r, nullptr, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            static_cast<uint32_t*>(r.pBits)[y * uint32_t(r.Pitch) / 4 + x] = Pattern(x, y);
    tex->UnlockRect(0);
    c->BeginScene();
    g_pRenderFrame->GetTarget(8)->Activate();
    c->SetZEnable(false);
    c->SetTexture(0, tex);
    c->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 1);
    c->SetShaderProgram(g_pRenderFrame->GetProgram(12), true, true);
    g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
    FlushQueuedDraws();
    c->SetTexture(0, nullptr);
    c->SetShaderProgram(nullptr, true, true);
    tex->Release();
    g_pRenderFrame->GetTarget(8)->Resolve();
    RT::CGBuffer* g = RT::GetGBuffer();
    if (!g || !g->depthTarget)
        return false;
    const float nearZ = 1, farZ = 10000, d = 2000;
    g->depthPlanes[0] = nearZ;
    g->depthPlanes[1] = farZ;
    g->depthPlanes[2] = farZ / (farZ - nearZ);
    g->depthPlanes[3] = nearZ * farZ / (farZ - nearZ);
    const float z = g->depthPlanes[2] - g->depthPlanes[3] / d;
    const float v[4] = {z, z, z, z};
    g->depthTarget->Activate();
    c->Clear(D3DCLEAR_TARGET, 0xFF808080u, 1, 0, g->depthTarget->GetFormat() == RTF_ARGB_8 ? nullptr : v);
    g->depthTarget->Resolve();
    c->EndScene();
    c->WaitForGpu();
    return true;
}

// Binds the scene target as the frame's current one, as the passes find it.
CRenderTarget* Scene() {
    CRenderTarget* t = g_pRenderFrame->GetTarget(8);
    t->Activate();
    return t;
}

template <typename Pass> void Run(benchmark::State& state, Pass pass) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        ++GlobalFrameCounter();
        pass();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}

void RunEffect(RT::CRenderEffect* e) {
    if (e->IsActive())
        e->Render();
}

void BM_PlainCopy(benchmark::State& state) {
    Run(state, [] {
        CRenderTarget* scene = g_pCurrentRenderTarget;
        scene->Resolve();
        g_pRenderFrame->CopyTarget(scene, g_pRenderFrame->GetTarget(9), true, false);
    });
}

void BM_TwoReads(benchmark::State& state) {
    Run(state, [] {
        CRenderTarget* out = g_pRenderFrame->GetTarget(9);
        g_twoReads.Draw(g_pCurrentRenderTarget, out);
        out->Resolve();
    });
}

void BM_FXAA(benchmark::State& state) {
    Run(state, [] { RunEffect(g_pRenderFrame->GetEffect(36)); });
}

void BM_Fog(benchmark::State& state) {
    Run(state, [] { RunEffect(g_pRenderFrame->GetEffect(38)); });
}

void BM_DepthOfField(benchmark::State& state) {
    Run(state, [] {
        RunEffect(g_pRenderFrame->GetEffect(37));
        RunEffect(g_pRenderFrame->GetEffect(39));
    });
}

void BM_SceneBlur(benchmark::State& state) {
    Run(state, [] { RunEffect(g_pRenderFrame->GetEffect(37)); });
}

void BM_DepthOfFieldComposite(benchmark::State& state) {
    Run(state, [] { RunEffect(g_pRenderFrame->GetEffect(39)); });
}

// The occlusion target cleared, the sky seen through the upper third of the
// view (the frame's occluder quad over the sky's stencil), then the
// down-sample, blur, radial and final passes.
void BM_GodRays(benchmark::State& state) {
    Run(state, [] {
        if (!RT::CGodRays::BeginOcclusion(0, 600, 1000, 0.6f, 0.7f, false))
            return;
        RT::CGodRays::BindOccluder();
        g_pRenderFrame->DrawScreenQuad(0, 0, 1, 0.33f, 0, 0, 1, 0.33f, true, 0xFFFFFFFFu);
        FlushQueuedDraws();
        RT::CGodRays::Compose(0, 0, 1, 1);
    });
}

#define POST_BENCH(name)                                                                                               \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Repetitions(QuickCount(5))                                                                                   \
        ->MinTime(QuickSeconds(0.2))                                                                                   \
        ->MinWarmUpTime(QuickSeconds(0.5))                                                                             \
        ->UseRealTime()
POST_BENCH(BM_PlainCopy);
POST_BENCH(BM_TwoReads);
POST_BENCH(BM_FXAA);
POST_BENCH(BM_Fog);
POST_BENCH(BM_DepthOfField);
POST_BENCH(BM_SceneBlur);
POST_BENCH(BM_DepthOfFieldComposite);
POST_BENCH(BM_GodRays);

bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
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

// A target of 0 prints the ratio alone.
void Ratio(const RatioReporter& reporter, const char* name, const char* what, double target) {
    const double pass = reporter.Fastest(name), plain = reporter.Fastest("BM_PlainCopy");
    if (pass <= 0 || plain <= 0)
        return;
    if (target > 0)
        std::printf("1280 x 720: %s at %.2f x one plain copy of the scene target (target <= %.0f) %s\n", what,
                    pass / plain, target, pass / plain <= target ? "ok" : "MISSED");
    else
        std::printf("1280 x 720: %s at %.2f x one plain copy of the scene target\n", what, pass / plain);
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
    GetSceneSettingVars().RT_HDRPostFX = 1;
    // No menu picture owns these frames.
    EngineAppState().lastMenuFrame = RenderFrameCounter() + 1000000;
    PostEffectVars& v = GetPostEffectVars();
    v.RT_VFogValue = 0.35f;
    v.RT_VFogDistance = 1500;
    v.RT_VFogRange = 2000;
    v.RT_DOFValue = 0.25f;
    v.RT_DOFFarDist = 1200;
    v.RT_DOFFarRange = 2000;
    // The repetitions of the passes and of the copy take turns, so a busy
    // machine's swings fall on both sides of each ratio alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    for (int slot : {36, 37, 38, 39, 48})
        if (!g_pRenderFrame || !g_pRenderFrame->GetEffect(slot)) {
            std::printf("the post effect of slot %d is not made\n", slot);
            return 1;
        }
    M4D view, proj;
    MatrixPerspectiveFov(&proj, 1.2f, float(kWidth) / float(kHeight), 1, 10000);
    SetCameraMatrices(view, proj);
    RenderClock().elapsed = 1.0f / 60;
    RenderClock().measuredFps = 60;
    if (!MakeScene()) {
        std::printf("the scene or the G-buffer's depth cannot be made\n");
        return 1;
    }
    if (!g_twoReads.Create()) {
        std::printf("the two-read program does not build\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_twoReads.Release();
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    Ratio(reporter, "BM_FXAA", "FXAA", 3);
    Ratio(reporter, "BM_Fog", "the fog", 2);
    Ratio(reporter, "BM_DepthOfField", "the depth of field with its scene blur", 3);
    Ratio(reporter, "BM_GodRays", "the god rays", 3);
    Ratio(reporter, "BM_SceneBlur", "the scene blur alone", 0);
    Ratio(reporter, "BM_DepthOfFieldComposite", "the depth of field's composite alone", 0);
    Ratio(reporter, "BM_TwoReads", "a program that only reads the scene twice", 0);
    if (chdir(old) != 0)
        return 1;
    return 0;
}
