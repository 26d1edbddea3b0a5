// 10,000 camera-facing particles drawn through the point renderer (built and
// recorded on the particle worker, replayed in their pass) beside the same
// quads drawn as one instanced draw made directly with OpenGL, offscreen at
// 1280 x 720 (EGL surfaceless; Mesa's software rasteriser where no GPU is
// there). Each frame ends when the device has finished; each side takes the
// fastest of five repetitions (target: the point renderer at most 1.5x the
// direct draw). Without an OpenGL context nothing is timed.
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Global/Gvar/Gvar.h"
#include "DirectGL.h"
#include "Main/Debug/DebugOutput.h"
#include "OffscreenDevice.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kParticles = 10000;
// 10,000 particles in 100 columns make 100 rows, which is why ParticleAt can divide both the
// column and the row by this one number.
constexpr int kColumns = 100;
// Half the side of a quad. The vertex shader in Direct::Start repeats the value as the text
// "0.008", so the two must be changed together or the sides will draw quads of different sizes.
constexpr float kHalf = 0.008f;

void Quiet(DebugChannel, const char*, void*) {}

// The particle positions in clip space (the camera is identity).
V3D ParticleAt(int i) {
    // Particle 250 has column 50 and row 2, which gives x = 0.5 * 1.8 - 0.9 = 0 and y = 0.02 * 1.8
    // - 0.9 = -0.864. Neighbours are 0.018 apart and a quad is 0.016 wide, so the quads do not
    // overlap.
    return V3D(float(i % kColumns) / kColumns * 1.8f - 0.9f, float(i / kColumns) / kColumns * 1.8f - 0.9f, 0.5f);
}

// The worker must have finished before the pass replays what it recorded, hence the wait between
// update and pass. WaitForGpu comes last so that the drawing itself falls inside the timed frame.
void ParticleFrame() {
    g_pRenderStateCache->BeginScene();
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
    ParticleSystem_EndFrame();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

// The direct draw: one quad instanced at every particle position.
struct Direct : DirectGL {
    GLuint program = 0, vao = 0, buffer = 0;

    // Builds the program and the buffer of centres once, so that Frame only has to bind and draw.
    // It returns false if the OpenGL calls cannot be loaded or the program does not link, and main
    // then stops.
    bool Start() {
        if (!LoadCalls())
            return false;
        // The corner comes from gl_VertexID, so the only vertex input is the centre of the quad.
        // The corners are listed in strip order: top left, top right, bottom left, bottom right.
        const char* vs = "#version 330 core\n"
                         "layout(location = 0) in vec3 at;\n"
                         "const vec2 corner[4] = vec2[](vec2(-1, 1), vec2(1, 1), vec2(-1, -1), vec2(1, -1));\n"
                         "out vec2 uv;\n"
                         "void main() {\n"
                         "  vec2 c = corner[gl_VertexID];\n"
                         "  uv = c * 0.5 + 0.5;\n"
                         "  gl_Position = vec4(at.xy + c * " "0.008" ", at.z, 1.0);\n"
                         "}\n";
        const char* fs = "#version 330 core\n"
                         "in vec2 uv;\n"
                         "out vec4 colour;\n"
                         "void main() { colour = vec4(1.0, 1.0, 1.0, 0.5) * (1.0 - length(uv - 0.5)); }\n";
        program = LinkProgram(vs, fs);
        if (!program)
            return false;
        std::vector<float> at;
        for (int i = 0; i < kParticles; ++i) {
            const V3D p = ParticleAt(i);
            at.insert(at.end(), {p.x, p.y, p.z});
        }
        // The current bindings are saved here and put back at the end, so that code drawing
        // through the same context finds its vertex array and buffer as it left them.
        GLint oldVao = 0, oldBuffer = 0;
        getIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
        getIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);
        genVertexArrays(1, &vao);
        bindVertexArray(vao);
        genBuffers(1, &buffer);
        // The buffer has to be bound before attribPointer, which ties attribute 0 to whatever
        // buffer is bound at that moment. The vertex array must be bound as well, because it
        // stores the attribute setup.
        bindBuffer(GL_ARRAY_BUFFER, buffer);
        bufferData(GL_ARRAY_BUFFER, GLsizeiptr(at.size() * sizeof(float)), at.data(), GL_STATIC_DRAW);
        enableAttrib(0);
        // The stride of 12 bytes is three tightly packed floats, matching the x, y, z order in
        // which the positions were appended.
        attribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        // A divisor of 1 moves to the next position once per instance instead of once per vertex,
        // so all four corners of a quad share one centre.
        attribDivisor(0, 1);
        bindVertexArray(GLuint(oldVao));
        // The array buffer binding is not part of the vertex array's state, so restoring the
        // vertex array does not bring it back.
        bindBuffer(GL_ARRAY_BUFFER, GLuint(oldBuffer));
        return true;
    }
    void Frame() {
        g_pRenderStateCache->BeginScene();
        GLint oldProgram = 0, oldVao = 0;
        getIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
        getIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
        useProgram(program);
        bindVertexArray(vao);
        disable(GL_DEPTH_TEST);
        disable(GL_CULL_FACE);
        enable(GL_BLEND);
        // The source is weighted by its alpha and added to what is already there, so the result
        // does not depend on the order in which the quads are drawn.
        blendFunc(GL_SRC_ALPHA, GL_ONE);
        // Each instance is a strip of four vertices, which makes two triangles, so this single
        // call draws all 10,000 quads.
        drawInstanced(GL_TRIANGLE_STRIP, 0, 4, kParticles);
        bindVertexArray(GLuint(oldVao));
        useProgram(GLuint(oldProgram));
        g_pRenderStateCache->EndScene();
        // Waits for the device as WaitForGpu does in ParticleFrame, so both sides are timed up to
        // the finished image.
        finish();
    }
};

