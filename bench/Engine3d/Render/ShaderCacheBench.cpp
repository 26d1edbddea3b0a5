// CreateShader of one program from a warm cache beside compiling it from its
// variant source (the cache files removed before each build), on the OpenGL
// device. Both build the device shaders; the warm build skips the source read,
// the stage preparation and the cache write.
#include "Engine3d/Render/ShaderProgram.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Times CShaderProgram::CreateShader with and without its cache files on disk and prints the warm
// time divided by the cold time. Everything rests on one variant: the names and defines given to
// Build, to CachePath and to WriteSource have to agree. main first moves into a scratch folder,
// writes the variant source there and sets the shader device, and only then lets the benchmarks
// run.
const char* kName = "Bench/Solid";
IDirect3DDevice9* g_device = nullptr;

void Quiet(DebugChannel, const char*, void*) {}

std::string CachePath(bool pixel) {
    // The define list must name the same variant as the string passed in Build. With a different
    // hash the removals would miss the real cache files, and the cold benchmark would quietly time
    // warm builds.
    return ShaderCachePath(ShaderPathHash(kName), ShaderVariantHash("SolidVS", "SolidPS", {"TINTED"}), pixel);
}

void Build(benchmark::State& state) {
    // The program is a local, so its destruction is part of the measured time in both benchmarks.
    CShaderProgram program;
    if (!program.CreateShader(kName, "TINTED", "SolidVS", "SolidPS", nullptr, nullptr))
        state.SkipWithError("CreateShader failed");
    benchmark::DoNotOptimize(program.GetPixelShader());
}

void BM_CreateShaderCold(benchmark::State& state) {
    for (auto _ : state) {
        // The timer is stopped around the deletions so that only the build counts. The files of
        // both stages have to go, or half of the work would still come from the cache.
        state.PauseTiming();
        std::remove(CachePath(false).c_str());
        std::remove(CachePath(true).c_str());
        state.ResumeTiming();
        Build(state);
    }
}

void BM_CreateShaderWarm(benchmark::State& state) {
    // Runs before the timing loop, so it is not measured. It also lets this benchmark work when a
    // filter leaves out the cold one.
    Build(state); // fills the cache
    for (auto _ : state)
        Build(state);
}

BENCHMARK(BM_CreateShaderCold)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_CreateShaderWarm)->Unit(benchmark::kMicrosecond)->Repetitions(QuickCount(3));

bool WriteSource() {
    // One text holds both stages, each behind its own define. The position is taken as having w =
    // 1: row 3 is added unscaled, so inPos (2, 0, 0) gives 2 * row 0 + row 3.
    const char* text =
        "#define TINTED 1\n"
        "#ifdef VERTEX_SHADER\nlayout(location = 0) in vec4 inPos;\nlayout(location = 2) in vec4 inColor;\n"
        "uniform vec4 WorldViewProj[4];\nout vec4 vColor;\n"
        "void SolidVS() { gl_Position = inPos.x * WorldViewProj[0] + inPos.y * WorldViewProj[1]"
        " + inPos.z * WorldViewProj[2] + WorldViewProj[3]; vColor = inColor; }\n#endif\n"
        "#ifdef PIXEL_SHADER\nin vec4 vColor;\nuniform vec4 Tint;\n"
        "void SolidPS() { dx_FragColor = vColor * Tint; }\n#endif\n";
    // fopen creates no folders, so the path has to exist first.
    if (system("mkdir -p bmp/vsh/Bench") != 0)
        return false;
    std::string path = ShaderVariantSourcePath(kName, ShaderVariantHash("SolidVS", "SolidPS", {"TINTED"}));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fputs(text, f);
    // fclose writes out what is still buffered, so a failed write can still show up here.
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetDebugSink(&Quiet, nullptr);
    const std::string folder = ScratchFolder();
    // The order matters: WriteSource makes its folder relative to the working directory, so chdir
    // has to succeed first.
    if (folder.empty() || chdir(folder.c_str()) != 0 || !WriteSource()) {
        std::printf("no scratch folder; nothing measured\n");
        return 1;
    }
    LoadPackFile("NoData", nullptr); // loose mode
    IDirect3D9* d3d = nullptr;
    if (!InstallGLBackend(nullptr) || Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) != D3D_OK) {
        std::printf("no OpenGL 3.3 context through EGL; nothing measured\n");
        // A machine without a usable context has nothing to measure and exits with 0, unlike the
        // scratch folder failure above, which exits with 1.
        return 0;
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != D3D_OK) {
        std::printf("no OpenGL device; nothing measured\n");
        return 0;
    }
    SetShaderDevice(g_device);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double warm = reporter.Fastest("BM_CreateShaderWarm"), cold = reporter.Fastest("BM_CreateShaderCold");
    // Both times must be positive, which also keeps the division valid. As an example, 2 ms warm
    // and 16 ms cold give 0.125, printed as 0.13 with "ok".
    if (warm > 0 && cold > 0) {
        double r = warm / cold;
        std::printf("CreateShader from a warm cache vs from the variant source: %.2f x (target <= 0.20) %s\n", r,
                    r <= 0.2 ? "ok" : "ABOVE TARGET");
    }
    SetShaderDevice(nullptr);
    g_device->Release();
    d3d->Release();
    benchmark::Shutdown();
    return 0;
}
