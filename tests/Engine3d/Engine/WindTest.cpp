// The wind: oscillators without jumps between periods, the strength clamp, a
// zero base direction, the gust's range, and the wind settings declared once.
#include "Engine3d/Engine/Wind.h"
#include "GvarTableCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The settings are one global behind GetWindVars(), so the fixture copies them when it is built
// and TearDown puts them back. Without this a zeroed direction or a fixed layer would carry over
// into the next test.
struct WindTest : ::testing::Test {
    WindVars saved = GetWindVars();
    void TearDown() override { GetWindVars() = saved; }
    // Both ends of each pair are equal, which leaves the layer no room to vary: once its first
    // period is over it stays at value.
    static void Fixed(float (&layer)[4], float value) {
        layer[0] = layer[1] = 1.0f;
        layer[2] = layer[3] = value;
    }
};

TEST_F(WindTest, OscillatorOutputHasNoJumpBetweenPeriods) {
    CWindOscillator o;
    o.SetRanges(0.5f, 1.0f, -1.0f, 1.0f);
    const float dt = 0.001f;
    o.Update(dt);
    float last = o.Output();
    float biggest = 0.0f;
    int periods = 0;
    for (int i = 0; i < 20000; ++i) {
        const float period = o.period;
        o.Update(dt);
        // A period change is noticed by its new length. The run lasts 20 seconds and no period
        // exceeds 1, so about 20 or more changes occur; asking for more than 10 leaves room.
        periods += o.period != period;
        biggest = std::max(biggest, std::fabs(o.Output() - last));
        EXPECT_LE(std::fabs(o.Output()), 1.0f);
        last = o.Output();
    }
    EXPECT_GT(periods, 10);
    // A value change of at most 2 spread over at least 500 steps.
    EXPECT_LT(biggest, 0.02f);
}

TEST_F(WindTest, StrengthIsClampedToTheLimits) {
    const struct { float sum, expected; } cases[] = {{-0.2f, 0.0f}, {1.3f, 1.0f}, {0.4f, 0.4f}};
    for (const auto& c : cases) {
        WindVars& v = GetWindVars();
        // Layers 1 to 3 are held at 0, so the sum of the four layers is this one value.
        Fixed(v.WindOscV[0], c.sum);
        for (int layer = 1; layer < 4; ++layer)
            Fixed(v.WindOscV[layer], 0.0f);
        v.WindVelLimit[0] = 0;
        v.WindVelLimit[1] = 1;
        CWind w;
        for (int i = 0; i < 40; ++i) // past the first periods, which blend from 0
            w.Update(0.25f);
        EXPECT_NEAR(v.WindOut[3], c.expected, 1e-5f) << c.sum;
        // The vector is the direction scaled by the clamped strength, hence the comparison with
        // the direction's own length.
        EXPECT_NEAR(w.vector.Length(), c.expected * w.direction.Length(), 1e-5f);
    }
}

TEST_F(WindTest, ZeroDirectionKeepsDirectionAndVectorAtZero) {
    WindVars& v = GetWindVars();
    v.WindDir[0] = v.WindDir[1] = v.WindDir[2] = 0;
    CWind w;
    for (int i = 0; i < 100; ++i) {
        w.Update(0.1f);
        // The exact comparison also fails on NaN, which dividing a zero vector by its length would
        // give.
        EXPECT_EQ(w.direction.LengthSq(), 0.0f);
        EXPECT_EQ(w.vector.LengthSq(), 0.0f);
    }
    EXPECT_EQ(v.WindOut[0], 0.0f);
}

TEST_F(WindTest, DirectionStaysUnitAndGustStaysInRange) {
    CWind w;
    EXPECT_FLOAT_EQ(w.GustAt(V3D(0, 123, 0)), 1.0f);
    for (int i = 0; i < 500; ++i) {
        w.Update(0.037f);
        EXPECT_NEAR(w.direction.Length(), 1.0f, 1e-4f);
        // Over the loop x runs from -20000 to 28403 and z from 0 to -6487, so both signs of x are
        // covered.
        const float g = w.GustAt(V3D(float(i) * 97.0f - 20000.0f, 0, float(i) * -13.0f));
        EXPECT_GE(g, 0.0f);
        EXPECT_LE(g, 1.0f);
    }
}

TEST(WindSettings, DeclaredOnceWithTheirDefaults) {
    const GvarRow rows[] = {
        {"WindDir", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindAngMult", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindOscA0", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindOscA3", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindVelLimit", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindOscV0", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindOscV3", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindOut", GVAR_TYPE_VECTOR, 0, nullptr},
        {"WindDraw", GVAR_TYPE_INT, 0, "0"},
        {"BuildGrassDraw", GVAR_TYPE_INT, 0, "0"},
        {"BuildGrassDrawDist", GVAR_TYPE_FLOAT, 0, "0"},
    };
    CheckGvarTable(rows);
    const auto* osc = static_cast<cVGvar*>(FindGvar("WindOscV2"));
    // Stops the test here when the lookup fails, as the next lines dereference the pointer.
    ASSERT_NE(osc, nullptr);
    EXPECT_FLOAT_EQ(osc->GetDefault()[0], 0.9f);
    EXPECT_FLOAT_EQ(osc->GetDefault()[3], 0.4f);
}

} // namespace
