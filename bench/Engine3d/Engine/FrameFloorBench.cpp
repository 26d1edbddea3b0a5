// The sample crypt's game frame (the level's own camera, 1280 x 720, OpenGL
// on EGL surfaceless) beside the machine's floor: one textured full-screen
// quad drawn with raw GL at the same size, in the same context. Each frame
// ends with the GPU done (a fence); the two sides take turns in rounds, so
// both see the same load on a shared machine, and the fastest round of each
// counts. The program's embedded settings apply (its final copy sharpens
// and goes through the gamma ramp), and textures and vertex declarations
// are wired as the program wires them. The render passes are not installed:
// the frame is the forward scene, not the G-buffer and post passes the
// program adds. Prints their ratio (target: the game frame at most 2 x the
// quad) and the game frame's time per pass.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/ConfigFile.h"
#include "platform/d3d9/Direct3D.h"

#include "../../DataCopy.h"
#include "../../QuickRun.h"
#include "../../RatioReporter.h"
#include "../../FrameFloor.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRounds = 5;

void GameFrame() {
    GetRenderVars().R_DrawFrame = 1;
    GetMotorApp()->RenderFrame();
    WaitForGpu();
}

TexturedQuad g_quad;

void BM_GameFrame(benchmark::State& state) {
    for (auto _ : state)
        GameFrame();
}

void BM_QuadFrame(benchmark::State& state) {
    for (auto _ : state)
        g_quad.Draw();
}

} // namespace

int main(int argc, char** argv) {
    char old[4096];
    std::string data = CopySampleData(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data"));
    if (data.empty() || !getcwd(old, sizeof(old)) || chdir(data.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    setenv("DUSKMIRE_RENDER", "gl", 1);
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    InstallVertexDeclarations();
    RenderVars& rv = GetRenderVars();
    rv.FullScreen = 0;
    rv.WindowWidth = kWidth;
    rv.WindowHeight = kHeight;
    PresentPacing() = false; // the frame alone, not the present's 2 ms spacing
    SetEmbeddedGvars();      // the program's own settings (its final copy sharpens)
    if (!InitEngine3D() || !g_pRenderStateCache || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        CloseEngine3D();
        return 0;
    }
    SetMapPath("Levels/Crypt");
    if (!LevelInitEngine3D(false)) {
        std::printf("the sample crypt did not load\n");
        CloseEngine3D();
        return 1;
    }
    std::printf("device: %s, back buffer %u x %u\n", GetMotorApp()->DeviceStats(),
                g_pRenderStateCache->GetBackBufferWidth(), g_pRenderStateCache->GetBackBufferHeight());
    if (!g_quad.Create(kWidth, kHeight)) {
        std::printf("the raw GL quad could not be set up\n");
        return 1;
    }
    // First-use programs and state variants of both sides, outside the timing.
    for (int i = 0; i < 3; ++i) {
        GameFrame();
        g_quad.Draw();
    }

    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < QuickCount(kRounds); ++round) {
        benchmark::RegisterBenchmark("BM_GameFrame", BM_GameFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.3));
        benchmark::RegisterBenchmark("BM_QuadFrame", BM_QuadFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.3));
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double game = reporter.Fastest("BM_GameFrame"), quad = reporter.Fastest("BM_QuadFrame");
    if (game > 0 && quad > 0) {
        double r = game / quad;
        std::printf("game frame %.3f ms, textured full-screen quad %.3f ms: %.2f x (target <= 2) %s\n", game * 1e3,
                    quad * 1e3, r, r <= 2 ? "ok" : "ABOVE TARGET");
    }
    PrintPassTimes(GameFrame, quad * 1e3);

    g_quad.Destroy();
    LevelEndEngine3D();
    CloseEngine3D();
    UnmountPacks();
    benchmark::Shutdown();
    return chdir(old) == 0 ? 0 : 1;
}
