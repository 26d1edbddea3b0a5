// Ballistic flights, ground-plane segments, hulls and face tests.
#include "AI/Generic/AIObject/AIGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kPi = 3.14159265f;

void ExpectNear(const V3D& expected, const V3D& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
    EXPECT_NEAR(expected.z, actual.z, 1e-3f);
}

TEST(AIBodies, GapsBetweenTwoCylinders) {
    // Radius 20 each, so the radii add up to 40, and each body spans heights 0 to 100 above its
    // position.
    const AIBody a = {20, 100, 0}, b = {20, 100, 0};
    struct Case {
        const char* name;
        V3D p2;
        // The radii come off vertical gaps too: 200 up leaves 100 between the spans, less 40 is
        // 60. While the spans overlap in height, only the ground distance counts: 100 - 40 = 60.
        // For "below and aside" the ground distance is 50 and the height between is 40, so the
        // distance is sqrt(4100) - 40, about 24, the horizontal gap 10 and the vertical gap 40 -
        // 40 = 0. The separate gaps stop at 0, but the distance of bodies above one another may go
        // negative: 10 - 40 = -30.
        float distance, horizontal, vertical;
    } cases[] = {
        {"side by side, 30 apart, radii 40", V3D(30, 0, 0), 0.0f, 0.0f, 0.0f},
        {"side by side, 100 apart", V3D(0, 50, 100), 60.0f, 60.0f, 0.0f},
        // Wholly above, closer than the radii: negative.
        {"above, touching", V3D(0, 110, 0), -30.0f, 0.0f, 0.0f},
        {"above, far", V3D(0, 200, 0), 60.0f, 0.0f, 60.0f},
        {"below, far", V3D(0, -200, 0), 60.0f, 0.0f, 60.0f},
        {"below and aside", V3D(30, -140, 40), std::sqrt(30.0f * 30 + 40 * 40 + 40 * 40) - 40.0f, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.distance, AIBodyDistanceAt(a, b, V3D(0, 0, 0), c.p2), 1e-3f);
        EXPECT_NEAR(c.horizontal, AIBodyHorizontalGap(a, b, V3D(0, 0, 0), c.p2), 1e-3f);
        EXPECT_NEAR(c.vertical, AIBodyVerticalGap(a, b, V3D(0, 0, 0), c.p2), 1e-3f);
    }
    EXPECT_EQ(100.0f, AIBodyMaxExtent(a));
    // The largest value is the last one here, so an answer that looked at the first two alone
    // would fail.
    EXPECT_EQ(70.0f, AIBodyMaxExtent({10, 30, 70}));
}

TEST(AIBallistics, VelocityAndTimeOfAWorkedFlight) {
    V3D v;
    float t = -1.0f;
    // 500 units at 0.002 s a unit: one second, 490.5 up to cancel half of gravity.
    ComputeBallisticVelocity(V3D(0, 0, 0), V3D(300, 0, 400), 0.002f, &v, &t);
    EXPECT_FLOAT_EQ(1.0f, t);
    ExpectNear(V3D(300, 490.5f, 400), v);
    // A target 100 lower: the way is sqrt(100² + 200²) = 223.6 units, so t is about 2.236 s and t²
    // is 5. Gravity takes 5 * 490.5 = 2452.5 units of height, of which 100 are wanted, leaving
    // 2352.5 / 2.236, about 1052, as the upward speed.
    ComputeBallisticVelocity(V3D(0, 100, 0), V3D(0, 0, 200), 0.01f, &v, &t);
    EXPECT_NEAR(std::sqrt(50000.0f) * 0.01f, t, 1e-4f);
    EXPECT_NEAR((t * t * 490.5f - 100.0f) / t, v.y, 1e-3f);
    EXPECT_NEAR(200.0f / t, v.z, 1e-3f);
}

// The time is distance times factor. It comes to 0 through a zero factor or a zero distance; an
// infinite distance is answered in the same way.
TEST(AIBallistics, AFlightOfNoTimeHasNoVelocity) {
    struct Case {
        V3D from, to;
        float factor;
    } cases[] = {
        {V3D(0, 0, 0), V3D(100, 0, 0), 0.0f},
        {V3D(5, 5, 5), V3D(5, 5, 5), 0.01f},
        {V3D(0, 0, 0), V3D(std::numeric_limits<float>::infinity(), 0, 0), 0.01f},
    };
    for (const Case& c : cases) {
        // Both outputs start at 1, so the zeros below must have been written by the call.
        V3D v(1, 1, 1);
        float t = 1.0f;
        ComputeBallisticVelocity(c.from, c.to, c.factor, &v, &t);
        EXPECT_EQ(0.0f, t);
        EXPECT_EQ(V3D(0, 0, 0), v);
    }
}

