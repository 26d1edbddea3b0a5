// The engine's shared random generator.
//
// Every draw in the engine goes through Rand, a linear congruential generator
// whose 32-bit seed lives in thread-local storage: each thread starts at seed 1
// and its sequence depends only on its own calls, so no lock is needed. The
// application seeds the main thread once at start-up; callers that need a
// sequence of their own hold a RandomState instead.
#pragma once

#include <cstdint>

// Advances the calling thread's seed; returns 0..32767.
int Rand();
// Sets the calling thread's seed.
void SRand(uint32_t seed);
// A float in [low, high] from the calling thread's generator.
float RandRange(float low, float high);
