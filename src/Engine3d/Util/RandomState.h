// A random generator whose state its holder keeps.
//
// The minimal standard generator (multiplier 48271, modulus 2^31 − 1, in
// Schrage's form), so a particle system or mesh generator repeats its own
// sequence from its own seed, apart from the shared Rand. A seed that is a
// multiple of the modulus (0 included) fixes the state at 2^31 − 1 for ever.
#pragma once

#include <cstdint>

class RandomState {
public:
    RandomState();
    explicit RandomState(uint32_t seed);

    void Seed(uint32_t seed);
    // One step; the state over 2^31 − 1, in (0, 1].
    float Next();
    // One step; the state over 2^31, in (0, 1).
    float NextUnit();
    // One step; an integer in low..high; the smallest 32-bit integer when the
    // range is empty or spans 2^31 values or more.
    int32_t NextInt(int32_t low, int32_t high);

    // One generator step; returns the new state.
    int32_t Step();
    int32_t GetState() const { return m_state; }

private:
    int32_t m_state;
};

void RandomStateSeed(RandomState* state, uint32_t seed);
// One step; low + state / 2^31 × (high − low).
float RandomRange(RandomState* state, float low, float high);
