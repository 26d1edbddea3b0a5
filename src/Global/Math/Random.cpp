// Per-thread linear congruential generator (multiplier 214013, increment
// 2531011, result bits 16..30).
#include "Global/Math/Random.h"

namespace {
thread_local uint32_t t_seed = 1;
}

int Rand() {
    // Unsigned overflow wraps at 2³². From seed 1 the state becomes 2745024, whose upper half is
    // 41, the first draw.
    t_seed = t_seed * 214013u + 2531011u;
    return static_cast<int>((t_seed >> 16) & 0x7FFFu);
}

void SRand(uint32_t seed) {
    t_seed = seed;
}

float RandRange(float low, float high) {
    float r = static_cast<float>(Rand() & 0x7FFF) / 32767.0f;
    return low + r * (high - low);
}
