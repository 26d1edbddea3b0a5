/*
 * Checks the navigation graph base class on small hand-made levels: which graph owns a point,
 * linking and stitching, linked-point queries, the cell grid, step probes, file handling, and
 * error and build runs. Tests usually fill a TestGraph through SetGraphs, which numbers the points
 * on from graph to graph, so At(i) addresses a point by its place in the whole level. Results are
 * read back from the graph and by counting messages in the trace, reports and others logs. Some
 * tests change state that outlives the TestGraph, such as the level box, map dummies, a game
 * variable and the shape query hooks, and put it back at their end.
 */
#include "AI/Generic/NodesWorldSup.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "NavGraphTestUtil.h"
#include "World/WorldGvars.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

class NodesWorldSupTest : public GraphLogTest {};

TEST_F(NodesWorldSupTest, GraphOfPointAndCommonGraph) {
    TestGraph g;
    // The graphs hold 2, 1 and 2 points, so points 0 and 1 belong to graph 0, point 2 to graph 1,
    // and points 3 and 4 to graph 2. The cases take both ends of each range, then the addresses
    // just before and just after the array.
    g.SetGraphs({{V3D(0, 0, 0), V3D(1, 0, 0)}, {V3D(2, 0, 0)}, {V3D(3, 0, 0), V3D(4, 0, 0)}});
    struct Case {
        const PointVis* point;
        int graph;
    } cases[] = {
        {g.At(0), 0}, {g.At(1), 0}, {g.At(2), 1}, {g.At(3), 2}, {g.At(4), 2}, {g.Past(), -1}, {g.At(0) - 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.GetGraphOfPoint(c.point), c.graph) << (c.point - g.At(0));

    PointVis* same[] = {g.At(3), g.At(4)};
    PointVis* mixed[] = {g.At(0), g.At(2)};
    EXPECT_EQ(g.GetCommonGraph(same, 2), 2);
    EXPECT_EQ(g.GetCommonGraph(mixed, 2), -1);
    // With no points there is no graph to share, so the answer is -1 even though the array passed
    // holds points of graph 2.
    EXPECT_EQ(g.GetCommonGraph(same, 0), -1);

    TestGraph one;
    one.SetGraphs({{V3D(0, 0, 0), V3D(5, 0, 0), V3D(9, 0, 0)}});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one.GetGraphOfPoint(one.At(i)), 0);
    EXPECT_EQ(one.GetGraphOfPoint(one.Past()), -1);
}

