// Creating a glyph font from its ".mst" layout cache beside creating it by
// scanning its picture, in the same run; the cache path is meant to cost at
// most a fifth of the scan.
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Util/ImageRGBA.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

// A 512 x 256 sheet of six bands of 16 glyphs, like the sample fonts.
void MakeSheet(const char* path) {
    CImageRGBA image;
    image.Resize(512, 256);
    image.Fill(0xFF000000u);
    for (int band = 0; band < 6; ++band) {
        int x = 1;
        for (int g = 0; g < 16; ++g) {
            const int w = 12 + (g * 7) % 17;
            for (int y = 1 + band * 40; y < band * 40 + 40; ++y)
                for (int i = 0; i < w; ++i)
                    image.SetPixel(x + i, y, 0xFFFFFFFFu);
            x += w + 1;
        }
    }
    image.Save(path, IMAGE_SAVE_REPLACE | IMAGE_SAVE_TGA_ALPHA);
}

void BM_CreateFromCache(benchmark::State& state) {
    CFuente3 warm;
    warm.Create("scan.tga", nullptr, 32, 127, 0, 0); // writes the cache
    for (auto _ : state) {
        CFuente3 font;
        font.Create("scan.tga", nullptr, 32, 127, 0, 0);
        if (!font.fromCache)
            state.SkipWithError("the cache was not taken");
        benchmark::DoNotOptimize(font.glyphs.data());
    }
}

void BM_CreateByScanning(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::remove("scan.mst");
        state.ResumeTiming();
        CFuente3 font;
        font.Create("scan.tga", nullptr, 32, 127, 0, 0);
        benchmark::DoNotOptimize(font.glyphs.data());
    }
}

BENCHMARK(BM_CreateFromCache)->Repetitions(QuickCount(3));
BENCHMARK(BM_CreateByScanning)->Repetitions(QuickCount(3));

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    LoadPackFile("NoData", nullptr); // loose files
    MakeSheet("scan.tga");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cache = reporter.Fastest("BM_CreateFromCache"), scan = reporter.Fastest("BM_CreateByScanning");
    if (cache > 0 && scan > 0)
        std::printf("glyph font: cache %.3f ms, scan %.3f ms; cache / scan %.2f (target <= 0.2) %s\n", cache * 1e3,
                    scan * 1e3, cache / scan, cache <= 0.2 * scan ? "ok" : "MISSED");
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
