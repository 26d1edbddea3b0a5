// File-system throughput beside its references.
//
// "ZDAT" reading through cFileZLib is measured beside zlib inflating the same
// stream from memory into memory; sequential reads through the read-ahead
// cFileAlign beside plain fread of the same file. Both files are 64 MB and
// sit in the page cache. The ratios (ours / reference throughput) are printed
// after the runs.
#include "FileSys/FilePak/FileAlign.h"
#include "FileSys/FilePak/FileZLib.h"

#include "QuickRun.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures two file readers against plain references that deliver the same bytes and prints the
// throughput ratios. A shared Fixture generates the data, writes it once compressed and once raw,
// and keeps a copy of the compressed stream in memory. The benchmarks all read into its one output
// buffer, so they do not allocate a destination of their own. After the runs main looks the
// results up by benchmark name and pairs each reader with its reference.
const size_t kDataSize = size_t(QuickCount(64 << 20, 1 << 20));

// Built once and shared by all the benchmarks. A failed check in the constructor aborts the
// process, because without its files no run would mean anything. The destructor removes both
// files.
struct Fixture {
    std::string dir;
    std::string zdatPath;
    std::string rawPath;
    std::vector<unsigned char> data;
    std::vector<unsigned char> stream; // the zlib stream of the ZDAT file
    // Has exactly kDataSize bytes, the amount each pass produces, and is overwritten by each pass.
    std::vector<unsigned char> out;

    Fixture() {
        dir = ScratchFolder();
        if (dir.empty())
            std::abort();
        zdatPath = dir + "/data.zdat";
        rawPath = dir + "/data.bin";
        // Text-like data: words from a small vocabulary with varying numbers,
        // which compresses about as well as level files do.
        static const char* words[] = {"node ", "mesh ", "0.250 ",  "-1.000 ",  "material ", "{ ",
                                      "} ",    "\n",    "Levels/", "texture ", "1024 ",     "anim "};
        data.reserve(kDataSize);
        uint32_t x = 12345;
        while (data.size() < kDataSize) {
            // A fixed seed and unsigned wraparound make the data the same in every run, so the
            // compressed size does not vary between runs.
            x = x * 1664525u + 1013904223u;
            // The 12 must match the number of words. The first step makes x 87628868, which
            // shifted is 1337; the remainder is 5, so the data begins with "{ ".
            const char* w = words[(x >> 16) % 12];
            data.insert(data.end(), w, w + std::strlen(w));
            // About one word in five is followed by a number. The shift by 20 leaves 12 bits, so
            // it is at most 4095 and fits easily into num. In the first step 342300 divides by 5,
            // and "83 " is added.
            if ((x >> 8) % 5 == 0) {
                char num[16];
                int n = std::snprintf(num, sizeof(num), "%u ", x >> 20);
                data.insert(data.end(), num, num + n);
            }
        }
        // The last word or number may run past the end; this cuts the data to its exact size.
        data.resize(kDataSize);
        out.resize(kDataSize);

        cFileZLib w;
        // Close belongs to the check because the file is read back right below and has to be
        // complete by then.
        if (!w.Open(zdatPath.c_str(), FILE_MODE_WRITE | FILE_MODE_NEW) ||
            w.Write(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size()) || !w.Close())
            std::abort();
        FILE* f = std::fopen(zdatPath.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        // The first 12 bytes of the file come before the zlib stream. They are skipped so that
        // inflate starts at the stream itself; a file of 1000 bytes would leave 988.
        std::fseek(f, 12, SEEK_SET);
        stream.resize(static_cast<size_t>(size - 12));
        if (std::fread(stream.data(), 1, stream.size(), f) != stream.size())
            std::abort();
        std::fclose(f);

        f = std::fopen(rawPath.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    ~Fixture() {
        std::remove(zdatPath.c_str());
        std::remove(rawPath.c_str());
    }
};

Fixture& F() {
    // Constructed on the first call. Each benchmark calls F before its timing loop, so generating
    // and compressing the data is never measured.
    static Fixture fixture;
    return fixture;
}

void BM_ZDat_ZlibFromMemory(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        z_stream zs;
        // Zeroed allocator fields make zlib use its own default allocation functions.
        std::memset(&zs, 0, sizeof(zs));
        inflateInit(&zs);
        zs.next_in = f.stream.data();
        zs.avail_in = static_cast<uInt>(f.stream.size());
        zs.next_out = f.out.data();
        zs.avail_out = static_cast<uInt>(f.out.size());
        // The whole input and room for the whole output are given at once, so a single call with
        // Z_FINISH has to reach the end of the stream. Any other result means a damaged stream or
        // a wrong size.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(f.out.data());
    }
    // Counts the uncompressed bytes, as the other benchmarks do, so the throughputs can be
    // compared.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataSize);
}

void BM_ZDat_cFileZLib(benchmark::State& state) {
    Fixture& f = F();
    const int piece = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // A new reader is made and opened in each pass, so opening and closing the file are part
        // of the measured time.
        cFileZLib r;
        r.Open(f.zdatPath.c_str(), FILE_MODE_READ);
        // The piece sizes used, 65536 and 4096, divide the data size evenly, so the last read ends
        // exactly at the end of the buffer. For 64 MB that is 1024 or 16384 reads.
        for (size_t done = 0; done < kDataSize; done += static_cast<size_t>(piece))
            if (r.Read(f.out.data() + done, piece) != piece)
                state.SkipWithError("short read");
        r.Close();
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataSize);
}

void BM_Seq_fread(benchmark::State& state) {
    Fixture& f = F();
    const size_t piece = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        FILE* file = std::fopen(f.rawPath.c_str(), "rb");
        // Uses the same piece sizes as the cFileAlign loop, so each of its runs has a reference
        // with an equal number of calls.
        for (size_t done = 0; done < kDataSize; done += piece)
            if (std::fread(f.out.data() + done, 1, piece, file) != piece)
                state.SkipWithError("short read");
        std::fclose(file);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataSize);
}