// Stitching through the cells joins exactly the pairs closer than 10 of a
// walk over every pair, in the same order: clusters, near misses at 10 and
// points on cell edges, over three graphs.
TEST_F(NodesWorldSupTest, StitchingMatchesAWalkOverEveryPair) {
    // Near the origin, and moved off it with a far pair at the other end of
    // the widest level stitching takes, whose cells make keys too wide to
    // share a word with the point numbers.
    // Spread far apart, the points leave most columns of cells empty.
    struct Case {
        V3D shift;
        bool farPair;
        float spread;
    } cases[] = {{V3D(0, 0, 0), false, 1.0f}, {V3D(-3.0e6f, -2.0e6f, 1.0e6f), true, 1.0f}, {V3D(0, 0, 0), false, 500.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farPair);
        SCOPED_TRACE(c.spread);
        std::vector<std::vector<V3D>> graphs(3);
        // The seed starts again at 7 for each case, so every run tests the same points. next gives
        // values from -100.0 to 99.9 in steps of 0.1.
        unsigned seed = 7;
        auto next = [&] {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 8) % 2000) / 10.0f - 100.0f;
        };
        for (int i = 0; i < 600; ++i) {
            const V3D p = V3D(next(), next() * 0.1f, next()) * c.spread + c.shift;
            graphs[size_t(i % 3)].push_back(p);
            // These partners land just under the limit of 10 in another graph. In the shifted case
            // floats near x = -3.0e6 are 0.25 apart, so 9.99 is stored as 10 and the pair stays
            // unjoined; the expected lists therefore have to come from the stored positions.
            if (i % 7 == 0)
                graphs[size_t((i + 1) % 3)].push_back(p + V3D(9.99f, 0, 0));
            if (i % 11 == 0)
                graphs[size_t((i + 2) % 3)].push_back(p + V3D(0, 10.0f, 0));
        }
        // A pair 9.9 apart on x with zero between them in the unshifted cases, so negative and
        // positive coordinates have to be matched with each other.
        graphs[0].push_back(V3D(5.5f, 0, 0) + c.shift);
        graphs[1].push_back(V3D(-4.4f, 0, 0) + c.shift);
        if (c.farPair) {
            // The far pair sits near z = 1.1e7, where floats are a whole unit apart. An offset of
            // 4 survives exactly there, while a fraction would be rounded away.
            const V3D far = c.shift + V3D(1.0e7f, 1.0e7f, 1.0e7f);
            graphs[2].push_back(far);
            graphs[0].push_back(far + V3D(0, 0, 4.0f));
        }
        TestGraph g;
        g.SetGraphs(graphs, true);
        // Each list comes out in ascending point number: a point first receives its lower partners
        // while i walks up to it, then its higher ones from its own inner loop. The comparison
        // below is on order as well as content.
        std::vector<std::vector<int>> expected(size_t(g.PointCount()));
        for (int i = 0; i < g.PointCount(); ++i)
            for (int j = i + 1; j < g.PointCount(); ++j) {
                const V3D d = g.At(i)->position - g.At(j)->position;
                // Squared lengths are compared and the test is strict, so a distance of exactly 10
                // gives 100 and is no match.
                if (d.x * d.x + d.y * d.y + d.z * d.z < 100.0f) {
                    expected[size_t(i)].push_back(j);
                    expected[size_t(j)].push_back(i);
                }
            }
        ASSERT_TRUE(g.StitchCoincidentPoints());
        int pairs = 0;
        for (int i = 0; i < g.PointCount(); ++i) {
            std::vector<int> got;
            // Links are pointers into the one point array, so subtracting its first element turns
            // them back into point numbers.
            for (int k = 0; k < g.At(i)->numLinks; ++k)
                got.push_back(int(g.At(i)->links[k] - g.At(0)));
            EXPECT_EQ(got, expected[size_t(i)]) << i;
            pairs += int(got.size());
        }
        // Keeps the test from passing on empty lists. Each joined pair is counted twice, once from
        // either end.
        EXPECT_GT(pairs, 100);
    }
}

