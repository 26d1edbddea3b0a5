// First use of a 1024 x 1024 texture on the recording device: from its DDS
// copy (blocks handed over as stored, mips from the file) beside its BMP
// source (decode, mip chain with sharpening, upload). Prints the ratio of the
// fastest runs. Target: the DDS copy at least 5 x faster.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Texture.h"
#include "FileSys/FilePak/PackArchive.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/DxtCodec.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Created in main and handed to the texture code through the device hook; it must outlive every
// texture made on it.
IDirect3DDevice9* g_device = nullptr;

// Each iteration creates the texture, asks for its device texture and then frees all textures, so
// the next iteration is a first use again. The freeing is timed too, equally for both sources.
void FirstUse(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        if (CreateTextureObject(name, nullptr, 0, TEX_CACHE) != D3D_OK) {
            state.SkipWithError("texture not created");
            // SkipWithError does not leave a range-for loop by itself, so the break is needed.
            break;
        }
        IDirect3DTexture9* tex = CTextura::GetDeviceTexture(FindTexture(name, nullptr));
        benchmark::DoNotOptimize(tex);
        FreeAllTextures();
    }
}

void BM_FirstUseFromDds(benchmark::State& state) {
    FirstUse(state, "bench.dds");
}
void BM_FirstUseFromBmp(benchmark::State& state) {
    FirstUse(state, "bench.bmp");
}
BENCHMARK(BM_FirstUseFromDds)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_FirstUseFromBmp)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

// Writes both sources of the same picture into the current folder, so main must have changed to
// the scratch folder first.
bool MakeFiles() {
    CImageRGBA image;
    if (!image.Resize(1024, 1024))
        return false;
    // Opaque pixels with x in the low byte, y in the next and x ^ y in the third, each cut to 8
    // bits. Pixel (300, 5) gives 44, 5 and 41, so 0xFF29052C.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            image.SetPixel(x, y,
                           0xFF000000u | uint32_t(x & 0xFF) | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF) << 16);
    if (image.Save("bench.bmp", IMAGE_SAVE_REPLACE) != 0)
        return false;
    std::vector<std::vector<uint8_t>> chain;
    CImageRGBA level;
    level.CopyFrom(image, 15);
    // Eleven levels, from side 1024 down to side 1. Each is made from the level before it, not
    // from the full image, which is why level is replaced by work at the end of each pass.
    for (int side = 1024; side >= 1; side /= 2) {
        CImageRGBA work;
        work.Resize(side, side);
        work.CopyFrom(level, 15);
        // DXT1 takes 8 bytes for each 4 x 4 block, and a side below 4 still fills a whole block:
        // 524,288 bytes at side 1024, 8 bytes at side 1.
        std::vector<uint8_t> blocks(DxtLevelBytes(D3DFMT_DXT1, uint32_t(side), uint32_t(side)));
        EncodeDxtLevel(D3DFMT_DXT1, uint32_t(side), uint32_t(side), work.GetPixels(), blocks.data());
        chain.push_back(blocks);
        level.Free();
        level.CopyFrom(work, 15);
    }
    std::vector<uint8_t> file;
    if (!WriteDds(&file, D3DFMT_DXT1, 1024, 1024, chain))
        return false;
    std::ofstream out("bench.dds", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    // Goes before Direct3DCreate9, so that the interface and device created below are the
    // recording ones.
    InstallRecordingBackend(MakeStandardRecordingSystem());
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return 1;
    // The hook reads g_device at each call, and a lambda without captures is enough because the
    // device is a global.
    GetTextureManagerHooks().device = [] { return g_device; };
    InstallTextureImageDecoder();
    if (!MakeFiles())
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double dds = reporter.Fastest("BM_FirstUseFromDds"), bmp = reporter.Fastest("BM_FirstUseFromBmp");
    if (dds > 0 && bmp > 0) {
        // Here the slower source is on top, so larger is better: 50 ms for the BMP against 8 ms
        // for the DDS gives 6.25, which meets the target.
        double r = bmp / dds;
        std::printf("first use of 1024 x 1024: DDS copy %.2f x faster than the BMP source (target >= 5) %s\n", r,
                    r >= 5 ? "ok" : "MISSED");
    }
    // Released in reverse order of creation: textures, then the device they belong to, then the
    // Direct3D object.
    FreeAllTextures();
    g_device->Release();
    d3d->Release();
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
