// The floor graph's walk and jump tests and its build over small levels of
// boxes: the walk-test list, the jump body and factor search, the check of
// loaded graphs, the creation records and a built graph searched around a
// wall and over a gap.
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/AbstractFile/DataName.h"
#include "NavGraphTestUtil.h"
#include "NavGraphWorld.h"

#include <cmath>
#include <map>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool BoxHits(const V3D& offset, const V3D& minimum, const V3D& maximum, unsigned) {
    for (const WorldBox& b : WorldBoxes()) {
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = overlap && offset[a] + minimum[a] < b.max[a] && offset[a] + maximum[a] > b.min[a];
        if (overlap)
            return true;
    }
    return false;
}

// Level (0, 0, 0) - (2000, 400, 1000) over floor slabs whose top is y = 0,
// walked by "Walker": radius 40, floor probe 10, root height 100.
class Floor2DTest : public GraphLogTest {
protected:
    void SetUp() override {
        GraphLogTest::SetUp();
        ASSERT_FALSE(folder.path.empty());
        ::mkdir("Levels", 0755);
        ::mkdir("Levels/Hall", 0755);
        ::mkdir("Levels/Hall/AI", 0755);
        WorldBoxes().clear();
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        hooks.boxTest = &BoxHits;
        SetWorldShapeQueryHooks(hooks);
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(2000, 400, 1000));
        GetNavGraphVars() = sNavGraphVars();
        cActClass* walker = RegisterActClass("Walker");
        walker->Radius = 40.0f;
        walker->SRadius = 10.0f;
        walker->ForcedFloorDist = 100.0f;
        graph = CNodesWorld2D::Create(0, "Levels/Hall", V3D(), 0);
        graph->ResetLevel("Levels/Hall");
    }
    void TearDown() override {
        CAStar2D::Destroy();
        CNodesWorld2D::Destroy();
        UnregisterActClasses();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        SetLevelBoundingBox(V3D(), V3D());
        WorldBoxes().clear();
        GetNavGraphVars() = sNavGraphVars();
        FlushDiskPathCache();
        GraphLogTest::TearDown();
    }
    static void Slab(float x0, float x1) { WorldBoxes().push_back(WorldBox{V3D(x0, -400, -100), V3D(x1, 0, 1100)}); }
    static GraphInfo Request(int number, const V3D& start = V3D(200, 100, 500)) {
        GraphInfo r;
        r.graphNumber = number;
        r.cellSize = V3D(100, 100, 100);
        r.buildMin = r.regionMin = V3D(0, 0, 0);
        r.buildMax = r.regionMax = V3D(2000, 400, 1000);
        r.start = start;
        r.buildFlag = 1;
        return r;
    }
    void Queue(const GraphInfo& r, bool withType = true) {
        graph->PushInfoCreate(r);
        if (withType)
            graph->PushInfoCreateEnt(r.graphNumber, "Walker");
    }
    PathQueryParams Walker() {
        PathQueryParams t;
        EXPECT_TRUE(graph->FindTestWalkOfEntity("Walker", &t));
        return t;
    }

    LooseDataFolder folder;
    CNodesWorld2D* graph = nullptr;
};

