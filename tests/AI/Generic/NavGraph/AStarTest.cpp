// The A* search: direct paths, the order of the path list, the goal test,
// the group filter, the neighbour cap, tie-breaks, empty graphs, the
// caller's buffer, searches that die with their graph's points, the jump
// links of the floor search and the debug drawing.
#include "NavGraphWorld.h"

#include "AI/Generic/AStar.h"
#include "AI/Generic/LevelAIObjects.h"
#include "Engine3d/Render/DebugDraw.h"

#include <functional>
#include <map>

namespace {

// A search whose sight and node queries a test answers: the mover sees only
// the positions listed, and each adjacency kind returns the nodes listed
// for it, nearest first.
class ScriptedSearch : public CAStarSup {
public:
    explicit ScriptedSearch(CNodesWorldSup* graph) : CAStarSup(graph, 6000.0f) {}

    // Only the end point b counts, and it is compared with ==, so tests list copies of node
    // positions.
    bool CanSee(const V3D& a, const V3D& b) override {
        (void)a;
        for (const V3D& p : seen)
            if (p == b)
                return true;
        return false;
    }
    // One answer for all pairs; true opens the direct path from mover to target.
    bool CanPass(const V3D&, const V3D&) override { return passable; }
    // Runs the base's own NearestQuick, which comes back to this class through Adjacent. The order
    // of the passes is therefore the real one and only the nodes returned are scripted.
    void FindNearestNodeQuick(const V3D& point, PointVis** out, int max, int* count, int* pass) override {
        quickAt = point;
        NearestQuick(point, out, max, count, pass, m_nodeSearchRadius);
    }
    void FindNearestNode(const V3D& point, PointVis** out, int max, int* count, int* pass, int group) override {
        Nearest(point, out, max, count, pass, group, m_nodeSearchRadius, 20);
    }

