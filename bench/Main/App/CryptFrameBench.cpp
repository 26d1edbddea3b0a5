// The sample crypt's frame exactly as the program draws it, on OpenGL (EGL,
// surfaceless): the program's start-up order (hardware probe with the video
// card's preset, the landed services with the render passes, the
// application's own settings), the crypt loaded and played for a moment, and
// each frame the application's own draw, ended with the GPU done (a fence).
// Beside it, one textured full-screen quad drawn with raw GL at the back
// buffer's size in the same context: the software rasteriser's per-pixel
// floor. The two take turns in rounds, the fastest of each counts. Prints
// the ratio (target: at most 8 x the quad with the preset a software OpenGL
// gets), each pass's time in quads, and what quads reading two, three and
// four pictures cost (the floors of the post passes and of a light pass).
// Beside each pass, its floor: the fragments it ran (counted around it),
// each at the cost of a quad of the simplest program with the pass's own
// kind of pixel (the G-buffer's four targets and depth test, reading a
// material's three maps; the scene's geometry testing and writing depth; a
// light pass adding onto the scene target, reading the G-buffer's four
// pictures; a post pass reading the scene and the
// depth; the depth of field's composite reading three pictures and the HDR
// final pass three), timed in the same process.
//
// The preset is the one the program's probe picks: on a software rasterizer
// its own, which names the passes it leaves out (printed beside the figure).
// --default-settings skips the probe's preset: the figure with the settings
// the program ships with.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Main/App/App.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/App/WinMain.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/window/SystemInfo.h"

#include "BenchApp.h"
#include "DataCopy.h"
#include "FrameFloor.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kRounds = 5;
constexpr int kSettleFrames = 30;

BenchApp* g_app = nullptr;
TexturedQuad g_quad;
TexturedQuad g_reads[3]; // two, three and four pictures

// The kinds of pixel the passes draw, each a floor quad.
enum FloorKind {
    FLOOR_GBUFFER,
    FLOOR_SCENE,
    FLOOR_SCENE_ADD,
    FLOOR_SCENE_DEPTH,
    FLOOR_LIGHT,
    FLOOR_POST,
    FLOOR_DOF,
    FLOOR_HDR,
    FLOOR_HDR_FINAL,
    FLOOR_KINDS
};
const char* const kFloorNames[FLOOR_KINDS] = {
    "G-buffer: four targets (R32F, 3 x RGBA8), depth test and write, a material's three pictures",
    "scene target, one picture",
    "scene target, one picture, added",
    "scene target, one picture, depth test and write",
    "light: scene target, added, reading the G-buffer's four pictures",
    "post: scene target, reading the scene and the depth",
    "depth of field: scene target, reading the scene, the blurred scene and the depth",
    "HDR: RGBA8 target, reading the scene and one RGBA8 picture",
    "HDR final: RGBA8 target, reading the scene and two RGBA8 pictures"};
TexturedQuad g_floors[FLOOR_KINDS];
double g_floorMs[FLOOR_KINDS] = {};
double g_plainMs = 0;
int g_pixels = 0;

QuadShape FloorShape(FloorKind kind, GLenum scene) {
    QuadShape q;
    switch (kind) {
    case FLOOR_GBUFFER: // a material's colour, normal and specular maps
        q.reads = 3;
        q.targets = 4;
        q.targetFormats[0] = GL_R32F;
        q.depth = true;
        break;
    case FLOOR_SCENE:
        q.targetFormats[0] = scene;
        break;
    case FLOOR_SCENE_ADD:
        q.targetFormats[0] = scene;
        q.blend = true;
        break;
    case FLOOR_SCENE_DEPTH:
        q.targetFormats[0] = scene;
        q.depth = true;
        break;
    case FLOOR_LIGHT:
        q.targetFormats[0] = scene;
        q.blend = true;
        q.reads = 4;
        q.readFormats[0] = GL_R32F;
        break;
    case FLOOR_POST:
        q.targetFormats[0] = scene;
        q.reads = 2;
        q.readFormats[0] = scene;
        q.readFormats[1] = GL_R32F;
        break;
    case FLOOR_DOF: // the scene, its quarter-size blur and the depth (the focus adds its mask)
        q.targetFormats[0] = scene;
        q.reads = 3;
        q.readFormats[0] = scene;
        q.readFormats[1] = scene;
        q.readFormats[2] = GL_R32F;
        break;
    case FLOOR_HDR_FINAL: // the scene, the adapted luminance and the bloom
        q.reads = 3;
        q.readFormats[0] = scene;
        break;
    default:
        q.reads = 2;
        q.readFormats[0] = scene;
        break;
    }
    return q;
}

