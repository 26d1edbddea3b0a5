// Fuzz target: a compiled-shader cache blob read back and, when it parses,
// written again (the two must agree). With FUZZ_WRITE_SEEDS=<folder> the
// target writes seeds of both stages made by the engine's own blob writer.
#include "Engine3d/Render/ShaderProgram.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

void WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void WriteSeeds(const char* folder) {
    const char* source = "#ifdef VERTEX_SHADER\nuniform vec4 M[4];\nvoid VS() { gl_Position = M[0]; }\n#endif\n"
                         "#ifdef PIXEL_SHADER\nuniform vec4 Tint;\nuniform sampler2D s0;\n"
                         "void PS() { dx_FragColor = Tint; }\n#endif\n";
    CShaderProgram program;
    for (bool pixel : {false, true}) {
        void* code = nullptr;
        uint32_t size = 0;
        if (program.CompileShader(pixel, source, uint32_t(std::strlen(source)), pixel ? "PS" : "VS", {}, &code,
                                  &size)) {
            const uint8_t* p = static_cast<const uint8_t*>(code);
            WriteSeed(std::string(folder) + (pixel ? "/pixel" : "/vertex"), std::vector<uint8_t>(p, p + size));
            MemFree(code);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ShaderBlob blob;
    if (ReadShaderBlob(data, size, &blob, "fuzz")) {
        std::vector<uint8_t> again = WriteShaderBlob(blob);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
            std::abort();
    }
    return 0;
}
