// 200 live particle effects of 32 particles each (begun through the effect
// system, placed by "MatrixTranslation") drawn by the particle passes, beside
// the same 6,400 textured quads drawn directly with OpenGL as one vertex
// buffer with the fire texture, offscreen at 1280 x 720 (EGL surfaceless;
// Mesa's software rasteriser where no GPU is there). Each frame ends when the
// device has finished; each side takes the fastest of five repetitions
// (target: the particle passes at most 2x the direct draw). Without an OpenGL
// context nothing is timed.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"
#include "DirectGL.h"
#include "Main/Debug/DebugOutput.h"
#include "OffscreenDevice.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEffects = 200;
constexpr int kPerEffect = 32;
// 200 x 32 = 6,400, used for the direct draw's buffer, the item counts and the final check of live
// particles. The ParticleLimit in kSystem has to agree with kPerEffect.
constexpr int kQuads = kEffects * kPerEffect;
constexpr int kColumns = 20;
// Half of the Size 0.02 in kSystem, so that both sides draw quads of the same size.
constexpr float kHalf = 0.01f;

// Split after the escape because B and e are hex digits and would be taken into the character
// code.
const char* const kKey = "EFFECT_PARTICLES\xB7"
                         "Bench";

// Still sprites that fill to 32 at once and live for the whole run.
const char* const kSystem =
    "<ParticleSystem VisibilityBounding=\"False\">\n"
    " <ParticleBatch Active=\"True\">\n"
    "  <ParticleRender Type=\"PARTICLE_RENDER_POINT\" Active=\"True\" Pass=\"PARTICLE_PASS_MODELS\" "
    "DiffuseMap=\"FX/Fire/fire.alpha.tga\" ZWrite=\"False\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\" "
    "PointMode=\"PARTICLE_POINTMODE_QUAD\"/>\n"
    "  <ParticleEmitter Type=\"PARTICLE_EMITTER_DYNAMIC\" Active=\"True\" BirthRate=\"100000\" BirthMax=\"0\" "
    "ParticleLimit=\"32\" UpdateMotion=\"False\">\n"
    "   <ParticleSeed Type=\"PARTICLE_DYNAMIC\" Color=\"(1.000,1.000,1.000,0.500)\" Size=\"0.02\" Life=\"0\" "
    "LifeTime=\"1000000\"/>\n"
    "   <ParticleDistribution Type=\"PARTICLE_DISTRIBUTION_CILINDER\" RadiusMin=\"0\" RadiusMax=\"0.03\" "
    "LengthMin=\"0\" LengthMax=\"0\"/>\n"
    "  </ParticleEmitter>\n"
    " </ParticleBatch>\n"
    "</ParticleSystem>\n";

CEffectSystem* g_fx = nullptr;

// Accepts debug messages and drops them, so that they neither clutter the output nor cost time.
void Quiet(DebugChannel, const char*, void*) {}

// Effect centres in clip space (the camera is identity).
V3D CentreOf(int i) {
    // The integer division i / kColumns gives the row. Effect 25 is in column 5, row 1: x = 5 / 20
    // * 1.8 - 0.9 = -0.45 and y = 1 / 10 * 1.8 - 0.9 = -0.72. The centres stay within -0.9 to
    // 0.81, inside the clip range.
    return V3D(float(i % kColumns) / kColumns * 1.8f - 0.9f, float(i / kColumns) / (kEffects / kColumns) * 1.8f - 0.9f,
               0.5f);
}

// One timed frame of the particle side. The frame time is set before the frame begins, and the
// worker is waited for before the pass is drawn. The effects are not stepped here; main does that
// in its warm-up.
void ParticleFrame() {
    g_pRenderStateCache->BeginScene();
    ParticleSystem_SetFrameTime(1.0f / 60.0f);
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
    ParticleSystem_EndFrame();
    g_pRenderStateCache->EndScene();
    // Without this wait the time would cover only the handing over of commands, not the drawing.
    // Direct::Frame ends with finish for the same reason.
    g_pRenderStateCache->WaitForGpu();
}

// The direct draw: every quad's six corners in one static buffer, textured.
struct Direct : DirectGL {
    GLuint program = 0, vao = 0, buffer = 0, texture = 0;

