// Slot controllers: random phase, firing, overshoot handling, trigger and the random period.
#include "Global/SlotController.h"
#include "Global/Math/Random.h"
#include "Math/RandTestUtil.h"

#include <gtest/gtest.h>

TEST(SlotController, StartPhaseFollowsTheRandomFraction) {
    SRand(SeedForNextRand(0)); // r = 0: a full period
    cSlotController a(2.0f);
    EXPECT_FLOAT_EQ(a.GetCountdown(), 2.0f);
    EXPECT_FALSE(a.Tick(1.0f));
    EXPECT_FALSE(a.Tick(0.5f));
    EXPECT_TRUE(a.Tick(0.5f));
    EXPECT_FLOAT_EQ(a.GetCountdown(), 2.0f);

    SRand(SeedForNextRand(32767)); // r = 1: fires on the first tick
    cSlotController b(2.0f);
    EXPECT_FLOAT_EQ(b.GetCountdown(), 0.0f);
    EXPECT_TRUE(b.Tick(0.016f));
}

TEST(SlotController, TickDropsOvershootPollKeepsIt) {
    SRand(SeedForNextRand(16384));
    cSlotController s(1.0f);
    cSlotController t(1.0f);
    // Bring both to 0.5 s left.
    s.CountDown(s.GetCountdown() - 0.5f);
    t.CopyFrom(s);
    ASSERT_FLOAT_EQ(s.GetCountdown(), 0.5f);

    EXPECT_TRUE(s.Tick(3.0f));
    EXPECT_FLOAT_EQ(s.GetCountdown(), 1.0f);

    EXPECT_TRUE(t.CountDown(3.0f));
    float period = 0;
    EXPECT_TRUE(t.Poll(&period));
    EXPECT_FLOAT_EQ(period, 1.0f);
    EXPECT_FLOAT_EQ(t.GetCountdown(), -1.5f);
    EXPECT_TRUE(t.Poll(nullptr));
    EXPECT_FLOAT_EQ(t.GetCountdown(), -0.5f);
    EXPECT_TRUE(t.PollRestart(&period));
    EXPECT_FLOAT_EQ(t.GetCountdown(), 1.0f);
    EXPECT_FALSE(t.Poll(&period));
}

TEST(SlotController, Trigger) {
    SRand(SeedForNextRand(0));
    cSlotController s(1.0f);
    s.CountDown(1.0f - 0.0005f);
    s.Trigger();
    EXPECT_NEAR(s.GetCountdown(), 0.0005f, 1e-6f);
    EXPECT_FLOAT_EQ(s.GetCurrentPeriod(), 1.0f);

    s.Reset(1.0f);
    s.CountDown(s.GetCountdown() - 0.4f);
    s.Trigger();
    EXPECT_EQ(s.GetCountdown(), 0.0f);
    EXPECT_NEAR(s.GetCurrentPeriod(), 0.6f, 1e-6f);
    EXPECT_TRUE(s.Tick(0.0f));
    // The shortened period ran; the next one is the base period again.
    EXPECT_NEAR(s.GetCountdown(), 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(s.GetCurrentPeriod(), 1.0f);
}

TEST(SlotController, RandomPeriods) {
    SRand(5);
    cRndSlotController r(0.5f, 2.0f);
    EXPECT_LE(r.GetCountdown(), 0.5f);
    for (int i = 0; i < 200; ++i) {
        float period = 0;
        r.CountDown(r.GetCountdown());
        ASSERT_TRUE(r.Poll(&period));
        ASSERT_GE(r.GetCurrentPeriod(), 0.5f);
        ASSERT_LE(r.GetCurrentPeriod(), 2.0f);
    }

    // Minimum equal to maximum: a fixed period after the first.
    cRndSlotController f(1.5f, 1.5f);
    f.Tick(f.GetCountdown());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(f.GetCountdown(), 1.5f);
        EXPECT_FALSE(f.Tick(0.5f));
        EXPECT_TRUE(f.Tick(1.0f));
    }

    // Reset: a new phase, then the next period drawn by the random controller's step.
    cRndSlotController g(1.0f, 3.0f);
    SRand(123);
    float r1 = (Rand() & 0x7FFF) / 32767.0f, r2 = (Rand() & 0x7FFF) / 32767.0f;
    SRand(123);
    g.Reset(1.0f);
    EXPECT_FLOAT_EQ(g.GetCountdown(), 1.0f - r1);
    EXPECT_FLOAT_EQ(g.GetCurrentPeriod(), 1.0f + r2 * 2.0f);
}
