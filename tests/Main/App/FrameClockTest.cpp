#include "Main/App/FrameClock.h"

#include <gtest/gtest.h>

namespace {

// Two frames, a load that read the counter `readings` times, one more frame:
// the counter after it.
int64_t CounterAfterALoadOf(int readings) {
    FixedFrameClock clock(50.0);
    clock.AdvanceFrame();
    clock.AdvanceFrame();
    int64_t last = clock.ReadCounter(false);
    for (int i = 0; i < readings; ++i) {
        const int64_t now = clock.ReadCounter(true);
        EXPECT_GT(now, last) << "a loading frame would stand still after " << i << " readings";
        last = now;
    }
    clock.LoadingEnded();
    EXPECT_GE(clock.ReadCounter(false), last);
    clock.AdvanceFrame();
    return clock.ReadCounter(false);
}

// A load whose screen shows a movie reads the counter not at all; a slow
// machine reads it for every loading frame it draws.
TEST(FixedFrameClock, ALoadEndsOnTheSameTenthWhateverItsReadings) {
    const int64_t expected = 100000 + 20000; // the tenth after the two frames, then one more
    for (int readings : {0, 1, 37, 5000})
        EXPECT_EQ(CounterAfterALoadOf(readings), expected) << readings << " readings";
}

TEST(FixedFrameClock, OnlyFramesAndLoadsMoveTheCounter) {
    FixedFrameClock clock(60.0);
    EXPECT_TRUE(clock.Running());
    EXPECT_FALSE(FixedFrameClock().Running());
    const int64_t start = clock.ReadCounter(false);
    EXPECT_EQ(clock.ReadCounter(false), start);
    clock.AdvanceFrame();
    EXPECT_EQ(clock.ReadCounter(false) - start, 16666);
    // Each millisecond reading is a whole millisecond on the counter, so the
    // timer's frequency check finds a million ticks a second.
    clock.ReadMilliseconds();
    EXPECT_EQ(clock.ReadCounter(false) - start, 16666 + 1000);
}

} // namespace