TEST_F(Floor2DTest, WalkAndJumpTestListsAndTheirLimits) {
    Slab(-100, 2100);
    // The default test's floor distance follows from the slope.
    graph->ClearListTestWalk();
    EXPECT_EQ(GetNavGraphVars().DistNextPosGoTarget2DAI, 0.0f);
    graph->InsertListTestWalk(155, 40, 1274, 221.446f, -1);
    EXPECT_NEAR(graph->GetWalkTests().front().sphereHeight, 189.22f, 0.01f);
    EXPECT_EQ(GetNavGraphVars().DistNextPosGoTarget2DAI, 155.0f);
    // A floor distance below 5 is reported and kept.
    graph->InsertListTestWalk(40, 10, 1274, 100, 3);
    EXPECT_EQ(graph->GetWalkTests().front().sphereHeight, 3.0f);
    EXPECT_EQ(Count(trace, "floorDistTestWalkMin < floorDistTestWalkMinPosible -> 3.000000 < 5.000000"), 1);
    // No walk tests: any two points pass, even through the floor.
    graph->ClearListTestWalk();
    EXPECT_TRUE(graph->TestWalkAll(V3D(0, -300, 0), V3D(5000, 9000, -70)));

    // No jump tests: a body 0 high, floor points unchanged.
    float centre = -1, half = -1;
    int32_t mask = -1;
    graph->GetJumpBody(&centre, &half, &mask);
    EXPECT_EQ(centre, 0.0f);
    EXPECT_EQ(half, 0.0f);
    V3D f;
    ASSERT_TRUE(graph->JumpFloorPoint(V3D(10, 300, 10), &f));
    EXPECT_EQ(f, V3D(10, 300, 10));
    graph->InsertListTestJump(40, 100, 7);
    graph->GetJumpBody(&centre, &half, &mask);
    EXPECT_EQ(centre, 100.0f);
    EXPECT_EQ(half, 40.0f);
    EXPECT_EQ(mask, kJumpTestMask);
    ASSERT_TRUE(graph->JumpFloorPoint(V3D(10, 300, 10), &f));
    EXPECT_NEAR(f.y, 100.0f, 0.01f);
    // Floor points 4 apart never pass an arc.
    EXPECT_FALSE(graph->ArcTestJump(V3D(0, 100, 0), V3D(4, 100, 0), 0.002f));
    EXPECT_TRUE(graph->ArcTestJump(V3D(0, 100, 0), V3D(1000, 100, 0), 0.002f));

    // The factors: up from 0.0015 by 0.0001 to 0.0039, then down from 0.0014.
    const std::vector<float> k = CNodesWorld2D::JumpFactorSequence(0.004f);
    ASSERT_EQ(k.size(), 40u);
    EXPECT_NEAR(k[0], 0.0015f, 1e-7f);
    EXPECT_NEAR(k[24], 0.0039f, 1e-7f);
    EXPECT_NEAR(k[25], 0.0014f, 1e-7f);
    EXPECT_GT(k[39], 0.0f);
    EXPECT_LT(k[39], 0.0001f);

    // Two points 999 apart get no jump link, 1001 apart they do.
    graph->IniParamTestJump(true, 1000, 3000, 0.004f);
    struct Case {
        float apart;
        bool linked;
    } cases[] = {{999, false}, {1001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        graph->ClearBuildLists();
        GraphBuildPoint* a = graph->AddBuildPoint(V3D(300, 150, 500), true);
        GraphBuildPoint* b = graph->AddBuildPoint(V3D(300 + c.apart, 150, 500), true);
        graph->LinkPointsCanJump();
        EXPECT_EQ(CNodesWorldSup::AreLinked(a, b), c.linked);
        if (c.linked) {
            EXPECT_NEAR(a->links.front().value, 0.0015f, 1e-7f);
        }
    }
    graph->ClearBuildLists();
}

// Nine cells in one layer; a thin wall parts the start from its +x
// neighbour, which the flood still reaches round the wall's end.
TEST_F(Floor2DTest, FloodReachesACellThroughAnotherNeighbour) {
    Slab(-100, 2100);
    WorldBoxes().push_back(WorldBox{V3D(95, 0, -100), V3D(105, 400, 100)});
    graph->ClearListTestWalk();
    graph->InsertListTestWalk(20, 5, 1, 50, 50);
    const V3D s(100, 100, 100);
    graph->SetBuildGeometry(s * 0.5f, V3D(100, 0, 0), V3D(0, 100, 0), V3D(0, 0, 100), s, 1.0f);
    const V3D start(50, 50, 50), behind(150, 50, 50);
    EXPECT_FALSE(graph->TestWalkAll(start, behind));
    ASSERT_TRUE(graph->IniBuffNodesPointVis(start, V3D(0, 0, 0), V3D(300, 100, 300)));
    EXPECT_EQ(graph->GetBuildCell(graph->GetIndexBufferPoint(behind))->state, int(CELL_FREE));
    EXPECT_EQ(graph->GetFloodCount(), 9);
    EXPECT_EQ(graph->GetIndexCount(), 9);
    graph->ReleaseBuildMemory();
}

TEST_F(Floor2DTest, CheckOfAnOldGraphReportsItsVersionButStillItsLooseEnds) {
    LaidGraph<CNodesWorld2D> old;
    old.Lay({{V3D(0, 100, 0), V3D(500, 100, 0), V3D(900, 100, 0)}}, V3D(-100, -100, -100), V3D(1000, 500, 500));
    old.Slot(0).version = 5.0f;
    old.LinkPoints(old.At(0), old.At(1)); // one way only
    old.CheckGraphVersions();
    EXPECT_EQ(Count(trace, "ERROR - VERSION GRAFO 2D. NUM: 0 VERSION: 5.00 VERSION ACTUAL: 6.00"), 1);
    EXPECT_EQ(Count(trace, "OK - GRAFOS 2D NO ERRONEOS NO COLISIONAN CON GEOMETRIA"), 1);
    EXPECT_EQ(Count(trace, "ERROR - NUM. NODOS GRAFOS 2D NO CONECTADOS: 2"), 1);
    EXPECT_EQ(Count(trace, "ERROR - NUM. LINKS GRAFOS 2D NO CONMUTATIVOS: 1"), 1);
    EXPECT_EQ(GetNavGraphVars().ShowNodes2DAI, 9);
}

TEST_F(Floor2DTest, CreationRecordsAndTheRecordsABuildAbandons) {
    Slab(-100, 2100);
    // Duplicates keep the first record and one name.
    GraphInfo first = Request(3);
    first.cellSize = V3D(120, 120, 120);
    graph->PushInfoCreate(first);
    graph->PushInfoCreate(Request(3));
    EXPECT_EQ(graph->FindCreationInfo(3)->cellSize.x, 120.0f);
    EXPECT_TRUE(graph->PushInfoCreateEnt(3, "Walker"));
    EXPECT_TRUE(graph->PushInfoCreateEnt(3, "Walker"));
    EXPECT_EQ(Count(trace, "Entidad en Grafo 3 ya Insertada: 1"), 1);
    EXPECT_EQ(graph->GetNumInfoEnt(graph->FindCreationInfo(3)), 1);
    EXPECT_FALSE(graph->PushInfoCreateEnt(8, "Walker"));
    for (int n = 10; n < 29; ++n)
        graph->PushInfoCreate(Request(n));
    EXPECT_FALSE(graph->CanAddInfo());
    ASSERT_TRUE(graph->RunCreateAllGraphs()); // records 10 .. 28 have no types

    // Cell sizes at the limits, a start over no floor, a record without
    // types and one not flagged (graph 3, kept as built): only graph 1 is built.
    GraphInfo small = Request(4), big = Request(5), floorless = Request(6, V3D(1900, 100, 500)), idle = Request(3);
    small.cellSize = V3D(100, 10, 100);
    big.cellSize = V3D(10000, 100, 100);
    idle.buildFlag = 0;
    WorldBoxes().clear();
    Slab(-100, 1500);
    for (const GraphInfo& r : {Request(1), small, big, floorless, idle})
        Queue(r);
    Queue(Request(7), false);
    // A search sized to the old points goes with them before any search runs.
    ASSERT_NE(CAStar2D::GetInstance(), nullptr);
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    EXPECT_EQ(CAStar2D::Existing(), nullptr);
    EXPECT_EQ(Count(reports, "Resoluci\xC3\xB3n fuera de rango Min: 10.000000 Max: 100.000000"), 1);
    EXPECT_EQ(Count(reports, "Resoluci\xC3\xB3n fuera de rango Min: 100.000000 Max: 10000.000000"), 1);
    EXPECT_EQ(Count(reports, "Nodo Inicial en espacio sin suelo"), 1);
    EXPECT_EQ(Count(trace, "GRAFO SIN ENTIDADES asociadas. Id: 7"), 1);
    std::string list = ReadText("Levels/Hall/AI/ListInfPath2D.pth");
    ASSERT_EQ(list.size(), 12u);
    int32_t numbers[3];
    std::memcpy(numbers, list.data(), 12);
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[1], 1);
    EXPECT_EQ(numbers[2], 3);
    EXPECT_GT(graph->PointCount(), 1);

    // Region radius 2 keeps the build to 5 x 5 x 5 cells around the start.
    GraphInfo region = Request(2);
    region.regionRadius = 2;
    Queue(region);
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    const GraphInfo* built = nullptr;
    for (int i = 0; i < graph->GetNumGraphs(); ++i)
        if (graph->GetSlotInfo(i)->graphNumber == 2)
            built = graph->GetSlotInfo(i);
    ASSERT_NE(built, nullptr);
    EXPECT_NEAR(built->buildMin.x, 200.0f - 251.0f, 0.01f);
    EXPECT_NEAR(built->buildMax.z, 500.0f + 251.0f, 0.01f);
}

