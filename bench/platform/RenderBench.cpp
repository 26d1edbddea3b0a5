// 10,000 draws of a small indexed mesh through the OpenGL backend of the
// device layer, beside the same GL calls made directly (one constant upload
// and one indexed draw per mesh, the same shaders, target and mesh); prints
// the ratio of the fastest of three runs each. Target: the device at most 1.25 x
// the direct time.
#define GL_GLEXT_PROTOTYPES 1
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"

#include <GL/glcorearb.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kDraws = 10000;
// Side of the square render target in pixels. Both paths use it, so they fill the same number of
// pixels.
constexpr uint32_t kSize = 64;

// Neither source has a version line, and the pixel shader writes to an output it does not declare.
// The direct path puts both in front before compiling; the device is given the bare text.
const char* kVertexShader = R"(
layout(location = 0) in vec4 inPos;
uniform vec4 offset;
void main() { gl_Position = vec4(inPos.xyz * 0.1 + offset.xyz, 1.0); }
)";
const char* kPixelShader = R"(
uniform vec4 tint;
void main() { dx_FragColor = tint; }
)";

// A cube: 8 corners, 12 triangles.
const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Two triangles for each of the six faces. The indices are 16-bit, matching D3DFMT_INDEX16 and
// GL_UNSIGNED_SHORT in the two paths.
const uint16_t kIndices[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                               2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};

// Spreads the draws over the target in steps of 0.1 from -0.8 to 0.8, repeating every 17 draws.
// Draw 10 gives 30 % 17 = 13, so x = 0.5, and 40 % 17 = 6, so y = -0.2. The shader shrinks the
// cube to 0.1 either way, so it reaches 0.9 at most and is never clipped.
float Offset(int i, int axis) {
    return float((i * (axis + 3)) % 17) / 10.0f - 0.8f;
}

// The device side of the comparison. Setup and teardown stand outside the state loop and are not
// timed; a round is one clear, all draws and the wait for the GPU.
void BM_DeviceDraws(benchmark::State& state) {
    IDirect3D9* d3d = nullptr;
    if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d))) {
        // After SkipWithError the function has to return without entering the loop, as there is no
        // device to draw with.
        state.SkipWithError("no OpenGL backend");
        return;
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = kSize;
    pp.BackBufferHeight = kSize;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, nullptr, &device);
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    device->CreateVertexBuffer(sizeof(kCorners), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb);
    device->CreateIndexBuffer(sizeof(kIndices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
    void* p = nullptr;
    // A size of 0 locks the whole buffer.
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, kCorners, sizeof(kCorners));
    vb->Unlock();
    ib->Lock(0, 0, &p, 0);
    std::memcpy(p, kIndices, sizeof(kIndices));
    ib->Unlock();
    // Each table ties a uniform's name to register 0 and a length of one vec4, the register that
    // the constant calls below write to.
    ShaderConstant vsTable[] = {{"offset", 0, 1}};
    ShaderConstant psTable[] = {{"tint", 0, 1}};
    IDirect3DShader9* vs = nullptr;
    IDirect3DShader9* ps = nullptr;
    device->CreateVertexShader(kVertexShader, vsTable, 1, &vs);
    device->CreatePixelShader(kPixelShader, psTable, 1, &ps);
    device->SetFVF(D3DFVF_XYZ);
    // The stride of 12 bytes is three floats, the layout of kCorners and of D3DFVF_XYZ.
    device->SetStreamSource(0, vb, 0, 12);
    device->SetIndices(ib);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    // With culling off, here and in the direct path, the winding of the triangles does not affect
    // the work done.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    float tint[4] = {0.2f, 0.6f, 1.0f, 1.0f};
    // The tint is the same for all draws, so it is set once; only the offset is uploaded per draw.
    device->SetPixelShaderConstantF(0, tint, 1);
    IDirect3DQuery9* done = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &done);
    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        for (int i = 0; i < kDraws; ++i) {
            float offset[4] = {Offset(i, 0), Offset(i, 1), 0.5f, 0};
            device->SetVertexShaderConstantF(0, offset, 1);
            // 8 vertices and 12 triangles, so 36 indices, the count the direct path passes to GL.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
        }
        device->EndScene();
        done->Issue(D3DISSUE_END);
        uint32_t answer = 0;
        // GetData returns S_FALSE until the GPU has passed the query, and the flush flag makes
        // sure the commands are sent. Without this wait the loop would time little more than
        // queueing the draws.
        while (done->GetData(&answer, 4, D3DGETDATA_FLUSH) == S_FALSE) {
        }
    }
    // The bindings are cleared first so that the device no longer uses these objects when they are
    // released. The device and then the d3d object go last.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    for (IUnknown9* o : std::initializer_list<IUnknown9*>{done, vs, ps, vb, ib, device, d3d})
        o->Release();
}