TEST(AIBallistics, PathLengthGoesOverTheApexOnlyWhenItLiesBeforeTheTarget) {
    // Apex after half a second at (150, 122.625, 200).
    const float leg = std::sqrt(150.0f * 150.0f + 122.625f * 122.625f + 200.0f * 200.0f);
    // Each leg is about 278.5 units, so the path is about 556.9 against 500 straight. The two legs
    // are chords to and from the apex, not the length of the curve itself.
    EXPECT_NEAR(2.0f * leg, AIBallisticPathLength(V3D(0, 0, 0), V3D(300, 0, 400), V3D(300, 490.5f, 400)), 0.05f);
    // The apex lies beyond a near target: the straight way.
    EXPECT_FLOAT_EQ(5.0f, AIBallisticPathLength(V3D(0, 0, 0), V3D(5, 0, 0), V3D(10, 2000, 0)));
    // With no upward speed there is no apex ahead, so the length is again the straight one.
    EXPECT_FLOAT_EQ(100.0f, AIBallisticPathLength(V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 0)));
}

// Stands in for the level during a jump test: it records each piece and each floor point it is
// asked about, in order, and answers from wallX alone.
struct JumpLog {
    std::vector<std::pair<V3D, V3D>> pieces;
    std::vector<V3D> floors;
    float wallX = 1e9f; // pieces reaching past it are blocked
    bool Visible(const V3D& a, const V3D& b) {
        pieces.push_back({a, b});
        // Looks at the end of the piece only, so a piece that ends exactly at wallX is blocked.
        return b.x < wallX;
    }
    bool Clear(const V3D& p) {
        floors.push_back(p);
        // The floor never stops a jump here, so a refusal comes from the speed or from wallX.
        return true;
    }
    bool Jump(const V3D& to, float speed, float testDistance) {
        // The callbacks capture `this`, so the log must outlive the call; AIJumpArcClear is handed
        // them for this one jump.
        return AIJumpArcClear(
            V3D(0, 0, 0), to, speed, 981.0f, testDistance, [this](const V3D& a, const V3D& b) { return Visible(a, b); },
            [this](const V3D& p) { return Clear(p); });
    }
};

TEST(AIJump, TheArcIsWalkedPieceByPieceAndEndsAtTheDestination) {
    JumpLog log;
    ASSERT_TRUE(log.Jump(V3D(1000, 0, 0), 1000.0f, 200.0f));
    // A way of 1000 in steps of 200 needs at least 5 pieces, and the arc is longer than the
    // straight way. Stopping here also keeps front(), back() and floors[0] below valid.
    ASSERT_GE(log.pieces.size(), 5u);
    // The end of each piece is checked for floor except the last, which is the destination itself.
    EXPECT_EQ(log.floors.size() + 1, log.pieces.size());
    EXPECT_EQ(V3D(0, 0, 0), log.pieces.front().first);
    EXPECT_EQ(V3D(1000, 0, 0), log.pieces.back().second);
    // Each piece starts exactly where the one before ended, so no part of the arc goes untested.
    for (size_t i = 1; i < log.pieces.size(); ++i)
        EXPECT_EQ(log.pieces[i - 1].second, log.pieces[i].first);
    // Points between lie above the straight way.
    EXPECT_GT(log.floors[0].y, 0.0f);

    JumpLog blocked;
    // The same jump as above, which was clear; now the first piece that reaches x = 500 ends it.
    blocked.wallX = 500.0f;
    EXPECT_FALSE(blocked.Jump(V3D(1000, 0, 0), 1000.0f, 200.0f));
}