// A "DM_PointGraph2DAI" dummy on the floor joins a graph built over the
// whole level; a graph built round its start leaves it out; one over no
// floor abandons the build.
TEST_F(Floor2DTest, ExtraPointsComeOnlyWithTheWholeLevel) {
    Slab(-100, 2100);
    struct Case {
        V3D dummy;
        int radius;
        const char* line;
        bool abandoned;
    } cases[] = {{V3D(1234, 100, 876), 0, "NUM. POINTS OF VISIBILITY EXTRA MAP 2D: 1\n", false},
                 {V3D(1234, 100, 876), 2, "NUM. POINTS OF VISIBILITY EXTRA MAP 2D: 0\n", false},
                 {V3D(1234, 100, 5000), 0, "Punto Extra Grafo 2D Erroneo: 1234.000000 100.000000 5000.000000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        trace.clear();
        reports.clear();
        ClearMapDummies();
        AddMapDummy("DM_PointGraph2DAI01", c.dummy, V3D(), false);
        GraphInfo r = Request(0);
        r.regionRadius = c.radius;
        Queue(r);
        graph->RunCreateAllGraphs();
        EXPECT_EQ(Count(c.abandoned ? reports : trace, c.line), 1);
        EXPECT_EQ(graph->GetNumGraphs(), c.abandoned ? 0 : 1);
    }
    ClearMapDummies();
}

// No build has run, as on a graph loaded from its files: the straight walk
// of a movement state tests its floor-visibility line at the body's root
// height, so a kerb the body steps over does not stop it and a wall does.
TEST_F(Floor2DTest, AStraightWalkWithoutABuildTestsItsLineAtTheBodysRootHeight) {
    Slab(-100, 2100);
    ASSERT_EQ(graph->GetTestRootHeight(), 0.0f);
    PathQueryParams body;
    body.radius = 40.0f;
    body.probeRadius = 10.0f;
    body.mask = 1274;
    body.rootHeight = body.sphereHeight = 100.0f;
    struct Case {
        float top;
        bool walks;
    } cases[] = {{20.0f, true}, {150.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        WorldBoxes().push_back(WorldBox{V3D(990, 0, -100), V3D(1010, c.top, 1100)});
        EXPECT_EQ(graph->TestWalkStraight(V3D(600, 100, 500), V3D(1400, 100, 500), body, false, -1.0f), c.walks);
        WorldBoxes().pop_back();
    }
}

// A hall crossed by a wall that leaves a gap at its far end.
TEST_F(Floor2DTest, BuiltFloorGraphLeadsAroundTheWallThroughTheGap) {
    Slab(-100, 2100);
    WorldBoxes().push_back(WorldBox{V3D(980, 0, -100), V3D(1020, 400, 800)});
    GetNavGraphVars().ShowInfoRegAI = 0;
    Queue(Request(0));
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.front());
    ASSERT_GT(graph->PointCount(), 2);
    EXPECT_FALSE(graph->GetRegionDebug().empty());
    {
        // The debug view shows each point's region cells (white boxes) and,
        // with the points, the build's inter-region points (green) and extra points (yellow).
        static std::map<uint32_t, int> drawn;
        SetDebugPrimitiveSink([](const V3D*, int, uint32_t colour) { ++drawn[colour]; });
        int regionCells = 0;
        for (int s = 0; s < graph->PointCount(); ++s) {
            drawn.clear();
            GetNavGraphVars().ShowInfoRegAI = s;
            graph->DebugDraw();
            regionCells += drawn[0xFFFFFFFFu];
        }
        EXPECT_GT(regionCells, 0);
        drawn.clear();
        GetNavGraphVars().ShowInfoRegAI = -1;
        GetNavGraphVars().ShowNodes2DAI = 1;
        graph->DebugDraw();
        EXPECT_EQ(drawn[0xFFFFFF00u] > 0, !graph->GetExtraPoints().empty());
        EXPECT_EQ(drawn[0xFF00FF00u] > 0, !graph->GetInterRegionRecords().empty());
        GetNavGraphVars().ShowNodes2DAI = 0;
        SetDebugPrimitiveSink(nullptr);
    }
    // Point 0 of the file is the last point made: its line comes first in the text dump too.
    const std::string text = ReadText("Levels/Hall/AI/Path2DAI.txt");
    const V3D p0 = graph->GetPointVis(0)->position;
    char first[128];
    std::snprintf(first, sizeof(first), "Punto: %f,%f,%f", double(p0.x), double(p0.y), double(p0.z));
    EXPECT_EQ(text.find("Punto:"), text.find(first));

    const PathQueryParams walker = Walker();
    CAStar2D* search = CAStar2D::GetInstance();
    ASSERT_NE(search, nullptr);
    const V3D mover(200, 100, 300), target(1800, 100, 300);
    ASSERT_FALSE(CNodesWorld2D::CanWalkBetween(mover, target, walker, nullptr));
    PathList path;
    bool onGraph = false, found = false;
    int pass = 0;
    const JumpCapability walking{0, 0.0f};
    ASSERT_TRUE(search->FindPath(&path, &walking, mover, target, walker, &onGraph, &found, &pass));
    std::vector<V3D> legs;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        legs.push_back(it->position);
    legs.insert(legs.begin(), mover);
    bool throughGap = false;
    for (size_t i = 0; i + 1 < legs.size(); ++i) {
        const V3D &a = legs[i], &b = legs[i + 1];
        EXPECT_TRUE(CNodesWorld2D::CanWalkBetween(a, b, walker, nullptr)) << i;
        if ((a.x - 1000) * (b.x - 1000) <= 0) {
            const float t = std::fabs(b.x - a.x) > 0 ? (1000 - a.x) / (b.x - a.x) : 0;
            throughGap = throughGap || a.z + (b.z - a.z) * t > 800;
        }
    }
    EXPECT_TRUE(throughGap);
}

// A request over the hall's left half, its box 40 under the floor: the graph
// stays in that box (grown by a cell) and its cells are laid from the box's
// corner, not from the scene's.
TEST_F(Floor2DTest, BuiltFloorGraphKeepsToItsRequestsBoxAndCells) {
    Slab(-100, 2100);
    GraphInfo r = Request(0);
    r.buildMin = r.regionMin = V3D(0, -40, 0);
    r.buildMax = r.regionMax = V3D(1000, 400, 1000);
    Queue(r);
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.front());
    ASSERT_GT(graph->PointCount(), 1);
    for (int i = 0; i < graph->PointCount(); ++i) {
        const V3D p = graph->GetPointVis(i)->position;
        SCOPED_TRACE(i);
        EXPECT_LT(p.x, 1101.5f);
        // the grown box's corner is 101 under the request's, a centre half a cell over a corner
        const float layer = (p.y - (-40.0f - 101.0f + 50.0f)) / 100.0f;
        EXPECT_NEAR(layer, std::round(layer), 0.001f) << p.y;
    }
}