GLuint Compile(GLenum stage, const std::string& text) {
    GLuint s = glCreateShader(stage);
    const char* t = text.c_str();
    // A null length array means the text ends at its zero byte. GL copies the source, so the
    // string may go away after the call.
    glShaderSource(s, 1, &t, nullptr);
    glCompileShader(s);
    return s;
}

// The baseline: the same mesh, shaders, offsets, tint and target size with plain GL calls. The d3d
// object is held until the end because the GL calls need its context, and it is released only
// after the GL objects are deleted.
void BM_DirectGLDraws(benchmark::State& state) {
    IDirect3D9* d3d = nullptr; // makes the backend's context current
    if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d))) {
        state.SkipWithError("no OpenGL backend");
        return;
    }
    GLuint vao, buffers[2], texture, fbo;
    glGenVertexArrays(1, &vao);
    // Bound before the buffers because the vertex array records the index buffer binding and the
    // attribute layout, and a core profile cannot draw without one.
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    // Reads from the buffer bound to GL_ARRAY_BUFFER at this moment. Three floats feed a vec4
    // input, and GL fills in w as 1.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, std::string("#version 330 core\n") + kVertexShader);
    GLuint ps = Compile(GL_FRAGMENT_SHADER, std::string("#version 330 core\nout vec4 dx_FragColor;\n") + kPixelShader);
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glLinkProgram(program);
    // Has to come before glUniform4f, which writes to the program in use. Uniform locations exist
    // only once the program is linked.
    glUseProgram(program);
    GLint offsetLoc = glGetUniformLocation(program, "offset");
    glUniform4f(glGetUniformLocation(program, "tint"), 0.2f, 0.6f, 1.0f, 1.0f);
    glViewport(0, 0, kSize, kSize);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kDraws; ++i) {
            float offset[4] = {Offset(i, 0), Offset(i, 1), 0.5f, 0};
            glUniform4fv(offsetLoc, 1, offset);
            // The null pointer is an offset of 0 into the bound index buffer, and the base vertex
            // is 0 as in the device's draw.
            glDrawElementsBaseVertex(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, 0);
        }
        GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // Each wait lasts up to 1,000,000 ns, or 1 ms, and is repeated until the fence is reached.
        // It matches the event query of the device path, so both times include the GPU's work.
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(fence);
    }
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(ps);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
    d3d->Release();
}

BENCHMARK(BM_DirectGLDraws)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The backend has to be in place before the benchmarks run, since both begin by creating a d3d
    // object. Without a context the program still exits with 0.
    if (!InstallGLBackend(nullptr)) {
        std::printf("no OpenGL 3.3 context through EGL; nothing measured\n");
        return 0;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.fastest.find("BM_DeviceDraws");
    auto direct = reporter.fastest.find("BM_DirectGLDraws");
    // A benchmark that was filtered out or skipped may have no entry, so both are looked up before
    // the division.
    if (ours != reporter.fastest.end() && direct != reporter.fastest.end() && direct->second > 0) {
        double r = ours->second / direct->second;
        std::printf("%d indexed draws through the device vs direct GL: %.2f x (target <= 1.25) %s\n", kDraws, r,
                    r <= 1.25 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
