// The fill-rate benchmark effect's measurement (slot 65: three formats at
// 256, 512 and 1024, five test programs, without and with blending) beside
// the same quads drawn by direct OpenGL calls into targets of the same
// formats and sizes, with the same program bodies and no texture bound (as
// the effect measures), on OpenGL where a context
// starts (llvmpipe here). Target: the effect at least 0.9 x the direct rate.
// Prints megapixels per second per format for both: the machine's fill-rate
// reference for the other render benchmarks.
#define GL_GLEXT_PROTOTYPES 1
#include "Engine3d/Render/Passes/Benchmark.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"
#include "OffscreenDevice.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Times the effect through its own IsActive call and the same load through raw OpenGL in Direct:
// nine targets, five programs, two blend settings. main makes the offscreen device first, because
// both sides work in its OpenGL context, then fetches the effect and creates Direct's objects. The
// registered benchmarks give the ratio held against the target; a separate loop after them gathers
// seconds per target, which Rate turns into megapixels per second.
constexpr int kCount = 4; // quads per target, program and blend setting
const int kSizes[3] = {256, 512, 1024};
const char* const kFormatNames[3] = {"ARGB_8", "ARGB_16F", "ARGB_32F"};
const GLenum kFormats[3] = {GL_RGBA8, GL_RGBA16F, GL_RGBA32F};

IDirect3DDevice9* g_device = nullptr;
RT::CBenchmark* g_effect = nullptr;

// The fence sits behind every command issued so far, and the flush bit makes sure the fence itself
// is submitted. Each wait lasts up to 1,000,000 ns, one millisecond, and is repeated on a timeout;
// any other result, a failed wait included, ends the loop.
void WaitForGpu() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

// A steady clock never runs backwards; only the difference of two readings has a meaning.
double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The direct side: its own targets, programs and vertex array; the
// device's bindings are put back after each measurement.
struct Direct {
    GLuint programs[5] = {}, fbos[9] = {}, targets[9] = {};
    GLuint vao = 0, buffer = 0;
    // Seconds per target, summed over its ten program and blend cases. Each Measure starts them
    // from zero again, so a caller that wants the best of several runs must keep it itself.
    double seconds[9] = {};

    // Compile errors are not read here: a stage that failed to compile makes the link fail, and
    // Create checks that.
    static GLuint Stage(GLenum kind, const std::string& text) {
        GLuint s = glCreateShader(kind);
        const char* t = text.c_str();
        glShaderSource(s, 1, &t, nullptr);
        glCompileShader(s);
        return s;
    }

