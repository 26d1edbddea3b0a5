// One spot light's pass with four volumetric slices against the same light
// without a volumetric value, at 1280 x 720 on OpenGL where a context starts
// (llvmpipe here), else on the recording device. Target: at most 5 x. Each
// side takes the fastest of five repetitions.
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/Passes/VolumetricLighting.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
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
CLuz g_light;

// Both the engine's own matrices and the state cache's transforms get the same view and
// projection. The vertical field of view is pi/2, a right angle. Near 1 and far 100 are given
// twice, to the projection and to SetNearFar, so a change to one needs the same change to the
// other.
void Camera() {
    M4D view, proj;
    SetViewMatrix(view);
    MatrixPerspectiveFov(&proj, 1.5707964f, 1280.0f / 720.0f, 1, 100);
    SetProjectionMatrix(proj);
    g_pRenderStateCache->SetTransform(RT_VIEW, view);
    g_pRenderStateCache->SetTransform(RT_PROJECTION, proj);
    SetNearFar(1, 100);
}

// Both sides share g_light and differ only in volumetricMult, so it is written at the start of
// each run, outside the timing, and no run depends on which one went before. Everything else in
// the frame, including the camera and the clear, costs both sides the same.
void LightPass(benchmark::State& state, float volumetric) {
    g_light.volumetricMult = volumetric;
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        Camera();
        g_pRenderStateCache->RestoreBackBuffer();
        // With this flag only the colour is cleared; the depth and stencil values passed here have
        // no effect.
        g_pRenderStateCache->Clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        RenderSingleLightPass(0, &g_light, 0, nullptr, false);
        FlushQueuedDraws();
        g_pRenderStateCache->EndScene();
        // Waiting inside the loop puts the device's work in the measured time; without it an
        // iteration could end with its draws still pending.
        g_pRenderStateCache->WaitForGpu();
    }
}
void BM_VolumetricLight(benchmark::State& state) {
    LightPass(state, 1);
}
BENCHMARK(BM_VolumetricLight)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));
void BM_PlainLight(benchmark::State& state) {
    LightPass(state, 0);
}
BENCHMARK(BM_PlainLight)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // The second call runs only if the GL backend installs. A failure of either leads to the
    // recording device.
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
    // A failure here ends the program: a GL device that can't be created is not retried on the
    // recording backend.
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
    // The working directory moves to a scratch folder, and the old one is kept so that the end of
    // main can go back.
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    // The target path is relative, so this must follow the chdir above.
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
    // Leaving here keeps the benchmark from timing a volumetric side whose effect did not load.
    if (!g_pRenderFrame || !g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_VOLUMETRICLIGHTING))
        return 1;
    // A spot light placed by its node 4 above the view axis at depth 8,
    // shining down with a 40 degree cone and reach 8: its frustum spans view
    // depths 5.1 to 10.9, cut into four slices.
    g_light.kind = CLuz::KIND_SPOT;
    g_light.enableBits = 0x1;
    g_light.localDirection = V3D(0, -1, 0);
    g_light.attenuationStart = 0.5f;
    g_light.range = 8;
    g_light.hotspot = 30;
    g_light.falloff = 40;
    CNodoR entry;
    entry.world.SetIdentity();
    entry.world.SetTranslation(V3D(0, 4, 8));
    g_light.Update(&entry);
    // The device colour is written directly, after Update has placed the light from its node.
    for (int i = 0; i < 4; ++i)
        g_light.device.diffuse[i] = 1;
    g_light.visible = 1;
    // Close to the true distance from the eye: sqrt(4 * 4 + 8 * 8) is about 8.9.
    g_light.cameraDistance = 9;
    // The cone spans about 5.8 of view depth, and 5.8 / 1.4 is about 4.1, hence four slices.
    // Changing the range, the falloff or this step can change the count that the printed result
    // names.
    GetLightPassVars().volumetricStep = 1.4f;
    RenderClock().elapsed = 1.0f / 60;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, "BM_");
    // What was built on the device goes first and the device itself last, since those objects
    // still need it while they are freed.
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    double vol = reporter.Fastest("BM_VolumetricLight"), plain = reporter.Fastest("BM_PlainLight");
    // Both times must be positive, as the plain one is the divisor. A missed target is only
    // printed; the exit code stays 0.
    if (vol > 0 && plain > 0)
        std::printf("1280 x 720: a light pass with four volumetric slices at %.2f x the same light without (target <= 5) %s\n",
                    vol / plain, vol / plain <= 5 ? "ok" : "MISSED");
    if (chdir(old) != 0)
        return 1;
    return 0;
}
