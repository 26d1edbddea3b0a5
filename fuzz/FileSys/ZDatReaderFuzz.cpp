// Fuzzes the "ZDAT" reader: any bytes as a file, opened with cFileZLib and
// read in mixed piece sizes until the reader stops. Output is capped so a
// highly compressed input does not turn into a slow run.
#include "FileSys/FilePak/FileZLib.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& ScratchPath() {
    static const std::string path = "/tmp/fuzz_zdat_" + std::to_string(getpid()) + ".zdat";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    cFileZLib reader;
    if (reader.Open(path.c_str(), FILE_MODE_READ)) {
        static const int kPieces[] = {1, 4, 7, 512, 4096, 70000};
        std::vector<unsigned char> buffer(70000);
        size_t total = 0;
        for (int i = 0; total < (4u << 20); ++i) {
            int piece = kPieces[(i + (size ? data[size / 2] : 0)) % 6];
            int n = reader.Read(buffer.data(), piece);
            if (n <= 0)
                break;
            total += static_cast<size_t>(n);
        }
        int32_t v;
        reader.ReadInt32(&v);
        reader.Close();
    }
    std::remove(path.c_str());
    return 0;
}