// A column of cells longer than the most points a cell may hold, given out
// of order: kept, each neighbour joined, where its points lie 9 apart, and
// refused where one cell holds them all.
TEST_F(NodesWorldSupTest, StitchingALongColumnRefusesOnlyACrowdedCell) {
    const int n = 8 * (STITCH_MAX_PARTNERS + 1) + 40;
    struct Case {
        float step;
        bool kept;
    } cases[] = {{9.0f, true}, {0.01f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        std::vector<V3D> column;
        // Points go in from the top of the column down, so their order in the array is the reverse
        // of their order on z.
        for (int i = n - 1; i >= 0; --i)
            column.push_back(V3D(0, 0, float(i) * c.step));
        TestGraph g;
        g.SetGraphs({column});
        ASSERT_EQ(g.StitchCoincidentPoints(), c.kept);
        // At 9 apart only direct neighbours are under 10, since the next point is already 18 away.
        // That leaves one link at the two ends and two everywhere else. For the refused column no
        // links are checked.
        for (int i = 0; c.kept && i < n; ++i)
            EXPECT_EQ(g.At(i)->numLinks, i == 0 || i == n - 1 ? 1 : 2) << i;
    }
}

TEST_F(NodesWorldSupTest, StitchingJoinsPointsCloserThanTenUnits) {
    TestGraph g;
    // Graph 0 and 1 meet 9.9 apart, graph 2 stays exactly 10 from graph 1.
    g.SetGraphs({{V3D(0, 0, 0), V3D(500, 0, 0)}, {V3D(509.9f, 0, 0)}, {V3D(509.9f, 10, 0)}}, true);
    g.StitchCoincidentPoints();
    // Asserted, not just expected, because links[0] is read next and needs at least one link to
    // exist.
    ASSERT_EQ(g.At(1)->numLinks, 1);
    ASSERT_EQ(g.At(2)->numLinks, 1);
    EXPECT_EQ(g.At(1)->links[0], g.At(2));
    EXPECT_EQ(g.At(2)->links[0], g.At(1));
    EXPECT_EQ(g.At(0)->numLinks, 0);
    EXPECT_EQ(g.At(3)->numLinks, 0);
    EXPECT_TRUE(g.SameGroup(0, 1));
    EXPECT_FALSE(g.SameGroup(1, 2));
    // The value arrays grew with the links, the new values 0.
    ASSERT_NE(g.GetLinkValues(1), nullptr);
    EXPECT_EQ(g.GetLinkValues(1)[0], 0.0f);
    // Point 0 has no neighbour within reach, and without links its values are a null pointer, so
    // callers have to check before indexing.
    EXPECT_EQ(g.GetLinkValues(0), nullptr);
}

TEST_F(NodesWorldSupTest, MergeGroupsMovesEveryGraphOfTheSecondGroup) {
    TestGraph g;
    g.SetGraphs({{V3D(0, 0, 0)}, {V3D(100, 0, 0)}, {V3D(200, 0, 0)}, {V3D(300, 0, 0)}});
    g.LinkBoth(g.At(1), g.At(2)); // groups {0} {1,2} {3}
    g.LinkBoth(g.At(3), g.At(2)); // graph 2's group (1) becomes graph 3's
    EXPECT_TRUE(g.SameGroup(1, 3));
    EXPECT_TRUE(g.SameGroup(2, 3));
    EXPECT_FALSE(g.SameGroup(0, 1));
    // Graph 1 took no part in the second link, so finding 3 in its slot shows that the whole group
    // was renumbered and not just the graph of the linked point. The group of the first argument
    // is the one that survives.
    EXPECT_EQ(g.GetGraphSlot(1).group, 3);
    g.LinkBoth(g.At(0), g.At(0)); // a point with itself: nothing
    EXPECT_EQ(g.At(0)->numLinks, 0);
}

TEST_F(NodesWorldSupTest, LinkedPointsSkipThePreviousPositionAndStopAtMax) {
    TestGraph g;
    std::vector<V3D> points(61);
    for (int i = 0; i < 61; ++i)
        points[size_t(i)] = V3D(float(i), 0, 0);
    g.SetGraphs({points}, true);
    for (int i = 1; i <= 60; ++i) {
        g.LinkPoints(g.At(0), g.At(i));
        g.FillInBufferLinkPointVis(0);
    }
    PointVis* out[64];
    float values[64];
    int count = 0;
    // No point lies at -FLT_MAX, so nothing is skipped and the limit of 50 alone cuts the 60 links
    // short. The links come back in the order they were made.
    EXPECT_EQ(g.GetLinkedPoints(g.At(0), V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX), out, values, 50, &count), 50);
    EXPECT_EQ(count, 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(out[i], g.At(i + 1));
    EXPECT_EQ(values[49], 0.0f);

    // The previous position is matched exactly on all three axes. (1, 0, 0) is point 1 and drops
    // out, leaving 59; a shift of 0.001 on a single axis matches nothing and leaves all 60.
    struct Case {
        V3D previous;
        int count;
    } cases[] = {{V3D(1, 0, 0), 59}, {V3D(1, 0, 0.001f), 60}, {V3D(1, 0.001f, 0), 60}, {V3D(1.001f, 0, 0), 60}};
    for (const Case& c : cases) {
        // A null values array is accepted when only the points are wanted.
        g.GetLinkedPoints(g.At(0), c.previous, out, nullptr, 64, &count);
        EXPECT_EQ(count, c.count) << c.previous.x << " " << c.previous.y << " " << c.previous.z;
    }
    // out and count still hold the last case, all 60 links of point 0, which do not include point
    // 0 itself.
    EXPECT_TRUE(CNodesWorldSup::ContainsPoint(out, count, g.At(60)));
    EXPECT_FALSE(CNodesWorldSup::ContainsPoint(out, count, g.At(0)));
}

TEST_F(NodesWorldSupTest, GetPointVisOutsideTheArrayIsNullAndReported) {
    TestGraph g;
    g.SetGraphs({{V3D(0, 0, 0), V3D(1, 0, 0)}});
    EXPECT_EQ(g.GetPointVis(1), g.At(1));
    // 2 equals the number of points, the first index past the end.
    EXPECT_EQ(g.GetPointVis(2), nullptr);
    EXPECT_EQ(g.GetPointVis(-1), nullptr);
    EXPECT_EQ(Count(reports, "ERROR CNodesWorldSup::GetPointVis: !((ind >= 0) && (ind < NumPointVis))"), 2);
}

TEST_F(NodesWorldSupTest, NodesInsideTheWorld) {
    TestGraph g;
    g.SetLevelBox(V3D(0, 0, 0), V3D(100, 100, 100));
    EXPECT_TRUE(g.CheckNodesInsideWorld()); // no records
    g.SetGraphs({{V3D(0, 0, 0), V3D(100, 100, 100)}});
    EXPECT_TRUE(g.CheckNodesInsideWorld());
    EXPECT_EQ(Count(trace, "OK - NODOS DENTRO ESCENARIO"), 2);
    // The second point is 0.5 too high on y and the third is 1 below the box on x. Both get their
    // own error line, so the check goes on after the first failure. Points exactly on the box
    // corners passed above.
    g.SetGraphs({{V3D(50, 50, 50), V3D(50, 100.5f, 50), V3D(-1, 0, 0)}});
    EXPECT_FALSE(g.CheckNodesInsideWorld());
    EXPECT_EQ(Count(trace, "ERROR - NODO FUERA GRAFO"), 2);
}

TEST_F(NodesWorldSupTest, GridCellsBoundsAndRefusals) {
    GridElements grid;
    ASSERT_TRUE(grid.Init(V3D(300, 200, 100), V3D(0, 0, 0), 3, 2, 1));
    EXPECT_EQ(grid.GetCellCount(), 6);
    // 48 bytes is 8 for each of the 6 cells.
    EXPECT_EQ(Count(trace, "GridElements Inicializado: 48 bytes."), 1);
    EXPECT_EQ(grid.GetLastOutside().x, FLT_MAX);
    struct Case {
        V3D p;
        bool inside;
        int cell;
    } cases[] = {
        {V3D(0, 0, 0), true, 0},       {V3D(150, 150, 50), true, (1 * 2 + 1) * 1 + 0},
        {V3D(300, 200, 100), true, 5}, // the top corner: the last cell
        {V3D(300, 0, 0), true, 4},     // top on x: the last cell of x
        {V3D(301, 0, 0), false, -1},   // one unit above the top
        {V3D(NAN, 0, 0), false, -1},   {V3D(0, INFINITY, 0), false, -1},
    };
    PointVis element{};
    // Cells are 100 wide on each axis and numbered (x * 2 + y) * 1 + z. The top corner would give
    // x = 3 and y = 2, which are pulled back to 2 and 1, hence (2 * 2 + 1) * 1 + 0 = 5. The four
    // inside points fall in four different cells, so each front() can only come from its own
    // insertion.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.x);
        EXPECT_EQ(grid.IsInside(c.p), c.inside);
        EXPECT_EQ(grid.Insert(c.p, &element), c.inside);
        if (c.inside) {
            EXPECT_EQ(grid.CellIndex(c.p), c.cell);
            ASSERT_NE(grid.GetCell(c.cell), nullptr);
            EXPECT_EQ(grid.GetCell(c.cell)->front(), &element);
        }
    }
    // The last refused point is remembered, here the one with infinite y. Each refused point went
    // through both IsInside and Insert, yet leaves one line, so three points make three lines.
    EXPECT_EQ(grid.GetLastOutside().y, INFINITY);
    EXPECT_EQ(Count(trace, "PUNTO TEST FUERA DEL MAPA"), 3);
    // Cells by grid coordinates: outside the grid, one line and none.
    EXPECT_EQ(grid.GetListElemCoord(0, 0, 0), grid.GetCell(0));
    // One step past the end on x, one below zero on y and one past the end on z, for a grid of 3
    // by 2 by 1.
    const int outside[3][3] = {{3, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    for (const auto& c : outside)
        EXPECT_EQ(grid.GetListElemCoord(c[0], c[1], c[2]), nullptr);
    EXPECT_EQ(Count(others, "GetListElemCoord: COORD. FUERA DEL MAPA.\n"), 3);

    // A box flat on an axis gets one cell there, and every point on it is in it.
    GridElements flat;
    ASSERT_TRUE(flat.Init(V3D(100, 0, 100), V3D(0, 0, 0), 2, 0, 2));
    EXPECT_EQ(flat.GetCellCount(), 4);
    EXPECT_EQ(flat.GetDim(1), 1);
    EXPECT_TRUE(flat.Insert(V3D(75, 0, 75), &element));
    // Cells are 50 wide on x and z, so 75 falls in index 1 on both, and (1 * 1 + 0) * 2 + 1 = 3.
    EXPECT_EQ(flat.CellIndex(V3D(75, 0, 75)), 3);
}

TEST_F(NodesWorldSupTest, GridOverTheLoadedPointsAndTheMapTop) {
    TestGraph g;
    g.SetLevelBox(V3D(0, 0, 0), V3D(1500, 100, 700));
    g.SetGraphs({{V3D(10, 10, 10), V3D(1400, 50, 600), V3D(1600, 50, 600)}});
    ASSERT_TRUE(g.BuildGridElements());
    const GridElements* grid = g.GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetDim(0), 2);
    EXPECT_EQ(grid->GetDim(1), 1);
    EXPECT_EQ(grid->GetDim(2), 1);
    EXPECT_EQ(grid->GetCell(0)->front(), g.At(0));
    EXPECT_EQ(grid->GetCell(1)->front(), g.At(1));
    // The third point lies beyond the box top of 1500. It is left out of the grid and remembered,
    // but the build still succeeds.
    EXPECT_EQ(grid->GetLastOutside().x, 1600.0f);

    // Outdoors the top is the map dummy's height + 5000, when there is one.
    std::unique_ptr<cIGvar> outdoor;
    // The variable is created only when none is registered yet. The index is built afterwards so
    // that FindGvar can see the new one.
    if (!FindGvar("IsMapOutDoor"))
        outdoor.reset(new cIGvar("IsMapOutDoor", 0, GV_COMMAND, "Is map outdoor?"));
    BuildGvarIndex();
    cGvar* flag = FindGvar("IsMapOutDoor");
    ASSERT_NE(flag, nullptr);
    int on = 1;
    ASSERT_TRUE(flag->AccessInt("Value", &on, true));
    ClearMapDummies();
    ASSERT_TRUE(g.BuildGridElements());
    // Without the dummy the build reports the problem, keeps the top of the level box and still
    // returns true.
    EXPECT_EQ(g.GetGrid()->GetTop().y, 100.0f);
    EXPECT_EQ(Count(reports, "ERROR AI: Dummy DM_MapTop no encontrado."), 1);
    AddMapDummy("DM_MapTop", V3D(0, 2000, 0), V3D(), true);
    ASSERT_TRUE(g.BuildGridElements());
    // 2000 from the dummy plus 5000. The taller box also raises the cell count on y from 1 to 10.
    EXPECT_EQ(g.GetGrid()->GetTop().y, 7000.0f);
    EXPECT_EQ(g.GetGrid()->GetDim(1), 10);
    ClearMapDummies();
    on = 0;
    flag->AccessInt("Value", &on, true);
}

// Records the sweeps of the step probe and hits the ones that end far out.
std::vector<std::pair<V3D, V3D>> g_sweeps;
// The sweeps go into a global because the hook is a plain function with no object to write to, so
// the vector has to be cleared before each check that reads it by index.
bool RecordSweep(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned mask, sSphereBoxCache*) {
    g_sweeps.push_back({from, to});
    (void)radius;
    (void)mask;
    *contact = to;
    // Looking at both ends makes a sweep and its way back give the same answer.
    return to.z > 100.0f || from.z > 100.0f;
}

TEST_F(NodesWorldSupTest, StepProbeIsAtMostTenUnitsAndBothWays) {
    WorldShapeQueryHooks hooks;
    hooks.sphereTest = &RecordSweep;
    SetWorldShapeQueryHooks(hooks);
    PathQueryParams params;
    params.radius = 30;
    params.mask = 6;
    g_sweeps.clear();
    // The second argument is a direction whose length does not matter, and the third is the
    // distance to probe. The 500 asked for is cut to 10, so the sweep ends at z = 10.
    EXPECT_TRUE(CNodesWorldSup::StepIsFree(V3D(0, 0, 0), V3D(0, 0, 50), 500, params));
    ASSERT_EQ(g_sweeps.size(), 2u); // there and back
    EXPECT_EQ(g_sweeps[0].second.z, 10.0f);
    EXPECT_EQ(g_sweeps[1].first.z, 10.0f);
    g_sweeps.clear();
    EXPECT_TRUE(CNodesWorldSup::StepIsFree(V3D(0, 0, 0), V3D(0, 0, 2), 4, params));
    // A distance below the limit is used as it is: the sweep ends at 4, not at the 2 given in the
    // direction.
    EXPECT_EQ(g_sweeps[0].second.z, 4.0f);
    // From z = 95 the distance of 20 is cut to 10 and the sweep ends at 105, past the 100 where
    // the hook starts to report hits.
    EXPECT_FALSE(CNodesWorldSup::StepIsFree(V3D(0, 0, 95), V3D(0, 0, 1), 20, params));
    SetWorldShapeQueryHooks(WorldShapeQueryHooks());
}

TEST_F(NodesWorldSupTest, OneGraphFileAtATime) {
    char name[] = "/tmp/navgraphXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    // Only the name is needed. mkstemp has already created the file, so opening it for reading can
    // succeed.
    close(fd);
    TestGraph g;
    cFileSys first, second;
    ASSERT_TRUE(g.OpenGraphFile(&first, name, FILE_MODE_READ));
    // While one file is in use a second open is refused, and the first stays open and registered.
    EXPECT_FALSE(g.OpenGraphFile(&second, name, FILE_MODE_READ));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.IsOpen());
    EXPECT_EQ(g.GetFileInUse(), &first);
    // Only the file in use can be closed through the graph; asking for another fails and leaves
    // the first one in place.
    EXPECT_FALSE(g.CloseGraphFile(&second));
    EXPECT_TRUE(g.CloseGraphFile(&first));
    EXPECT_EQ(g.GetFileInUse(), nullptr);
    // A report closes the open file.
    ASSERT_TRUE(g.OpenGraphFile(&second, name, FILE_MODE_READ));
    g.ReportGraphError("ERROR AI: test %d\n", 1);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(g.GetFileInUse(), nullptr);
    unlink(name);
}

