/*
 * Runs graph creation from queued requests to files and back, inside a room made of axis-aligned
 * boxes. The fixture installs line, sphere and box tests that look at the shared WorldBoxes list,
 * so a test shapes its world by filling that list before it builds. Requests go in through
 * PushInfoCreate and PushInfoCreateEnt, RunCreateAllGraphs builds and saves them, and the tests
 * then read the files, the loaded points and the logged lines. Others lay out points by hand to
 * try the graph check, the pairing of unlinked points and the debug drawing.
 */
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/NodesWorldConfig.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/AbstractFile/DataName.h"
#include "NavGraphTestUtil.h"
#include "NavGraphWorld.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Gives an empty string when the file cannot be opened, so callers test for emptiness or size
// before they rely on the content.
std::string ReadCreatedText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The mover's box is minimum..maximum shifted by offset, and it hits when it overlaps a world box
// on all three axes. The comparisons are strict: a box ending at 100 does not hit one that begins
// at 100. The flags argument is ignored.
bool CreateBoxHits(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned) {
    for (const WorldBox& b : WorldBoxes()) {
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = overlap && offset[a] + minimum[a] < b.max[a] && offset[a] + maximum[a] > b.min[a];
        if (overlap)
            return true;
    }
    return false;
}

// A sealed room of 1000 x 400 x 1000 (walls 0.2 outside it), optionally with
// a pillar through its middle, and a graph object built over it.
class NodesWorldCreateTest : public GraphLogTest {
protected:
    void SetUp() override {
        GraphLogTest::SetUp();
        // The mkdir calls use relative paths, while the tests read under folder.path, so the data
        // folder must exist before anything is made in it.
        ASSERT_FALSE(folder.path.empty());
        ::mkdir("Levels", 0755);
        ::mkdir("Levels/Room", 0755);
        // The list outlives a test, so boxes left by an earlier one would block cells here.
        WorldBoxes().clear();
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        hooks.boxTest = &CreateBoxHits;
        SetWorldShapeQueryHooks(hooks);
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(1000, 400, 1000));
        GetNavGraphVars() = sNavGraphVars();
        // The same 40 is used as the radius of the path query, so the search moves a body of the
        // size the graph was built for.
        RegisterActClass("Bat")->Radius = 40.0f;
        graph = CNodesWorld::Create(0, "Levels/Room", V3D(), 0);
        graph->ResetLevel("Levels/Room");
    }
    void TearDown() override {
        // The graph goes first, while the classes and world tests it was set up with are still in
        // place.
        CNodesWorld::Destroy();
        UnregisterActClasses();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        SetLevelBoundingBox(V3D(), V3D());
        WorldBoxes().clear();
        GetNavGraphVars() = sNavGraphVars();
        FlushDiskPathCache();
        GraphLogTest::TearDown();
    }
    // Six slabs enclose the room, and their outer parts overlap so that no corner is open. Without
    // sealed just the ceiling is left out. The pillar covers 300..700 on x and z and runs through
    // floor and ceiling, so it can be passed at the sides but not above or below.
    static void Room(bool pillar, bool sealed = true) {
        // Keeps the inner faces off the level box: the floor's top lies at -0.2 and the far wall
        // begins at 1000.2.
        const float g = 0.2f;
        WorldBoxes().push_back(WorldBox{V3D(-400, -400, -400), V3D(1400, -g, 1400)});  // floor
        if (sealed)
            WorldBoxes().push_back(WorldBox{V3D(-400, 400 + g, -400), V3D(1400, 800, 1400)}); // ceiling
        WorldBoxes().push_back(WorldBox{V3D(-400, -400, -400), V3D(-g, 800, 1400)});
        WorldBoxes().push_back(WorldBox{V3D(1000 + g, -400, -400), V3D(1400, 800, 1400)});
        WorldBoxes().push_back(WorldBox{V3D(-400, -400, -400), V3D(1400, 800, -g)});
        WorldBoxes().push_back(WorldBox{V3D(-400, -400, 1000 + g), V3D(1400, 800, 1400)});
        if (pillar)
            WorldBoxes().push_back(WorldBox{V3D(300, -400, 300), V3D(700, 800, 700)});
    }
    // Radius 0 leaves the build box at the whole room; a larger one narrows it to that many cells
    // around the start. A buildFlag of 1 asks for the graph to be built. The type list stays
    // empty, so a caller that skips Queue has to fill it.
    static GraphInfo Request(int number, int radius = 0) {
        GraphInfo r;
        r.graphNumber = number;
        r.cellSize = V3D(100, 100, 100);
        r.buildMin = r.regionMin = V3D(0, 0, 0);
        r.buildMax = r.regionMax = V3D(1000, 400, 1000);
        r.start = V3D(150, 150, 150);
        r.regionRadius = radius;
        r.buildFlag = 1;
        return r;
    }
    void Queue(const GraphInfo& r, bool withType = true) {
        // Must come before the type is pushed, since a type is refused while its graph number is
        // not in the queue.
        graph->PushInfoCreate(r);
        if (withType)
            graph->PushInfoCreateEnt(r.graphNumber, "Bat");
    }

    LooseDataFolder folder;
    CNodesWorld* graph = nullptr;
};