// Which kind of pixel each of the game frame's passes draws (most of them).
double PassFloorMs(const char* name, uint64_t fragments) {
    struct Row {
        const char* pass;
        int kind; // -1: the textured quad itself
    };
    static const Row kRows[] = {{"g-buffer", FLOOR_GBUFFER},
                                {"reflection", FLOOR_SCENE},
                                {"sky", FLOOR_SCENE},
                                {"scene world", FLOOR_SCENE_DEPTH},
                                {"scene models", FLOOR_SCENE_DEPTH},
                                {"self-illumination", FLOOR_SCENE_DEPTH},
                                {"light passes", FLOOR_LIGHT},
                                {"self-illuminated particles", FLOOR_SCENE_ADD},
                                {"blend, glow, decals", FLOOR_SCENE_ADD},
                                {"waves", FLOOR_POST},
                                {"fog, blur", FLOOR_POST},
                                {"depth of field, focus", FLOOR_DOF},
                                {"particles, phantom, motion blur", FLOOR_SCENE_ADD},
                                {"hdr luminance, bloom", FLOOR_HDR},
                                {"hdr final, god rays", FLOOR_HDR_FINAL},
                                {"late passes, debug", -1},
                                {"hud, overlays", -1},
                                {"final copy", -1}};
    if (fragments == 0 || g_pixels <= 0)
        return -1;
    for (const Row& r : kRows)
        if (std::strcmp(r.pass, name) == 0) {
            const double ms = r.kind < 0 ? g_plainMs : g_floorMs[r.kind];
            return ms > 0 ? double(fragments) / g_pixels * ms : -1;
        }
    return -1;
}

void CryptFrame() {
    GetRenderVars().R_DrawFrame = 1;
    g_app->Render();
    WaitForGpu();
}

void BM_CryptFrame(benchmark::State& state) {
    for (auto _ : state)
        CryptFrame();
}

void BM_QuadFrame(benchmark::State& state) {
    for (auto _ : state)
        g_quad.Draw();
}

void BM_FloorQuad(benchmark::State& state) {
    TexturedQuad& q = g_floors[state.range(0)];
    for (auto _ : state)
        q.Draw();
}

void BM_QuadReading(benchmark::State& state) {
    TexturedQuad& q = g_reads[state.range(0) - 2];
    for (auto _ : state)
        q.Draw();
}

} // namespace

