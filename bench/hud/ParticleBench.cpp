// A particle item with 1,000 live particles (each frame animated between its
// two steps and drawn as a turned, coloured quad) beside a plain loop that
// draws the same 1,000 quads through the 2D batch, on OpenGL (EGL,
// surfaceless) where a context starts, else on the recording device (target:
// the item at most 1.5x the plain loop). Each iteration ends when the device
// has finished; each side takes the fastest of five repetitions.
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "hud/core/Scorer.h"
#include "hud/items/ParticleScorer.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The result line in main spells out this number as text, so the two have to be changed together.
constexpr int kParticles = 1000;

IDirect3DDevice9* g_device = nullptr;
// Stands alone outside any layer: Frame steps it directly and main deletes it.
cParticleScorer* g_item = nullptr;

void Quiet(DebugChannel, const char*, void*) {}

// Particles that never expire: each frame takes a small step of their life,
// which is topped up once it nears the end state.
void Launch() {
    // Forty columns 16 apart and 25 rows 18 apart fill x 8 to 632 and y 8 to 440, inside the 640 x
    // 480 screen. Particle 41, for example, starts at (24, 26).
    for (int i = 0; i < kParticles; ++i) {
        // The sprite name must already be known to the item, so main calls AddSprite before
        // Launch.
        cParticleScorerItem* p = g_item->AddParticle("spark", 1000.0f, true);
        // Time counts down, so the start state carries the larger value and the end state 0.
        p->oFrom.Time = 1000.0f;
        p->oTo.Time = 0.0f;
        p->oFrom.Pos[0] = float(i % 40) * 16 + 8;
        p->oFrom.Pos[1] = float(i / 40) * 18 + 8;
        p->oTo.Pos[0] = p->oFrom.Pos[0] + 30;
        p->oTo.Pos[1] = p->oFrom.Pos[1] - 40;
        p->oFrom.Size[0] = p->oFrom.Size[1] = 4;
        p->oTo.Size[0] = p->oTo.Size[1] = 2;
        // Turn, size and colour all differ between the two states, so each frame has every one of
        // them to blend.
        p->oTo.Rot = 3.0f;
        p->oTo.Color = 0x40FF8020u;
        // Start times run from 999 down to 900, so the particles are at up to a tenth of their way
        // and do not all share the same state.
        p->Time = 999.0f - float(i % 100);
    }
}

// Both modes draw inside the same scene and batch; only the source of the quads differs. The plain
// mode does not step the particles, it draws them in the state they are in.
void Frame(bool item) {
    g_pRenderStateCache->BeginScene();
    Begin2DBatch();
    if (item) {
        g_item->Step(0.001f, true);
        // Puts a particle back near its start before its time runs out, which keeps the count at
        // 1,000. Steps of 0.001 are so small that this happens rarely, but the walk over the list
        // is part of the item's measured time.
        for (cParticleScorerItem* p = g_item->head; p; p = p->next)
            if (p->Time < 1.0f)
                p->Time = 999.0f;
    } else {
        // The same quads, already computed: only their submission.
        CSprite2D* sp = g_item->FindSprite("spark");
        for (cParticleScorerItem* p = g_item->head; p; p = p->next) {
            float c[8], uv[8];
            // Fills four x, y pairs and four texture pairs, one for each corner of the turned
            // quad.
            p->Corners(c, uv);
            // Turns four corners into two triangles, 0-1-2 and 1-3-2, which share the edge from 1
            // to 2. At i = 4 the corner is 3, so the point comes from c[6] and c[7].
            static const int kOrder[6] = {0, 1, 2, 1, 3, 2};
            V3D points[6];
            float uvs[12];
            uint32_t colours[6];
            for (int i = 0; i < 6; ++i) {
                points[i] = V3D(c[2 * kOrder[i]], c[2 * kOrder[i] + 1], 0);
                uvs[2 * i] = uv[2 * kOrder[i]];
                uvs[2 * i + 1] = uv[2 * kOrder[i] + 1];
                // All six vertices take the particle's current colour, so the quad is evenly
                // tinted.
                colours[i] = p->Color;
            }
            // The corners are already sized and turned, so pivot and scale are neutralised and
            // only the particle's position is added. The sprite is shared by all particles, so its
            // position has to be set anew before each Draw.
            sp->pivotX = sp->pivotY = 0;
            sp->unitSize = 1;
            sp->x = p->Pos[0];
            sp->y = p->Pos[1];
            sp->Draw(points, uvs, colours, 6, 4);
        }
    }
    // Closes the batch within the scene, so the cost of sending the gathered quads falls into the
    // same iteration.
    End2DBatch();
    g_pRenderStateCache->EndScene();
    // Makes the iteration last until the device is done; otherwise the two modes would be compared
    // by queueing time alone.
    g_pRenderStateCache->WaitForGpu();
}

