// The ranges drawn from the Park–Miller generator.
#include "Engine3d/Util/RandomState.h"

#include <climits>

namespace {
const int32_t kModulus = 2147483647; // 2^31 − 1
} // namespace

int32_t RandomState::NextInt(int32_t low, int32_t high) {
    // The step is taken before the range check, so a refused range still advances the sequence.
    int32_t s = Step();
    // In 64 bits the difference of two 32-bit ends cannot overflow.
    int64_t span = int64_t(high) - int64_t(low);
    if (span < 0 || span >= kModulus)
        return INT32_MIN;
    int64_t k = static_cast<int64_t>(double(s) / double(kModulus) * double(span + 1));
    // A state equal to the modulus makes the ratio 1: for 1..6, k becomes 6 and is cut to 5,
    // giving 6.
    if (k > span)
        k = span;
    return static_cast<int32_t>(low + k);
}

void RandomStateSeed(RandomState* state, uint32_t seed) {
    state->Seed(seed);
}

float RandomRange(RandomState* state, float low, float high) {
    int32_t s = state->Step();
    return static_cast<float>(low + s / 2147483648.0 * (double(high) - low));
}