int main(int argc, char** argv) {
    bool preset = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--default-settings") == 0)
            preset = false;
    if (!RunOnSampleDataCopy(true))
        return 1;
    benchmark::Initialize(&argc, argv);
    InstallPlatformBackends();
    if (preset)
        ProbeHardware();
    InstallLandedServices();
    BenchApp app;
    app.Init();
    if (GetDirect3DBackend().kind != RENDER_BACKEND_GL || !g_pRenderStateCache) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        app.Shutdown();
        return 0;
    }
    g_app = &app;
    app.LoadLevel("Levels/Crypt", false);
    PresentPacing() = false; // the frame alone, not the present's spacing
    for (int i = 0; i < QuickCount(kSettleFrames, 3); ++i)
        app.RunFrame(true);
    const int w = int(g_pRenderStateCache->GetBackBufferWidth()), h = int(g_pRenderStateCache->GetBackBufferHeight());
    const std::string presetText = !preset                            ? std::string("the shipped settings")
                                   : SoftwareRasterizerPresetApplied() ? "the software rasterizer's preset (" +
                                                                             SoftwareRasterizerPresetText() + ")"
                                                                       : std::string("the video card's preset");
    std::printf("device: %s, back buffer %d x %d, %s (video card power %d)\n", GetMotorApp()->DeviceStats(), w, h,
                presetText.c_str(), GetAppVars().VideoCardPower);
    if (!g_quad.Create(w, h) || !g_reads[0].Create(w, h, 2) || !g_reads[1].Create(w, h, 3) ||
        !g_reads[2].Create(w, h, 4)) {
        std::printf("the raw GL quad could not be set up\n");
        app.Shutdown();
        return 1;
    }
    CRenderTarget* scene = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
    const GLenum sceneFormat = scene && scene->GetFormat() == RTF_ARGB_16F ? GL_RGBA16F : GL_RGBA8;
    bool floors = true;
    for (int k = 0; k < FLOOR_KINDS; ++k)
        floors = g_floors[k].Create(w, h, FloorShape(FloorKind(k), sceneFormat)) && floors;
    if (!floors) {
        std::printf("the raw GL quad could not be set up\n");
        app.Shutdown();
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        CryptFrame();
        g_quad.Draw();
        for (TexturedQuad& q : g_floors)
            q.Draw();
    }
    for (int round = 0; round < QuickCount(kRounds); ++round) {
        benchmark::RegisterBenchmark("BM_CryptFrame", BM_CryptFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.5));
        benchmark::RegisterBenchmark("BM_QuadFrame", BM_QuadFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.3));
    }
    benchmark::RegisterBenchmark("BM_FloorQuad", BM_FloorQuad)
        ->DenseRange(0, FLOOR_KINDS - 1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(QuickCount(3))
        ->MinTime(QuickSeconds(0.2));
    benchmark::RegisterBenchmark("BM_QuadReading", BM_QuadReading)
        ->DenseRange(2, 4)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(QuickCount(3))
        ->MinTime(QuickSeconds(0.3));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.Fastest("BM_CryptFrame"), quad = reporter.Fastest("BM_QuadFrame");
    if (frame > 0 && quad > 0) {
        const double r = frame / quad;
        if (preset)
            std::printf("crypt frame %.3f ms, textured full-screen quad %.3f ms: %.2f x (target <= 8) %s; %s\n",
                        frame * 1e3, quad * 1e3, r, r <= 8 ? "ok" : "ABOVE TARGET", presetText.c_str());
        else
            std::printf("crypt frame %.3f ms, textured full-screen quad %.3f ms: %.2f x (shipped settings)\n",
                        frame * 1e3, quad * 1e3, r);
    }
    for (int n = 2; n <= 4; ++n) {
        const double t = reporter.Fastest("BM_QuadReading/" + std::to_string(n));
        if (t > 0 && quad > 0)
            std::printf("full-screen quad reading %d pictures: %.3f ms, %.2f quads\n", n, t * 1e3, t / quad);
    }
    std::printf("scene target %s\n", sceneFormat == GL_RGBA16F ? "RGBA16F" : "RGBA8");
    for (int k = 0; k < FLOOR_KINDS; ++k) {
        g_floorMs[k] = reporter.Fastest("BM_FloorQuad/" + std::to_string(k)) * 1e3;
        if (quad > 0)
            std::printf("floor quad %d (%s): %.3f ms, %.2f quads\n", k, kFloorNames[k], g_floorMs[k],
                        g_floorMs[k] / (quad * 1e3));
    }
    g_plainMs = quad * 1e3;
    g_pixels = w * h;
    PrintPassTimes(CryptFrame, quad * 1e3, PassFloorMs, g_pixels);
    for (TexturedQuad& q : g_floors)
        q.Destroy();
    for (TexturedQuad& q : g_reads)
        q.Destroy();
    g_quad.Destroy();
    g_app = nullptr;
    app.Shutdown();
    benchmark::Shutdown();
    return 0;
}
