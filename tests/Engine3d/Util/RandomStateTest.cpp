// Caller-held generator: the standard minimal generator's sequence, the stuck
// seed, and the ranges drawn from it.
#include "Engine3d/Util/RandomState.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

TEST(RandomState, MatchesTheMinimalStandardGenerator) {
    // Seed 1: the generator's 10000th state is the published check value.
    RandomState one(1u);
    for (int i = 4; i < 9999; ++i)
        one.Step();
    EXPECT_EQ(one.Step(), 399268537);

    for (uint32_t seed : {42u, 123456789u, 0xFFFFFFFFu, 2147483648u}) {
        // Seeding takes the seed modulo 2^31 − 1 and runs four steps.
        std::minstd_rand ref(seed % 2147483647u);
        ref.discard(4);
        RandomState s;
        RandomStateSeed(&s, seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(static_cast<uint32_t>(s.Step()), ref()) << "seed " << seed << " step " << i;
    }
    RandomState byDefault, explicitSeed(123456789u);
    EXPECT_EQ(byDefault.GetState(), explicitSeed.GetState());
}

TEST(RandomState, MultipleOfTheModulusIsStuck) {
    for (uint32_t seed : {0u, 2147483647u}) {
        RandomState s(seed);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(s.Next(), 1.0f);
            EXPECT_EQ(s.GetState(), 2147483647);
        }
    }
    RandomState s(99u);
    for (int i = 0; i < 100000; ++i) {
        int32_t v = s.Step();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 2147483646);
    }
}

TEST(RandomState, FloatRanges) {
    RandomState s(2024u);
    for (int i = 0; i < 10000; ++i) {
        float n = s.Next();
        ASSERT_GT(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        float u = s.NextUnit();
        ASSERT_GT(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        float r = RandomRange(&s, -3.0f, 5.0f);
        ASSERT_GE(r, -3.0f);
        ASSERT_LE(r, 5.0f);
    }
    // The same seed repeats the same values.
    RandomState a(7u), b(7u);
    EXPECT_EQ(a.Next(), b.Next());
    EXPECT_EQ(RandomRange(&a, 0, 10), RandomRange(&b, 0, 10));
}

TEST(RandomState, NextInt) {
    RandomState s(555u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s.NextInt(5, 5), 5);
    EXPECT_EQ(s.NextInt(5, 4), INT_MIN);
    EXPECT_EQ(s.NextInt(0, INT_MAX), INT_MIN);
    EXPECT_EQ(s.NextInt(INT_MIN, INT_MAX), INT_MIN);
    int seen[6] = {};
    for (int i = 0; i < 6000; ++i) {
        int v = s.NextInt(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        ++seen[v + 2];
    }
    for (int n : seen)
        EXPECT_GT(n, 800);
    // The largest range that still works.
    for (int i = 0; i < 100; ++i) {
        int v = s.NextInt(-1, INT_MAX - 2);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, INT_MAX - 2);
    }
    // A stuck state (fraction exactly 1) is capped at the top of the range.
    RandomState stuck(0u);
    EXPECT_EQ(stuck.NextInt(10, 20), 20);
}
