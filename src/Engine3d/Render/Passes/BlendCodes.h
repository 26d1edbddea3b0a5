#pragma once
#include <cstdint>

// The state cache takes the engine's blend codes, one below the device's
// D3DBLEND values; passing a device value picks the next factor.
enum EngineBlendCode : uint32_t {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRCCOLOR = 2,
    BLEND_SRCALPHA = 4,
    BLEND_INVSRCALPHA = 5,
    BLEND_DESTCOLOR = 8,
};
