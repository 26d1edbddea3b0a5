/*
 * Checks the working memory of a graph build: a grid of cells, the sets of points kept for the
 * cells, and the list of build points with their links. The order of calls is geometry first, then
 * the buffer, then points added to cells, and linking last, because it reads the cells' sets.
 * Cells with equal sets share one set object that counts its users, so several tests compare set
 * pointers and counts as well as contents. Expected messages are counted in the reports and trace
 * lists that the fixture inherits.
 */
#include "AI/Generic/NodesWorldSup.h"

#include "NavGraphTestUtil.h"

#include <list>
#include <utility>

namespace {

class NodesWorldBuildTest : public GraphLogTest {
protected:
    // A buffer of nx × ny × nz cells of 100 × 50 × 20 over a box from (-100, 0, 50).
    void Buffer(TestGraph* g, int nx, int ny, int nz, int buckets = 7) {
        g->SetLevelBox(V3D(-100, 0, 50), V3D(1000, 1000, 1000));
        // The first argument is half a cell, which moves a cell's corner to its centre; then come
        // the step along each axis and the cell size. The steps have to agree with the size, since
        // one turns an index into a point and the other a point into an index.
        g->SetBuildGeometry(V3D(50, 25, 10), V3D(100, 0, 0), V3D(0, 50, 0), V3D(0, 0, 20), V3D(100, 50, 20), 0.0f);
        ASSERT_TRUE(g->AllocBuildBuffer(nx, ny, nz, buckets));
    }
};

TEST_F(NodesWorldBuildTest, IndexAndPointRoundTripOverThreeByFourByFive) {
    TestGraph g;
    Buffer(&g, 3, 4, 5);
    EXPECT_EQ(g.GetDimBuffer(), 60);
    EXPECT_TRUE(g.CheckGetsBuffer());
    for (int i = 0; i < 60; ++i) {
        V3D p;
        g.GetPointBufferIndex(&p, i);
        EXPECT_EQ(g.GetIndexBufferPoint(p), i);
    }
    V3D p;
    // The index is (ix * ny + iy) * nz + iz, with z running fastest. Cell (1, 2, 3) gives (1 * 4 +
    // 2) * 5 + 3 = 33, and its centre is the box corner plus whole cells plus half a cell: (50,
    // 125, 120).
    g.GetPointBufferIndex(&p, (1 * 4 + 2) * 5 + 3);
    EXPECT_EQ(p.x, -100 + 100 + 50.0f);
    EXPECT_EQ(p.y, 100 + 25.0f);
    EXPECT_EQ(p.z, 50 + 60 + 10.0f);
    V3D snapped;
    // The offsets 40, 20 and 9 are each below half a cell (50, 25, 10), so the point stays in cell
    // 33 and snaps back to its centre.
    g.SnapToBufferCell(&snapped, V3D(p.x + 40, p.y - 20, p.z + 9));
    EXPECT_EQ(snapped.x, p.x);
    EXPECT_EQ(snapped.y, p.y);
    EXPECT_EQ(snapped.z, p.z);
    EXPECT_TRUE(reports.empty());

    // Out of range both ways: reported, the value computed all the same.
    EXPECT_EQ(g.GetIndexBufferPoint(V3D(250, 0, 50)), 60);
    // Index 60 came from x = 250: (250 + 100) / 100 puts it in column 3, one past the last, and 3
    // * 4 * 5 = 60. The returned number does not reveal the error by itself, so a caller must
    // compare it with GetDimBuffer.
    g.GetPointBufferIndex(&p, 60);
    EXPECT_EQ(Count(reports, "ERROR CNodesWorldSup::GetIndexBufferPoint: Punto fuera Buffer"), 1);
    EXPECT_EQ(Count(reports, "Acceso fuera buffer pos: 60 DimBuffer: 60"), 1);

    // Axes that do not match the cell size fail the self-test.
    g.SetBuildGeometry(V3D(50, 25, 10), V3D(100, 0, 0), V3D(0, 50, 0), V3D(0, 0, 40), V3D(100, 50, 20), 0.0f);
    // With a z step of 40 over cells of 20, index 1 maps to z = 50 + 40 + 10 = 100, and (100 - 50)
    // / 20 = 2.5 falls in cell 2. Index 0 still agrees, so the first mismatch reported is 1
    // against 2.
    EXPECT_FALSE(g.CheckGetsBuffer());
    EXPECT_EQ(Count(reports, "ERROR CheckGetsBuffer: Indice Preguntado: 1 !=  Indice Respuesta: 2"), 1);

    g.SetBuildGeometry(V3D(), V3D(), V3D(), V3D(), V3D(100, 50, 20), 10.0f);
    // The axes are zero here, so the count rests on the cell size alone. The sides 290, 90 and 50
    // plus the 10 given as the last geometry argument come to 300, 100 and 60: 3 cells of 100, 2
    // of 50 and 3 of 20.
    EXPECT_EQ(g.CountCellsOfBox(GraphBox{V3D(0, 0, 0), V3D(290, 90, 50)}), 3 * 2 * 3);
}

TEST_F(NodesWorldBuildTest, BufferWhoseCellCountOverflowsIsRefused) {
    TestGraph g;
    g.SetBuildGeometry(V3D(), V3D(1, 0, 0), V3D(0, 1, 0), V3D(0, 0, 1), V3D(1, 1, 1), 0.0f);
    // The product is 10^10, which wrapped to 32 bits would be 1410065408, a positive and plausible
    // count. The next case, 2^48, would wrap to 0. Looking at the sign of the product would catch
    // neither.
    EXPECT_FALSE(g.AllocBuildBuffer(100000, 100000, 1, 7));
    EXPECT_FALSE(g.AllocBuildBuffer(65536, 65536, 65536, 7));
    EXPECT_EQ(g.GetDimBuffer(), 0);
    EXPECT_EQ(g.GetBuildCell(0), nullptr);
    EXPECT_EQ(Count(reports, "Insuficiente memoria Buffer Nodos"), 2);
    // A refused allocation leaves the graph empty but usable, so a smaller request on the same
    // object succeeds.
    ASSERT_TRUE(g.AllocBuildBuffer(2, 2, 2, 7));
    EXPECT_EQ(g.GetDimBuffer(), 8);
}

TEST_F(NodesWorldBuildTest, SharedAndPrivateVisibilitySets) {
    TestGraph g;
    Buffer(&g, 2, 2, 2);
    GraphBuildPoint* a = g.AddBuildPoint(V3D(), false);
    GraphBuildPoint* p = g.AddBuildPoint(V3D(), false);
    GraphBuildPoint* b = g.AddBuildPoint(V3D(), false);
    GraphBuildPoint* c = g.AddBuildPoint(V3D(), false);

    g.AddPointToCellSet(a, 0);
    g.AddPointToCellSet(a, 1); // finds {A}
    GraphVisSet* justA = g.GetBuildCell(0)->set;
    EXPECT_EQ(g.GetBuildCell(1)->set, justA);
    EXPECT_EQ(justA->users, 2);
    EXPECT_EQ(g.CountVisibilitySets(), 1);

    // Cell 0 gets {A, P}; cell 1 keeps {A}.
    g.AddPointToCellSet(p, 0);
    // The set {A} had two users, so it could not be changed in place without adding P to cell 1 as
    // well. Cell 0 moves to another set and the user count of {A} drops to 1.
    GraphVisSet* ap = g.GetBuildCell(0)->set;
    EXPECT_NE(ap, justA);
    EXPECT_EQ(g.GetBuildCell(1)->set, justA);
    EXPECT_EQ(justA->users, 1);
    EXPECT_TRUE(g.IsPointInCellSet(p, 0));
    EXPECT_FALSE(g.IsPointInCellSet(p, 1));
    EXPECT_EQ(g.CountVisibilitySets(), 2);

    // Cell 1 then reuses {A, P}, and {A} goes.
    g.AddPointToCellSet(p, 1);
    // Cell 1 was the single user of {A}, yet that set is not extended: an equal set already exists
    // and is preferred, which keeps sets unique. From here on justA must not be read.
    EXPECT_EQ(g.GetBuildCell(1)->set, ap);
    EXPECT_EQ(ap->users, 2);
    EXPECT_EQ(g.CountVisibilitySets(), 1);

    // A set of one cell changes in place.
    g.AddPointToCellSet(c, 2);
    GraphVisSet* own = g.GetBuildCell(2)->set;
    g.AddPointToCellSet(b, 2);
    EXPECT_EQ(g.GetBuildCell(2)->set, own);
    ASSERT_EQ(own->members.size(), 2u);
    // Members are kept in creation order, though C was added to the cell before B. That fixed
    // order lets two sets be compared member by member regardless of how they were filled.
    EXPECT_EQ(own->members[0], b); // ordered by creation
    EXPECT_EQ(own->members[1], c);
    EXPECT_EQ(g.CountVisibilitySets(), 2);
    // The same set made in the other order is found, not made again.
    g.AddPointToCellSet(b, 3);
    // Cell 3 holds {B} for a moment; adding C then finds the {B, C} of cell 2, and {B} goes with
    // its last user. The count is therefore 2 again.
    g.AddPointToCellSet(c, 3);
    EXPECT_EQ(g.GetBuildCell(3)->set, own);
    EXPECT_EQ(g.CountVisibilitySets(), 2);
    g.AddPointToCellSet(c, 3); // already a member
    EXPECT_EQ(own->users, 2);

    // Releasing.
    g.ReleaseCellSet(4); // no set: nothing
    g.ReleaseCellSet(3);
    // A release takes one user off the set; the set itself goes with its last user, as the next
    // release shows.
    EXPECT_EQ(own->users, 1);
    g.ReleaseCellSet(2);
    EXPECT_EQ(g.GetBuildCell(2)->set, nullptr);
    EXPECT_EQ(g.CountVisibilitySets(), 1);
    EXPECT_FALSE(g.IsPointInCellSet(b, 2));
    g.ReleaseCellSet(0);
    g.ReleaseCellSet(1);
    EXPECT_EQ(g.CountVisibilitySets(), 0);
}

TEST_F(NodesWorldBuildTest, DetourThroughTheCellsSet) {
    TestGraph g;
    Buffer(&g, 2, 1, 1);
    GraphBuildPoint* s = g.AddBuildPoint(V3D(), false);
    GraphBuildPoint* x = g.AddBuildPoint(V3D(), false);
    GraphBuildPoint* t = g.AddBuildPoint(V3D(), false);
    typedef std::pair<GraphBuildPoint*, GraphBuildPoint*> Link;
    // Links are stored one way, so a mutual link takes two calls. The six calls here join all
    // three points to one another.
    for (const Link& l : {Link{s, x}, Link{x, s}, Link{x, t}, Link{t, x}, Link{s, t}, Link{t, s}})
        CNodesWorldSup::AddBuildLink(l.first, l.second, 0.0f, false);
    for (GraphBuildPoint* q : {s, x, t})
        g.AddPointToCellSet(q, 0);
    for (GraphBuildPoint* q : {s, t})
        g.AddPointToCellSet(q, 1);
    // A detour is a third point of the cell's set that is linked to both ends. X is linked to S
    // and T in either case, so the answer depends on the cell asked about. The query leaves the
    // direct link in place.
    EXPECT_FALSE(g.HasNoDetour(s, t, 0)); // through X
    EXPECT_TRUE(g.HasNoDetour(s, t, 1));  // X is not in the set
    EXPECT_TRUE(CNodesWorldSup::AreLinked(s, t));
}

TEST_F(NodesWorldBuildTest, CellStatisticsAndTheOpenLevelWarning) {
    TestGraph g;
    Buffer(&g, 2, 2, 2);
    const int states[8] = {0, 1, 2, 3, 4, 5, 4, 3};
    for (int i = 0; i < 8; ++i)
        g.GetBuildCell(i)->state = states[i];
    struct Case {
        bool closed;
        bool notVisited;
        int warnings;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const Case& c : cases) {
        // Cell 7 is the one that varies. When blocked it joins cell 3 in the blocked list, giving
        // two entries; when not visited it leaves cell 3 alone there. The warning needs a level
        // declared closed and no unvisited cell, so a single unvisited cell silences it.
        g.GetBuildCell(7)->state = c.notVisited ? CELL_NOT_VISITED : CELL_BLOCKED;
        g.SetClosedLevel(c.closed);
        reports.clear();
        // The lists are not cleared between the cases, so GetInfoNodes has to start them afresh,
        // or the sizes below would grow with every round.
        g.GetInfoNodes();
        EXPECT_EQ(Count(reports, "WARNING AI: ESCENARIO PODRIA NO ESTAR CERRADO."), c.warnings);
        EXPECT_EQ(g.GetStatList(CELL_FREE).size(), 1u);
        EXPECT_EQ(g.GetStatList(CELL_BLOCKED).size(), c.notVisited ? 1u : 2u);
        EXPECT_EQ(g.GetStatList(CELL_COVERED).size(), 2u);
        EXPECT_EQ(g.GetStatList(CELL_FRONTIER).size(), 1u);
        EXPECT_EQ(g.GetStatList(CELL_NOT_VISITED).size(), c.notVisited ? 1u : 0u);
        EXPECT_TRUE(g.GetStatList(CELL_REGION).empty());
    }
    V3D second;
    g.GetPointBufferIndex(&second, 3);
    // The lists hold cell centres. After the last case cell 3 is the one blocked cell left, at x =
    // -100 + 50 = -50.
    EXPECT_EQ(g.GetStatList(CELL_BLOCKED)[0].x, second.x);
    g.ClearCheckLists();
    EXPECT_TRUE(g.GetStatList(CELL_COVERED).empty());
}

// Links of a small build: points in four cells, each cell seen by some of them.
std::vector<std::vector<int>> BuildLinks(TestGraph* g, int* count) {
    g->SetLevelBox(V3D(0, 0, 0), V3D(400, 100, 100));
    g->SetBuildGeometry(V3D(50, 50, 50), V3D(100, 0, 0), V3D(0, 100, 0), V3D(0, 0, 100), V3D(100, 100, 100), 0.0f);
    g->AllocBuildBuffer(4, 1, 1, 5);
    std::vector<GraphBuildPoint*> p;
    for (int i = 0; i < 4; ++i)
        p.push_back(g->AddBuildPoint(V3D(50.0f + 100.0f * float(i), 50, 50), true));
    // The -1 entries pad the shorter rows and are skipped when the sets are filled. Each point
    // also sees the cell it stands in.
    const int sees[4][3] = {{0, 1, -1}, {0, 1, 2}, {1, 2, 3}, {2, 3, -1}}; // cell → points that see it
    for (int cell = 0; cell < 4; ++cell)
        for (int k : sees[cell])
            if (k >= 0)
                g->AddPointToCellSet(p[size_t(k)], cell);
    *count = g->LinkPointsOfVisibility();
    std::vector<std::vector<int>> links;
    // Indices are returned in place of pointers so that the links of two separate graphs can be
    // compared.
    for (const GraphBuildPoint* q : g->GetBuildPoints()) {
        links.emplace_back();
        for (const GraphBuildLink& l : q->links)
            links.back().push_back(l.other->index);
    }
    return links;
}

TEST_F(NodesWorldBuildTest, LinkingIsMutualAndTheSameOnEveryRun) {
    TestGraph first, second;
    int n1 = 0, n2 = 0;
    const auto links = BuildLinks(&first, &n1);
    EXPECT_EQ(BuildLinks(&second, &n2), links);
    EXPECT_EQ(n1, n2);
    // Newest first: points 3, 2, 1, 0. Point 0 stands in cell 0, seen by 0 and 1.
    ASSERT_EQ(links.size(), 4u);
    // The outer position follows the list, so links[3] belongs to point 0. A point is linked to
    // the others that see its own cell: point 2 stands in cell 2, seen by 1, 2 and 3, and so gets
    // 3 and 1.
    EXPECT_EQ(links[3], (std::vector<int>{1}));
    EXPECT_EQ(links[1], (std::vector<int>{3, 1}));
    EXPECT_EQ(links[2], (std::vector<int>{2, 0}));
    // The result counts mutual pairs, half of the six link entries stored.
    EXPECT_EQ(n1, 3); // 0-1, 1-2, 2-3
    for (const GraphBuildPoint* q : first.GetBuildPoints())
        for (const GraphBuildLink& l : q->links)
            EXPECT_TRUE(CNodesWorldSup::AreLinked(l.other, q));

    // A point in a cell nobody sees is reported.
    GraphBuildPoint* lost = first.AddBuildPoint(V3D(50, 50, 50), true);
    // The new point stands in cell 0, so emptying that cell's set leaves nobody to link it to.
    first.ReleaseCellSet(0);
    first.LinkOnePoint(lost);
    EXPECT_EQ(Count(reports, "ERROR AI: Existe un Nodo que No es Visible desde ning"), 1);
    EXPECT_TRUE(lost->links.empty());
    // The last point of the list is point 0. As the sole member of the cell's set it gives the new
    // point exactly one link, taking the counter from 3 to 4; the failed attempt had added
    // nothing.
    first.AddPointToCellSet(first.GetBuildPoints().back(), 0);
    first.LinkOnePoint(lost);
    EXPECT_EQ(lost->links.size(), 1u);
    EXPECT_EQ(first.GetLinkCounter(), 4);
}

TEST_F(NodesWorldBuildTest, BuildListOperations) {
    TestGraph g;
    GraphBuildPoint* a = g.AddBuildPoint(V3D(1, 2, 3), false);
    GraphBuildPoint* b = g.AddBuildPoint(V3D(4, 5, 6), false);
    GraphBuildPoint* c = g.AddBuildPoint(V3D(7, 8, 9), false);
    EXPECT_TRUE(g.BuildPointExists(V3D(4, 5, 6)));
    EXPECT_FALSE(g.BuildPointExists(V3D(4, 5, 6.5f)));
    g.SetBuildCursor(c);
    GraphBuildPoint* d = g.InsertBuildPointBeforeCursor(V3D(0, 0, 0));
    // With false as second argument points are appended, so the list was a, b, c and becomes a, b,
    // d, c. BuildLinks passes true and gets the newest first.
    EXPECT_EQ(*std::next(g.GetBuildPoints().begin(), 2), d);

    std::list<GraphLinkEntry> sorted;
    struct Case {
        GraphLinkEntry entry;
        size_t size;
        size_t at;
    } cases[] = {
        {{a, b, 2.0f}, 1, 0}, {{a, c, 1.0f}, 2, 0}, {{b, a, 2.0f}, 2, 1}, // same pair, same value: nothing
        {{b, a, 3.0f}, 3, 2}, {{c, d, 2.0f}, 4, 2},
    };
    // Entries are ordered by value, and a pair counts as the same in either direction. The third
    // entry repeats a-b with value 2 and is dropped; the fourth has the same pair but value 3, so
    // it is kept.
    for (const Case& k : cases) {
        CNodesWorldSup::InsertLinkSorted(&sorted, k.entry);
        ASSERT_EQ(sorted.size(), k.size);
        const GraphLinkEntry& e = *std::next(sorted.begin(), long(k.at));
        EXPECT_EQ(e.value, k.entry.value);
    }
    EXPECT_TRUE(CNodesWorldSup::ContainsPair(sorted, d, c));
    EXPECT_FALSE(CNodesWorldSup::ContainsPair(sorted, b, c));
    EXPECT_TRUE(CNodesWorldSup::ContainsValue({4, 9}, 9));
    EXPECT_FALSE(CNodesWorldSup::ContainsValue({}, 9));

    const std::list<GraphBuildPoint*> byIndex = {a, c}; // indices 0 and 2
    std::list<GraphBuildPoint*>::const_iterator at;
    EXPECT_TRUE(CNodesWorldSup::FindInSorted(byIndex, c, &at));
    EXPECT_EQ(*at, c);
    // A failed search still sets the iterator, to the place where the point would have to be
    // inserted: index 1 goes before c, and index 3 goes at the end. The order is by index, so d
    // comes after c here although it precedes it in the build list.
    EXPECT_FALSE(CNodesWorldSup::FindInSorted(byIndex, b, &at));
    EXPECT_EQ(*at, c); // belongs before C
    EXPECT_FALSE(CNodesWorldSup::FindInSorted(byIndex, d, &at));
    EXPECT_TRUE(at == byIndex.end());
}

TEST_F(NodesWorldBuildTest, ReleasingBuildMemoryKeepsThePoints) {
    TestGraph g;
    Buffer(&g, 2, 2, 2);
    GraphBuildPoint* a = g.AddBuildPoint(V3D(), false);
    g.AddPointToCellSet(a, 0);
    ASSERT_NE(g.AllocIndexArray(10), nullptr);
    // This drops the cell buffer, the visibility sets and the index array but leaves the build
    // points, so a stays valid and is put into a new buffer below.
    g.ReleaseBuildMemory();
    EXPECT_EQ(g.GetDimBuffer(), 0);
    EXPECT_EQ(g.CountVisibilitySets(), 0);
    EXPECT_EQ(g.GetIndexCount(), 0);
    EXPECT_EQ(g.GetBuildPoints().size(), 1u);
    EXPECT_EQ(Count(trace, "Restoring Memory Buffer Nodes: "), 1);
    EXPECT_EQ(Count(trace, "Memory Restored: "), 1);
    // The graph's release also empties the build lists and the sets.
    Buffer(&g, 2, 2, 2);
    g.AddPointToCellSet(a, 1);
    // This release destroys the build points too, so a must not be used after it.
    g.ReleaseGraphMemory();
    EXPECT_EQ(g.CountVisibilitySets(), 0);
    EXPECT_TRUE(g.GetBuildPoints().empty());
}

} // namespace
