// Park–Miller generator steps and the ranges drawn from them.
#include "Engine3d/Util/RandomState.h"

#include <climits>

namespace {
const int32_t kModulus = 2147483647; // 2^31 − 1
const int32_t kMultiplier = 48271;
const int32_t kQuotient = 44488; // kModulus / kMultiplier
const int32_t kRemainder = 3399; // kModulus % kMultiplier
} // namespace

RandomState::RandomState() : m_state(0) {
    Seed(123456789u);
}

RandomState::RandomState(uint32_t seed) : m_state(0) {
    Seed(seed);
}

void RandomState::Seed(uint32_t seed) {
    m_state = static_cast<int32_t>(seed % static_cast<uint32_t>(kModulus));
    for (int i = 0; i < 4; ++i)
        Step();
}

int32_t RandomState::Step() {
    int32_t s = kMultiplier * (m_state % kQuotient) - kRemainder * (m_state / kQuotient);
    if (s <= 0)
        s += kModulus;
    m_state = s;
    return s;
}

float RandomState::Next() {
    return static_cast<float>(Step() * 4.656612875245797e-10);
}

float RandomState::NextUnit() {
    return static_cast<float>(Step() / 2147483648.0);
}

int32_t RandomState::NextInt(int32_t low, int32_t high) {
    int32_t s = Step();
    int64_t span = int64_t(high) - int64_t(low);
    if (span < 0 || span >= kModulus)
        return INT32_MIN;
    int64_t k = static_cast<int64_t>(double(s) / double(kModulus) * double(span + 1));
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