Direct g_direct;

void BM_PointRendererRecordedAndReplayed(benchmark::State& state) {
    for (auto _ : state)
        ParticleFrame();
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_PointRendererRecordedAndReplayed)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_DirectInstancedDraw(benchmark::State& state) {
    for (auto _ : state)
        g_direct.Frame();
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_DirectInstancedDraw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

} // namespace

int main(int argc, char** argv) {
    const std::string data = SampleDataFolder(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data/"));
    std::string old;
    if (!EnterScratchWithShaders(data, &old))
        return 1;
    SetDebugSink(Quiet, nullptr);
    BuildGvarIndex();
    LoadPackFile("NoData", nullptr);
    if (!MakeOffscreenDevice()) {
        // A machine without OpenGL counts as nothing to measure and not as a failure, so the exit
        // code is 0.
        std::printf("no OpenGL context: nothing timed\n");
        return 0;
    }
    RenderCore_RestoreDeviceObjects();
    SetCameraMatrices(M4D(), M4D());
    GetParticleVars().ps_checkvisibility = 0;
    GetParticleVars().ps_cb = 1;
    // The direct side starts last because it needs the context that MakeOffscreenDevice has set
    // up. The || stops at the first step that fails.
    if (!ParticleSystem_Init() || !ParticleSystem_InitRender() || !g_direct.Start())
        return 1;

    PS::CParticleSystem* system = new PS::CParticleSystem;
    PS::CParticleBatch* batch = system->AddBatch();
    PS::CParticleRenderPoint* point = new PS::CParticleRenderPoint;
    point->SetPass(PSI::PARTICLE_PASS_MODELS);
    point->SetShaderType(PS::PARTICLE_SHADER_DEFAULT);
    point->SetMaterialProperty("BlendDest", "2");
    batch->AddRender(point);
    PS::CParticleEmitterStatic* emitter = new PS::CParticleEmitterStatic;
    batch->AddEmitter(emitter);
    for (int i = 0; i < kParticles; ++i) {
        // The cast relies on this emitter handing out particles of the point type. A null result
        // ends the program, since a smaller set would no longer match the fixed count of the
        // direct draw.
        PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(emitter->AddParticle());
        if (!p)
            return 1;
        p->Position = ParticleAt(i);
        // Size is the full side of the quad, 0.016, whereas the shader scales its corners by half
        // of that.
        p->Size = 2 * kHalf;
        p->Color = V4D(1, 1, 1, 0.5f);
    }
    system->AddInstance();
    system->CountPassRenderers();
    system->CountParticles();
    ParticleSystem_Register(system);

    // The driver builds its state variants on first use: once, outside the timing.
    ParticleFrame();
    g_direct.Frame();
    ParticleFrame();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double particles = reporter.Fastest("BM_PointRendererRecordedAndReplayed");
    const double direct = reporter.Fastest("BM_DirectInstancedDraw");
    // Either time can be missing when a filter is given, and then no ratio is printed. 3 ms
    // against 2 ms gives 1.50, which still counts as ok.
    if (particles > 0 && direct > 0) {
        const double ratio = particles / direct;
        std::printf("10000 point particles: the point renderer takes %.2f x one direct instanced draw (target <= 1.5) "
                    "%s\n",
                    ratio, ratio <= 1.5 ? "ok" : "MISSED");
    }
    // Unregistering comes before the delete so that the runtime does not hold a dangling pointer.
    // The device is released after the particle clean-up, which may still have device objects to
    // give back.
    ParticleSystem_Unregister(system);
    delete system;
    ParticleSystem_CleanUpRender();
    ParticleSystem_CleanUp();
    ReleaseOffscreenDevice();
    SetDebugSink(nullptr, nullptr);
    benchmark::Shutdown();
    if (chdir(old.c_str()) != 0)
        return 1;
    return 0;
}
