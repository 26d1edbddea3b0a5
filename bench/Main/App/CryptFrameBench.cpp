// The sample crypt's frame as the player gets it, on OpenGL (EGL,
// surfaceless): the crypt started and played as the program plays it
// (CryptPlay.h) up to a moment after its title, then timed in rounds that
// take turns: the played frame (the program's own frame, the world stepped
// on the frame clock, then drawn and presented), the drawing alone (the
// same frame drawn again, the world where it stands) and one textured
// full-screen quad drawn with raw GL at the back buffer's size in the same
// context, the software rasteriser's per-pixel floor. The median round of
// each counts; a round plays a fixed half second of the game. Two moments
// are timed so: the nave after the title, then the cloister under its rain
// (from 20.75 s of play), whose drops cover the screen many times over. Each timed
// frame is kept as a screenshot and, with a preset
// that leaves passes out, compared with the full frame of the same moment
// (without the fog and god rays when the preset has no HDR chain, in whose
// targets they live) by the picture-structure check before the figure is
// printed: a picture
// the check refuses is not counted. Prints the ratio (target: the played
// frame at most 8 x the quad with the preset a software OpenGL gets), each
// pass's time in quads, and what quads reading two, three and four
// pictures cost (the floors of the post passes and of a light pass).
// Beside each pass, its floor: the fragments it ran (counted around it),
// each at the cost of a quad of the simplest program with the pass's own
// kind of pixel (the G-buffer's four targets and depth test, reading a
// material's three maps; the scene's geometry testing and writing depth; a
// light pass adding onto the scene target, reading the G-buffer's four
// pictures, the sky light's also its shadow map, its volumetric light the
// depth and its one shadow map at four points, each kind of light at its share of the
// pass's fragments; a post pass reading the scene and the
// depth; the depth of field's composite reading three pictures and the HDR
// final pass three; the scene blur's two reductions, each quad at its
// target's size reading its taps: four of the scene, then thirteen of the
// half-size copy; the particles and phantom pass's draws as as many plain
// draws of as many small squares and fragments, each fragment reading the
// particles' picture times a colour), timed in the same process.
//
// The preset is the one the program's probe picks: on a software rasterizer
// its own, which names the passes it leaves out (printed beside the figure).
// --default-settings skips the probe's preset: the figure with the settings
// the program ships with, at the same size. --screenshot=PATH keeps the
// timed frame there (and the full frame in PATH.full.bmp), the rain's in
// PATH.rain.bmp.
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Engine3d/Render/Passes/ShadowMap.h"
#include "Engine3d/Render/Passes/VolumetricLighting.h"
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
#include "CryptPlay.h"
#include "DataCopy.h"
#include "FrameFloor.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kPlayedPerRound = 30; // half a second of play a round
// Seconds of play where the walk crosses the cloister under its rain: the
// rounds' 2.5 s of frames stay under it (from about 25 s the view leaves).
constexpr double kCryptRainMoment = 20.75;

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
    FLOOR_MOTION_BLUR,
    FLOOR_BLUR_HALF,
    FLOOR_BLUR_QUARTER,
    FLOOR_SKY_LIGHT,
    FLOOR_VOLUMETRIC,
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
    "HDR final: RGBA8 target, reading the scene and two RGBA8 pictures",
    "motion blur: scene target, reading the scene, the velocity, the depth and the distortion",
    "scene blur's half-size copy: half-size scene target, four nearest taps of the scene a pixel",
    "scene blur's quarter-size blur: quarter-size scene target, 13 linear taps of the half-size copy a pixel",
    "sky light: scene target, added, reading the G-buffer's four pictures and its R32F shadow-cascade map",
    "volumetric light: scene target, added, the R32F depth and one R32F shadow map at four points, unfiltered"};
TexturedQuad g_floors[FLOOR_KINDS];
double g_floorMs[FLOOR_KINDS] = {};
double g_plainMs = 0;
double g_readsMs[3] = {};
int g_pixels = 0;