void BM_Seq_cFileAlign(benchmark::State& state) {
    Fixture& f = F();
    const int piece = static_cast<int>(state.range(0));
    cFileAlign file; // one reader, re-opened each pass, as a mounted pack stays
    for (auto _ : state) {
        file.Open(f.rawPath.c_str(), FILE_MODE_READ);
        file.SetUnbuffered(0);
        // Each pass starts from offset 0 after its own Open, before the first read.
        file.Seek(0);
        for (size_t done = 0; done < kDataSize; done += static_cast<size_t>(piece))
            if (file.Read(f.out.data() + done, piece) != piece)
                state.SkipWithError("short read");
        file.Close();
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDataSize);
}

BENCHMARK(BM_ZDat_ZlibFromMemory)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(1.0));
// Each Arg becomes a suffix of the run's name, such as "/65536", and main relies on it to find the
// results.
BENCHMARK(BM_ZDat_cFileZLib)->Arg(65536)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(1.0));
BENCHMARK(BM_Seq_fread)->Arg(65536)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(1.0));
BENCHMARK(BM_Seq_cFileAlign)->Arg(65536)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(QuickSeconds(1.0));

// Keeps each run's time per iteration so the ratios can be printed at the end.
void PrintRatio(const RatioReporter& rep, const char* label, const std::string& ours, const std::string& ref) {
    double a = rep.Fastest(ours), b = rep.Fastest(ref);
    // A run left out by a filter has no usable time, so its line is dropped instead of dividing by
    // zero.
    if (a <= 0 || b <= 0)
        return;
    // Both sides handle the same number of bytes, so the throughput ratio is the inverse ratio of
    // the times. With 40 ms for ours and 36 ms for the reference it is 0.900, which just meets the
    // target.
    std::printf("%-58s %.3f  (%s: %.2f ms, %s: %.2f ms)\n", label, b / a, ours.c_str(), a * 1e3, ref.c_str(), b * 1e3);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratio, ours / reference (target >= 0.9):\n");
    // Both ZDAT read sizes are held against the same reference, since the inflate from memory runs
    // in one call and has no piece size.
    PrintRatio(reporter, "ZDAT via cFileZLib, 64 KB reads / zlib from memory", "BM_ZDat_cFileZLib/65536",
               "BM_ZDat_ZlibFromMemory");
    PrintRatio(reporter, "ZDAT via cFileZLib, 4 KB reads / zlib from memory", "BM_ZDat_cFileZLib/4096",
               "BM_ZDat_ZlibFromMemory");
    PrintRatio(reporter, "cFileAlign / fread, 64 KB reads", "BM_Seq_cFileAlign/65536", "BM_Seq_fread/65536");
    PrintRatio(reporter, "cFileAlign / fread, 4 KB reads", "BM_Seq_cFileAlign/4096", "BM_Seq_fread/4096");
    benchmark::Shutdown();
    return 0;
}
