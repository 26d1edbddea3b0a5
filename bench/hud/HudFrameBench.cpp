// One frame of the sample's status display: the life bar with its bars,
// experience counter, weapon panel, key row, gem and trial line, the title,
// name, label and message text items in the sample's fonts, the mission
// badge, the stamina meter and gauges over eight characters, drawn once
// through the 2D batch
// and once with one draw call per quad, on OpenGL (EGL, surfaceless) where a
// context starts, else on the recording device (target: the batch at least
// 2x faster). Each iteration ends when the device has finished; each side
// takes the fastest of five repetitions; the time of one frame and the draw
// calls of each side are printed.
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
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
#include "Global/TextWrap.h"
#include "Main/Debug/DebugOutput.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/InfoScorers.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/items/StatusScorers.h"
#include "hud/settings/LifeBarSettings.h"
#include "hud/settings/TextSettings.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

IDirect3DDevice9* g_device = nullptr;
// Simulated clock in seconds. DrawFrame advances it and the HUD reads it through the appTotalTime
// hook, so animation depends on the number of frames drawn and not on how fast they are.
double g_now = 0;
cLifeBarScorer* g_bar = nullptr;
cFocusScorer* g_focus = nullptr;
cEnemyStatusScorer* g_gauges = nullptr;
// Made with new outside the layer, so main has to delete it itself; the other items come from the
// layer's NewItem.
cMissionScorer* g_mission = nullptr;
std::vector<cScorerItem*> g_texts;

// Swallows debug messages so that printing them neither costs time nor mixes with the results.
void Quiet(DebugChannel, const char*, void*) {}

// Both benchmarks run this same sequence. The flag decides only whether a 2D batch is opened, so
// any difference in time comes from how the quads are submitted.
void DrawFrame(bool batched) {
    g_pRenderStateCache->BeginScene();
    if (batched)
        Begin2DBatch();
    // One step of about a sixtieth of a second, matching the 0.016 passed to the items below.
    g_now += 0.016;
    // BuildLayer hid the layer's items, so this pass does the layer's per-frame work while the
    // calls below do the drawing.
    GetScorerLayer(0)->Update(0);
    g_bar->DrawHud(32, 24, nullptr);
    g_bar->DrawExperience(40, 400, 0.016f);
    g_bar->DrawColumn(600, 25, 1, 24, false);
    g_bar->DrawWeapons(1, 0.016f);
    for (cScorerItem* text : g_texts)
        text->Render(0);
    g_mission->Render(0);
    g_focus->Step(float(g_now), 0.016f);
    // The gauges run from x -480 at z 600 to x 360 at z 1300. With the 90 degree view set in
    // BuildLayer, a point is in view sideways while |x| is below z, so all eight stay on screen.
    for (int i = 0; i < 8; ++i)
        g_gauges->DrawWorldGauge(V3D(float(i - 4) * 120, 0, 600 + float(i) * 100), 0, 0.5f, 0, 0.6f, 0xFF00FF00u);
    // Called on both paths, and before EndScene so that quads gathered in the batch are still
    // drawn inside the scene.
    End2DBatch();
    g_pRenderStateCache->EndScene();
    // Without the wait an iteration would measure only the queueing of work, and the backlog would
    // slow later iterations.
    g_pRenderStateCache->WaitForGpu();
}

void BM_HudFrameThroughTheBatch(benchmark::State& state) {
    for (auto _ : state)
        DrawFrame(true);
}
// The settings must stay equal to those of the benchmark below, since the fastest repetition of
// each is compared.
BENCHMARK(BM_HudFrameThroughTheBatch)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_HudFrameOneDrawEach(benchmark::State& state) {
    for (auto _ : state)
        DrawFrame(false);
}
BENCHMARK(BM_HudFrameOneDrawEach)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// Sets g_device and g_pRenderStateCache, which the rest of the setup and each frame rely on.
// Returns false if neither backend yields a device.
bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // The && tries to create the interface only once the GL backend is installed; a failure of
    // either step leads to the recording backend.
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    // The same 640 x 480 as the virtual screen set in main, so one HUD unit covers one pixel.
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // The null test comes first, so CreateDevice is not called on a missing interface. Any result
    // other than 0 counts as failure.
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return false;
    std::printf("device: %s\n", gl ? GLContextDescription() : "recording");
    SetShaderDevice(g_device);
    // Created once the device exists, and reset before the first scene so that it does not start
    // from assumed states.
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    return true;
}