TEST_F(NodesWorldSupTest, ErrorsOutsideAndInsideARun) {
    TestGraph g;
    g.SetGraphs({{V3D(0, 0, 0), V3D(1, 0, 0)}});
    // Outside a run the report returns and the graph stays usable.
    EXPECT_EQ(g.GetPointVis(7), nullptr);
    EXPECT_EQ(g.GetPointVis(1), g.At(1));
    EXPECT_EQ(Count(trace, "GetPointVis"), 0); // not in the graph log

    // Inside a run each guarded request is abandoned on its own.
    std::vector<int> built;
    g.createAll = [&](TestGraph* self) {
        for (int request = 0; request < 3; ++request) {
            // The result of Guarded is ignored, so the loop carries on after request 1 fails. The
            // bad lookup leaves the guarded function at once, which is why push_back is not
            // reached for 1 and built ends as {0, 2}.
            self->Guarded([&] {
                if (request == 1)
                    self->GetPointVis(-5);
                built.push_back(request);
                return true;
            });
        }
        return true;
    };
    EXPECT_TRUE(g.RunCreateAllGraphs());
    EXPECT_EQ(built, (std::vector<int>{0, 2}));
    EXPECT_EQ(Count(trace, "GetPointVis"), 1); // logged in the run
    EXPECT_FALSE(g.IsBuildInProgress());

    // An error outside a guard ends the run with failure.
    g.createAll = [](TestGraph* self) {
        self->GetPointVis(99);
        return true;
    };
    // The return true after the bad lookup is not reached. The run still clears its in-progress
    // state, and the points remain usable afterwards.
    EXPECT_FALSE(g.RunCreateAllGraphs());
    EXPECT_FALSE(g.IsBuildInProgress());
    EXPECT_EQ(g.GetPointVis(0), g.At(0));
}