// Requests are pushed as 3, 1, 2 and come out as 1, 2, 3. A repeated graph number is dropped with
// a logged line.
TEST_F(NodesWorldCreateTest, RequestsStaySortedAndNamesAreKeptOnce) {
    graph->PushInfoCreate(Request(3));
    graph->PushInfoCreate(Request(1));
    graph->PushInfoCreate(Request(2));
    graph->PushInfoCreate(Request(2));
    EXPECT_EQ(Count(trace, "Id. Grafo ya Insertado: 2"), 1);
    std::vector<int> order;
    for (const GraphInfo& r : graph->GetCreationInfos())
        order.push_back(r.graphNumber);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    EXPECT_FALSE(graph->PushInfoCreateEnt(7, "Bat"));
    EXPECT_EQ(Count(trace, "Id. Grafo no Insertado: 7"), 1);
    EXPECT_TRUE(graph->PushInfoCreateEnt(2, "Bat"));
    // A repeated type still returns true; the logged line and the count of 1 below show that it
    // was not stored twice.
    EXPECT_TRUE(graph->PushInfoCreateEnt(2, "Bat"));
    EXPECT_EQ(Count(trace, "Entidad en Grafo 2 ya Insertada: 1"), 1);
    EXPECT_EQ(graph->GetNumInfoEnt(graph->FindCreationInfo(2)), 1);

    // Adds 17 requests to the three already there; at 20 the queue takes no more.
    for (int n = 4; n <= 20; ++n)
        graph->PushInfoCreate(Request(n));
    EXPECT_FALSE(graph->CanAddInfo());
}

