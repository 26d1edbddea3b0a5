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
#define GL_GLEXT_PROTOTYPES 1
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/PassTiming.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/ConfigFile.h"
#include "platform/d3d9/Direct3D.h"

#include "../../DataCopy.h"
#include "../../RatioReporter.h"

#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRounds = 5;

void WaitForGpu() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(fence);
}

void GameFrame() {
    GetRenderVars().R_DrawFrame = 1;
    GetMotorApp()->RenderFrame();
    WaitForGpu();
}

// The raw GL side: its own target, texture, program and vertex array. The
// device keeps what it last set in the context, so the quad puts back every
// binding and switch it touches.
struct Quad {
    GLuint program = 0, vao = 0, buffer = 0, texture = 0, target = 0, fbo = 0;

    static GLuint Stage(GLenum kind, const char* text) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    }

    bool Create() {
        const char* vs = "#version 330 core\n"
                         "layout(location = 0) in vec2 pos;\n"
                         "out vec2 uv;\n"
                         "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
        const char* fs = "#version 330 core\n"
                         "in vec2 uv;\n"
                         "uniform sampler2D picture;\n"
                         "out vec4 colour;\n"
                         "void main() { colour = texture(picture, uv); }\n";
        GLuint v = Stage(GL_VERTEX_SHADER, vs), f = Stage(GL_FRAGMENT_SHADER, fs);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glEnableVertexAttribArray(0);
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        return linked && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    void Draw() {
        GLint saved[12];
        glGetIntegerv(GL_CURRENT_PROGRAM, &saved[0]);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved[1]);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved[2]);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved[3]);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved[4]);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &saved[5]);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved[6]);
        glGetIntegerv(GL_SAMPLER_BINDING, &saved[7]);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLenum switches[] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
        GLboolean on[5];
        for (int i = 0; i < 5; ++i) {
            on[i] = glIsEnabled(switches[i]);
            glDisable(switches[i]);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        WaitForGpu();

        for (int i = 0; i < 5; ++i)
            if (on[i])
                glEnable(switches[i]);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindSampler(0, GLuint(saved[7]));
        glBindTexture(GL_TEXTURE_2D, GLuint(saved[6]));
        glActiveTexture(GLenum(saved[5]));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(saved[4]));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(saved[3]));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(saved[2]));
        glBindVertexArray(GLuint(saved[1]));
        glUseProgram(GLuint(saved[0]));
    }

    void Destroy() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &texture);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
};

Quad g_quad;

void BM_GameFrame(benchmark::State& state) {
    for (auto _ : state)
        GameFrame();
}

void BM_QuadFrame(benchmark::State& state) {
    for (auto _ : state)
        g_quad.Draw();
}

void PrintPassTimes() {
    PassTimingRequest(true);
    // Enough frames for the ring of GPU answers to fill; the fastest total counts.
    PassTimes best;
    for (int i = 0; i < 60; ++i) {
        GameFrame();
        const PassTimes& t = LatestPassTimes();
        if (t.count > 0 && (best.count == 0 || t.totalMs < best.totalMs))
            best = t;
    }
    PassTimingRequest(false);
    std::printf("game frame by pass (%s times, the fastest of 60 frames): %.3f ms\n", best.gpu ? "GPU" : "CPU",
                best.totalMs);
    for (int i = 0; i < best.count; ++i)
        std::printf("  %8.3f ms  %s\n", best.passes[i].ms, best.passes[i].name);
}

} // namespace

int main(int argc, char** argv) {
    char old[4096];
    std::string data = CopySampleData(std::string(ENGINE_SOURCE_DIR) + "/data");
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
    if (!g_quad.Create()) {
        std::printf("the raw GL quad could not be set up\n");
        return 1;
    }
    // First-use programs and state variants of both sides, outside the timing.
    for (int i = 0; i < 3; ++i) {
        GameFrame();
        g_quad.Draw();
    }

    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("BM_GameFrame", BM_GameFrame)->Unit(benchmark::kMillisecond)->MinTime(0.3);
        benchmark::RegisterBenchmark("BM_QuadFrame", BM_QuadFrame)->Unit(benchmark::kMillisecond)->MinTime(0.3);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double game = reporter.Fastest("BM_GameFrame"), quad = reporter.Fastest("BM_QuadFrame");
    if (game > 0 && quad > 0) {
        double r = game / quad;
        std::printf("game frame %.3f ms, textured full-screen quad %.3f ms: %.2f x (target <= 2) %s\n", game * 1e3,
                    quad * 1e3, r, r <= 2 ? "ok" : "ABOVE TARGET");
    }
    PrintPassTimes();

    g_quad.Destroy();
    LevelEndEngine3D();
    CloseEngine3D();
    UnmountPacks();
    benchmark::Shutdown();
    return chdir(old) == 0 ? 0 : 1;
}
