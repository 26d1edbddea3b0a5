// Fuzz target: the PNG path (libpng behind our size checks) over arbitrary bytes.
#include "platform/d3d9/D3DX.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (DecodePng(data, size, &rgba, &w, &h, nullptr) && rgba.size() != size_t(w) * h * 4)
        __builtin_trap();
    return 0;
}