// w x h: the scene's size; the blur's sizes from its base; the sky light's
// shadow map's.
QuadShape FloorShape(FloorKind kind, GLenum scene, int w, int h, int blurWidth, int blurHeight, int mapWidth,
                     int mapHeight) {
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
    case FLOOR_SKY_LIGHT: // one sample of the cascade its pixel falls in, compared by hand
        q.targetFormats[0] = scene;
        q.blend = true;
        q.reads = 5;
        q.readFormats[0] = GL_R32F;
        q.readFormats[4] = GL_R32F;
        break;
    case FLOOR_VOLUMETRIC: // the depth, then the one shadow map at its four points of air, unfiltered as read
        q.targetFormats[0] = scene;
        q.blend = true;
        q.reads = 2;
        q.readFormats[0] = GL_R32F;
        q.readFormats[1] = GL_R32F;
        q.mapPoints = 4;
        q.mapWidth = mapWidth;
        q.mapHeight = mapHeight;
        q.nearest = true;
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
    case FLOOR_MOTION_BLUR: // its taps along the motion come on top, where a pixel moves
        q.targetFormats[0] = scene;
        q.reads = 4;
        q.readFormats[0] = scene;
        q.readFormats[2] = GL_R32F;
        break;
    case FLOOR_HDR_FINAL: // the scene, the adapted luminance and the bloom
        q.reads = 3;
        q.readFormats[0] = scene;
        break;
    case FLOOR_BLUR_HALF: // each pixel averages its 2 x 2 texels of the scene
        q.targetFormats[0] = scene;
        q.readFormats[0] = scene;
        q.taps = 4;
        q.readWidth = w;
        q.readHeight = h;
        q.nearest = true;
        break;
    case FLOOR_BLUR_QUARTER: // the 5 x 5 Gauss's 13 taps of the half-size copy, a quarter-size texel apart
        q.targetFormats[0] = scene;
        q.readFormats[0] = scene;
        q.taps = 13;
        q.tapStep = 2;
        q.readWidth = blurWidth / 2;
        q.readHeight = blurHeight / 2;
        break;
    default:
        q.reads = 2;
        q.readFormats[0] = scene;
        break;
    }
    return q;
}

// The light passes' fragments by kind of light in the frame where the world
// stands: counted with every light, without the volumetric light, and with
// the sky light alone without it; the other lights are the omni lights.
struct LightShares {
    bool counted = false;
    double omni = 0, sky = 0, volumetric = 0;
};
LightShares g_lightShares;

uint64_t LightPassesFragments() {
    for (int i = 0; i < 6; ++i)
        DrawCryptFrame(); // the times' ring fills, so the passes' names are known
    uint64_t f[kMaxTimedPasses] = {};
    PassFragments::Frame(DrawCryptFrame, kMaxTimedPasses, f);
    PassFragments::Release();
    const PassTimes& t = LatestPassTimes();
    for (int i = 0; i < t.count; ++i)
        if (std::strcmp(t.passes[i].name, "light passes") == 0)
            return f[i];
    return 0;
}

void CountLightShares() {
    g_lightShares = LightShares();
    if (!PassFragments::Available())
        return;
    PassTimingRequest(true);
    int& volumetric = GetVolumetricLightingVars().RT_VolumetricLighting;
    int& skyOnly = GetLightPassVars().R_SkyLightOnly;
    const int volumetricWas = volumetric, skyOnlyWas = skyOnly;
    const uint64_t all = LightPassesFragments();
    volumetric = 0;
    const uint64_t lit = LightPassesFragments();
    skyOnly = 1;
    const uint64_t sky = LightPassesFragments();
    volumetric = volumetricWas;
    skyOnly = skyOnlyWas;
    for (int i = 0; i < 3; ++i)
        DrawCryptFrame();
    PassTimingRequest(false);
    if (all == 0 || lit > all || sky > lit) {
        std::printf("the light passes' fragments by light could not be told apart (%llu, %llu, %llu)\n",
                    (unsigned long long)all, (unsigned long long)lit, (unsigned long long)sky);
        return;
    }
    g_lightShares = {true, double(lit - sky), double(sky), double(all - lit)};
    if (g_pixels > 0)
        std::printf("light passes' fragments: omni lights %.2f screens, sky light %.2f, volumetric light %.2f\n",
                    g_lightShares.omni / g_pixels, g_lightShares.sky / g_pixels, g_lightShares.volumetric / g_pixels);
}