// Both limits are exclusive: 10 and 10000 are refused, 10.5 and 9999 accepted. The cases vary the
// x size and keep the other two at 1000.
TEST_F(NodesWorldCreateTest, CellSizeLimitsAndBuildBox) {
    struct Case {
        float size;
        bool accepted;
    } cases[] = {{10.0f, false}, {10.5f, true}, {9999.0f, true}, {10000.0f, false}};
    Room(false);
    GetNavGraphVars().CreatingAllGraphs = 0;
    for (const Case& c : cases) {
        reports.clear();
        graph->ResetLevel("Levels/Room");
        // Radius 1 matters here, as the build box set below is 200000 wide and at a size of 10.5
        // would otherwise hold a huge number of cells.
        GraphInfo r = Request(1, 1);
        r.cellSize = V3D(c.size, 1000, 1000);
        r.start = V3D(500, 200, 500);
        r.buildMax = V3D(1e5f, 1e5f, 1e5f);
        r.buildMin = V3D(-1e5f, -1e5f, -1e5f);
        // The request is handed straight to the build step and does not pass through the queue, so
        // its type is put in by hand.
        r.types.push_back(GraphCharType{CName("Bat"), 0.0f, 0});
        graph->IniNodesWorldCoreWrite1(&r);
        EXPECT_EQ(Count(reports, "fuera de rango"), c.accepted ? 0 : 1) << c.size;
    }

    // Region radius 2, cells of 500: the start +-1255 on every axis.
    graph->ResetLevel("Levels/Room");
    WorldBoxes().clear();
    GraphInfo r = Request(1, 2);
    r.cellSize = V3D(500, 500, 500);
    r.buildMin = V3D(-5000, -5000, -5000);
    r.buildMax = V3D(5000, 5000, 5000);
    r.start = V3D(250, 250, 250);
    r.types.push_back(GraphCharType{CName("Bat"), 0.0f, 0});
    graph->IniNodesWorldCoreWrite1(&r);
    // The call narrows the request's box in place. 1255 is two and a half cells of 500 plus 5, so
    // the box runs from -1005 to 1505, well inside the 5000 asked for.
    EXPECT_NEAR(r.buildMin.x, 250 - 1255, 1e-3);
    EXPECT_NEAR(r.buildMax.y, 250 + 1255, 1e-3);
    // Two cells on either side of the start's own make 5 per axis, and 5 x 5 x 5 is 125.
    EXPECT_EQ(Count(trace, "Number of Nodes Map: 125..."), 1);

    // Out-of-range numbers are refused like non-finite ones.
    reports.clear();
    // NaN compares false with any number, so a check that asked just for too small or too large
    // would let it through.
    r.cellSize = V3D(std::nanf(""), 100, 100);
    graph->IniNodesWorldCoreWrite1(&r);
    EXPECT_EQ(Count(reports, "fuera de rango"), 1);
}

TEST_F(NodesWorldCreateTest, SealedRoomWithPillarBuildsSavesAndLoadsASearchableGraph) {
    Room(true);
    GetNavGraphVars().GetInfNodesAI = 1;
    Queue(Request(1));
    // One call builds the graph, writes its files and loads them, so what follows looks at data
    // that has been through the disk.
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.front());

    // Loaded back: several points, every link both ways.
    ASSERT_TRUE(graph->IsLoaded());
    const int n = graph->PointCount();
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
        PointVis* p = graph->GetPointVis(i);
        EXPECT_GT(p->numLinks, 0);
        for (int l = 0; l < p->numLinks; ++l) {
            const PointVis* q = p->links[l];
            // A link from p to q needs one from q to p, so p is looked up among its neighbour's
            // links.
            EXPECT_TRUE(CNodesWorldSup::ContainsPoint(q->links, q->numLinks, p));
        }
    }
    // Margin 1: cells touching the floor, the walls or the pillar are blocked,
    // leaving three layers of 9 x 9 cells less 5 x 5 around the pillar.
    EXPECT_EQ(Count(trace, "Num. Nodes Trans.: 168\n"), 1);

    // A path from one side of the pillar to the other.
    CAStar* search = CAStar::GetInstance();
    ASSERT_NE(search, nullptr);
    PathQueryParams params;
    params.radius = 40.0f;
    params.mask = 1;
    PathList path;
    bool onGraph = false, found = false;
    int pass = 0;
    ASSERT_TRUE(search->FindPath(&path, nullptr, V3D(150, 200, 150), V3D(850, 200, 850), params, &onGraph, &found,
                                 &pass));
    // The straight line crosses the pillar; every leg of the path goes round it.
    const V3D mover(150, 200, 150), target(850, 200, 850);
    // Without a blocked straight line the test would prove nothing about going round the pillar.
    EXPECT_TRUE(FirstHit(mover, target, 0.0f, nullptr));
    ASSERT_GE(path.size(), 2u);
    // The list is stored from the target back to the mover, which is why the walk below uses
    // reverse iterators.
    EXPECT_EQ(path.front().position, target);
    V3D from = mover;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // The radius is 0, so this tests the centre line of the leg and not the body's width.
        EXPECT_FALSE(FirstHit(from, it->position, 0.0f, nullptr));
        from = it->position;
    }

    // The same request built again writes the same bytes.
    const std::string pointFile = ReadCreatedText(std::string(folder.path) + "/Levels/Room/AI/PathAI1.pth");
    ASSERT_FALSE(pointFile.empty());
    // Has to be queued again because a run empties the queue.
    Queue(Request(1));
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    EXPECT_EQ(ReadCreatedText(std::string(folder.path) + "/Levels/Room/AI/PathAI1.pth"), pointFile);
}

