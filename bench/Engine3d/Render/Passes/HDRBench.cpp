// The HDR chain (luminance, bloom and final pass) against one plain copy of
// the scene target, at 1280 x 720 on OpenGL where a context starts (llvmpipe
// here), else on the recording device. Target: the chain at most 3 x the
// copy. Each side takes the fastest of five repetitions; each slot alone, the
// bright pass alone and the scene clear are printed beside the copy too.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/Passes/HDR.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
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

namespace {

IDirect3DDevice9* g_device = nullptr;

CRenderTarget* Scene() {
    CRenderTarget* t = g_pRenderFrame->GetTarget(9);
    t->Activate();
    g_pRenderStateCache->Clear(D3DCLEAR_TARGET, 0xFF806040u, 1.0f, 0);
    return t;
}

void BM_HDRChain(benchmark::State& state) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        ++GlobalFrameCounter();
        for (int slot : {45, 46, 47})
            g_pRenderFrame->RenderSlot(slot);
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_HDRChain)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

// One slot of the chain at a time (the others' results stay from earlier
// iterations): where the chain's time goes.
void BM_HDRSlot(benchmark::State& state) {
    const int slot = int(state.range(0));
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        ++GlobalFrameCounter();
        g_pRenderFrame->RenderSlot(slot);
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_HDRSlot)
    ->Arg(45)
    ->Arg(46)
    ->Arg(47)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(3))
    ->MinTime(QuickSeconds(0.2));

// The bright pass alone (slot 46 without its blur and bloom passes).
void BM_HDRBrightPass(benchmark::State& state) {
    RT::CRenderEffect* e = g_pRenderFrame->GetEffect(46);
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        ++GlobalFrameCounter();
        e->IsActive();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_HDRBrightPass)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3))->MinTime(QuickSeconds(0.2));

// The scene target's clear alone, which every side above includes.
void BM_SceneClear(benchmark::State& state) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Scene();
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_SceneClear)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3))->MinTime(QuickSeconds(0.2));

void BM_PlainCopy(benchmark::State& state) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        CRenderTarget* scene = Scene();
        scene->Resolve();
        g_pRenderFrame->CopyTarget(scene, g_pRenderFrame->GetTarget(8), true, false);
        g_pRenderStateCache->EndScene();
        g_pRenderStateCache->WaitForGpu();
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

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
    benchmark::Initialize(&argc, argv);
    if (!MakeDevice())
        return 1;
    RenderCore_RestoreDeviceObjects();
    if (!g_pRenderFrame || !g_pRenderFrame->GetEffect(45) || !g_pRenderFrame->GetEffect(47))
        return 1;
    RenderClock().elapsed = 1.0f / 60;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    double chain = reporter.Fastest("BM_HDRChain"), plain = reporter.Fastest("BM_PlainCopy");
    if (chain > 0 && plain > 0)
        std::printf("1280 x 720: the HDR chain at %.2f x one plain copy of the scene target (target <= 3) %s\n",
                    chain / plain, chain / plain <= 3 ? "ok" : "MISSED");
    // The pieces, each beside the same copy: the floor the chain's passes set.
    if (plain > 0) {
        const char* names[] = {"BM_HDRSlot/45", "BM_HDRSlot/46", "BM_HDRBrightPass", "BM_HDRSlot/47", "BM_SceneClear"};
        const char* says[] = {"luminance (slot 45)", "bright pass and bloom (slot 46)", "bright pass alone",
                              "final pass (slot 47)", "the scene clear every side includes"};
        for (int i = 0; i < 5; ++i)
            if (reporter.Fastest(names[i]) > 0)
                std::printf("  %s: %.2f x the copy\n", says[i], reporter.Fastest(names[i]) / plain);
    }
    if (chdir(old) != 0)
        return 1;
    return 0;
}