// The particles and phantom pass's own work in the frame whose fragments
// are counted (its draws, their vertices and its fragments), and that work
// drawn plainly: as many draws of as many squares, as many fragments, added
// onto a scene target with the depth test, by the floor's program. Its small
// draws pay the rasteriser's fixed cost of a draw and of the scene a draw
// starts, which a share of a full-screen quad leaves out. The pass's floor is
// the same draws with the particle's pixel: a copy of the picture its last
// draw read (size, format, levels) through that draw's sampler state, times
// the corner's colour, source alpha added on.
constexpr const char* kParticlePass = "particles, phantom";
TexturedQuad g_spriteFloor, g_particleFloor;
char g_particleWork[600] = "";

double BestSpriteMs(TexturedQuad* quad, const SpriteRuns& runs) {
    double best = 0;
    for (int round = 0; round < QuickCount(5, 2); ++round) {
        const int times = QuickCount(40, 5);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < times; ++i)
            quad->Draw(&runs);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (best == 0 || ms / times < best)
            best = ms / times;
    }
    return best;
}

double ParticleWorkMs(uint64_t fragments) {
    const PassTimes& t = LatestPassTimes();
    PassFragments::Work w;
    for (int i = 0; i < t.count; ++i)
        if (std::strcmp(t.passes[i].name, kParticlePass) == 0)
            w = PassFragments::Works()[i];
    SpriteRuns runs, textured;
    const int perDraw = w.draws > 0 ? int((w.vertices / 6 + w.draws / 2) / w.draws) : 0;
    if (!g_spriteFloor.program || w.draws == 0 || fragments == 0 ||
        !runs.Create(g_spriteFloor.width, g_spriteFloor.height, int(w.draws), perDraw, double(fragments)))
        return -1;
    const double plain = BestSpriteMs(&g_spriteFloor, runs);
    runs.Destroy();
    int size = 0, levels = 0;
    GLint format = 0;
    double texel = -1;
    if (g_particleFloor.program && g_particleFloor.CopyPicture(w.picture, w.sampling, &size, &levels, &format) &&
        textured.Create(g_particleFloor.width, g_particleFloor.height, int(w.draws), perDraw, double(fragments), true)) {
        texel = BestSpriteMs(&g_particleFloor, textured);
        textured.Destroy();
    } else {
        std::printf("the particles' picture could not be copied for their floor\n");
    }
    const double* own = PassOwnFastest(kParticlePass);
    std::snprintf(g_particleWork, sizeof(g_particleWork),
                  "particles and phantom pass: %u draws, %u vertices, %.3f screens of fragments; its own fastest of "
                  "the frames %.3f ms; drawn plainly (%d squares a draw) %.3f ms, with the particle's pixel (a %d x "
                  "%d picture of %d levels, format 0x%04X, read with the filters 0x%04X and 0x%04X the pass's last draw "
                  "read it with) %.3f ms (the floor; own fastest %.2f x it), their share of the added quad %.3f ms",
                  w.draws, w.vertices, double(fragments) / g_pixels, own ? *own : -1.0, perDraw, plain, size, size,
                  levels, unsigned(format), unsigned(w.sampling.minFilter), unsigned(w.sampling.magFilter), texel,
                  own && texel > 0 ? *own / texel : -1.0,
                  double(fragments) / g_pixels * g_floorMs[FLOOR_SCENE_ADD]);
    return texel > 0 ? texel : plain;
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
                                {"fog", FLOOR_POST},
                                {"scene blur", FLOOR_BLUR_HALF},
                                {"depth of field, focus", FLOOR_DOF},
                                {"particles, phantom", FLOOR_SCENE_ADD},
                                {"motion blur", FLOOR_MOTION_BLUR},
                                {"late particles, silhouette, antialias", FLOOR_SCENE_ADD},
                                {"hdr luminance, bloom", FLOOR_HDR},
                                {"hdr final, god rays", FLOOR_HDR_FINAL},
                                {"late passes, debug", -1},
                                {"hud, overlays", -1},
                                {"final copy", -1}};
    if (fragments == 0 || g_pixels <= 0)
        return -1;
    if (std::strcmp(name, "light passes") == 0 && g_lightShares.counted) {
        // Each kind of light's share of the fragments at its own quad's cost.
        const LightShares& s = g_lightShares;
        const double all = s.omni + s.sky + s.volumetric;
        const double ms = (s.omni * g_floorMs[FLOOR_LIGHT] + s.sky * g_floorMs[FLOOR_SKY_LIGHT] +
                           s.volumetric * g_floorMs[FLOOR_VOLUMETRIC]) /
                          all;
        return all > 0 && ms > 0 ? double(fragments) / g_pixels * ms : -1;
    }
    if (std::strcmp(name, "scene blur") == 0) {
        // Two reductions: their fragments together at the two quads' cost.
        const double drawn = double(g_floors[FLOOR_BLUR_HALF].width) * g_floors[FLOOR_BLUR_HALF].height +
                             double(g_floors[FLOOR_BLUR_QUARTER].width) * g_floors[FLOOR_BLUR_QUARTER].height;
        const double ms = g_floorMs[FLOOR_BLUR_HALF] + g_floorMs[FLOOR_BLUR_QUARTER];
        return ms > 0 && drawn > 0 ? double(fragments) / drawn * ms : -1;
    }
    if (std::strcmp(name, kParticlePass) == 0) {
        const double ms = ParticleWorkMs(fragments);
        if (ms > 0)
            return ms;
    }
    for (const Row& r : kRows)
        if (std::strcmp(r.pass, name) == 0) {
            const double ms = r.kind < 0 ? g_plainMs : g_floorMs[r.kind];
            return ms > 0 ? double(fragments) / g_pixels * ms : -1;
        }
    return -1;
}

