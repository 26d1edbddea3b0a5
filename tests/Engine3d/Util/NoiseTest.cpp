// Gradient noise: lattice zeros, continuity, bounds, the refill rules and the
// fractal sums.
#include "Engine3d/Util/Noise.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Gradient noise weights each gradient by the distance from its lattice point, so whole
// coordinates must give exactly 0. The negative values and 100, which is beyond the smaller
// tables, also exercise the wrapping of the index.
TEST(Noise, ZeroAtLatticePoints) {
    for (int size : {4, 16, 256}) {
        SetNoiseTableSize(size);
        for (double x : {-7.0, -1.0, 0.0, 1.0, 2.0, 100.0}) {
            EXPECT_EQ(Noise1(x), 0.0) << size << " " << x;
            EXPECT_EQ(Noise2(x, 3.0), 0.0);
            EXPECT_EQ(Noise3(x, -2.0, 5.0), 0.0);
        }
    }
}

TEST(Noise, ContinuousAndBounded) {
    SetNoiseTableSize(64);
    double prev1 = Noise1(0.0), prev2 = Noise2(0.0, 0.37), prev3 = Noise3(0.0, 0.37, 0.71);
    bool nonzero = false;
    for (double x = 0.001; x < 20.0; x += 0.001) {
        double n1 = Noise1(x), n2 = Noise2(x, 0.37), n3 = Noise3(x, 0.37, 0.71);
        // With steps of 0.001, a limit of 0.01 allows a slope of at most 10 per unit; a jump at a
        // cell border would exceed it.
        ASSERT_LT(std::fabs(n1 - prev1), 0.01) << x;
        ASSERT_LT(std::fabs(n2 - prev2), 0.01) << x;
        ASSERT_LT(std::fabs(n3 - prev3), 0.01) << x;
        ASSERT_LE(std::fabs(n1), 1.0);
        ASSERT_LE(std::fabs(n2), 1.5);
        ASSERT_LE(std::fabs(n3), 1.5);
        ASSERT_TRUE(std::isfinite(n2) && std::isfinite(n3));
        // A function returning 0 everywhere would pass the limits above, so one sample must
        // clearly differ from 0.
        nonzero = nonzero || std::fabs(n2) > 0.05;
        prev1 = n1;
        prev2 = n2;
        prev3 = n3;
    }
    EXPECT_TRUE(nonzero);
}

TEST(Noise, TablesComeFromSeed30757AndRefillOnResize) {
    SetNoiseTableSize(8);
    double a = Noise2(1.3, 2.7);
    // The fill reseeded the shared generator: the next draw follows from 30757.
    int afterFill = Rand();
    // Moves the shared generator elsewhere, so that matching values below can come only from the
    // reseeding done by the fill. Setting the same size again is enough to cause one.
    SRand(1);
    SetNoiseTableSize(8);
    EXPECT_EQ(Noise2(1.3, 2.7), a);
    EXPECT_EQ(Rand(), afterFill);
    SRand(1);
    EXPECT_EQ(Noise2(1.3, 2.7), a) << "no refill without a resize";
    SetNoiseTableSize(32);
    EXPECT_NE(Noise2(1.3, 2.7), a);
}

namespace {
void NoiseCaptureSink(DebugChannel, const char* text, void* user) {
    *static_cast<std::string*>(user) += text;
}
} // namespace

TEST(Noise, BadSizeRefusedAndOddInputsGiveZero) {
    SetNoiseTableSize(16);
    std::string log;
    SetDebugSink(NoiseCaptureSink, &log);
    SetNoiseTableSize(100);
    SetNoiseTableSize(0);
    SetNoiseTableSize(512);
    SetDebugSink(nullptr, nullptr);
    // A refused size leaves the current one in force.
    EXPECT_EQ(GetNoiseTableSize(), 16);
    EXPECT_NE(log.find("WARNING : "), std::string::npos);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Noise1(nan), 0.0);
    // 1e300 fits no integer type and could not be converted to a lattice index, so the result has
    // to be 0.
    EXPECT_EQ(Noise2(1e300, 0.5), 0.0);
    EXPECT_EQ(Noise3(0.5, 0.5, INFINITY), 0.0);
    EXPECT_TRUE(std::isfinite(Noise1(-5000.25)));
}

TEST(Noise, FractalSums) {
    SetNoiseTableSize(32);
    // With zero octaves the sum is empty.
    EXPECT_EQ(PerlinNoise1D(0.4, 2.0, 2.0, 0), 0.0);
    EXPECT_EQ(PerlinNoise2D(0.4, 0.3, 2.0, 2.0, 0), 0.0);
    EXPECT_EQ(PerlinNoise3D(0.4, 0.3, 0.2, 2.0, 2.0, 0), 0.0);
    EXPECT_EQ(PerlinNoise1D(0.4, 2.0, 2.0, 1), Noise1(0.4));
    // Each further octave multiplies the coordinate by the third argument and divides the weight
    // by the second: 0.4 * 3 = 1.2, at weight 1 / 2.
    EXPECT_DOUBLE_EQ(PerlinNoise1D(0.4, 2.0, 3.0, 2), Noise1(0.4) + Noise1(1.2) / 2.0);
    EXPECT_DOUBLE_EQ(PerlinNoise2D(0.4, 0.3, 2.0, 3.0, 2), Noise2(0.4, 0.3) + Noise2(1.2, 0.9) / 2.0);
    // The long literal is what 0.2 * 3.0 gives in double arithmetic; a plain 0.6 would be a
    // slightly different coordinate.
    EXPECT_DOUBLE_EQ(PerlinNoise3D(0.4, 0.3, 0.2, 2.0, 3.0, 2),
                     Noise3(0.4, 0.3, 0.2) + Noise3(1.2, 0.9, 0.6000000000000001) / 2.0);
    // A zero alpha stops after the first octave instead of dividing by zero.
    EXPECT_EQ(PerlinNoise1D(0.4, 0.0, 2.0, 5), Noise1(0.4));
}
