// Fuzz target: the DDS header reader over arbitrary bytes; every level of a
// file it accepts is decoded to RGBA.
#include "platform/d3d9/D3DX.h"
#include "platform/d3d9/DdsFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DdsInfo info;
    D3DXIMAGE_INFO image;
    D3DXGetImageInfoFromFileInMemory(data, uint32_t(size), &image);
    if (!ParseDds(data, size, &info, nullptr))
        return 0;
    for (uint32_t face = 0; face < info.faces; ++face)
        for (uint32_t level = 0; level < info.mipCount; ++level) {
            uint32_t w = info.width >> level, h = info.height >> level;
            w = w ? w : 1;
            h = h ? h : 1;
            if (uint64_t(w) * h > (1u << 20))
                continue;
            size_t offset = DdsLevelOffset(info, face, level);
            size_t bytes = DdsLevelBytes(info.format, w, h, 1);
            if (offset > size || bytes > size - offset)
                __builtin_trap(); // the reader promised these bytes
            std::vector<uint8_t> rgba(size_t(w) * h * 4);
            ConvertLevelToRGBA(info.format, w, h, data + offset, bytes, 0, rgba.data());
        }
    return 0;
}