// Needs the scorer system, fonts and textures ready. Returns false as soon as an item cannot be
// made, and main then stops.
bool BuildLayer() {
    LifeBarSettings& s = GetLifeBarSettings();
    // These settings give the keys, gem, trial line and counters something to show; with less to
    // draw the frame would hold fewer quads.
    s.ScorerActive = 1;
    s.ScorerTotalKeys[0] = 3;
    s.ScorerKeys[0] = 1;
    s.GemTaken[0] = true;
    s.ScorerTrialIcon = 37;
    s.NextComboExperience = 50;
    GetTextSettings().ScorerStaminaLevel = 60;
    cScorer* layer = GetScorerLayer(0);
    // The cast gives null both when no item was made and when it has another type, so the single
    // test below covers both cases.
    g_bar = dynamic_cast<cLifeBarScorer*>(layer->NewItem("LifeBar", "LifeBar", true, true));
    g_focus = dynamic_cast<cFocusScorer*>(layer->NewItem("Focus", "Focus", true, true));
    g_gauges = dynamic_cast<cEnemyStatusScorer*>(layer->NewItem("Gauges", "EnemyStatus", true, true));
    if (!g_bar || !g_focus || !g_gauges)
        return false;
    // the sample's text items: the title and name in Horatio, a label and a message
    const struct {
        // A null font means the item keeps the font it already has.
        const char *name, *kind, *font, *text;
        float x, y;
    } texts[] = {{"Title", "Text", "Horatio", "The Crypt", 320, 24},
                 {"Name", "Text", "Horatio", "Kestrel", 260, 60},
                 {"Label", "Label", nullptr, "The oil is running low", 40, 440},
                 {"Msg", "Msg", nullptr, "Kestrel: the door is open", 320, 120}};
    for (const auto& t : texts) {
        cScorerItem* item = layer->NewItem(t.name, t.kind, true, true);
        if (!item)
            return false;
        item->x = t.x;
        item->y = t.y;
        // SetProperty is given the address of a string pointer. The table entry is const, so a
        // local copy is passed.
        const char* font = t.font;
        const char* text = t.text;
        if (font)
            item->SetProperty("Font", true, &font, nullptr, nullptr);
        item->SetProperty("Text", true, &text, nullptr, nullptr);
        g_texts.push_back(item);
    }
    g_mission = new cMissionScorer;
    g_mission->IsMultiSprite = true;
    g_mission->LoadSprite(0, "2D/HUD/HUDpcmg.alpha.tga");
    g_mission->x = 560;
    g_mission->y = 40;
    int frame = 5;
    // Integers go through the last pointer, doubles through the one before it and strings through
    // the first of the three; the unused ones are null.
    g_mission->SetProperty("PrimaryIndex", true, nullptr, nullptr, &frame);
    frame = 11;
    g_mission->SetProperty("SecondaryIndex", true, nullptr, nullptr, &frame);
    int on = 1;
    g_mission->SetProperty("Status0", true, nullptr, nullptr, &on);
    double solid = 1;
    g_mission->SetProperty("SolidTime", true, nullptr, &solid, nullptr);
    // A life of 60 out of 100 leaves the bar partly filled, so both its full and its empty part
    // have a share in the frame.
    g_bar->playerLife = 60;
    g_bar->playerMaxLife = 100;
    g_bar->experienceTotal = 75;
    // the items are drawn by the frame itself, not by the layer's walk
    for (cScorerItem* item = layer->firstItem; item; item = item->next)
        item->visible = false;
    // An identity view puts the camera at the origin, looking along the axis on which the gauges
    // are placed.
    M4D view, projection;
    MatrixIdentity(&view);
    // The angle is a quarter turn in radians and the aspect is 1, so the view is as wide as it is
    // deep at any distance.
    MatrixPerspectiveFov(&projection, 1.5707964f, 1.0f, 1.0f, 10000.0f);
    SetCameraMatrices(view, projection);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The engine opens its files by relative path, so the program moves to a scratch folder
    // holding just the files it needs. The old folder is noted before the move so that it can be
    // restored at the end.
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    const std::string data = SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/");
    // The commands are joined with &&, so one failed copy makes the whole line fail and main
    // stops. The fonts are copied to both 2D/Fonts and 2d/fonts because the two spellings are
    // different folders on a case-sensitive file system.
    const std::string copy = "mkdir -p bmp 2D/HUD && cp -r '" + data + "bmp/vsh' bmp/ && cp '" + data +
                             "2D/white.alpha.tga' 2D/ && cp '" + data + "2D/HUD/HUD.alpha.tga' '" + data +
                             "2D/HUD/HUD.alpha.index.bmp' '" + data + "2D/HUD/HUD2.alpha.tga' '" + data +
                             "2D/HUD/HUD2.alpha.index.bmp' '" + data + "2D/HUD/HUDpcmg.alpha.tga' '" + data +
                             "2D/HUD/HUDpcmg.alpha.index.bmp' '" + data + "2D/HUD/HUDNoise.bmp' 2D/HUD/ && cp -r '" +
                             data + "2D/Fonts' 2D/ && mkdir -p 2d && cp -r '" + data + "2D/Fonts' 2d/fonts";
    if (std::system(copy.c_str()) != 0)
        return 1;
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex(); // as the application does at start
    LoadPackFile("NoData", nullptr);
    if (!MakeDevice())
        return 1;
    // The lambda reads g_device when it is called, so textures get the device that MakeDevice
    // created.
    GetTextureManagerHooks().device = [] { return g_device; };
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
    SetTextureNameTemplates(none);
    RenderCore_RestoreDeviceObjects();
    SetVirtualScreenSize(640, 480);
    // Fonts come after the device, the texture hooks and the data copy.
    InitFonts();
    // Text wrapping measures words with the same font functions that the HUD uses. The hooks are
    // emptied again after CloseFonts so that they do not lead to closed fonts.
    SetTextFontHooks({GetFontByName, Font2DTextWidth});
    RenderCore_BeginFrame();
    GetHudShellHooks().appTotalTime = [] { return g_now; };
    // The order matters: BuildLayer adds items to a layer that InitScorerSystem has to set up
    // first.
    if (!InitScorerSystem() || !BuildLayer())
        return 1;

    // The driver builds its state variants on first use: once, outside the
    // timing. The draw calls of each side are counted then.
    DrawFrame(true);
    // Read straight after the batched frame, before the next DrawFrame touches the counters.
    const uint32_t batchedDraws = RenderStats().drawCalls;
    DrawFrame(false);
    const uint32_t singleDraws = RenderStats().drawCalls;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double batched = reporter.Fastest("BM_HudFrameThroughTheBatch");
    const double single = reporter.Fastest("BM_HudFrameOneDrawEach");
    if (batched > 0 && single > 0) {
        // Above 1 means the batch is faster: 250 us for single draws against 100 us batched gives
        // 2.5, which passes the target of 2.
        const double r = single / batched;
        // The times are in seconds, so 0.0001 prints as 100.0 us. A missed target is only
        // reported; the exit code stays 0.
        std::printf("one HUD frame: %.1f us through the 2D batch in %u draws, %.1f us in %u draws of one quad "
                    "each; %.2f x faster (target >= 2) %s\n",
                    batched * 1e6, batchedDraws, single * 1e6, singleDraws, r, r >= 2 ? "ok" : "MISSED");
    }
    // Teardown goes from users to what they use: items first, then fonts, textures and materials,
    // and the state cache after them.
    delete g_mission;
    ShutdownScorerSystem();
    CloseFonts();
    SetTextFontHooks({nullptr, nullptr});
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