TEST_F(NodesWorldSupTest, CreationLoadsOnlyForTheLevelsGraphs) {
    TestGraph g;
    g.CreateCall(2, "Levels/Other", V3D(), 0); // a numbered graph: nothing more
    EXPECT_EQ(g.loads, 0);
    EXPECT_STREQ(g.GetLevelFolder(), "");
    // A failed load still counts as an attempt: loads goes up to 1, but the graph is not marked as
    // loaded. The next call with -1 tries again and succeeds.
    g.loadResult = false;
    g.CreateCall(-1, "Levels/Crypt", V3D(), 0);
    EXPECT_EQ(g.loads, 1);
    EXPECT_FALSE(g.IsLoaded());
    g.loadResult = true;
    g.CreateCall(-1, "Levels/Crypt", V3D(), 0);
    EXPECT_TRUE(g.IsLoaded());
    EXPECT_STREQ(g.GetLevelFolder(), "Levels/Crypt");

    g.SetGraphs({{V3D(0, 0, 0)}});
    GraphInfo info;
    info.graphNumber = 5;
    EXPECT_TRUE(g.CreateGraphInLevel(&info));
    EXPECT_EQ(g.built, (std::vector<int>{5}));
    EXPECT_EQ(g.PointCount(), 0); // the level was reset first
    EXPECT_STREQ(g.GetLevelFolder(), "Levels/Crypt");
}

