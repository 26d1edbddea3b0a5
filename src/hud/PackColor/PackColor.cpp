// Packed colours with intensity.
#include "hud/PackColor/PackColor.h"

#include <cmath>
#include <cstring>

void PackColorRGB8(uint8_t out[8], const float colour[3], float intensity) {
    for (int i = 0; i < 3; ++i) {
        float v = std::floor(colour[i] * 255.0f + 0.5f);
        // A NaN fails both tests and lands on 0.
        out[i] = uint8_t(v >= 255.0f ? 255 : (v > 0.0f ? int(v) : 0));
    }
    out[3] = 0;
    std::memcpy(out + 4, &intensity, 4);
}