    std::vector<V3D> seen;
    bool passable = false;
    V3D quickAt;
    // Per point queried (mover or target) and kind, the nodes returned.
    std::map<std::pair<bool, int>, std::vector<PointVis*>> answers;
    // Must be set before a search that queries nodes: Adjacent tells the mover's queries from the
    // target's only by comparing the point with this one, so the two places must differ.
    V3D mover;
    std::vector<int> kindsAsked; // the target's kinds; the mover's from 100

protected:
    // Logs the kind, then copies the scripted nodes until max is reached, so out gets at most max
    // entries. A pair without an entry returns 0, like a pass that finds nothing.
    int Adjacent(const V3D& point, PointVis** out, int max, float, bool, int kind, bool) override {
        kindsAsked.push_back(point == mover ? kind + 100 : kind); // the mover's kinds from 100
        const auto it = answers.find({point == mover, kind});
        int n = 0;
        if (it != answers.end())
            for (PointVis* p : it->second)
                if (n < max)
                    out[n++] = p;
        return n;
    }
    bool LoadTypeEntry(const char*) override { return true; }
};

class AStarTest : public NavWorldTest {
protected:
    // A chain 0-1-2-...-n-1 along x, 100 apart.
    void Chain(LaidGraph<CNodesWorld>* g, int n) {
        std::vector<V3D> points;
        for (int i = 0; i < n; ++i)
            points.push_back(V3D(float(i) * 100.0f, 0, 0));
        g->Lay({points}, V3D(-1000, -100, -100), V3D(10000, 100, 100));
        // Makes n - 1 links, and none for a chain of one point.
        for (int i = 0; i + 1 < n; ++i)
            g->Link(i, i + 1);
    }
    // Reduces a path to its node pointers so that it can be compared in one go; the target's own
    // entry has no node and shows as null.
    static std::vector<const PointVis*> Nodes(const PathList& path) {
        std::vector<const PointVis*> nodes;
        for (const PathPoint& p : path)
            nodes.push_back(p.point);
        return nodes;
    }
    PathQueryParams params;
    // Outputs of FindPath, to be read right after the call that set them.
    bool onGraph = false, found = false;
    int pass = 0;
};

TEST_F(AStarTest, DirectPathsNeedNoNodeQuery) {
    LaidGraph<CNodesWorld> graph;
    Chain(&graph, 3);
    ScriptedSearch search(&graph);
    const V3D m(500, 0, 0), t(-500, 0, 0);
    search.mover = m;
    PathList path;
    // Two ways round the graph: first the target equals the mover while CanPass says no, then the
    // target lies elsewhere and CanPass says yes.
    for (bool passable : {false, true}) {
        search.passable = passable;
        const V3D target = passable ? t : m;
        ASSERT_TRUE(search.FindPath(&path, nullptr, m, target, params, &onGraph, &found, &pass));
        // In the second round path still holds the two entries of the first, so a size of 2 also
        // shows that the search empties the list.
        ASSERT_EQ(path.size(), 2u);
        EXPECT_EQ(path.front().position, target);
        EXPECT_EQ(path.back().position, m);
        EXPECT_TRUE(onGraph && found);
    }
    // The direct test has to come before the node queries, so Adjacent is not reached at all.
    EXPECT_TRUE(search.kindsAsked.empty());
}

TEST_F(AStarTest, PathReadsTargetFirstAndTheNodeTheMoverSeesLast) {
    LaidGraph<CNodesWorld> graph;
    Chain(&graph, 5);
    ScriptedSearch search(&graph);
    // The mover stands beyond node 4 at x = 400 and the target before node 0, so the route has to
    // run along the whole chain.
    const V3D m(450, 0, 0), t(-50, 0, 0);
    search.mover = m;
    // Seeing node 4 is the goal test. The search starts at the target's node 0 and may not stop
    // before it gets there.
    search.seen = {graph.At(4)->position};
    search.answers[{true, ADJ_VISIBLE}] = {graph.At(4)};
    search.answers[{false, ADJ_PASSABLE}] = {graph.At(0)};
    PathList path;
    ASSERT_TRUE(search.FindPath(&path, nullptr, m, t, params, &onGraph, &found, &pass));
    // The list runs from the target towards the mover, so a mover following it reads from the
    // back. Unlike a direct path it has no entry for the mover's own position.
    EXPECT_EQ(Nodes(path), (std::vector<const PointVis*>{nullptr, graph.At(0), graph.At(1), graph.At(2),
                                                           graph.At(3), graph.At(4)}));
    EXPECT_EQ(path.front().position, t);
    EXPECT_EQ(pass, 1);
}

TEST_F(AStarTest, FailuresSetTheirFlags) {
    LaidGraph<CNodesWorld> graph;
    // Graph 0: points 0-2; graph 1 (another group): points 3-5.
    graph.Lay({{V3D(0, 0, 0), V3D(100, 0, 0), V3D(200, 0, 0)}, {V3D(0, 0, 50), V3D(100, 0, 50), V3D(200, 0, 50)}},
              V3D(-1000, -100, -100), V3D(1000, 100, 100));
    // The links stay within each graph, so no route joins points 0-2 to points 3-5.
    graph.Link(0, 1);
    graph.Link(1, 2);
    graph.Link(3, 4);
    graph.Link(4, 5);
    const V3D m(250, 0, 0), t(-50, 0, 50);
    struct Case {
        const char* what;
        std::vector<int> moverNodes; // kind 0
        std::vector<int> targetPass1, targetPass2;
        // onGraph speaks of the mover and found of the target: a mover without a node leaves found
        // true, and a target that can't be reached leaves onGraph true.
        bool onGraph, found;
        bool askedPass2;
    } cases[] = {
        {"mover not on graph", {}, {0}, {}, false, true, false},
        {"target in another group", {2}, {3}, {}, true, false, false},
        // The first node of pass 1 is in another group: no later pass runs.
        {"first of pass 1 in another group", {2}, {3, 0}, {0}, true, false, false},
        {"target nowhere", {2}, {}, {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSearch search(&graph);
        search.mover = m;
        auto nodes = [&](const std::vector<int>& list) {
            std::vector<PointVis*> out;
            for (int i : list)
                out.push_back(graph.At(i));
            return out;
        };
        // The mover's first pass asks for ADJ_VISIBLE, the target's first for ADJ_PASSABLE, and
        // the second pass of either for ADJ_SEGMENT.
        search.answers[{true, ADJ_VISIBLE}] = nodes(c.moverNodes);
        search.answers[{false, ADJ_PASSABLE}] = nodes(c.targetPass1);
        search.answers[{false, ADJ_SEGMENT}] = nodes(c.targetPass2);
        PathList path;
        // A leftover entry: a failed search has to empty the caller's list, not merely leave it
        // alone.
        path.push_back(PathPoint{V3D(), nullptr, 0.0f});
        EXPECT_FALSE(search.FindPath(&path, nullptr, m, t, params, &onGraph, &found, &pass));
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(onGraph, c.onGraph);
        EXPECT_EQ(found, c.found);
        // The mover's kinds are loged from 100 up, so this count finds the target's second pass
        // only.
        const bool askedPass2 = std::count(search.kindsAsked.begin(), search.kindsAsked.end(), int(ADJ_SEGMENT)) > 0;
        EXPECT_EQ(askedPass2, c.askedPass2);
    }
}

TEST_F(AStarTest, MoverNodeFoundInPassTwoEndsTheSearchUnseen) {
    LaidGraph<CNodesWorld> graph;
    Chain(&graph, 4);
    ScriptedSearch search(&graph);
    const V3D m(350, 0, 0), t(-50, 0, 0);
    search.mover = m;
    // The mover's first pass has no entry, so node 3 comes from the second. As seen stays empty,
    // reaching that node has to end the search by itself, or it would run out of nodes and fail.
    search.answers[{true, ADJ_SEGMENT}] = {graph.At(3)};
    search.answers[{false, ADJ_PASSABLE}] = {graph.At(0)};
    PathList path;
    ASSERT_TRUE(search.FindPath(&path, nullptr, m, t, params, &onGraph, &found, &pass));
    EXPECT_EQ(path.back().point, graph.At(3));
    // The target's entry and nodes 0 to 3.
    EXPECT_EQ(path.size(), 5u);
}

TEST_F(AStarTest, OnlyFiftyLinksAreExpandedAndEqualCostsKeepTheFirstParent) {
    LaidGraph<CNodesWorld> graph;
    // Node 0 is the hub with 60 links to a ring of 60 points; 61 and 62 lie
    // beyond two of them at equal distance through 1 and 2.
    std::vector<V3D> points{V3D(0, 0, 0)};
    // Steps of 6 degrees on a circle of radius 100, so the links from the hub are all about
    // equally long.
    for (int i = 0; i < 60; ++i) {
        const float a = float(i) * 6.2831853f / 60.0f;
        points.push_back(V3D(std::cos(a) * 100.0f, 0, std::sin(a) * 100.0f));
    }
    // This is point 61, linked to nothing. As the mover's only node it can't be reached, so the
    // search must use up its open nodes and fail, and the states it leaves can be counted.
    points.push_back(V3D(5000, 0, 0));
    graph.Lay({points}, V3D(-6000, -100, -6000), V3D(6000, 100, 6000));
    // The order of linking decides what falls under the cap: the hub's links to 1-50 are expanded
    // and 51 is the first one left out.
    for (int i = 1; i <= 60; ++i)
        graph.Link(0, i);
    ScriptedSearch search(&graph);
    const V3D m(9000, 0, 0), t(0, 50, 0);
    search.mover = m;
    search.answers[{true, ADJ_SEGMENT}] = {graph.At(61)};
    search.answers[{false, ADJ_PASSABLE}] = {graph.At(0)};
    PathList path;
    EXPECT_FALSE(search.FindPath(&path, nullptr, m, t, params, &onGraph, &found, &pass));
    EXPECT_FALSE(found);
    int visited = 0;
    // Each ring point is linked to the hub alone, so the number visited is just what the hub
    // expanded.
    for (int i = 1; i <= 60; ++i)
        visited += search.FindState(graph.At(i))->state != CAStarSup::STATE_NOT_VISITED;
    EXPECT_EQ(visited, 50);
    EXPECT_EQ(search.FindState(graph.At(51))->state, CAStarSup::STATE_NOT_VISITED);

    // A diamond: 0 to 1 and 2 at equal cost, both to 3.
    LaidGraph<CNodesWorld> diamond;
    diamond.Lay({{V3D(0, 0, 0), V3D(100, 0, 100), V3D(100, 0, -100), V3D(200, 0, 0)}}, V3D(-500, -100, -500),
                V3D(500, 100, 500));
    // Node 1 is linked before node 2, so it is the first parent offered to node 3.
    diamond.Link(0, 1);
    diamond.Link(0, 2);
    diamond.Link(1, 3);
    diamond.Link(2, 3);
    ScriptedSearch tie(&diamond);
    const V3D m2(300, 0, 0), t2(-50, 0, 0);
    tie.mover = m2;
    tie.seen = {diamond.At(3)->position};
    tie.answers[{true, ADJ_VISIBLE}] = {diamond.At(3)};
    tie.answers[{false, ADJ_PASSABLE}] = {diamond.At(0)};
    ASSERT_TRUE(tie.FindPath(&path, nullptr, m2, t2, params, &onGraph, &found, &pass));
    // Both routes have two legs of about 141. Node 3 keeps parent 1, since an equal cost must not
    // replace a parent.
    EXPECT_EQ(Nodes(path), (std::vector<const PointVis*>{nullptr, diamond.At(0), diamond.At(1), diamond.At(3)}));
}

TEST_F(AStarTest, EmptyGraphAndShortBuffersAreSafe) {
    LaidGraph<CNodesWorld> empty;
    // Lay allocates room for one point even here, so the search has to go by the point count of 0
    // and not by a null pointer.
    empty.Lay({}, V3D(-100, -100, -100), V3D(100, 100, 100));
    ScriptedSearch search(&empty);
    PathList path;
    EXPECT_FALSE(search.FindPath(&path, nullptr, V3D(0, 0, 0), V3D(50, 0, 0), params, &onGraph, &found, &pass));
    EXPECT_FALSE(onGraph);
    EXPECT_TRUE(search.kindsAsked.empty());

    LaidGraph<CNodesWorld> graph;
    Chain(&graph, 6);
    ScriptedSearch nearest(&graph);
    // Any place but the queried origin will do; Adjacent then takes the query for the target's and
    // finds the four nodes listed.
    nearest.mover = V3D(9, 9, 9);
    nearest.answers[{false, ADJ_PASSABLE}] = {graph.At(0), graph.At(1), graph.At(2), graph.At(3)};
    // The second slot holds a marker, the address of the array itself, that shows a write beyond
    // the single entry allowed.
    PointVis* buffer[2] = {nullptr, reinterpret_cast<PointVis*>(&buffer)};
    int count = -1;
    nearest.FindNearestNode(V3D(0, 0, 0), buffer, 1, &count, &pass, -1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer[1], reinterpret_cast<PointVis*>(&buffer)); // untouched
    // With no room at all count must still be written; it holds 1 from the call before.
    nearest.FindNearestNode(V3D(0, 0, 0), buffer, 0, &count, &pass, -1);
    EXPECT_EQ(count, 0);
}

TEST_F(AStarTest, SearchesDieWithTheirGraphsPoints) {
    const V3D boxMin(-1000, -100, -1000), boxMax(1000, 100, 1000);
    // Made through Create, so that it is the graph CAStar::GetInstance builds on and
    // ReleaseNavigationGraphs deletes.
    CNodesWorld* graph = CNodesWorld::Create(0, "", V3D(), 0);
    GraphLayout::Lay(graph, {{V3D(0, 0, 0), V3D(400, 0, 0)}}, boxMin, boxMax);
    GraphLayout::Link(graph, 0, 1, 0.0f);
    CAStar* first = CAStar::GetInstance();
    ASSERT_NE(first, nullptr);
    // One record for each point of the graph.
    EXPECT_EQ(first->GetRecordCount(), 2);
    // A reload frees the points: the search goes with them.
    GraphLayout::Lay(graph, {{V3D(0, 0, 0), V3D(400, 0, 0), V3D(800, 0, 0)}}, boxMin, boxMax);
    // Existing only looks, while GetInstance makes a search when there is none and would hide the
    // result. The pointer first must not be used from here on.
    EXPECT_EQ(CAStar::Existing(), nullptr);
    // Laying new points drops the old links, so both have to be made.
    GraphLayout::Link(graph, 0, 1, 0.0f);
    GraphLayout::Link(graph, 1, 2, 0.0f);
    CAStar* search = CAStar::GetInstance();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetRecordCount(), 3);
    // A wall between mover and target; the mover sees only the new point.
    Box(V3D(-200, -50, 100), V3D(700, 50, 150));
    PathQueryParams p;
    p.radius = 20.0f;
    p.mask = 1;
    PathList path;
    // The line from mover to target meets the wall's near side, z = 150, at x = 600, inside its
    // span of -200 to 700. Straight down from the mover to point 2 at x = 800 leaves 100 of room,
    // more than the radius of 20.
    const V3D m(800, 0, 300), t(0, 0, -300);
    ASSERT_TRUE(search->FindPath(&path, nullptr, m, t, p, &onGraph, &found, &pass));
    EXPECT_EQ(path.front().position, t);
    EXPECT_EQ(path.back().point, GraphLayout::PointAt(graph, 2));
    // The level reset deletes graphs and searches.
    CNodesWorld2D::Create(0, "", V3D(), 0);
    // A search of the floor kind has to exist too, or the null checks on it below would prove
    // nothing.
    CAStar2D::GetInstance();
    ReleaseNavigationGraphs();
    EXPECT_EQ(CNodesWorld::GetInstance(), nullptr);
    EXPECT_EQ(CNodesWorld2D::GetInstance(), nullptr);
    EXPECT_EQ(CAStar::Existing(), nullptr);
    EXPECT_EQ(CAStar2D::Existing(), nullptr);
}

// The floor search with its own link test; sight and node queries scripted.
class ScriptedFloorSearch : public CAStar2D {
public:
    using CAStar2D::CAStar2D;
    bool CanSee(const V3D&, const V3D& b) override { return b == seen; }
    bool CanPass(const V3D&, const V3D&) override { return false; }
    // The search asks for the mover's node here and for the target's through FindNearestNode, so
    // each query has one fixed answer.
    void FindNearestNodeQuick(const V3D&, PointVis** out, int max, int* count, int* pass) override {
        out[0] = moverNode;
        *count = max > 0 ? 1 : 0;
        *pass = 0;
    }
    void FindNearestNode(const V3D&, PointVis** out, int max, int* count, int* pass, int) override {
        out[0] = targetNode;
        *count = max > 0 ? 1 : 0;
        *pass = 1;
    }
    V3D seen;
    // Set both before FindPath, since the queries report them with a count of 1 whenever there is
    // room.
    PointVis* moverNode = nullptr;
    PointVis* targetNode = nullptr;
};

TEST_F(AStarTest, FloorSearchTakesJumpLinksOnlyWhenTheMoverCanJump) {
    LaidGraph<CNodesWorld2D> graph;
    // 0 - 1 by a jump link straight, 0 - 2 - 1 walking round.
    graph.Lay({{V3D(0, 0, 0), V3D(1000, 0, 0), V3D(500, 0, 800)}}, V3D(-2000, -100, -2000), V3D(2000, 100, 2000));
    // The jump link is 1000 long and the way round by point 2 about 1887, so the search prefers
    // the jump as soon as it is allowed.
    graph.Link(0, 1, 0.0015f);
    graph.Link(0, 2);
    graph.Link(2, 1);
    struct Case {
        // canJump alone is not enough: with 0 as the second number the mover still walks round,
        // and only the case with 5000 takes the jump link.
        JumpCapability jump;
        std::vector<int> expected;
        float firstValue;
    } cases[] = {{{0, 0.0f}, {0, 2, 1}, 0.0f}, {{1, 0.0f}, {0, 2, 1}, 0.0f}, {{1, 5000.0f}, {0, 1}, 0.0015f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.jump.canJump));
        ScriptedFloorSearch search(&graph);
        search.seen = graph.At(1)->position;
        search.moverNode = graph.At(1);
        search.targetNode = graph.At(0);
        PathList path;
        ASSERT_TRUE(search.FindPath(&path, &c.jump, V3D(1100, 0, 0), V3D(-100, 0, 0), params, &onGraph, &found, &pass));
        std::vector<const PointVis*> expected{nullptr};
        for (int i : c.expected)
            expected.push_back(graph.At(i));
        EXPECT_EQ(Nodes(path), expected);
        // The value of the link the mover leaves its last node by.
        EXPECT_EQ(path.back().linkValue, c.firstValue);
        // With canJump at 0 no entry may carry a value above 0; the second case, where canJump is
        // 1, is held by the expected nodes alone.
        for (const PathPoint& p : path)
            EXPECT_TRUE(c.jump.canJump || !(p.linkValue > 0.0f));
    }
}

TEST_F(AStarTest, DebugDrawingShowsClosedOpenTargetAndMover) {
    LaidGraph<CNodesWorld> graph;
    Chain(&graph, 5);
    ScriptedSearch search(&graph);
    const V3D m(450, 0, 0), t(-50, 0, 0);
    search.mover = m;
    search.seen = {graph.At(4)->position};
    search.answers[{true, ADJ_VISIBLE}] = {graph.At(4)};
    search.answers[{false, ADJ_PASSABLE}] = {graph.At(0)};
    PathList path;
    ASSERT_TRUE(search.FindPath(&path, nullptr, m, t, params, &onGraph, &found, &pass));
    // Counts two-point primitives by colour. It is static so that the lambda can use it without a
    // capture, and so it is cleared before use.
    static std::map<uint32_t, int> lines;
    lines.clear();
    SetDebugPrimitiveSink([](const V3D*, int count, uint32_t colour) {
        if (count == 2)
            ++lines[colour];
    });
    search.DebugDraw();
    EXPECT_TRUE(lines.empty()); // switched off
    // The fixture puts the variables back to their defaults before each test, which is why the
    // first DebugDraw drew nothing.
    GetNavGraphVars().ShowAStarAI = 3;
    search.DebugDraw();
    SetDebugPrimitiveSink(nullptr);
    ASSERT_GT(lines[0xFF00FF00u], 0);
    // The lines of one sphere are measured here, not assumed, and the other colours are checked as
    // multiples. The assertion above matters: with a measure of 0 those checks would pass with
    // nothing drawn.
    const int perSphere = lines[0xFF00FF00u]; // the target's sphere
    EXPECT_EQ(lines[0xFFFF0000u], perSphere);  // the mover's
    EXPECT_EQ(lines[0xFF0000FFu], 5 * perSphere); // closed: the five nodes
    EXPECT_EQ(lines[0xFFFF00FFu], 0);             // nothing left open on a chain
}

} // namespace