TEST_F(NodesWorldSupTest, ScriptNumGraphsAndReset) {
    TestGraph g;
    g.SetGraphs({{V3D(0, 0, 0)}, {V3D(1, 0, 0)}});
    int n = 0;
    EXPECT_TRUE(g.AccessInt("NumGraphs", &n, false));
    EXPECT_EQ(n, 2);
    n = 7;
    // The last argument chooses between reading (false) and writing (true). Writing reports
    // success although the value is ignored.
    EXPECT_TRUE(g.AccessInt("NumGraphs", &n, true));
    EXPECT_EQ(g.GetNumGraphs(), 2); // read only

    SetLevelBoundingBox(V3D(-10, -20, -30), V3D(10, 20, 30));
    // The level box has to be set first, because the reset copies it into the graph's own limits.
    g.ResetLevel("Levels/Crypt");
    EXPECT_STREQ(g.GetLevelFolder(), "Levels/Crypt");
    EXPECT_EQ(g.GetLevelMin().y, -20.0f);
    EXPECT_EQ(g.PointCount(), 0);
    // With the points gone, a null pointer must not be taken for a point of some graph.
    EXPECT_EQ(g.GetGraphOfPoint(nullptr), -1);
    g.StitchCoincidentPoints(); // nothing left to touch
    // An empty name keeps the folder already set.
    g.ResetLevel("");
    EXPECT_STREQ(g.GetLevelFolder(), "Levels/Crypt");
    // A leading parent step, an absolute path, a drive letter and parent steps in the middle of a
    // path are each refused with one report, and the earlier folder stays.
    for (const char* bad : {"../Levels", "/etc", "C:/Levels", "Levels/../../x"}) {
        g.ResetLevel(bad);
        EXPECT_STREQ(g.GetLevelFolder(), "Levels/Crypt") << bad;
    }
    EXPECT_EQ(Count(reports, "level folder outside the data folder refused"), 4);
    // The box is shared beyond this test, so it goes back to zero size.
    SetLevelBoundingBox(V3D(), V3D());
}

} // namespace