void BM_ParticleItem(benchmark::State& state) {
    for (auto _ : state)
        Frame(true);
    // Lets the report show a rate per particle beside the time per frame.
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticleItem)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

void BM_PlainQuadsThroughTheBatch(benchmark::State& state) {
    for (auto _ : state)
        Frame(false);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
// Unit, repetitions and minimum time repeat those of the item's benchmark, so neither side gets
// more chances at a fast run.
BENCHMARK(BM_PlainQuadsThroughTheBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // If the interface cannot be created after the GL backend is installed, gl is false as well,
    // and the recording backend takes its place.
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    // Matches the virtual screen size given in main, on which the particle grid of Launch is laid
    // out.
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // A missing interface is caught before the call through it; on failure main ends with code 1.
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return false;
    std::printf("device: %s\n", gl ? GLContextDescription() : "recording");
    SetShaderDevice(g_device);
    // Frame uses this global for each scene, so it must exist before the first frame. main deletes
    // it at the end.
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    // The current folder is saved before chdir, and a failure of any of the three steps ends the
    // program before anything is set up.
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    const std::string data = SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/");
    // Copies just the shaders, the white texture and the spark sheet with its index image. The
    // names are relative, as the engine will look for them in the scratch folder.
    const std::string copy = "mkdir -p bmp 2D/HUD && cp -r '" + data + "bmp/vsh' bmp/ && cp '" + data +
                             "2D/white.alpha.tga' 2D/ && cp '" + data + "2D/HUD/Sparks.alpha.tga' '" + data +
                             "2D/HUD/Sparks.alpha.index.bmp' 2D/HUD/";
    if (std::system(copy.c_str()) != 0)
        return 1;
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex(); // as the application does at start
    LoadPackFile("NoData", nullptr);
    // Has to succeed before the texture and render setup below, which works on this device.
    if (!MakeDevice())
        return 1;
    // Looks up the global at each call instead of keeping a copy of the pointer.
    GetTextureManagerHooks().device = [] { return g_device; };
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
    SetTextureNameTemplates(none);
    RenderCore_RestoreDeviceObjects();
    SetVirtualScreenSize(640, 480);
    RenderCore_BeginFrame();
    if (!InitScorerSystem())
        return 1;
    g_item = new cParticleScorer;
    // Loads the sheet through the texture hooks installed above. If it fails there is nothing to
    // draw, so the run ends.
    if (!g_item->AddSprite("spark", "2D/HUD/Sparks.alpha.tga", "AddAlpha", 0, 1))
        return 1;
    Launch();

    // The driver builds its state variants on first use: once, outside the timing.
    Frame(true);
    // The plain mode is warmed up too, so neither side pays for first use in its timed part.
    Frame(false);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double item = reporter.Fastest("BM_ParticleItem");
    const double plain = reporter.Fastest("BM_PlainQuadsThroughTheBatch");
    if (item > 0 && plain > 0) {
        // The item's time is on top, so smaller is better: 1.2 ms against 1.0 ms gives 1.20 and
        // passes the limit of 1.5.
        const double r = item / plain;
        std::printf("1000 particles: the item takes %.2f x the plain batched loop (target <= 1.5) %s\n", r,
                    r <= 1.5 ? "ok" : "MISSED");
    }
    // The item holds a sprite from the loaded sheet, so it goes before the textures and materials
    // are freed.
    delete g_item;
    ShutdownScorerSystem();
    FreeTextureFrameTables();
    FreeAllTextures();
    ResetDeviceState();
    GetGlobalMaterialList().DeleteAll();
    SetMaterialTextureHooks(MaterialTextureHooks());
    delete g_pRenderStateCache;
    SetDebugSink(nullptr, nullptr);
    if (chdir(old) != 0)
        return 1;
    return 0;
}
