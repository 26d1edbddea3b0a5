// The 3D graph's queries over a level of boxes: the offset segments of the
// visibility and passability tests, the adjacency search's bounds, the
// indoor and outdoor settings, the oriented walk and the read-only version.
#include "NavGraphWorld.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <string>

namespace {

// Checks the graph's spatial queries against small worlds of boxes that each test builds for
// itself. A test lays points and links into a LaidGraph, or calls the static segment queries
// directly, and compares the answers with numbers worked out from the geometry. The level kind is
// a global flag that a graph picks up when it is built, so it has to be set before the graph
// exists. Messages on the AI debug channel are gathered into a shared list, through which tests
// can check a warning as well as the result it came with.
int g_outdoor = 0;
// Registered with the address of the flag, so a test switches the level kind by assigning
// g_outdoor.
cIGvar g_outdoorGvar("IsMapOutDoor", &g_outdoor, GV_COMMAND, "Test level is outdoors.\n");

// The sink is a plain function and is installed with a null context, so its lines have to live in
// something reachable without an object. The list therefore outlasts each test and SetUp must
// empty it.
std::vector<std::string>& Reports() {
    static std::vector<std::string> lines;
    return lines;
}

// Lines of other channels are dropped, so the counts from Reported cover AI messages only.
void Sink(DebugChannel channel, const char* text, void*) {
    if (channel == DEBUG_CH_AI)
        Reports().push_back(text);
}

class NodesWorldTest : public NavWorldTest {
protected:
    void SetUp() override {
        NavWorldTest::SetUp();
        g_outdoor = 0;
        Reports().clear();
        // Installed after the list is cleared, so nothing reported by the base set-up is counted.
        SetDebugSink(&Sink, nullptr);
        params.radius = 50.0f;
        // The same mask that SettingsFollowTheLevelKind expects a graph to use for building.
        params.mask = 1354;
    }
    void TearDown() override {
        // The sink and the flag are global state, so both are put back before the base class tears
        // down its world.
        SetDebugSink(nullptr, nullptr);
        g_outdoor = 0;
        NavWorldTest::TearDown();
    }
    // Counts lines, not occurrences: a line that holds the text twice still adds one. Matching a
    // part of the line keeps the check independent of any prefix around the message.
    int Reported(const char* text) const {
        int n = 0;
        for (const std::string& line : Reports())
            n += line.find(text) != std::string::npos;
        return n;
    }
    PathQueryParams params;
};

// With a radius of 50 the sideways offset runs at z = 50, inside the pillar that starts at z = 45.
// The downward offset runs at y = 450, under the rail's top at 460, while the centre line at y =
// 500 clears both. Leaving out the downward offset makes the same rail passable, so the other
// offsets must miss it.
TEST_F(NodesWorldTest, OffsetSegmentsSeeWhatTheCentreLineMisses) {
    const V3D from(0, 500, 0), to(1000, 500, 0);
    struct Case {
        const char* what;
        WorldBox box;
        bool noDown;
        bool visible;
    } cases[] = {
        {"open space", {V3D(0, 0, 0), V3D(0, 0, 0)}, false, true},
        // Near face 0.9 r beside the line, reaching past r.
        {"pillar beside", {V3D(400, 0, 45), V3D(450, 1000, 200)}, false, false},
        // Top 0.8 r below the line.
        {"rail below", {V3D(300, 0, -5), V3D(700, 460, 5)}, false, false},
        {"rail below, no down", {V3D(300, 0, -5), V3D(700, 460, 5)}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldBoxes().clear();
        // A box whose top is at zero stands for no box at all, which keeps the open case in the
        // same table.
        if (c.box.max.y > 0.0f)
            Box(c.box.min, c.box.max);
        EXPECT_FALSE(FirstHit(from, to, 0.0f, nullptr)); // the bare segment is clear
        EXPECT_EQ(CNodesWorld::ArePointsVisible(from, to, params, nullptr, c.noDown), c.visible);
    }
}

// The first call passes a list but leaves the display variable alone, and the list must stay
// empty. The second call also drops the downward offset, hence eight segments instead of nine.
TEST_F(NodesWorldTest, ClearSegmentsAreRecordedOnlyWhileShown) {
    GraphSegmentList recorded;
    EXPECT_TRUE(CNodesWorld::ArePointsVisible(V3D(0, 0, 0), V3D(100, 0, 0), params, &recorded, false));
    EXPECT_TRUE(recorded.empty());
    GetNavGraphVars().ShowTestCanGoAI = 1;
    EXPECT_TRUE(CNodesWorld::ArePointsVisible(V3D(0, 0, 0), V3D(100, 0, 0), params, &recorded, true));
    ASSERT_EQ(recorded.size(), 8u); // the centre line and seven offsets without the downward one
    // Entry 1 is the first offset, shifted by one radius along z.
    EXPECT_EQ(recorded[1].from, V3D(0, 0, 50));
}

// Six radii are 300 units here. The pillar at x = 700 blocks full visibility to x = 5000 but not
// passability, whereas the one at x = 200 blocks both.
TEST_F(NodesWorldTest, PassabilityLooksSixRadiiAheadAndSweepsTenUnits) {
    const V3D from(0, 500, 0), to(5000, 500, 0); // 100 r away
    Box(V3D(700, 0, 45), V3D(750, 1000, 200));   // beside the way, 14 r ahead
    EXPECT_FALSE(CNodesWorld::ArePointsVisible(from, to, params, nullptr, false));
    EXPECT_TRUE(CNodesWorld::IsPassable(from, to, params));
    Box(V3D(200, 0, 45), V3D(250, 1000, 200)); // within the first 6 r
    EXPECT_FALSE(CNodesWorld::IsPassable(from, to, params));
    WorldBoxes().clear();
    // The box spans y 540 to 545, under the upward offset at 550 and above the centre line at 500.
    // Its near face is at x = 55: a reach of 50 ends short of it at the start and passes it after
    // ten units of movement.
    Box(V3D(55, 540, -10), V3D(58, 545, 10)); // between the offsets: only the short sweep touches it
    EXPECT_FALSE(CNodesWorld::IsPassable(from, to, params));
    // Comparisons with NaN are false, so a hit test could find nothing and report a clear way. A
    // non-finite start or end has to give a refusal instead.
    const float nan = std::nanf("");
    EXPECT_FALSE(CNodesWorld::IsPassable(V3D(nan, 0, 0), to, params));
    EXPECT_FALSE(CNodesWorld::ArePointsVisible(from, V3D(0, nan, 0), params, nullptr, false));
}

// The way runs along +x and turns towards +z at b. The box lies past b in x and on the negative z
// side, so it is outside the bend. The geometry is the same in both calls and only the side
// argument changes the answer.
TEST_F(NodesWorldTest, CornerTestUsesTheSideItIsGiven) {
    const V3D a(0, 500, 0), b(1000, 500, 0), c(1000, 500, 1000);
    Box(V3D(1010, 0, -40), V3D(1040, 1000, -10)); // at the corner's outer side
    EXPECT_TRUE(CNodesWorld::CanTurnCorner(a, b, c, params, 1, nullptr));
    EXPECT_FALSE(CNodesWorld::CanTurnCorner(a, b, c, params, 0, nullptr));
}

TEST_F(NodesWorldTest, SettingsFollowTheLevelKind) {
    struct Case {
        int outdoor;
        float cell, limit, radius, reach;
    } cases[] = {{0, 750.0f, 10000.0f, 131.0f, 3001.0f}, {1, 12500.0f, 200000.0f, 751.0f, 25000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outdoor);
        g_outdoor = c.outdoor;
        // Cleared before the graph is built, so the value checked below must have been written for
        // this level kind and not left by the previous case.
        GetNavGraphVars().DistNextPosGoTarget3DAI = 0.0f;
        // Built inside the loop, after the flag is set, because the settings belong to the kind of
        // level in force at construction.
        LaidGraph<CNodesWorld> graph;
        EXPECT_EQ(graph.GetGridCellSize(), c.cell);
        EXPECT_EQ(graph.GetSettings().adjacencyLimit, c.limit);
        EXPECT_EQ(graph.GetBuildRadius(), c.radius);
        EXPECT_EQ(graph.GetBuildMask(), 1354);
        EXPECT_EQ(GetNavGraphVars().DistNextPosGoTarget3DAI, c.radius);
        // HasPathPoints reaches just so far.
        graph.Lay({{V3D(0, 0, c.reach - 2.0f)}}, V3D(-100, -100, -100), V3D(30000, 100, 30000));
        EXPECT_TRUE(graph.HasPathPoints(V3D(0, 0, 0), params, ADJ_SEGMENT));
        graph.Lay({{V3D(0, 0, c.reach + 1.0f)}}, V3D(-100, -100, -100), V3D(30000, 100, 30000));
        EXPECT_FALSE(graph.HasPathPoints(V3D(0, 0, 0), params, ADJ_SEGMENT));
    }
}

// The points stand at x = 500, 1000 and so on up to 6000, so the expected counts can be read off
// the distance limits.
TEST_F(NodesWorldTest, AdjacencyBoundsAndSoftLimit) {
    LaidGraph<CNodesWorld> graph;
    std::vector<V3D> line;
    for (int i = 1; i <= 12; ++i)
        line.push_back(V3D(float(i) * 500.0f, 0, 0));
    graph.Lay({line}, V3D(-100, -100, -100), V3D(8000, 100, 100));
    PointVis* out[20];
    int count = 0;
    // Without soft limit nothing beyond distMax.
    graph.GetPointsVisPointAdyacent(V3D(0, 0, 0), out, 20, &count, params, 0.0f, 2600.0f, false, ADJ_SEGMENT, false);
    // A limit of 2600 admits 500, 1000, 1500, 2000 and 2500.
    ASSERT_EQ(count, 5);
    for (int i = 0; i < count; ++i)
        EXPECT_LT(out[i]->position.x, 2600.0f);
    // With it the points found stop the search at the first shell past distMax.
    graph.GetPointsVisPointAdyacent(V3D(0, 0, 0), out, 20, &count, params, 0.0f, 1000.0f, true, ADJ_SEGMENT, false);
    // Only the point at 500 lies strictly inside 1000, so a second one shows that the soft limit
    // let the search go further. Staying under twelve shows that it still stopped early.
    EXPECT_GE(count, 2);
    EXPECT_LT(count, 12);
    // Inverted bounds are reported and the search still runs.
    graph.GetPointsVisPointAdyacent(V3D(0, 0, 0), out, 20, &count, params, 500.0f, 400.0f, true, ADJ_SEGMENT, false);
    // The text is compared letter for letter, including its spelling and the six decimals of each
    // number.
    EXPECT_EQ(Reported("!(distMin <= distMax): DistMin: 500.000000 DitsMax: 400.000000"), 1);
    EXPECT_GT(count, 0);
    // A point outside the grid finds nothing; neither does a non-finite one.
    EXPECT_EQ(graph.GetPointsVisPointAdyacent(V3D(0, 5000, 0), out, 20, &count, params, 0, 3000, false, 2, false), 0);
    // The grid keeps the position it turned down; y = 5000 is far above the upper bound of 100.
    EXPECT_EQ(graph.GetGrid()->GetLastOutside(), V3D(0, 5000, 0));
    EXPECT_EQ(graph.GetPointsVisPointAdyacent(V3D(std::nanf(""), 0, 0), out, 20, &count, params, 0, 3000, false, 2,
                                              false),
              0);
    // The capacity is never passed.
    graph.GetPointsVisPointAdyacent(V3D(0, 0, 0), out, 3, &count, params, 0.0f, 9000.0f, false, ADJ_SEGMENT, false);
    // All twelve points are within 9000 and the array has room for twenty, so only the capacity of
    // 3 that was passed in can end the list.
    EXPECT_EQ(count, 3);
}

TEST_F(NodesWorldTest, OrientedWalkIsCappedAndTurnsBackAtADeadEnd) {
    LaidGraph<CNodesWorld> graph;
    // A straight line of 30 points along +x.
    std::vector<V3D> line;
    for (int i = 0; i < 30; ++i)
        line.push_back(V3D(float(i) * 300.0f, 0, 0));
    graph.Lay({line}, V3D(-1000, -100, -100), V3D(10000, 100, 100));
    // Joins each point to its successor, which leaves the two end points with a single link.
    for (int i = 0; i + 1 < 30; ++i)
        graph.Link(i, i + 1);
    PathList path;
    PointVis* node = nullptr;
    // The node pointer goes both ways: it names the starting point on entry and holds the last
    // point reached on return.
    node = graph.At(0);
    ASSERT_TRUE(graph.GetPathOrient(&path, 25, V3D(1, 0, 0), V3D(-10, 0, 0), true, &node, params, false));
    EXPECT_EQ(Reported("DepthPath: 25 MAX_POINTS_PATH: 20"), 1);
    // A depth of 25 is cut to 20, and the start counts as one of them, so the walk covers points 0
    // to 19.
    ASSERT_EQ(path.size(), 20u);
    EXPECT_EQ(path.back().point, graph.At(0)); // the first point is last
    EXPECT_EQ(path.front().point, graph.At(19));
    EXPECT_EQ(node, graph.At(19));
    // Walking into the far end: its single link leads back.
    node = graph.At(27);
    ASSERT_TRUE(graph.GetPathOrient(&path, 4, V3D(1, 0, 0), V3D(8110, 0, 0), true, &node, params, false));
    std::vector<PointVis*> order;
    for (const PathPoint& p : path)
        order.push_back(p.point);
    // The list runs from the end of the walk to its start. Read backwards it is 27, 28, 29, 28:
    // the direction picks 28 over 26, and at 29 the only way on is back.
    EXPECT_EQ(order, (std::vector<PointVis*>{graph.At(28), graph.At(29), graph.At(28), graph.At(27)}));
}

// Flattening a purely vertical direction would leave a zero vector, so that one is returned
// unchanged. Otherwise y becomes zero and the rest is not rescaled: 0.2 stays 0.2.
TEST_F(NodesWorldTest, WalkDirectionKeepsItsHeightOnlyWhenVertical) {
    EXPECT_EQ(FlattenWalkDirection(V3D(0, 1, 0)), V3D(0, 1, 0));
    EXPECT_EQ(FlattenWalkDirection(V3D(0.2f, 1, 0)), V3D(0.2f, 0, 0));
}

TEST_F(NodesWorldTest, LastVersionIsReadOnly) {
    LaidGraph<CNodesWorld> graph;
    double value = 0.0;
    EXPECT_TRUE(graph.AccessFloat("LastVersion", &value, false));
    EXPECT_EQ(value, 6.0);
    value = 7.0;
    EXPECT_FALSE(graph.AccessFloat("LastVersion", &value, true));
    // Overwritten before the last read, so the 6 must come from the graph and not from the
    // variable.
    value = 0.0;
    graph.AccessFloat("LastVersion", &value, false);
    EXPECT_EQ(value, 6.0);
}

TEST_F(NodesWorldTest, TypeEntriesAreFoundInTableOrder) {
    LaidGraph<CNodesWorld> graph;
    GraphCharType a, b;
    a.name = "Orc";
    a.radius = 70.0f;
    b.name = "Orc";
    b.radius = 90.0f;
    // Both entries have the same name, and the one in the lower slot must win.
    graph.Slot(3).types.push_back(a);
    graph.Slot(7).types.push_back(b);
    GraphCharType found;
    ASSERT_TRUE(graph.FindEntityTypeEntry("Orc", &found));
    EXPECT_EQ(found.radius, 70.0f);
    EXPECT_FALSE(graph.FindEntityTypeEntry("Bat", &found));
    EXPECT_FALSE(graph.FindEntityTypeEntry(nullptr, &found));
}

TEST_F(NodesWorldTest, ShellSearchFindsEachPointInRangeOnce) {
    LaidGraph<CNodesWorld> graph;
    std::vector<V3D> points;
    // A fixed seed keeps the points repeatable, and unsigned arithmetic wraps without undefined
    // behaviour. Each value is 0 to 9999, which after the shift and scaling fits the bounds given
    // to Lay.
    unsigned seed = 7;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 10000u);
    };
    for (int i = 0; i < 400; ++i)
        points.push_back(V3D(next() - 5000.0f, (next() - 5000.0f) * 0.2f, next() - 5000.0f));
    graph.Lay({points}, V3D(-5000, -1000, -5000), V3D(5000, 1000, 5000));
    struct Case {
        V3D at;
        float distMin, distMax;
    } cases[] = {{V3D(0, 0, 0), 0.0f, 2500.0f}, {V3D(-4900, 900, 4900), 1000.0f, 6000.0f},
                 {V3D(1234, -10, -777), 600.0f, 2100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distMax);
        // Larger than the 400 points, so capacity cannot hide a missing or repeated one.
        std::vector<PointVis*> out(500);
        int count = 0;
        graph.GetPointsVisPointAdyacent(c.at, out.data(), 500, &count, params, c.distMin, c.distMax, false, 5, false);
        std::vector<PointVis*> found(out.begin(), out.begin() + count), expected;
        for (int i = 0; i < 400; ++i) {
            const float d = (graph.At(i)->position - c.at).LengthSq();
            // The brute-force answer leaves out both bounds, and compares squares to avoid a root.
            if (d > c.distMin * c.distMin && d < c.distMax * c.distMax)
                expected.push_back(graph.At(i));
        }
        // The search promises no order, so both lists are sorted. A point reported twice would
        // still be there after sorting and make them differ.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

} // namespace