TEST(AIJump, SpeedsAndStepsThatCannotWalkTheArc) {
    struct Case {
        const char* name;
        float speed, testDistance;
        bool answer;
        // An upper limit rather than an exact count, except where it is 0 or 1. At 1e-3 the 1000
        // units would take a million seconds, so the limit on tests ends the walk, and the jump
        // still counts as clear.
        size_t pieces;
    } cases[] = {
        {"speed 0", 0.0f, 200.0f, false, 0},
        {"negative speed", -5.0f, 200.0f, false, 0},
        // A step that is not positive tests the straight way once.
        {"test distance 0", 1000.0f, 0.0f, true, 1},
        {"negative test distance", 1000.0f, -200.0f, true, 1},
        // A crawl through a huge arc is tested a bounded number of times.
        {"tiny speed", 1e-3f, 200.0f, true, AI_JUMP_MAX_TESTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JumpLog log;
        EXPECT_EQ(c.answer, log.Jump(V3D(1000, 0, 0), c.speed, c.testDistance));
        EXPECT_LE(log.pieces.size(), c.pieces);
        if (c.pieces == 1) {
            EXPECT_EQ(1u, log.pieces.size());
        }
    }
}

TEST(AISegments, IntersectionOnTheGroundPlane) {
    struct Case {
        const char* name;
        AISegment s1, s2;
        // 0 for no meeting, 1 for a single point in out, 2 for a shared stretch from out to out2.
        int answer;
        // Heights come from s1: "cross" meets halfway along it, so y is 5 although s2 lies at 0. A
        // crossing at the start of either segment doesn't count while one at the end of s1 does,
        // so a line through the corner of a chain is counted once. Segments on one line follow
        // another rule: "touch" meets at the start of s2 and still counts. "overlap" runs from the
        // later start, 5, to the earlier end, 10.
        V3D out, out2;
    } cases[] = {
        {"cross", {V3D(-5, 0, 0), V3D(5, 10, 0)}, {V3D(0, 0, -5), V3D(0, 0, 5)}, 1, V3D(0, 5, 0), V3D()},
        {"at s1 start", {V3D(0, 0, 0), V3D(10, 0, 0)}, {V3D(0, 0, -5), V3D(0, 0, 5)}, 0, V3D(), V3D()},
        {"at s1 end", {V3D(-10, 0, 0), V3D(0, 0, 0)}, {V3D(0, 0, -5), V3D(0, 0, 5)}, 1, V3D(0, 0, 0), V3D()},
        {"at s2 start", {V3D(-5, 0, 0), V3D(5, 0, 0)}, {V3D(0, 0, 0), V3D(0, 0, 5)}, 0, V3D(), V3D()},
        {"miss", {V3D(0, 0, 0), V3D(1, 0, 0)}, {V3D(5, 0, -5), V3D(5, 0, 5)}, 0, V3D(), V3D()},
        {"parallel", {V3D(0, 0, 0), V3D(10, 0, 0)}, {V3D(0, 0, 1), V3D(10, 0, 1)}, 0, V3D(), V3D()},
        {"overlap", {V3D(0, 0, 0), V3D(10, 0, 0)}, {V3D(5, 0, 0), V3D(20, 0, 0)}, 2, V3D(5, 0, 0), V3D(10, 0, 0)},
        {"inside", {V3D(0, 0, 0), V3D(0, 0, 10)}, {V3D(0, 0, -5), V3D(0, 0, 20)}, 2, V3D(0, 0, 0), V3D(0, 0, 10)},
        {"touch", {V3D(0, 0, 0), V3D(5, 0, 0)}, {V3D(5, 0, 0), V3D(10, 0, 0)}, 1, V3D(5, 0, 0), V3D()},
        {"apart", {V3D(0, 0, 0), V3D(1, 0, 0)}, {V3D(5, 0, 0), V3D(10, 0, 0)}, 0, V3D(), V3D()},
        {"s2 point on s1", {V3D(0, 0, 0), V3D(10, 0, 0)}, {V3D(4, 0, 0), V3D(4, 0, 0)}, 1, V3D(4, 0, 0), V3D()},
        {"s2 point beyond", {V3D(0, 0, 0), V3D(10, 0, 0)}, {V3D(12, 0, 0), V3D(12, 0, 0)}, 0, V3D(), V3D()},
        {"s2 point along z", {V3D(0, 0, 0), V3D(0, 0, 10)}, {V3D(0, 0, 4), V3D(0, 0, 4)}, 1, V3D(0, 0, 4), V3D()},
        {"s1 point on s2", {V3D(3, 0, 0), V3D(3, 0, 0)}, {V3D(0, 0, 0), V3D(10, 0, 0)}, 1, V3D(3, 0, 0), V3D()},
        {"equal points", {V3D(1, 0, 1), V3D(1, 0, 1)}, {V3D(1, 0, 1), V3D(1, 0, 1)}, 1, V3D(1, 0, 1), V3D()},
        {"other points", {V3D(1, 0, 1), V3D(1, 0, 1)}, {V3D(2, 0, 2), V3D(2, 0, 2)}, 0, V3D(), V3D()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V3D out, out2;
        ASSERT_EQ(c.answer, AISegmentIntersectXZ(c.s1, c.s2, &out, &out2));
        // The outputs are compared only as far as the answer says they were filled.
        if (c.answer > 0)
            ExpectNear(c.out, out);
        if (c.answer > 1)
            ExpectNear(c.out2, out2);
    }
}

TEST(AISegments, EqualInEitherOrder) {
    const AISegment a = {V3D(1, 2, 3), V3D(4, 5, 6)};
    EXPECT_TRUE(AISegmentsEqual(a, {V3D(4, 5, 6), V3D(1, 2, 3)}));
    EXPECT_TRUE(AISegmentsEqual(a, a));
    // One end matches and the other differs in z alone, so a single equal end is not enough.
    EXPECT_FALSE(AISegmentsEqual(a, {V3D(1, 2, 3), V3D(4, 5, 7)}));
}

TEST(AIHull, SquareSidesOnceWithSkipAndTwiceWithout) {
    const std::vector<V3D> square = {V3D(0, 0, 0), V3D(10, 0, 0), V3D(10, 0, 10), V3D(0, 0, 10)};
    std::vector<AISegment> once, twice;
    AIConvexHullEdgesXZ(square, &once, true);
    AIConvexHullEdgesXZ(square, &twice, false);
    EXPECT_EQ(4u, once.size());
    EXPECT_EQ(8u, twice.size());
    std::vector<V3D> withCentre = square;
    // The diagonals are x = z and x + z = 10; here 3 is not 4 and the sum is 7, so the point lies
    // on neither, nor on a side.
    withCentre.push_back(V3D(3, 0, 4)); // on no corner-to-corner line
    std::vector<AISegment> hull;
    AIConvexHullEdgesXZ(withCentre, &hull, true);
    ASSERT_EQ(4u, hull.size());
    for (const AISegment& s : hull) {
        EXPECT_NE(V3D(3, 0, 4), s.start);
        EXPECT_NE(V3D(3, 0, 4), s.end);
    }

    EXPECT_TRUE(AIIsPointInsideEdges(V3D(5, 0, 5), hull));
    EXPECT_TRUE(AIIsPointInsideEdges(V3D(1, 0, 9), hull));
    EXPECT_FALSE(AIIsPointInsideEdges(V3D(20, 0, 5), hull));
    EXPECT_FALSE(AIIsPointInsideEdges(V3D(5, 0, -3), hull));
    EXPECT_FALSE(AIIsPointInsideEdges(V3D(std::nanf(""), 0, 5), hull));
    // Without edges nothing can reject a point, so a caller that wants an empty hull to contain
    // nothing has to check for that first.
    EXPECT_TRUE(AIIsPointInsideEdges(V3D(99, 0, 99), {}));
}

TEST(AIFaces, PointInsideFacesWhileTheSideNeverFlips) {
    // Each face is a normal followed by a point on it. The side is the sign of normal · (point -
    // face point): the origin gives -10 for all four. For (20, 0, 0) the first face gives +10 and
    // the second -30, so the side flips and the point is outside. The normals have no y, so height
    // plays no part and y = 50 passes.
    const std::vector<AIFace> box = {
        {V3D(1, 0, 0), V3D(10, 0, 0)},
        {V3D(-1, 0, 0), V3D(-10, 0, 0)},
        {V3D(0, 0, 1), V3D(0, 0, 10)},
        {V3D(0, 0, -1), V3D(0, 0, -10)},
    };
    struct Case {
        V3D point;
        bool inside;
    } cases[] = {
        {V3D(0, 0, 0), true},
        {V3D(9, 50, -9), true},
        {V3D(20, 0, 0), false},
        {V3D(0, 0, -11), false},
        {V3D(10, 0, 0), true}, // on a face: 0 flips nothing
        {V3D(0, 0, std::numeric_limits<float>::infinity()), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, PointInsideFaces(c.point, box)) << c.point.x << "," << c.point.z;
    // With no faces the side can't flip, so any point counts as inside.
    EXPECT_TRUE(PointInsideFaces(V3D(1000, 0, 0), {}));
}

TEST(AIAngles, AngleBetweenDirections) {
    // Lengths 2 and 5 must not matter, only the directions.
    EXPECT_NEAR(0.0f, AngleBetweenV3D(V3D(2, 0, 0), V3D(5, 0, 0)), 1e-3f);
    EXPECT_NEAR(kPi / 2, AngleBetweenV3D(V3D(1, 0, 0), V3D(0, 3, 0)), 1e-5f);
    EXPECT_NEAR(kPi, AngleBetweenV3D(V3D(1, 0, 0), V3D(-2, 0, 0)), 1e-5f);
    // A zero vector has no direction; the answer is a right angle, not NaN.
    EXPECT_NEAR(kPi / 2, AngleBetweenV3D(V3D(0, 0, 0), V3D(1, 0, 0)), 1e-5f);
}

} // namespace