// Two floors apart by a trench 300 wide with a kerb, joined by a bridge at the far end:
// a jump link crosses the trench, which only a jumper takes.
TEST_F(Floor2DTest, JumpLinkOverATrenchServesOnlyAJumper) {
    Slab(-100, 850);
    Slab(1150, 2100);
    WorldBoxes().push_back(WorldBox{V3D(800, -400, 850), V3D(1200, 0, 1100)});
    // A kerb on the far edge keeps a walk from crossing straight.
    WorldBoxes().push_back(WorldBox{V3D(1150, 0, -100), V3D(1165, 80, 850)});
    graph->IniParamTestJump(true, 250, 1200, 0.004f);
    graph->InsertListTestJump(40, 100, 0);
    Queue(Request(0));
    ASSERT_TRUE(graph->RunCreateAllGraphs());
    ASSERT_GT(graph->PointCount(), 2);
    bool jumpOver = false;
    for (int i = 0; i < graph->PointCount(); ++i) {
        const PointVis* p = graph->GetPointVis(i);
        const float* values = graph->GetLinkValues(i);
        for (int l = 0; l < p->numLinks; ++l) {
            const V3D& q = p->links[l]->position;
            const bool crosses = (p->position.x - 1000) * (q.x - 1000) < 0 && p->position.z < 700 && q.z < 700;
            if (crosses) {
                EXPECT_GT(values[l], 0.0f);
            }
            jumpOver = jumpOver || crosses;
        }
    }
    ASSERT_TRUE(jumpOver);
    const PathQueryParams walker = Walker();
    const V3D mover(300, 100, 200), target(1700, 100, 200);
    struct Case {
        JumpCapability capability;
        bool jumps;
    } cases[] = {{{1, 100000.0f}, true}, {{0, 0.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.capability.canJump));
        bool onGraph = false, found = false;
        int pass = 0;
        PathList path;
        ASSERT_TRUE(CAStar2D::GetInstance()->FindPath(&path, &c.capability, mover, target, walker, &onGraph, &found,
                                                      &pass));
        bool jumped = false, bridge = false;
        for (const PathPoint& p : path) {
            jumped = jumped || p.linkValue > 0.0f;
            bridge = bridge || p.position.z > 850;
        }
        EXPECT_EQ(jumped, c.jumps);
        EXPECT_EQ(bridge, !c.jumps);
    }
}

} // namespace

