// The floor graph: jump links, the walk queries over a floor of boxes, the
// adjacency reach of HasPathPoints, the capped oriented walk with jump links
// and the debug drawing of points, links and jump arcs.
#include "NavGraphWorld.h"

#include "Engine3d/Render/DebugDraw.h"

#include <map>

namespace {

// The floor slab has its top at y = 0 and ends 5000 out along x and z, so a point at x 6000 or
// 7000 has nothing below it. The body t is set up anew for each test, which lets a test change it,
// as the reach test does with sphereHeight.
class NodesWorld2DTest : public NavWorldTest {
protected:
    void SetUp() override {
        NavWorldTest::SetUp();
        Box(V3D(-5000, -100, -5000), V3D(5000, 0, 5000)); // the floor
        t.radius = 30.0f;
        t.probeRadius = 10.0f;
        t.mask = 1;
        t.rootHeight = 100.0f;
        t.sphereHeight = 50.0f;
    }
    PathQueryParams t;
};

TEST_F(NodesWorld2DTest, JumpLinksNeedTheCapabilityAndALongEnoughArc) {
    const V3D a(0, 0, 0), b(1000, 0, 0);
    // k 0.0015 over 1000 units: 1.5 s of flight, an arc of about 1142 units.
    struct Case {
        float k;
        JumpCapability jump;
        bool usable;
    } cases[] = {{0.0015f, {0, 100000.0f}, false}, {0.0015f, {1, 1100.0f}, false}, {0.0015f, {1, 1200.0f}, true},
                 {0.0f, {0, 0.0f}, true},           {-1.0f, {0, 0.0f}, true}};
    // The arc of about 1142 lies between the reaches 1100 and 1200, so those two cases differ by
    // arc length alone. A large reach does not help while canJump is 0. A link value of 0 or below
    // counts as a walk link and needs no capability.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(CNodesWorld2D::CanUseJumpLink(c.k, c.jump, a, b), c.usable);
    }
    EXPECT_NEAR(JumpArcLength(a, b, JumpLaunchVelocity(a, b, 0.0015f)), 1142.0f, 1.0f);
}

TEST_F(NodesWorld2DTest, WalkQueriesOverTheFloor) {
    struct Case {
        const char* what;
        V3D from, to;
        bool walk;
    } cases[] = {
        {"same horizontal position", V3D(0, 200, 0), V3D(0, 400, 0), true},
        {"open floor", V3D(0, 200, 0), V3D(800, 200, 0), true},
        {"no floor under the goal", V3D(0, 200, 0), V3D(6000, 200, 0), false},
        {"wall between", V3D(0, 200, 1000), V3D(800, 200, 1000), false},
        {"not finite", V3D(std::nanf(""), 0, 0), V3D(800, 200, 0), false},
    };
    // The wall covers z 900 to 1100, so it stops the walk along z = 1000 and leaves the one along
    // z = 0 open. It must stand before the loop and the IsPassable checks below.
    Box(V3D(400, 0, 900), V3D(420, 400, 1100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CNodesWorld2D::CanWalkBetween(c.from, c.to, t, nullptr), c.walk);
    }
    EXPECT_TRUE(CNodesWorld2D::IsPassable(V3D(0, 200, 0), V3D(800, 200, 0), t));
    EXPECT_FALSE(CNodesWorld2D::IsPassable(V3D(0, 200, 1000), V3D(800, 200, 1000), t));
    V3D body;
    ASSERT_TRUE(CNodesWorld2D::GetPointPerpFloor(V3D(0, 300, 0), &body, 1000.0f, t));
    // The result is the floor height plus sphereHeight, 0 + 50, whatever height the query starts
    // from: 300 here and 12 in the next query give the same point.
    EXPECT_NEAR(body.y, 50.0f, 0.01f);
    ASSERT_TRUE(CNodesWorld2D::GetPointPerpNearFloor(V3D(0, 12, 0), &body, 1000.0f, t));
    EXPECT_NEAR(body.y, 50.0f, 0.01f);
    EXPECT_FALSE(CNodesWorld2D::GetPointPerpFloor(V3D(7000, 300, 0), &body, 1000.0f, t));
    // The recorded lines of the body sweep.
    GetNavGraphVars().ShowTestCanGoAI = 1;
    GraphSegmentList lines;
    bool degenerate = false;
    EXPECT_TRUE(CNodesWorld2D::IsBodyLinesSweepFree(V3D(0, 50, 0), V3D(1, 0, 0), 300.0f, t, &degenerate, &lines));
    EXPECT_EQ(lines.size(), 7u);
    EXPECT_FALSE(degenerate);
    // A vertical direction has no horizontal part to sweep along. The call still returns true, so
    // a caller has to read the degenerate flag to tell this from a sweep that ran and found the
    // way free.
    EXPECT_TRUE(CNodesWorld2D::IsBodyLinesSweepFree(V3D(0, 50, 0), V3D(0, 1, 0), 300.0f, t, &degenerate, &lines));
    EXPECT_TRUE(degenerate);
}