// Request 1 is built, or fails in the second round; request 2 has no character type and is
// dropped; request 3 is not to be built and keeps its place in the list. So the list holds 1 and
// 3, or just 3 after a failure.
TEST_F(NodesWorldCreateTest, ListFileKeepsBuiltAndUntouchedRequests) {
    for (bool fails : {false, true}) {
        WorldBoxes().clear();
        Room(false);
        GraphInfo one = Request(1);
        if (fails)
            one.start = V3D(5000, 0, 0); // outside the level box
        Queue(one);
        Queue(Request(2), false);
        GraphInfo three = Request(3);
        three.buildFlag = 0;
        Queue(three);
        ASSERT_TRUE(graph->RunCreateAllGraphs());
        EXPECT_GE(Count(trace, "GRAFO SIN ENTIDADES asociadas. Id: 2"), 1);
        const std::string list = ReadCreatedText(std::string(folder.path) + "/Levels/Room/AI/ListInfPath.pth");
        ASSERT_GE(list.size(), 4u);
        // The list file begins with its count as a 32-bit integer. The size check above makes sure
        // those four bytes are there.
        const int32_t count = *reinterpret_cast<const int32_t*>(list.data());
        EXPECT_EQ(count, fails ? 1 : 2) << fails;
        // Failed requests leave the queue too, which lets the next round push the same numbers.
        EXPECT_TRUE(graph->GetCreationInfos().empty());
    }
}

// With radius 0 the missing ceiling makes the level open. With radius 1 the three cells around the
// start at 150 end near 300, short of the ceiling's height of 400, so the same room counts as
// closed.
TEST_F(NodesWorldCreateTest, AnalysisTellsOpenFromClosed) {
    struct Case {
        bool sealed;
        int radius;
        const char* verdict;
    } cases[] = {{true, 0, "ESCENARIO CERRADO"}, {false, 0, "ESCENARIO ABIERTO!"}, {false, 1, "ESCENARIO CERRADO"}};
    // Switches to the analysis mode, shown as 7, in which the runs below write AnalisisMap.txt.
    graph->AnalizeMap(V3D(100, 100, 100));
    EXPECT_EQ(GetNavGraphVars().ShowNodesAI, 7);
    for (const Case& c : cases) {
        WorldBoxes().clear();
        Room(false, c.sealed);
        GraphInfo r = Request(1, c.radius);
        Queue(r);
        ASSERT_TRUE(graph->RunCreateAllGraphs());
        const std::string text = ReadCreatedText(std::string(folder.path) + "/Levels/Room/AI/AnalisisMap.txt");
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // text begins with the heading.
        EXPECT_EQ(text.rfind("PUNTOS TRIANGULOS NORMAL INVERTIDA\n\n", 0), 0u);
        EXPECT_NE(text.find(c.verdict), std::string::npos) << c.sealed << " " << c.radius;
        EXPECT_EQ(graph->IsOpenLevel(), std::string(c.verdict) == "ESCENARIO ABIERTO!");
    }
}

