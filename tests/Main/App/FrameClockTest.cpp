#include "Main/App/FrameClock.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kTenth = FrameClockState::kTicksPerSecond / 10;

// A run at 20 frames a second that has counted `frames`, then a load that
// reads the counter `readings` times, then one reading after it.
int64_t AfterLoad(int frames, int readings) {
    FrameClockState c;
    c.step = FrameClockState::kTicksPerSecond / 20;
    for (int i = 0; i < frames; ++i) {
        ReadFrameClockCounter(&c, false);
        c.ticks += c.step;
    }
    int64_t last = ReadFrameClockCounter(&c, false);
    for (int i = 0; i < readings; ++i) {
        const int64_t now = ReadFrameClockCounter(&c, true);
        EXPECT_GE(now, last);
        last = now;
    }
    const int64_t after = ReadFrameClockCounter(&c, false);
    EXPECT_GE(after, last);
    return after;
}

// However many readings a load makes (the machine's speed decides), the
// world goes on from the same tenth of a second after it.
TEST(FrameClock, ALoadEndsOnTheSameTenthWhateverItsReadings) {
    for (int frames : {0, 1, 2, 21, 37}) {
        const int64_t one = AfterLoad(frames, 1);
        EXPECT_EQ(one % kTenth, 0) << frames;
        EXPECT_GT(one, int64_t(frames) * FrameClockState::kTicksPerSecond / 20) << frames;
        for (int readings : {2, 40, 49999, 50001, 99999, 100001, 400000})
            EXPECT_EQ(AfterLoad(frames, readings), one) << frames << " frames, " << readings << " readings";
    }
}

// The loading frames see time move until the tenth is near, then stand still.
TEST(FrameClock, ReadingsWhileLoadingMoveUntilTheLoadsTenth) {
    FrameClockState c;
    const int64_t start = ReadFrameClockCounter(&c, false);
    EXPECT_EQ(ReadFrameClockCounter(&c, true), start + 1);
    EXPECT_EQ(ReadFrameClockCounter(&c, true), start + 2);
    for (int i = 0; i < 200000; ++i)
        ReadFrameClockCounter(&c, true);
    EXPECT_EQ(ReadFrameClockCounter(&c, true), kTenth - 1);
    EXPECT_EQ(ReadFrameClockCounter(&c, false), kTenth);
    // Outside a load the counter moves only by frames.
    EXPECT_EQ(ReadFrameClockCounter(&c, false), kTenth);
}

// The millisecond reading (the timer's frequency check) may move the
// counter past a load's tenth while it shows: it ends on the next one.
TEST(FrameClock, AMillisecondJumpDuringALoadEndsItOnTheNextTenth) {
    FrameClockState c;
    ReadFrameClockCounter(&c, true);
    c.ms += 150;
    const int64_t jumped = ReadFrameClockCounter(&c, true);
    EXPECT_GT(jumped, 150 * FrameClockState::kTicksPerSecond / 1000);
    EXPECT_EQ(ReadFrameClockCounter(&c, false), 2 * kTenth);
}

// A slow machine may read the counter in the gap between two loading
// screens that a fast one passes without a reading: with no frame between,
// both go on from the same tenth.
TEST(FrameClock, TwoLoadsWithNoFrameBetweenEndLikeOne) {
    FrameClockState fast;
    FrameClockState slow;
    for (FrameClockState* c : {&fast, &slow}) {
        c->step = FrameClockState::kTicksPerSecond / 20;
        c->ticks = 3 * c->step;
        ReadFrameClockCounter(c, true);
    }
    for (int i = 0; i < 5; ++i)
        ReadFrameClockCounter(&fast, true);
    ReadFrameClockCounter(&slow, false);
    for (int i = 0; i < 5; ++i)
        ReadFrameClockCounter(&slow, true);
    EXPECT_EQ(ReadFrameClockCounter(&fast, false), 2 * kTenth);
    EXPECT_EQ(ReadFrameClockCounter(&slow, false), 2 * kTenth);
    // A frame between them makes the second a load of its own.
    slow.ticks += slow.step;
    ReadFrameClockCounter(&slow, true);
    EXPECT_EQ(ReadFrameClockCounter(&slow, false), 3 * kTenth);
}

} // namespace