std::vector<double> g_drawingMs; // the drawing's share of each run of played frames, a frame

void BM_PlayedFrame(benchmark::State& state) {
    BenchApp& app = *CryptApp();
    app.timeRender = true;
    app.renderSeconds = 0;
    for (auto _ : state)
        PlayCryptFrame();
    app.timeRender = false;
    if (state.iterations() > 0)
        g_drawingMs.push_back(app.renderSeconds * 1e3 / double(state.iterations()));
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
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

// The rounds at the moment the crypt stands: the played frame and the quad
// take turns (with the floor quads once), then each pass's time, the timed
// frame kept and judged, and the figure. False when nothing was timed.
bool TimeMoment(const char* moment, bool withFloors, bool preset, const std::string& presetText,
                const std::string& shotCopy) {
    g_drawingMs.clear();
    benchmark::ClearRegisteredBenchmarks();
    for (int round = 0; round < QuickCount(kRounds); ++round) {
        // A count, not a time: the rounds span the same stretch of play on a
        // slow or a loaded machine, so the frame kept after them is of the
        // moment timed rather than wherever seconds of frames have taken
        // the walk.
        benchmark::RegisterBenchmark("BM_PlayedFrame", BM_PlayedFrame)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(QuickCount(kPlayedPerRound));
        benchmark::RegisterBenchmark("BM_QuadFrame", BM_QuadFrame)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(QuickSeconds(0.3));
    }
    if (withFloors) {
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
    }
    const double startedAt = CryptPlayTime();
    std::printf("the crypt %s, from %.2f s of play:\n", moment, startedAt);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double played = reporter.Median("BM_PlayedFrame"), drawn = Median(g_drawingMs) * 1e-3;
    const double quad = reporter.Median("BM_QuadFrame");
    g_plainMs = quad * 1e3;
    g_pixels = int(g_pRenderStateCache->GetBackBufferWidth() * g_pRenderStateCache->GetBackBufferHeight());
    if (withFloors) {
        for (int k = 0; k < FLOOR_KINDS; ++k)
            g_floorMs[k] = reporter.Fastest("BM_FloorQuad/" + std::to_string(k)) * 1e3;
        for (int n = 2; n <= 4; ++n)
            g_readsMs[n - 2] = reporter.Fastest("BM_QuadReading/" + std::to_string(n)) * 1e3;
    }
    CountLightShares();
    g_particleWork[0] = 0;
    PrintPassTimes(PlayCryptFrame, quad * 1e3, PassFloorMs, g_pixels);
    if (g_particleWork[0])
        std::printf("%s\n", g_particleWork);
    const double playedUntil = CryptPlayTime();

    // The frame the rounds timed, played once more and kept, and the full
    // frame of that moment: the shipped values of the preset's switches.
    CryptPicture frame, full;
    const std::string shot = ScratchFolder() + "/crypt-frame.bmp", fullShot = ScratchFolder() + "/crypt-full.bmp";
    const bool kept = KeepCryptFrame(true, &frame) && SaveCryptPicture(frame, shot);
    bool differs = false;
    for (const PresetSwitch& s : PresetSwitches())
        differs = differs || s.shipped != s.preset;
    std::string verdict = kept ? "" : "the timed frame could not be kept";
    if (kept && differs) {
        // Both drawn where the world stands, so they show the same moment.
        KeepCryptFrame(false, &frame);
        SaveCryptPicture(frame, shot);
        UsePresetSwitches(false);
        for (int i = 0; i < QuickCount(10, 2); ++i)
            DrawCryptFrame();
        const bool fullKept = KeepCryptFrame(false, &full) && SaveCryptPicture(full, fullShot);
        UsePresetSwitches(true);
        for (int i = 0; i < 3; ++i)
            DrawCryptFrame();
        verdict = fullKept ? PictureVerdict(shot, fullShot) : "the full frame could not be kept";
    } else if (kept) {
        verdict = "the full frame itself";
    }
    if (kept && !shotCopy.empty()) {
        std::error_code ec;
        std::filesystem::copy_file(shot, shotCopy, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec && differs)
            std::filesystem::copy_file(fullShot, shotCopy + ".full.bmp",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        std::printf("screenshot: %s%s%s\n", shotCopy.c_str(), differs ? ", the full frame beside it in " : "",
                    differs ? (shotCopy + ".full.bmp").c_str() : "");
    }
    const bool accepted = verdict.rfind("accepted", 0) == 0 || verdict == "the full frame itself";
    std::printf("picture at %.2f s: %s\n", playedUntil, verdict.c_str());

    if (!(played > 0 && drawn > 0 && quad > 0))
        return false;
    const double r = played / quad;
    std::printf("played crypt frame %s (world step and drawing, the median of %d rounds from %.2f s) %.3f ms, its "
                "drawing alone %.3f ms, textured full-screen quad %.3f ms (the per-pixel floor): %.2f x the quad "
                "(drawing alone %.2f x)",
                moment, QuickCount(kRounds), startedAt, played * 1e3, drawn * 1e3, quad * 1e3, r, drawn / quad);
    if (preset)
        std::printf(", target <= 8 %s; %s\n",
                    !accepted ? "NOT COUNTED (the picture is not the game's)" : r <= 8 ? "ok" : "ABOVE TARGET",
                    presetText.c_str());
    else
        std::printf(" (shipped settings)\n");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool preset = true;
    std::string shotCopy;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--default-settings") == 0)
            preset = false;
        else if (std::strncmp(argv[i], "--screenshot=", 13) == 0)
            shotCopy = argv[i] + 13;
    }
    // The copy's path is the caller's, relative to where it started.
    if (!shotCopy.empty() && shotCopy[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof(here)))
            shotCopy = std::string(here) + "/" + shotCopy;
    }
    benchmark::Initialize(&argc, argv);
    const CryptStart started = StartPlayedCrypt(preset);
    if (started != CryptStart::kLoaded)
        return started == CryptStart::kNoOpenGL ? 0 : 1;
    const int w = int(g_pRenderStateCache->GetBackBufferWidth()), h = int(g_pRenderStateCache->GetBackBufferHeight());
    const std::string presetText = !preset                            ? std::string("the shipped settings")
                                   : SoftwareRasterizerPresetApplied() ? "the software rasterizer's preset (" +
                                                                             SoftwareRasterizerPresetText() + ")"
                                                                       : std::string("the video card's preset");
    std::printf("device: %s, back buffer %d x %d, %s (video card power %d); the crypt played from %.2f s of the "
                "frame clock\n",
                GetMotorApp()->DeviceStats(), w, h, presetText.c_str(), GetAppVars().VideoCardPower,
                CryptPlayTime());
    if (!g_quad.Create(w, h) || !g_reads[0].Create(w, h, 2) || !g_reads[1].Create(w, h, 3) ||
        !g_reads[2].Create(w, h, 4)) {
        std::printf("the raw GL quad could not be set up\n");
        StopCrypt();
        return 1;
    }
    CRenderTarget* scene = g_pRenderFrame ? g_pRenderFrame->GetTarget(8) : nullptr;
    const GLenum sceneFormat = scene && scene->GetFormat() == RTF_ARGB_16F ? GL_RGBA16F : GL_RGBA8;
    int blurWidth = 0, blurHeight = 0;
    RT::SceneBlurBase(w, h, &blurWidth, &blurHeight);
    // The sky light's cascades, one square each in a strip, as drawn by now.
    const RT::CShadowMap* shadowMap = RT::GetShadowMap();
    const int mapWidth = shadowMap && shadowMap->sizeVec[1].x >= 1 ? int(shadowMap->sizeVec[1].x) : w;
    const int mapHeight = shadowMap && shadowMap->sizeVec[1].y >= 1 ? int(shadowMap->sizeVec[1].y) : h;
    bool floors = true;
    for (int k = 0; k < FLOOR_KINDS; ++k) {
        const int scale = k == FLOOR_BLUR_HALF ? 2 : k == FLOOR_BLUR_QUARTER ? 4 : 0;
        floors = g_floors[k].Create(
                     scale ? blurWidth / scale : w, scale ? blurHeight / scale : h,
                     FloorShape(FloorKind(k), sceneFormat, w, h, blurWidth, blurHeight, mapWidth, mapHeight)) &&
                 floors;
    }
    QuadShape sprites = FloorShape(FLOOR_SCENE_ADD, sceneFormat, w, h, blurWidth, blurHeight, mapWidth, mapHeight);
    sprites.depth = true;
    floors = g_spriteFloor.Create(w, h, sprites) && floors;
    sprites.sprite = true;
    sprites.reads = 1;
    floors = g_particleFloor.Create(w, h, sprites) && floors;
    if (!floors) {
        std::printf("the raw GL quad could not be set up\n");
        StopCrypt();
        return 1;
    }
    for (int i = 0; i < 3; ++i) {
        PlayCryptFrame();
        g_quad.Draw();
        for (TexturedQuad& q : g_floors)
            q.Draw();
    }
    // The moment after the title, then the same under the cloister's rain.
    TimeMoment("after the title", true, preset, presetText, shotCopy);
    // A quick run's figures mean nothing: its walk to the rain goes without
    // its pixels, as the start-up's walk to the first moment, all but the
    // last half second.
    for (int i = 0; i < 100000 && CryptPlayTime() < kCryptRainMoment && !CryptApp()->IsQuit(); ++i) {
        HoldFramePixels(QuickRun() && CryptPlayTime() < kCryptRainMoment - kCryptLead);
        PlayCryptFrame();
    }
    HoldFramePixels(false);
    std::string rainCopy = shotCopy;
    if (!rainCopy.empty())
        rainCopy += ".rain.bmp";
    TimeMoment("under the rain", false, preset, presetText, rainCopy);
    const double quad = g_plainMs * 1e-3;
    for (int n = 2; n <= 4; ++n) {
        const double t = g_readsMs[n - 2] * 1e-3;
        if (t > 0 && quad > 0)
            std::printf("full-screen quad reading %d pictures: %.3f ms, %.2f quads\n", n, t * 1e3, t / quad);
    }
    std::printf("scene target %s\n", sceneFormat == GL_RGBA16F ? "RGBA16F" : "RGBA8");
    for (int k = 0; k < FLOOR_KINDS; ++k) {
        if (quad > 0)
            std::printf("floor quad %d (%s): %.3f ms, %.2f quads\n", k, kFloorNames[k], g_floorMs[k],
                        g_floorMs[k] / (quad * 1e3));
    }
    for (TexturedQuad& q : g_floors)
        q.Destroy();
    g_spriteFloor.Destroy();
    g_particleFloor.Destroy();
    for (TexturedQuad& q : g_reads)
        q.Destroy();
    g_quad.Destroy();
    StopCrypt();
    benchmark::Shutdown();
    return 0;
}