TEST_F(NodesWorldCreateTest, BlockedNeighboursGiveOneSavedPointAndOverflowIsRefused) {
    // The start's cell spans 99 .. 199 on every axis (margin 1): boxes just
    // past it block all six neighbours.
    Room(false);
    // The boxes leave a gap of 0.2 around the start's cell: 199 against 199.2 above it and 99
    // against 98.8 below. The cell itself stays free, while a neighbour such as 199..299 overlaps
    // a box.
    WorldBoxes().push_back(WorldBox{V3D(199.2f, 0, 0), V3D(1000, 400, 1000)});
    WorldBoxes().push_back(WorldBox{V3D(0, 199.2f, 0), V3D(1000, 400, 1000)});
    WorldBoxes().push_back(WorldBox{V3D(0, 0, 199.2f), V3D(1000, 400, 1000)});
    WorldBoxes().push_back(WorldBox{V3D(0, 0, 0), V3D(98.8f, 400, 1000)});
    WorldBoxes().push_back(WorldBox{V3D(0, 0, 0), V3D(1000, 98.8f, 1000)});
    WorldBoxes().push_back(WorldBox{V3D(0, 0, 0), V3D(1000, 400, 98.8f)});
    GraphInfo r = Request(1);
    r.cellSize = V3D(100, 100, 100);
    Queue(r);
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    EXPECT_EQ(Count(trace, "Num. Nodes Trans.: 1\n"), 1);
    // The lone point has no links, yet it is saved and loaded back.
    EXPECT_EQ(graph->PointCount(), 1);

    // A box whose cell count does not fit 32 bits is the buffer's failure.
    reports.clear();
    graph->ResetLevel("Levels/Room");
    graph->SetBuildGeometry(V3D(0.5f, 0.5f, 0.5f), V3D(1, 0, 0), V3D(0, 1, 0), V3D(0, 0, 1), V3D(1, 1, 1), 0.01f);
    // Cells of size 1 in a box of a million per axis make 10^18, far beyond the 4294967295 that 32
    // bits can hold. The call must fail with its line and not work with a wrapped count.
    EXPECT_FALSE(graph->IniBuffNodesPointVis(V3D(0.5f, 0.5f, 0.5f), V3D(0, 0, 0), V3D(1e6f, 1e6f, 1e6f)));
    EXPECT_EQ(Count(reports, "Insuficiente memoria Buffer Nodes"), 1);
}

TEST_F(NodesWorldCreateTest, GraphCheckCountsVersionsLonePointsAndOneWayLinks) {
    // With no graphs the check reports that and stays off.
    graph->CheckGraphVersions();
    EXPECT_EQ(Count(trace, "GRAFO 3D INEXISTENTE"), 1);
    EXPECT_FALSE(graph->IsGraphCheckOn());

    // Graph 0 (version 5.0): A-B both ways, B->C one way, D without links.
    // Graph 1: a lone point.
    GraphLayout::Lay(graph, {{V3D(100, 100, 100), V3D(300, 100, 100), V3D(500, 100, 100), V3D(700, 100, 100)},
                             {V3D(900, 100, 100)}},
                     V3D(0, 0, 0), V3D(1000, 400, 1000));
    GraphLayout::Link(graph, 0, 1, 0.0f);
    // Adds the direction B to C alone, unlike GraphLayout::Link above, which gives both.
    graph->LinkPoints(GraphLayout::PointAt(graph, 1), GraphLayout::PointAt(graph, 2));
    graph->FillInBufferLinkPointVis(1);
    // The versions are set by hand because these points did not come from a file. 5.0 differs from
    // the current 6.00, so graph 0 is reported.
    GraphLayout::Slot(graph, 0).version = 5.0f;
    GraphLayout::Slot(graph, 1).version = GRAPH_FILE_VERSION;
    graph->CheckGraphVersions();
    EXPECT_TRUE(graph->IsGraphCheckOn());
    EXPECT_EQ(GetNavGraphVars().ShowNodesAI, 9);
    EXPECT_EQ(Count(trace, "ERROR - VERSION GRAFO 3D. NUM: 0 VERSION: 5.00 VERSION ACTUAL: 6.00"), 1);
    EXPECT_FALSE(graph->IsGraphVersionOk(0));
    EXPECT_TRUE(graph->IsGraphVersionOk(1));
    EXPECT_EQ(graph->GetCheckList(0).size(), 0u); // no sweep over the old graph
    EXPECT_EQ(graph->GetCheckList(1).size(), 2u); // C and D; the lone point is not counted
    EXPECT_EQ(graph->GetCheckList(2).size(), 2u);
    // One link without its return counts once here, though the list checked above has two entries.
    EXPECT_EQ(Count(trace, "NO CONMUTATIVOS: 1"), 1);
}

