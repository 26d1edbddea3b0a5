// The shared generator: known sequences and per-thread independence.
#include "Global/Math/Random.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Pins the exact sequences of the generator and shows that its state belongs to each thread: a new
// thread starts from the default seed whatever other threads have drawn.
TEST(Random, FreshThreadStartsAtSeedOne) {
    std::vector<int> got;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i)
            got.push_back(Rand());
    });
    t.join();
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334}));
}

TEST(Random, SeedZeroFirstValue) {
    SRand(0);
    // One step from seed 0 leaves just the increment, 2531011, and its upper bits are the result:
    // 2531011 >> 16 = 38.
    EXPECT_EQ(Rand(), 38);
}

TEST(Random, RangeStaysInBoundsAndReachesEnds) {
    SRand(12345);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 200000; ++i) {
        float v = RandRange(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The outer 0.01 is 0.2% of the range, so about 400 of the 200000 draws should land there.
    EXPECT_LT(lo, -1.99f);
    EXPECT_GT(hi, 2.99f);
}

TEST(Random, ThreadsSeededAlikeMatchWhateverTheInterleaving) {
    const int kCount = 5000;
    std::vector<int> a, b;
    auto run = [](std::vector<int>* out) {
        SRand(777);
        for (int i = 0; i < kCount; ++i) {
            out->push_back(Rand());
            // Yielding now and then mixes the two workers, so a shared state would make their
            // sequences differ.
            if (i % 97 == 0)
                std::this_thread::yield();
        }
    };
    std::thread ta(run, &a), tb(run, &b);
    // The main thread draws too; it must not disturb the workers.
    for (int i = 0; i < kCount; ++i)
        Rand();
    ta.join();
    tb.join();
    EXPECT_EQ(a, b);
}