    // Returns false when a program does not link or a framebuffer is not complete, but only after
    // going through all of them; main then stops.
    bool Create() {
        // The corners reach the edges of clip space, so one quad fills the viewport. vTex maps
        // -1..1 to 0..1: corner (1, -1) gets (1, 0).
        const char* vs =
            "#version 330 core\n"
            "layout(location = 0) in vec2 pos;\n"
            "out vec4 vColor;\nout vec2 vTex;\n"
            "void main() { vColor = vec4(1.0); vTex = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
        // The load rises from a constant over the vertex colour to one, two and four texture
        // reads. Only the sum over all five is compared with the effect.
        const char* bodies[5] = {
            "colour = vec4(0.25, 0.5, 0.75, 1.0);",
            "colour = vColor;",
            "colour = texture(s0, vTex);",
            "colour = texture(s0, vTex) * texture(s0, vTex.yx) * vColor;",
            ("vec4 c = vec4(0.0); for (int i = 0; i < 4; ++i) c += texture(s0, vTex + vec2(float(i) * 0.01, 0.0));"
             " colour = c * 0.25;"),
        };
        bool ok = true;
        for (int p = 0; p < 5; ++p) {
            std::string fs = std::string("#version 330 core\nin vec4 vColor;\nin vec2 vTex;\nuniform sampler2D s0;\n"
                                         "out vec4 colour;\nvoid main() { ") +
                             bodies[p] + " }\n";
            GLuint v = Stage(GL_VERTEX_SHADER, vs), f = Stage(GL_FRAGMENT_SHADER, fs);
            programs[p] = glCreateProgram();
            glAttachShader(programs[p], v);
            glAttachShader(programs[p], f);
            glLinkProgram(programs[p]);
            // A shader attached to a program is only marked for deletion, so it lives until
            // Destroy deletes the program.
            glDeleteShader(v);
            glDeleteShader(f);
            GLint linked = 0;
            glGetProgramiv(programs[p], GL_LINK_STATUS, &linked);
            ok = ok && linked;
        }
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        // The stride of 8 bytes is two floats; the four corners are in triangle strip order and
        // make two triangles.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glEnableVertexAttribArray(0);
        for (int f = 0; f < 3; ++f)
            for (int s = 0; s < 3; ++s) {
                // Targets are numbered by format, then size: format 2 at size 1 is target 7.
                // Measure gets the size back as 7 % 3 = 1, which is 512, and Rate uses the same
                // numbering.
                const int t = 3 * f + s;
                glGenTextures(1, &targets[t]);
                glBindTexture(GL_TEXTURE_2D, targets[t]);
                // Allocates storage without uploading pixels; one level is enough for a target
                // that is only drawn into.
                glTexImage2D(GL_TEXTURE_2D, 0, kFormats[f], kSizes[s], kSizes[s], 0, GL_RGBA, GL_FLOAT, nullptr);
                glGenFramebuffers(1, &fbos[t]);
                glBindFramebuffer(GL_FRAMEBUFFER, fbos[t]);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[t], 0);
                ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            }
        return ok;
    }

    // Saves the device's bindings, draws all 90 cases and puts the bindings back. BM_DirectQuads
    // times the whole call, saving and restoring included, while seconds covers only the spans
    // between the two waits.
    void Measure() {
        GLint saved[6];
        glGetIntegerv(GL_CURRENT_PROGRAM, &saved[0]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved[1]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved[2]);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved[3]);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved[4]);
        // The texture binding query answers for the active unit, so unit 0 is selected first.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved[5]);
        GLint viewport[4], blend[2];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend[1]);
        const GLenum switches[] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
        GLboolean on[5];
        for (int i = 0; i < 5; ++i) {
            on[i] = glIsEnabled(switches[i]);
            // Depth, stencil, culling and scissor stay off for all cases, so whatever the device
            // had switched on cannot drop pixels; blending is set per case below.
            glDisable(switches[i]);
        }

        glBindVertexArray(vao);
        // The effect's measurement leaves stage 0 empty: the programs read no texture here either.
        glBindTexture(GL_TEXTURE_2D, 0);
        for (int t = 0; t < 9; ++t) {
            seconds[t] = 0;
            for (int p = 0; p < 5; ++p)
                for (int b = 0; b < 2; ++b) {
                    if (b)
                        glEnable(GL_BLEND);
                    else
                        glDisable(GL_BLEND);
                    // ONE with ONE adds the quad to what the target holds, so blending has to read
                    // each pixel as well as write it. ONE with ZERO is plain replacement.
                    glBlendFunc(GL_ONE, b ? GL_ONE : GL_ZERO);
                    // Drains earlier work so that it is not charged to this case; the wait after
                    // the draws brings the quads' own work inside the span.
                    WaitForGpu();
                    const double t0 = Seconds();
                    glBindFramebuffer(GL_FRAMEBUFFER, fbos[t]);
                    glViewport(0, 0, kSizes[t % 3], kSizes[t % 3]);
                    glUseProgram(programs[p]);
                    for (int n = 0; n < kCount; ++n)
                        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                    WaitForGpu();
                    seconds[t] += Seconds() - t0;
                }
        }

        glBlendFunc(GLenum(blend[0]), GLenum(blend[1]));
        for (int i = 0; i < 5; ++i)
            if (on[i])
                glEnable(switches[i]);
            else
                glDisable(switches[i]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindTexture(GL_TEXTURE_2D, GLuint(saved[5]));
        // Binding GL_FRAMEBUFFER above replaced the read and the draw binding together, so both
        // are put back, each from its own saved name.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(saved[4]));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved[3]));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved[2]));
        glBindVertexArray(GLuint(saved[1]));
        glUseProgram(GLuint(saved[0]));
    }

    void Destroy() {
        glDeleteFramebuffers(9, fbos);
        glDeleteTextures(9, targets);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        for (GLuint p : programs)
            glDeleteProgram(p);
    }
};

Direct g_direct;

void BM_EffectMeasurement(benchmark::State& state) {
    for (auto _ : state) {
        g_pRenderStateCache->BeginScene();
        // Called for its work, not its answer: this call runs the measurement and fills the
        // results that main reads later.
        g_effect->IsActive();
        g_pRenderStateCache->EndScene();
        WaitForGpu();
    }
}
BENCHMARK(BM_EffectMeasurement)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

