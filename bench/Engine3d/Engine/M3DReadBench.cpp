// Reading a generated 10 MB labelled text scene with LoadM3DScene beside a
// one-pass plain tokenizer over the same bytes (comments cut, blank-
// separated tokens counted, no scene built), and the binary twin of the
// scene read by LoadM3DScene. Prints MB/s and the ratio of the fastest runs.
// Target: the text reader at least 0.3 of the plain tokenizer's throughput.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

size_t g_textBytes = 0, g_binaryBytes = 0;

void Quiet(DebugChannel, const char*, void*) {}

void BM_TextScene(benchmark::State& state) {
    for (auto _ : state) {
        CEscena* s = LoadM3DScene("bench.M3D");
        benchmark::DoNotOptimize(s);
        delete s;
        GetGlobalMaterialList().DeleteAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_textBytes));
}

void BM_BinaryScene(benchmark::State& state) {
    for (auto _ : state) {
        CEscena* s = LoadM3DScene("bench_bin.M3D");
        benchmark::DoNotOptimize(s);
        delete s;
        GetGlobalMaterialList().DeleteAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_binaryBytes));
}

// The comparison: the same file read 64 KB at a time, as the line reader
// reads it, and cut into tokens the way the line reader does (blank-
// separated, a '#' cutting the rest of its line), in one pass over the bytes
// with nothing built from them. Each 64 bytes' token starts and '#' bytes
// are counted in one loop the compiler vectorises; 64 bytes holding a '#'
// (or in a comment, or at the block's end) are taken byte by byte.
void BM_PlainTokenizer(benchmark::State& state) {
    std::vector<unsigned char> block(64 * 1024);
    for (auto _ : state) {
        FILE* f = std::fopen("bench.M3D", "rb");
        size_t tokens = 0, n = 0;
        bool prevBlank = true, inComment = false;
        while (f && (n = std::fread(block.data(), 1, block.size(), f)) > 0) {
            const unsigned char *c = block.data(), *end = c + n;
            while (c < end) {
                if (!inComment && end - c >= 64) {
                    unsigned starts = prevBlank && c[0] > 32, hashes = c[0] == '#';
                    for (int i = 1; i < 64; ++i) {
                        starts += (c[i - 1] <= 32) & (c[i] > 32);
                        hashes |= c[i] == '#';
                    }
                    if (!hashes) {
                        tokens += starts;
                        prevBlank = c[63] <= 32;
                        c += 64;
                        continue;
                    }
                }
                for (const unsigned char* stop = end - c >= 64 ? c + 64 : end; c < stop; ++c) {
                    if (inComment || *c == '#') {
                        inComment = *c != '\n';
                        prevBlank = true;
                        continue;
                    }
                    const bool blank = *c <= 32;
                    tokens += prevBlank && !blank;
                    prevBlank = blank;
                }
            }
        }
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_textBytes));
}

BENCHMARK(BM_TextScene)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_PlainTokenizer)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));
BENCHMARK(BM_BinaryScene)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(3));

bool Save(const char* name, const std::string& bytes) {
    FILE* f = std::fopen(name, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    SetDebugSink(&Quiet, nullptr);
    m3dw::Scene scene = m3dw::SampleLarge(10u << 20);
    std::string text = m3dw::Write(scene, {false, true, "TXT"});
    std::string binary = m3dw::Write(scene, {true, false, "TXT"});
    g_textBytes = text.size();
    g_binaryBytes = binary.size();
    if (!Save("bench.M3D", text) || !Save("bench_bin.M3D", binary))
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double t = reporter.Fastest("BM_TextScene"), p = reporter.Fastest("BM_PlainTokenizer");
    double b = reporter.Fastest("BM_BinaryScene");
    if (t > 0 && p > 0) {
        double mb = double(g_textBytes) / (1 << 20);
        double r = p / t;
        std::printf("text scene %.1f MB: reader %.1f MB/s, plain tokenizer %.1f MB/s, ratio %.2f (target >= 0.3) %s\n",
                    mb, mb / t, mb / p, r, r >= 0.3 ? "ok" : "MISSED");
    }
    if (b > 0)
        std::printf("binary twin %.1f MB: reader %.1f MB/s, %.1f x the text read time\n",
                    double(g_binaryBytes) / (1 << 20), double(g_binaryBytes) / (1 << 20) / b, t > 0 ? t / b : 0.0);
    UnmountPacks();
    if (chdir(old) != 0)
        return 1;
    return 0;
}