    // The fire sheet as stored: an uncompressed 32-bit TGA read as BGRA.
    bool LoadTexture(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector, which the size test below turns
        // down.
        std::vector<unsigned char> tga((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size is tested first, so the header bytes can be read. Byte 2 is the image type,
        // where 2 means uncompressed true colour, and byte 16 is the bits per pixel.
        if (tga.size() < 18 || tga[2] != 2 || tga[16] != 32)
            return false;
        // Width and height are stored low byte first: the bytes 0 and 1 give 0 | 1 << 8 = 256.
        const int w = tga[12] | tga[13] << 8, h = tga[14] | tga[15] << 8;
        // The header takes 18 bytes, and byte 0 holds the length of the identification field that
        // follows it.
        const size_t start = 18 + tga[0];
        // Keeps texImage2D from reading past the end of a file that was cut short.
        if (tga.size() < start + size_t(w) * h * 4)
            return false;
        // The previous binding is put back afterwards, so that the renderer sharing this context
        // finds the state it left.
        GLint oldTexture = 0;
        getIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
        genTextures(1, &texture);
        bindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 is uploaded. The default minifying filter expects mipmaps, and with it the
        // texture would be incomplete and not sample its image.
        texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, tga.data() + start);
        bindTexture(GL_TEXTURE_2D, GLuint(oldTexture));
        return true;
    }
    // Needs a current context. LoadCalls comes first, because the texture, shader and buffer steps
    // all go through the calls it loads. Returns false at the first step that fails.
    bool Start(const std::string& texturePath) {
        if (!LoadCalls())
            return false;
        if (!LoadTexture(texturePath))
            return false;
        // The corners are already in clip space, so no matrix is applied. The fixed depth 0.5
        // equals the z of CentreOf.
        const char* vs = "#version 330 core\n"
                         "layout(location = 0) in vec4 at;\n"
                         "out vec2 uv;\n"
                         "void main() { uv = at.zw; gl_Position = vec4(at.xy, 0.5, 1.0); }\n";
        // The factor 0.5 in alpha repeats the Color of the particle seed in kSystem.
        const char* fs = "#version 330 core\n"
                         "uniform sampler2D sheet;\n"
                         "in vec2 uv;\n"
                         "out vec4 colour;\n"
                         "void main() { colour = texture(sheet, uv) * vec4(1.0, 1.0, 1.0, 0.5); }\n";
        program = LinkProgram(vs, fs);
        if (!program)
            return false;
        std::vector<float> corners;
        for (int i = 0; i < kQuads; ++i) {
            // Each run of 32 quads shares one effect's centre. Quad 33 belongs to effect 1 and is
            // its second quad, so it is shifted right by 0.001.
            const V3D c = CentreOf(i / kPerEffect);
            const float x = c.x + float(i % kPerEffect) * 0.001f, y = c.y;
            const float quad[6][4] = {{x - kHalf, y + kHalf, 0, 0}, {x + kHalf, y + kHalf, 1, 0},
                                      {x - kHalf, y - kHalf, 0, 1}, {x + kHalf, y + kHalf, 1, 0},
                                      {x + kHalf, y - kHalf, 1, 1}, {x - kHalf, y - kHalf, 0, 1}};
            for (const auto& corner : quad)
                corners.insert(corners.end(), corner, corner + 4);
        }
        GLint oldVao = 0, oldBuffer = 0;
        getIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
        getIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);
        genVertexArrays(1, &vao);
        bindVertexArray(vao);
        genBuffers(1, &buffer);
        bindBuffer(GL_ARRAY_BUFFER, buffer);
        bufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        enableAttrib(0);
        // The stride of 16 bytes is four floats: x, y, u, v. The call records the buffer bound now
        // in the vertex array, so restoring the old buffer below does not undo it.
        attribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        bindVertexArray(GLuint(oldVao));
        bindBuffer(GL_ARRAY_BUFFER, GLuint(oldBuffer));
        return true;
    }
    void Frame() {
        g_pRenderStateCache->BeginScene();
        GLint oldProgram = 0, oldVao = 0, oldTexture = 0;
        getIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
        getIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
        // The texture binding is kept per unit, so unit 0 must be active before it is queried. The
        // sampler is never set and so reads unit 0, its default.
        activeTexture(GL_TEXTURE0);
        getIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
        useProgram(program);
        bindVertexArray(vao);
        bindTexture(GL_TEXTURE_2D, texture);
        disable(GL_DEPTH_TEST);
        disable(GL_CULL_FACE);
        enable(GL_BLEND);
        // The same blending as BLEND_SRCALPHA and BLEND_ONE in kSystem, so both sides do like work
        // per pixel.
        blendFunc(GL_SRC_ALPHA, GL_ONE);
        // Six corners per quad make 38,400 vertices in a single call.
        drawArrays(GL_TRIANGLES, 0, kQuads * 6);
        bindTexture(GL_TEXTURE_2D, GLuint(oldTexture));
        bindVertexArray(GLuint(oldVao));
        useProgram(GLuint(oldProgram));
        g_pRenderStateCache->EndScene();
        finish();
    }
};

Direct g_direct;

