// A HUD layer of 500 sprite items showing frames of one atlas (the sample
// HUD sheet), drawn once through the 2D batch and once with one draw call
// per item, on OpenGL (EGL, surfaceless) where a context starts, else on the
// recording device (target: the batch at least 3x faster). Each iteration
// ends when the device has finished; each side takes the fastest of five
// repetitions.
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
#include "hud/items/SpriteScorer.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Also the divisor behind the reported rate per item, so it must match what BuildLayer creates.
constexpr int kItems = 500;

IDirect3DDevice9* g_device = nullptr;
// Time as the HUD sees it, moved on by DrawLayer and not by the real clock, so both sides animate
// at the same pace per frame.
double g_now = 0;

void Quiet(DebugChannel, const char*, void*) {}

// Draws the whole layer through its normal Update. With the flag off no batch is open and each
// sprite goes out as its own draw call, while everything else stays the same.
void DrawLayer(bool batched) {
    g_pRenderStateCache->BeginScene();
    if (batched)
        Begin2DBatch();
    g_now += 0.016;
    GetScorerLayer(0)->Update(0);
    // Runs in both modes; in batched mode the gathered sprites must be sent before the scene ends.
    End2DBatch();
    g_pRenderStateCache->EndScene();
    // Holds the iteration until the device has caught up, so drawing costs are charged to the
    // frame that caused them.
    g_pRenderStateCache->WaitForGpu();
}

void BM_SpriteItemsThroughTheBatch(benchmark::State& state) {
    for (auto _ : state)
        DrawLayer(true);
    // One iteration draws the full layer, so the item count is iterations times 500.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SpriteItemsThroughTheBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_SpriteItemsOneDrawEach(benchmark::State& state) {
    for (auto _ : state)
        DrawLayer(false);
    state.SetItemsProcessed(state.iterations() * kItems);
}
// Kept equal to the batched benchmark's settings so that both fastest times come from the same
// number of tries.
BENCHMARK(BM_SpriteItemsOneDrawEach)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// Prefers OpenGL and falls back to the recording device. The chosen one is printed, because
// timings from the two are not comparable.
bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // gl becomes true only if both the backend and the interface are there; the second call is
    // skipped when the first fails.
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Tests the pointer before using it, and treats any result but 0 as a failure that ends the
    // program.
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return false;
    std::printf("device: %s\n", gl ? GLContextDescription() : "recording");
    SetShaderDevice(g_device);
    // DrawLayer opens and closes each scene through this object, so it is made here, before any
    // drawing.
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    return true;
}

// Fills layer 0 with visible items, so the layer's own Update draws them without separate Render
// calls. It must run after InitScorerSystem.
bool BuildLayer() {
    cScorer* layer = GetScorerLayer(0);
    for (int i = 0; i < kItems; ++i) {
        const std::string name = "Sprite" + std::to_string(i);
        // The kind "Sprite" has to produce a cSpriteScorer, because a static cast does not check
        // the type. A null result stays null through the cast and is caught below.
        auto* item = static_cast<cSpriteScorer*>(layer->NewItem(name.c_str(), "Sprite", true, true));
        if (!item)
            return false;
        // Frames cycle from 1 to 7: item 6 shows frame 7 and item 7 starts again at 1. Neighbours
        // thus show different pictures but share one texture, which lets a batch join them.
        int on = 1, frame = 1 + i % 7;
        const char* file = "2D/HUD/HUD.alpha.tga";
        // The three pointers carry text, double and integer values in that order; only the one
        // that fits the property is filled.
        item->SetProperty("IsMultiSprite", true, nullptr, nullptr, &on);
        item->SetProperty("File", true, &file, nullptr, nullptr);
        item->SetProperty("SpriteIndex", true, nullptr, nullptr, &frame);
        item->SetSpriteScale(0.25f, 0.25f); // submission, not fill, is measured
        // Places 25 items in a row and 20 rows, from (20, 20) to (596, 438), inside the 640 x 480
        // screen. Item 26 is at column 1, row 1, which gives (44, 42).
        item->x = float(i % 25) * 24 + 20;
        item->y = float(i / 25) * 22 + 20;
    }
    return layer->firstItem != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    // Each step depends on the one before: a scratch folder, the saved old path for the way back,
    // then the move itself.
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    const std::string data = SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/");
    // The index image is copied together with the sheet because the items pick frames from it by
    // number.
    const std::string copy = "mkdir -p bmp 2D/HUD && cp -r '" + data + "bmp/vsh' bmp/ && cp '" + data +
                             "2D/white.alpha.tga' 2D/ && cp '" + data + "2D/HUD/HUD.alpha.tga' '" + data +
                             "2D/HUD/HUD.alpha.index.bmp' 2D/HUD/";
    // A non-zero result means that some copy in the && chain failed, and the run ends before a
    // device is made.
    if (std::system(copy.c_str()) != 0)
        return 1;
    // Silences debug output for the whole run; the sink is removed again as one of the last steps.
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex(); // as the application does at start
    LoadPackFile("NoData", nullptr);
    if (!MakeDevice())
        return 1;
    // Gives the texture manager access to the device made just above, before any sprite loads its
    // file.
    GetTextureManagerHooks().device = [] { return g_device; };
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
    SetTextureNameTemplates(none);
    RenderCore_RestoreDeviceObjects();
    // The item positions from BuildLayer are in these units, which match the back buffer.
    SetVirtualScreenSize(640, 480);
    RenderCore_BeginFrame();
    // Without this hook the layer would not follow the simulated time that DrawLayer advances.
    GetHudShellHooks().appTotalTime = [] { return g_now; };
    // If the system does not start, BuildLayer is not called at all.
    if (!InitScorerSystem() || !BuildLayer())
        return 1;

    // The driver builds its state variants on first use: once, outside the timing.
    DrawLayer(true);
    // Draws once without the batch as well, because the two modes may need different driver
    // states.
    DrawLayer(false);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double batched = reporter.Fastest("BM_SpriteItemsThroughTheBatch");
    const double single = reporter.Fastest("BM_SpriteItemsOneDrawEach");
    if (batched > 0 && single > 0) {
        // The slower mode is expected on top, so larger is better: 6 ms single against 1.5 ms
        // batched gives 4 and passes the target of 3.
        const double r = single / batched;
        std::printf("500 sprite items: 2D batch %.2f x faster than one draw per item (target >= 3) %s\n", r,
                    r >= 3 ? "ok" : "MISSED");
    }
    // The items go before the textures they show, and the render state cache is deleted only after
    // textures and materials are gone.
    ShutdownScorerSystem();
    FreeTextureFrameTables();
    FreeAllTextures();
    ResetDeviceState();
    GetGlobalMaterialList().DeleteAll();
    SetMaterialTextureHooks(MaterialTextureHooks());
    delete g_pRenderStateCache;
    SetDebugSink(nullptr, nullptr);
    // Returns to the starting folder; a failure here is the only thing after the measurement that
    // changes the exit code.
    if (chdir(old) != 0)
        return 1;
    return 0;
}
