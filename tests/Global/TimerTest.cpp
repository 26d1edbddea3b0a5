// Script clock: scaled time, pause, speed blending, type tests; version text.
#include "Global/Gvar/Gvar.h"
#include "Global/Script/BaseScriptAccess.h"
#include "Global/TextHelpers.h"
#include "Global/Timer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Timer, FirstAbsoluteReadingIsAZeroStep) {
    cTimer t;
    t.UpdateAbsolute(5.0f);
    EXPECT_EQ(t.GetDelta(), 0.0f);
    t.UpdateAbsolute(5.5f);
    EXPECT_FLOAT_EQ(t.GetTime(), 0.5f);
    t.SetSpeed(2.0f);
    t.Update(0.25f);
    EXPECT_FLOAT_EQ(t.GetDelta(), 0.5f);
    EXPECT_FLOAT_EQ(t.GetTime(), 1.0f);
}

TEST(Timer, PauseFreezesTimeAndSpeed) {
    cTimer t;
    t.Update(1.0f);
    t.Pause();
    t.Update(1.0f);
    EXPECT_FLOAT_EQ(t.GetTime(), 1.0f);
    EXPECT_FLOAT_EQ(t.GetDelta(), 1.0f); // still reported
    double speed = 3;
    ASSERT_TRUE(ScriptAccessFloat(&t, "Speed", &speed, true)); // handled, no effect
    ASSERT_TRUE(ScriptAccessFloat(&t, "Speed", &speed, false));
    EXPECT_EQ(speed, 0.0);
    t.Resume();
    EXPECT_EQ(t.GetSpeed(), 1.0f);
    t.Update(0.5f);
    EXPECT_FLOAT_EQ(t.GetTime(), 1.5f);
}

// A speed or time that is not a number would stop the clock (and every
// call scheduled on it) for good; such values leave it as it was.
TEST(Timer, RefusesSpeedsAndTimesThatAreNotFinite) {
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double value : bad) {
        cTimer t;
        t.Update(1.0f);
        double speed = value;
        EXPECT_TRUE(ScriptAccessFloat(&t, "Speed", &speed, true));
        t.SetSpeed(float(value));
        t.SetTime(float(value));
        t.SetTargetSpeed(float(value));
        t.StartSpeedBlend(float(value));
        t.Update(0.5f);
        EXPECT_EQ(t.GetSpeed(), 1.0f) << value;
        EXPECT_FLOAT_EQ(t.GetTime(), 1.5f) << value;
        EXPECT_EQ(t.GetTargetSpeed(), 1.0f) << value;
        EXPECT_EQ(t.GetBlendTimeLeft(), 0.0f) << value;
    }
}

TEST(Timer, SpeedBlendsToTheTargetAndEases) {
    cTimer t;
    t.SetTargetSpeed(0.2f);
    t.StartSpeedBlend(0.5f);
    float previous = t.GetSpeed();
    for (int i = 0; i < 4; ++i) { // 0.4 s of real time
        t.Update(0.1f);
        EXPECT_LT(t.GetSpeed(), previous);
        EXPECT_GT(t.GetSpeed(), 0.2f);
        previous = t.GetSpeed();
    }
    t.Update(0.11f);
    EXPECT_FLOAT_EQ(t.GetSpeed(), 0.2f);
    EXPECT_EQ(t.GetBlendTimeLeft(), 0.0f);

    // A blend to the speed already held keeps it and ends.
    cTimer same;
    same.StartSpeedBlend(0.3f);
    for (int i = 0; i < 4; ++i) {
        same.Update(0.1f);
        EXPECT_FLOAT_EQ(same.GetSpeed(), 1.0f);
    }
    EXPECT_EQ(same.GetBlendTimeLeft(), 0.0f);

    // From a standstill the blend still advances (no division by the speed).
    cTimer still;
    still.SetSpeed(0.0f);
    still.SetTargetSpeed(1.0f);
    still.StartSpeedBlend(0.2f);
    still.Update(0.1f);
    EXPECT_GT(still.GetSpeed(), 0.0f);
    EXPECT_LT(still.GetSpeed(), 1.0f);
    still.Update(0.2f);
    EXPECT_FLOAT_EQ(still.GetSpeed(), 1.0f);

    cTimer copy;
    copy.CopyFrom(t);
    EXPECT_EQ(copy.GetTime(), t.GetTime());
    EXPECT_EQ(copy.GetSpeed(), t.GetSpeed());
}

TEST(Timer, TypeTests) {
    cTimer t;
    EXPECT_STREQ(t.GetTypeName(), "Timer");
    EXPECT_TRUE(t.IsTypeHash(HashString32("Timer", false)));
    EXPECT_TRUE(t.IsTypeHash(0xEB53A5C2u));
    EXPECT_FALSE(t.IsTypeHash(HashString32("timer", false)));
    EXPECT_TRUE(t.IsTypeName("Timer"));
    EXPECT_FALSE(t.IsTypeName("timer"));
}

TEST(VersionText, ShowsTheRoundedVersion) {
    EXPECT_STREQ(GetVersionText(), "QW 3 (Retail) ");
    VersionNumber.SetValue(4.2f);
    EXPECT_STREQ(GetVersionText(), "QW 4 (Retail) ");
    VersionNumber.SetValue(2.9f);
}

} // namespace