void BM_ParticlePassesDrawTheEffects(benchmark::State& state) {
    for (auto _ : state)
        ParticleFrame();
    // One item is one quad on both sides, so the reported item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_ParticlePassesDrawTheEffects)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_DirectVertexBufferDraw(benchmark::State& state) {
    for (auto _ : state)
        g_direct.Frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_DirectVertexBufferDraw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// The live particles of all effects, read through the effects' own query.
int LiveParticles() {
    int total = 0;
    for (int i = 0; i < kEffects; ++i) {
        // The answer is reset to "0" for each effect, so a query that writes nothing adds nothing
        // instead of repeating the previous count.
        char name[16], answer[256] = "0";
        std::snprintf(name, sizeof(name), "e%d", i);
        g_fx->EffectGet(kKey, name, "EmitterParticlesCount 0,0", answer);
        total += std::atoi(answer);
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = SampleDataFolder(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/"));
    std::string old;
    // The relative paths from here on are resolved in the scratch folder, so entering it has to
    // come first. The old folder is kept for the return at the end.
    if (!EnterScratchWithShaders(data, &old) || !CopyInto(data + "FX/Fire/fire.alpha.tga", "FX/Fire/fire.alpha.tga") ||
        std::system("mkdir -p FX/Bench") != 0)
        return 1;
    {
        // The inner block closes the stream, so the whole file is on disk before InitEffect is
        // given its name.
        std::ofstream out("FX/Bench/Sprites.ps.xml", std::ios::binary);
        out << kSystem;
        if (!out)
            return 1;
    }
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex();
    LoadPackFile("NoData", nullptr);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    if (!MakeOffscreenDevice()) {
        std::printf("no OpenGL context: nothing timed\n");
        // A machine without OpenGL counts as a success, so the program can run there without
        // failing.
        return 0;
    }
    RenderCore_RestoreDeviceObjects();
    // Identity matrices make world positions equal clip positions, which is what lets both sides
    // use CentreOf unchanged.
    SetCameraMatrices(M4D(), M4D());
    GetParticleVars().ps_checkvisibility = 0;
    GetParticleVars().ps_cb = 1;
    RegisterEffectTypes();
    // These steps need the device made above. The texture is the copy placed in the scratch
    // folder.
    if (!ParticleSystem_Init() || !ParticleSystem_InitRender() || !g_direct.Start("FX/Fire/fire.alpha.tga"))
        return 1;
    g_fx = CEffectSystem::CreateInstance();
    g_fx->Reset();
    g_fx->InitEffect(kKey, kEffects, "FX/Bench/Sprites.ps.xml");
    for (int i = 0; i < kEffects; ++i) {
        char name[16], place[96];
        // LiveParticles builds the same names e0 to e199, so the two formats must stay alike.
        std::snprintf(name, sizeof(name), "e%d", i);
        const V3D c = CentreOf(i);
        std::snprintf(place, sizeof(place), "MatrixTranslation (%f,%f,%f)", c.x, c.y, c.z);
        if (!g_fx->BeginEffect(kKey, name, nullptr))
            return 1;
        g_fx->EffectSet(kKey, name, place);
    }
    // Fill every effect, and let the driver build its state variants, outside the timing.
    for (int i = 0; i < 5; ++i) {
        // The only place where the effects are stepped; the timed frames afterwards run the
        // particle system alone.
        g_fx->UpdateAll(1.0f / 60.0f);
        ParticleFrame();
    }
    // Gives the direct draw its untimed first frame too, so that neither side pays first-use costs
    // while measured.
    g_direct.Frame();
    // Taken before the benchmarks run; it also decides the exit code.
    const int live = LiveParticles();
    std::printf("live particles: %d of %d\n", live, kQuads);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double particles = reporter.Fastest("BM_ParticlePassesDrawTheEffects");
    const double direct = reporter.Fastest("BM_DirectVertexBufferDraw");
    if (particles > 0 && direct > 0) {
        const double ratio = particles / direct;
        std::printf("200 particle effects of 32 particles: the particle passes take %.2f x one direct vertex-buffer "
                    "draw (target <= 2) %s\n",
                    ratio, ratio <= 2 ? "ok" : "MISSED");
    }
    // Taken down roughly in reverse of the set-up: the effects go before the particle system they
    // use, and the device goes after the renderer that draws with it.
    CEffectSystem::DestroyInstance();
    ParticleSystem_CleanUpRender();
    ParticleSystem_CleanUp();
    XML::FlushXmlFileCache();
    UnmountPacks();
    ReleaseOffscreenDevice();
    SetDebugSink(nullptr, nullptr);
    benchmark::Shutdown();
    if (chdir(old.c_str()) != 0)
        return 1;
    // Too few or too many live particles make the run fail, as the two sides would not have drawn
    // the same amount. A missed ratio is only printed.
    return live == kQuads ? 0 : 1;
}