void BM_DirectQuads(benchmark::State& state) {
    for (auto _ : state)
        g_direct.Measure();
}
BENCHMARK(BM_DirectQuads)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

// Megapixels per second of one format from per-target seconds.
double Rate(int f, const double* seconds) {
    double pixels = 0, time = 0;
    for (int s = 0; s < 3; ++s) {
        // The 10 stands for five programs times two blend settings. The three sizes add up to
        // 1,376,256 pixels, times 4 quads and 10 cases 55,050,240; in 0.5 s that is 110.1
        // megapixels per second. A time of zero gives a rate of 0.
        pixels += double(kSizes[s]) * kSizes[s] * kCount * 10;
        time += seconds[3 * f + s];
    }
    return time > 0 ? pixels / time / 1e6 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string old;
    if (!EnterScratchWithShaders(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/"), &old))
        return 1;
    LoadPackFile("NoData", nullptr);
    InstallRenderPasses();
    BenchmarkVars& v = GetBenchmarkVars();
    v.RT_Benchmark = 1;
    v.RT_BenchmarkValue = 1;
    // The effect gets the same quad count as Direct's loop, since Rate counts the same pixels for
    // both.
    v.RT_BenchmarkCount = kCount;
    benchmark::Initialize(&argc, argv);
    g_device = MakeOffscreenDevice();
    if (!g_device) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        // Having no OpenGL counts as nothing to measure and ends with 0; a missing effect or
        // target further down ends with 1.
        return 0;
    }
    RenderCore_RestoreDeviceObjects();
    // The cast is not checked at run time, so it relies on slot 65 holding a CBenchmark. Without a
    // render frame the effect is null, and the test below then skips Create.
    g_effect = g_pRenderFrame ? static_cast<RT::CBenchmark*>(g_pRenderFrame->GetEffect(65)) : nullptr;
    if (!g_effect || !g_direct.Create()) {
        std::printf("the effect or the direct targets could not be set up\n");
        return 1;
    }
    RatioReporter reporter;
    // The filter is given here and not taken from the command line, so both benchmarks run.
    benchmark::RunSpecifiedBenchmarks(&reporter, "BM_");

    // Five more measurements of each for the per-format rates, each target
    // keeping its quickest: one measurement alone swings with the machine's load.
    double effectSeconds[9] = {}, directSeconds[9] = {};
    for (int k = 0; k < QuickCount(5); ++k) {
        g_pRenderStateCache->BeginScene();
        g_effect->IsActive();
        g_pRenderStateCache->EndScene();
        g_direct.Measure();
        for (int t = 0; t < 9; ++t) {
            // Adds up the effect's ten cases for this target, to match what Direct keeps in
            // seconds[t].
            double e = 0;
            for (int p = 0; p < 5; ++p)
                for (int b = 0; b < 2; ++b)
                    e += g_effect->results[RT::CBenchmark::ResultIndex(t, p, b)];
            // The first round has to assign: the arrays start at 0, and a minimum taken against
            // that would stay 0.
            effectSeconds[t] = k == 0 ? e : std::min(effectSeconds[t], e);
            directSeconds[t] = k == 0 ? g_direct.seconds[t] : std::min(directSeconds[t], g_direct.seconds[t]);
        }
    }
    for (int f = 0; f < 3; ++f)
        std::printf("%-8s fill rate: effect %.1f Mpixel/s, direct OpenGL %.1f Mpixel/s\n", kFormatNames[f],
                    Rate(f, effectSeconds), Rate(f, directSeconds));

    // The OpenGL objects belong to the device's context, so they go while it still exists; the
    // device itself is released last, after the frame, the shared buffers and the state cache.
    g_direct.Destroy();
    ResetDeviceState();
    delete g_pRenderFrame;
    ReleaseSharedVertexBuffers();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
    SetShaderDevice(nullptr);
    g_device->Release();
    const double effect = reporter.Fastest("BM_EffectMeasurement"), direct = reporter.Fastest("BM_DirectQuads");
    // Both sides draw the same pixels, so the ratio of rates is the inverse ratio of times: 10 ms
    // direct against 12.5 ms for the effect gives 0.80, below the target.
    if (effect > 0 && direct > 0)
        std::printf("the effect's measurement at %.2f x the direct rate (target >= 0.9) %s\n", direct / effect,
                    direct / effect >= 0.9 ? "ok" : "MISSED");
    if (chdir(old.c_str()) != 0)
        return 1;
    return 0;
}
