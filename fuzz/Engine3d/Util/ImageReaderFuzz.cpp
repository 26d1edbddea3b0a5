// Fuzz target: one image reader over arbitrary bytes; what loads is written
// back out and read again.
#include "Engine3d/Util/ImageRGBA.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CImageRGBA image;
    if (image.LoadFromMemory(data, size, FUZZ_IMAGE_KIND, size & 1 ? IMAGE_LOAD_INDEX_ALPHA : 0) != 0)
        return 0;
    std::vector<uint8_t> out;
    if (image.GetWidth() * image.GetHeight() <= 4096 &&
        image.SaveToMemory(&out, FUZZ_IMAGE_KIND, IMAGE_SAVE_TGA_ALPHA)) {
        CImageRGBA again;
        again.LoadFromMemory(out.data(), out.size(), FUZZ_IMAGE_KIND, 0);
    }
    return 0;
}
