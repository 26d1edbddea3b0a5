// Test helper: a seed whose next Rand() is a chosen value, so tests can force
// the random fraction to 0 or 1.
#pragma once

#include "Global/Math/Random.h"

#include <cstdint>

inline uint32_t SeedForNextRand(int value) {
    const uint32_t a = 214013u;
    uint32_t inv = a; // Newton iteration for the inverse of an odd number modulo 2^32
    for (int i = 0; i < 5; ++i)
        inv *= 2u - a * inv;
    uint32_t next = static_cast<uint32_t>(value) << 16;
    return (next - 2531011u) * inv;
}
