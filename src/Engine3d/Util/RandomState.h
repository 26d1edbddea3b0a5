// A random generator whose state its holder keeps.
//
// The minimal standard generator (multiplier 48271, modulus 2^31 − 1), so a
// particle system or mesh generator repeats its own sequence from its own
// seed, apart from the shared Rand. A seed that is a multiple of the modulus
// (0 included) fixes the state at 2^31 − 1 for ever. The steps are here, so
// the particle motions that draw a few numbers a particle inline them.
#pragma once

#include <cstdint>

class RandomState {
public:
    RandomState() : m_state(0) { Seed(123456789u); }
    explicit RandomState(uint32_t seed) : m_state(0) { Seed(seed); }

    void Seed(uint32_t seed) {
        m_state = static_cast<int32_t>(seed % kModulus);
        for (int i = 0; i < 4; ++i)
            Step();
    }
    // One step; the state over 2^31 − 1, in (0, 1].
    float Next() { return static_cast<float>(Step() * 4.656612875245797e-10); }
    // One step; the state over 2^31, in (0, 1).
    float NextUnit() { return static_cast<float>(Step() / 2147483648.0); }
    // One step; an integer in low..high; the smallest 32-bit integer when the
    // range is empty or spans 2^31 values or more.
    int32_t NextInt(int32_t low, int32_t high);

    // One generator step; returns the new state. The product is reduced by
    // the modulus's form (2^31 = 1 modulo it), which gives what Schrage's
    // form gives; a product that is a multiple of the modulus gives the
    // modulus itself, as Schrage's does.
    int32_t Step() {
        uint64_t x = uint64_t(uint32_t(m_state)) * 48271u;
        x = (x & kModulus) + (x >> 31);
        x = x >= kModulus ? x - kModulus : x;
        m_state = x == 0 ? int32_t(kModulus) : int32_t(x);
        return m_state;
    }
    int32_t GetState() const { return m_state; }

private:
    static constexpr uint32_t kModulus = 2147483647u; // 2^31 − 1
    int32_t m_state;
};

void RandomStateSeed(RandomState* state, uint32_t seed);
// One step; low + state / 2^31 × (high − low).
float RandomRange(RandomState* state, float low, float high);