TEST_F(NodesWorld2DTest, PathPointReachFollowsTheBodyHeight) {
    struct Case {
        float height, reach;
    } cases[] = {{189.22f, 1500.0f}, {900.0f, 1651.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        t.sphereHeight = c.height;
        LaidGraph<CNodesWorld2D> graph;
        // Points 1 short of the reach and 1 past it pin the limit: 1499 and 1501 for the first
        // height, 1650 and 1652 for the second. The second Lay must replace the first point, or
        // the negative check would still find it.
        graph.Lay({{V3D(c.reach - 1.0f, 0, 0)}}, V3D(-3000, -100, -3000), V3D(3000, 100, 3000));
        EXPECT_TRUE(graph.HasPathPoints(V3D(0, 0, 0), t, 5));
        graph.Lay({{V3D(c.reach + 1.0f, 0, 0)}}, V3D(-3000, -100, -3000), V3D(3000, 100, 3000));
        EXPECT_FALSE(graph.HasPathPoints(V3D(0, 0, 0), t, 5));
    }
}

TEST_F(NodesWorld2DTest, OrientedWalkIsCappedAndSkipsJumpsItCannotMake) {
    LaidGraph<CNodesWorld2D> graph;
    std::vector<V3D> line;
    for (int i = 0; i < 30; ++i)
        line.push_back(V3D(float(i) * 300.0f - 4000.0f, 50, 0));
    line.push_back(V3D(-3700, 50, 600)); // 30: a side point off point 1
    graph.Lay({line}, V3D(-5000, -100, -5000), V3D(5000, 200, 5000));
    graph.Link(0, 1);
    // This jump is the sole link between points 0, 1 and 30 and the rest of the line, so a body
    // that cannot jump is confined to those three.
    graph.Link(1, 2, 0.0015f); // a jump on the way ahead
    for (int i = 2; i + 1 < 30; ++i)
        graph.Link(i, i + 1);
    graph.Link(1, 30);
    struct Case {
        JumpCapability jump;
        size_t size;
    } cases[] = {{{1, 5000.0f}, 20u}, {{0, 0.0f}, 20u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.jump.canJump));
        PathList path;
        PointVis* current = graph.At(0);
        // The call passes 25, yet both paths end at 20 entries. For the walker that means repeated
        // points, since it can reach just three.
        ASSERT_TRUE(graph.GetPathOrient(&path, c.jump, 25, V3D(1, 0, 0), V3D(-4050, 50, 0), true, &current, t, false));
        EXPECT_EQ(path.size(), c.size);
        // The path is stored last point first: the start is at the back, and the walk is read from
        // rbegin.
        EXPECT_EQ(path.back().point, graph.At(0));
        for (const PathPoint& p : path)
            EXPECT_TRUE(c.jump.canJump || !(p.linkValue > 0.0f));
        if (c.jump.canJump) {
            auto second = std::next(path.rbegin());
            EXPECT_EQ(second->point, graph.At(1));
            EXPECT_EQ(second->linkValue, 0.0015f); // left by the jump
        } else {
            // Back and forth between the dead ends on this side of the jump.
            for (const PathPoint& p : path)
                EXPECT_TRUE(p.point == graph.At(0) || p.point == graph.At(1) || p.point == graph.At(30));
        }
    }
}

TEST_F(NodesWorld2DTest, DebugDrawingShowsPointsLinksAndJumpArcs) {
    LaidGraph<CNodesWorld2D> graph;
    graph.Lay({{V3D(0, 50, 0), V3D(300, 50, 0), V3D(1300, 50, 0)}}, V3D(-2000, -100, -2000), V3D(2000, 200, 2000));
    static std::map<uint32_t, int> lines;
    // The lambda captures nothing, so the counter it writes to has to be static. Primitives with a
    // vertex count other than 2 are not lines and are skipped.
    SetDebugPrimitiveSink([](const V3D*, int count, uint32_t colour) {
        if (count == 2)
            ++lines[colour];
    });
    const uint32_t white = 0xFFFFFFFFu, green = 0xFF00FF00u;
    // The counts are returned as a copy, so indexing a colour that was not drawn adds a zero to
    // the copy and leaves the shared counter alone.
    auto draw = [&](int mode) {
        lines.clear();
        GetNavGraphVars().ShowNodes2DAI = mode;
        graph.DebugDraw();
        return lines;
    };
    // Counting the white lines before linking keeps the checks below independent of how many lines
    // a point's own marker takes.
    const int bare = draw(1)[white];
    graph.Link(0, 1);
    graph.Link(1, 2, 0.0015f);
    EXPECT_EQ(draw(1)[white], bare + 2); // the walk link from both ends
    EXPECT_EQ(draw(1)[green], 0);
    std::map<uint32_t, int> arcs = draw(11);
    // Points 1 and 2 are 1000 apart at one height, so with k 0.0015 an arc is about 1142 long:
    // some 11 pieces each way, well over 10 in total.
    EXPECT_GT(arcs[green], 10); // pieces of about 100 units along both arcs
    EXPECT_EQ(arcs[white], bare + 2);
    EXPECT_EQ(draw(7)[green], 3); // a line down from each point
    lines.clear();
    GetNavGraphVars() = sNavGraphVars();
    graph.DebugDraw();
    EXPECT_TRUE(lines.empty());
    // The sink outlives the test body, so it is taken out before later drawing can reach this
    // counter.
    SetDebugPrimitiveSink(nullptr);
}

} // namespace
