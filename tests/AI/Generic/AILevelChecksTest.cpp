// The AI's level checks over the scene's tests: masks passed on, floor
// probes over a hole, the sweep back and points that are not finite.
#include "AI/Generic/AIObject/AIGeometry.h"
#include "AI/Generic/AIObject/AILineChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<unsigned>& Masks() {
    static std::vector<unsigned> masks;
    return masks;
}

// A floor at y = 0 with a 10-unit hole around x = 0, z = 0.
bool FloorWithHole(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned mask) {
    Masks().push_back(mask);
    *point = end;
    if (!(start.y >= 0.0f && end.y <= 0.0f) || (std::fabs(start.x) < 5.0f && std::fabs(start.z) < 5.0f))
        return false;
    *point = V3D(start.x, 0.0f, start.z);
    hit->plane = V4D(0, 1, 0, 0);
    return true;
}

std::vector<V3D>& Sweeps() {
    static std::vector<V3D> sweeps;
    return sweeps;
}

// Only a sweep that starts beyond x = 100 is stopped.
bool SweepFromFar(const V3D& from, const V3D&, float, V3D* contact, unsigned mask, sSphereBoxCache*) {
    Sweeps().push_back(from);
    Masks().push_back(mask);
    *contact = from;
    return from.x > 100.0f;
}

bool AnyBox(const V3D&, const V3D&, const V3D&, unsigned mask) {
    Masks().push_back(mask);
    return true;
}

class AILevelChecks : public ::testing::Test {
protected:
    void SetUp() override {
        Masks().clear();
        Sweeps().clear();
        SetWorldLine3DTestHook(&FloorWithHole);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &SweepFromFar;
        hooks.boxTest = &AnyBox;
        SetWorldShapeQueryHooks(hooks);
    }
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
    }
};

TEST_F(AILevelChecks, TheFixedMaskFormsPassTheirMasks) {
    V3D point;
    sWorldLineHit hit{};
    EXPECT_TRUE(AILineCheck(V3D(50, 10, 0), V3D(50, -10, 0), 6, &point, &hit));
    EXPECT_EQ(V3D(50, 0, 0), point);
    EXPECT_EQ(1.0f, hit.plane.y);
    EXPECT_TRUE(AILineCheckFlyerMask(V3D(50, 10, 0), V3D(50, -10, 0), nullptr, nullptr));
    EXPECT_TRUE(AILineCheckWalkerMask(V3D(50, 10, 0), V3D(50, -10, 0), nullptr, nullptr));
    EXPECT_TRUE(AIBoxCheckFlyerMask(V3D(0, 0, 0), V3D(-1, -1, -1), V3D(1, 1, 1)));
    EXPECT_TRUE(AILineCheckBothWaysFixedMask(V3D(200, 0, 0), V3D(200, 0, 0), 5.0f, false, nullptr));
    EXPECT_EQ((std::vector<unsigned>{6u, 1354u, 1274u, 1354u, 1274u}), Masks());
}

TEST_F(AILevelChecks, TheFloorProbeRetriesAlongXOverAHole) {
    V3D out;
    // The first ray falls through the hole; the one 15 along x finds the floor.
    EXPECT_TRUE(AIProbeFloorWithMask(6, V3D(0, 50, 0), &out, 100.0f, 5000.0f));
    EXPECT_EQ(V3D(15, 100, 0), out);
    EXPECT_FALSE(AIProbeFloor(6, V3D(0, 50, 0), &out, 100.0f, 5000.0f));
    EXPECT_EQ(V3D(0, 50, 0), out);
    // Below the floor nothing is found: out stays the point.
    EXPECT_FALSE(AIProbeFloorWithMask(6, V3D(30, -5, 0), &out, 100.0f, 5000.0f));
    EXPECT_EQ(V3D(30, -5, 0), out);
}