// The bound is strict: 5999 gives a pair and 6000 none. Points already linked are left out even at
// 100. The pair is listed once, not once per direction.
TEST_F(NodesWorldCreateTest, PairsNearerThanTwiceTheReachAndUnlinked) {
    struct Case {
        float distance;
        bool linked;
        size_t pairs;
    } cases[] = {{5999.0f, false, 1}, {6000.0f, false, 0}, {100.0f, true, 0}};
    for (const Case& c : cases) {
        // Drops the points of the case before, which would otherwise form pairs with the new ones.
        graph->ClearBuildLists();
        GraphBuildPoint* a = graph->AddBuildPoint(V3D(0, 0, 0), true);
        GraphBuildPoint* b = graph->AddBuildPoint(V3D(c.distance, 0, 0), true);
        if (c.linked) {
            CNodesWorldSup::AddBuildLink(a, b, 0.0f, true);
            CNodesWorldSup::AddBuildLink(b, a, 0.0f, true);
        }
        std::list<GraphLinkEntry> pairs;
        graph->GetPairsNoLinked(&pairs);
        EXPECT_EQ(pairs.size(), c.pairs) << c.distance;
    }
}

struct Drawn {
    V3D a;
    uint32_t colour;
};
// The drawing sink is a plain function pointer and cannot capture, so the record lives in a static
// that both the sink and the test can reach.
std::vector<Drawn>& DrawnPrimitives() {
    static std::vector<Drawn> drawn;
    return drawn;
}
// Keeps the first point and the colour, which is enough to tell where a primitive is and which
// graph it belongs to.
void RecordPrimitive(const V3D* points, int, uint32_t colour) {
    DrawnPrimitives().push_back(Drawn{points[0], colour});
}

TEST_F(NodesWorldCreateTest, DrawingModeOneShowsTheChosenGraphAndElevenShowsAll) {
    GraphLayout::Lay(graph, {{V3D(100, 100, 100), V3D(300, 100, 100)}, {V3D(800, 100, 800), V3D(900, 100, 800)}},
                     V3D(0, 0, 0), V3D(1000, 400, 1000));
    GraphLayout::Link(graph, 0, 1, 0.0f);
    GraphLayout::Link(graph, 2, 3, 0.0f);
    GraphLayout::Slot(graph, 0).graphNumber = 1;
    GraphLayout::Slot(graph, 1).graphNumber = 2;
    // Picks by graph number, not by slot: number 2 sits in slot 1.
    GetNavGraphVars().ShowNumGraph3DAI = 2;
    // Within 60 of the first point: its neighbour is 200 away, and the second graph lies much
    // farther off.
    auto nearFirstGraph = [](uint32_t colour) {
        int n = 0;
        for (const Drawn& d : DrawnPrimitives())
            n += d.colour == colour && (d.a - V3D(100, 100, 100)).Length() < 60.0f;
        return n;
    };
    auto coloured = [](uint32_t colour) {
        int n = 0;
        for (const Drawn& d : DrawnPrimitives())
            n += d.colour == colour;
        return n;
    };
    SetDebugPrimitiveSink(&RecordPrimitive);
    GetNavGraphVars().ShowNodesAI = 1;
    DrawnPrimitives().clear();
    graph->DebugDraw();
    EXPECT_EQ(coloured(0xFFFFFFFFu), 0); // graph 1's colour: not drawn
    EXPECT_GT(coloured(0xFFFFFF00u), 0); // graph 2's colour
    GetNavGraphVars().ShowNodesAI = 11;
    // Emptied before the second drawing, so the count covers mode 11 alone.
    DrawnPrimitives().clear();
    graph->DebugDraw();
    EXPECT_GT(nearFirstGraph(0xFFFF0000u), 0);
    // Otherwise drawing in later tests would go on filling the record.
    SetDebugPrimitiveSink(nullptr);
}

} // namespace