namespace {

// The crypt's committed graphs over boxes standing for its halls: the floor,
// the outer walls, the tomb in the chapel and the ossuary's ledge.
class CryptGraphTest : public GraphLogTest {
protected:
    void SetUp() override {
        GraphLogTest::SetUp();
        ASSERT_FALSE(folder.path.empty());
        const std::string from = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../../data/Levels/Crypt/AI";
        ASSERT_EQ(std::system(("mkdir -p Levels/Crypt && cp -r '" + from + "' Levels/Crypt/AI").c_str()), 0);
        const float g = 0.2f;
        WorldBoxes() = {{V3D(-1400, -400, -1400), V3D(5400, 0, 1400)},     {V3D(-1400, 0, 1000 + g), V3D(5400, 400, 1400)},
                        {V3D(-1400, 0, -1400), V3D(5400, 400, -1000 - g)}, {V3D(-1400, 0, -1400), V3D(-1000 - g, 400, 1400)},
                        {V3D(5000 + g, 0, -1400), V3D(5400, 400, 1400)},   {kTombMin, kTombMax},
                        {V3D(3300, 0, 800), V3D(3700, 230, 1000)},         {V3D(3300, 0, -1000), V3D(3700, 230, -800)}};
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        hooks.boxTest = &BoxHits;
        SetWorldShapeQueryHooks(hooks);
        SetLevelBoundingBox(V3D(-1000, 0, -1000), V3D(5000, 400, 1000));
        GetNavGraphVars() = sNavGraphVars();
        cActClass* kestrel = RegisterActClass("Kestrel");
        kestrel->Radius = 60.0f;
        kestrel->SRadius = 10.0f;
        kestrel->ForcedFloorDist = 128.0f;
    }
    void TearDown() override {
        CAStar2D::Destroy();
        CNodesWorld2D::Destroy();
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
    const V3D kTombMin = V3D(2350, 0, -80), kTombMax = V3D(2650, 90, 80);
    LooseDataFolder folder;
};

TEST_F(CryptGraphTest, CommittedGraphsLoadAndTheFloorSearchGoesAroundTheTomb) {
    CNodesWorld2D* floor = CNodesWorld2D::Create(-1, "Levels/Crypt", V3D(), 1);
    CNodesWorld* flying = CNodesWorld::Create(-1, "Levels/Crypt", V3D(), 1);
    ASSERT_TRUE(floor->IsLoaded());
    ASSERT_TRUE(flying->IsLoaded());
    EXPECT_EQ(floor->GetNumGraphs(), 1);
    EXPECT_EQ(flying->GetNumGraphs(), 1);
    PathQueryParams kestrel;
    ASSERT_TRUE(floor->FindTestWalkOfEntity("Kestrel", &kestrel));

    const V3D start(-500, 128, 0), beyond(3000, 128, 0);
    ASSERT_TRUE(FirstHit(V3D(-500, 45, 0), V3D(3000, 45, 0), 0.0f, nullptr)); // the tomb stands between
    PathList path;
    bool onGraph = false, found = false;
    int pass = 0;
    const JumpCapability walking{0, 0.0f};
    ASSERT_TRUE(CAStar2D::GetInstance()->FindPath(&path, &walking, start, beyond, kestrel, &onGraph, &found, &pass));
    ASSERT_GE(path.size(), 2u);
    std::vector<V3D> legs{start};
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        legs.push_back(it->position);
    EXPECT_EQ(legs.back(), beyond);
    for (size_t i = 0; i + 1 < legs.size(); ++i) {
        const V3D a(legs[i].x, 45, legs[i].z), b(legs[i + 1].x, 45, legs[i + 1].z);
        float t;
        EXPECT_FALSE(SegmentBox(a, b, WorldBox{kTombMin, kTombMax}, kestrel.radius * 0.5f, &t)) << i;
    }
}

} // namespace