TEST_F(AILevelChecks, TheSweepBackDecidesOnlyWhenAsked) {
    V3D point;
    EXPECT_FALSE(AILineCheckBothWays(V3D(0, 0, 0), V3D(200, 0, 0), 5.0f, 6, false, &point));
    EXPECT_TRUE(AILineCheckBothWays(V3D(0, 0, 0), V3D(200, 0, 0), 5.0f, 6, true, &point));
    EXPECT_EQ(V3D(200, 0, 0), point);
    Sweeps().clear();
    // One point: a single sphere test.
    EXPECT_FALSE(AILineCheckBothWays(V3D(3, 0, 0), V3D(3, 0, 0), 5.0f, 6, true, nullptr));
    EXPECT_EQ(1u, Sweeps().size());
}

TEST_F(AILevelChecks, PointsThatAreNotFiniteHitNothing) {
    const V3D bad(std::nanf(""), 0, 0);
    V3D out;
    EXPECT_FALSE(AILineCheck(bad, V3D(50, -10, 0), 6, nullptr, nullptr));
    EXPECT_FALSE(AIBoxCheck(bad, V3D(-1, -1, -1), V3D(1, 1, 1), 6));
    EXPECT_FALSE(AILineCheckBothWays(V3D(200, 0, 0), bad, 5.0f, 6, true, nullptr));
    EXPECT_FALSE(AIProbeFloorWithMask(6, V3D(50, std::numeric_limits<float>::infinity(), 0), &out, 0.0f, 100.0f));
    EXPECT_TRUE(Masks().empty());
}

} // namespace

namespace {

// A floor at y = 40 everywhere, for a level that changed.
bool RaisedFloor(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned mask) {
    Masks().push_back(mask);
    *point = end;
    if (!(start.y >= 40.0f && end.y <= 40.0f))
        return false;
    *point = V3D(start.x, 40.0f, start.z);
    return true;
}

// Within a memo each point, mask and depth is probed once, hits and misses
// alike, with the same answers as without it; nested scopes share it and the
// level is asked afresh once the outer one ends.
TEST_F(AILevelChecks, TheFloorProbeMemoProbesEachPointOnceWithinItsScope) {
    V3D plain[3];
    EXPECT_TRUE(AIProbeFloorWithMask(6, V3D(0, 50, 0), &plain[0], 100.0f, 5000.0f));
    EXPECT_FALSE(AIProbeFloorWithMask(6, V3D(30, -5, 0), &plain[1], 0.0f, 5000.0f));
    EXPECT_TRUE(AIProbeFloorWithMask(6, V3D(60, 50, 0), &plain[2], 7.0f, 5000.0f));
    Masks().clear();
    {
        AIFloorProbeMemo memo;
        V3D out;
        for (int pass = 0; pass < 2; ++pass) {
            AIFloorProbeMemo nested;
            EXPECT_TRUE(AIProbeFloorWithMask(6, V3D(0, 50, 0), &out, 100.0f, 5000.0f));
            EXPECT_EQ(plain[0], out);
            EXPECT_FALSE(AIProbeFloorWithMask(6, V3D(30, -5, 0), &out, 0.0f, 5000.0f));
            EXPECT_EQ(plain[1], out);
            EXPECT_TRUE(AIProbeFloorWithMask(6, V3D(60, 50, 0), &out, 7.0f, 5000.0f));
            EXPECT_EQ(plain[2], out);
        }
        // Two rays over the hole, three below the floor, one beside: six in all.
        EXPECT_EQ(6u, Masks().size());
        // Another raise reads the same hit; another mask or depth is a new probe.
        EXPECT_TRUE(AIProbeFloor(6, V3D(60, 50, 0), &out, 0.0f, 5000.0f));
        EXPECT_EQ(V3D(60, 0, 0), out);
        EXPECT_EQ(6u, Masks().size());
        EXPECT_TRUE(AIProbeFloor(2, V3D(60, 50, 0), &out, 0.0f, 5000.0f));
        EXPECT_TRUE(AIProbeFloor(6, V3D(60, 50, 0), &out, 0.0f, 4000.0f));
        EXPECT_EQ(8u, Masks().size());
    }
    SetWorldLine3DTestHook(&RaisedFloor);
    V3D out;
    EXPECT_TRUE(AIProbeFloor(6, V3D(60, 50, 0), &out, 0.0f, 5000.0f));
    EXPECT_EQ(V3D(60, 40, 0), out);
}

} // namespace
