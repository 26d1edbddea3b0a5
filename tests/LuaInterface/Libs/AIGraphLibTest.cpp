// The graph functions of the "AI" library and the creation methods of the
// graph objects, called from Lua: exact argument letters, refused records
// with their graph-log lines, table indices against graph numbers, the
// read-only graph count and level folders outside the data folder.
#include "AI/Generic/NavGraph/NavGraphWorld.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/NodesWorld2D.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/AIGraphLib.h"
#include "World/WorldGvars.h"

namespace {

// Runs each test against a live Lua machine with the AI library installed and a floor graph built,
// which scripts reach through the global g. The graph worlds are shared instances that outlive a
// fixture, so every test has to destroy them at its end.
class AIGraphLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallAIGraphLibrary();
        m.Start();
        // The graph lines looked up with Logged() are written on this channel, so it is on for the
        // length of a test.
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, true);
        ASSERT_EQ(m.Eval("AI.BuildGraph2D(0, 0, 0, 0)"), "1");
        ASSERT_EQ(m.Run("g = AI.GetGraph2D()"), "");
    }
    void TearDown() override {
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
        // The machine stops first, so no script can still hold g when the graph behind it is
        // destroyed.
        m.Stop();
        CNodesWorld2D::Destroy();
        CNodesWorld::Destroy();
    }
    LibTestMachine m;
};

TEST_F(AIGraphLibTest, SetInfoCreateRefusesBadRecordsWithTheirLines) {
    const std::string name300(300, 'x');
    // Each row gives a Lua call, its results joined by commas, and a piece of the expected log
    // line; an empty line means the log is not checked. The order matters: the sixth row queues
    // graph 4, and only then can the last row add an entity to it, while graph 5 stays unknown.
    // The first row shows that equal bounds are refused too, since its y range runs from 0 to 0.
    struct Case {
        std::string call, result, line;
    } cases[] = {
        {"g:SetInfoCreate(0, true, 0, 0, 0, 155, '', 0, 0, 0, 100, 0, 100)", "-1", "PMinReg >= PMaxReg"},
        {"g:SetInfoCreate(-1, true, 0, 0, 0, 155, '', 0, 0, 0, 100, 100, 100)", "-1", "Identificador NEGATIVO: -1"},
        {"g:SetInfoCreate(4, false, 0, 0, 0, 155, '', 0, 0, 0, 100, 100, 100)", "-1", "GRAFO NO INSERTADO"},
        {"g:SetInfoCreate(4, true, 0, 0, 0, 155, '" + name300 + "', 0, 0, 0, 100, 100, 100)", "-1",
         "longer than 255"},
        {"g:SetInfoCreate(4, true, 0, 0, 0, 155, '', -math.huge, 0, 0, 100, 100, 100)", "-1", "PMinReg"},
        {"g:SetInfoCreate(4, true, 0, 0, 0, 155, 'Lib.F', 0, 0, 0, 100, 100, 100)", "0", ""},
        {"g:PushInfoCreateEnt(4, 'Kestrel'), g:PushInfoCreateEnt(5, 'Kestrel')", "0,-1", "Id. Grafo no Insertado: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.substr(0, 80));
        // Without this, a line logged by an earlier row could satisfy a later one.
        LibTestMachine::Log().clear();
        EXPECT_EQ(m.Eval(c.call), c.result);
        if (!c.line.empty()) {
            EXPECT_TRUE(m.Logged(c.line.c_str())) << LibTestMachine::Log();
        }
    }
    // An accepted record waits in the creation queue under its graph number. The single cell
    // argument 155 also fills the y size, and the one upper corner sets both regionMax and
    // buildMax.
    const GraphInfo* queued = CNodesWorld2D::GetInstance()->FindCreationInfo(4);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->cellSize.y, 155.0f);
    EXPECT_EQ(queued->scriptFunction, "Lib.F");
    EXPECT_EQ(queued->regionMax.y, 100.0f);
    EXPECT_EQ(queued->buildMax.y, 100.0f);
    ASSERT_EQ(queued->types.size(), 1u);
    // A missing or extra argument is not the method.
    for (const char* call : {"g:SetInfoCreate(4, true, 0, 0, 0, 155, '', 0, 0, 0, 100, 100)",
                             "g:SetInfoCreate(4, true, 0, 0, 0, 155, '', 0, 0, 0, 100, 100, 100, 1)",
                             "g:GetNumInfoEnt('4')"})
        EXPECT_TRUE(m.Eval(call) == "" || m.Eval(call).rfind("ERR:", 0) == 0) << call << " " << m.Eval(call);
}

TEST_F(AIGraphLibTest, InfoTakesATableIndexAndTheOthersAGraphNumber) {
    CNodesWorld2D* graph = CNodesWorld2D::GetInstance();
    GraphLayout::Lay(graph, {{V3D(0, 0, 0)}, {V3D(100, 0, 0)}}, V3D(-500, -500, -500), V3D(500, 500, 500));
    // The graph numbers 3 and 7 differ from the slots 0 and 1, so mixing up the two kinds of index
    // gives a visibly wrong answer.
    GraphLayout::Slot(graph, 0).graphNumber = 3;
    GraphInfo& seven = GraphLayout::Slot(graph, 1);
    seven.graphNumber = 7;
    seven.start = V3D(1, 2, 3);
    seven.cellSize = V3D(155, 155, 155);
    seven.scriptFunction = "Lib.F";
    GraphCharType type;
    type.name = "Kestrel";
    seven.types.push_back(type);
    EXPECT_EQ(m.Eval("g.NumGraphs"), "2");
    const std::string zero = "0.000000, 0.000000, 0.000000, 0.000000";
    EXPECT_EQ(m.Eval("g:GetInfo(1)"),
              "7,6,false,1.000000, 2.000000, 3.000000, 0.000000,155,Lib.F," + zero + "," + zero);
    // Slot 2 is past the end, and no graph bears the number 1, so both give -1. Graph 7 is found
    // by its number and has one entity.
    EXPECT_EQ(m.Eval("g:GetInfo(2), g:GetNumInfoEnt(1), g:GetNumInfoEnt(7)"), "-1,-1,1");
    // Entity 1 of graph 7 and graph 1 itself do not exist. Both calls return an empty text, and
    // each logs its own line.
    EXPECT_EQ(m.Eval("g:GetInfoEnt(7, 0), g:GetInfoEnt(7, 1), g:GetInfoEnt(1, 0)"), "Kestrel,,");
    EXPECT_TRUE(m.Logged("(GetInfoEnt): Identificador Entidad No Existe Id: 1"));
    EXPECT_TRUE(m.Logged("(GetInfoEnt): Identificador Grafo No Existe Id: 1"));
    // The count is read only.
    m.Run("g.NumGraphs = 9");
    EXPECT_EQ(m.Eval("g.NumGraphs"), "2");
}

TEST_F(AIGraphLibTest, LevelFoldersStayInsideTheDataFolderAndOutdoorsMakesNoFloorGraph) {
    // Starting without the floor graph built in SetUp() lets the null checks below show what
    // IniGraphAI itself creates.
    CNodesWorld2D::Destroy();
    EXPECT_EQ(m.Eval("AI.IniGraphAI('../elsewhere', 0)"), "-1");
    EXPECT_EQ(m.Eval("AI.IniGraphAI('" + std::string(300, 'a') + "', 0)"), "-1");
    // Both refusals, for the path leading upwards and for the 300-character one, come before any
    // graph world is made.
    EXPECT_EQ(CNodesWorld::GetInstance(), nullptr);
    EXPECT_EQ(m.Eval("AI.IniGraphAI('Levels/Nowhere', 1)"), "1");
    // The second argument is stored as the outdoor setting. With it at 1 the node world exists,
    // but GetGraph2D gives nothing.
    EXPECT_EQ(ReadIntGvar("IsMapOutDoor"), 1);
    EXPECT_NE(CNodesWorld::GetInstance(), nullptr);
    EXPECT_EQ(CNodesWorld2D::GetInstance(), nullptr);
    EXPECT_EQ(m.Eval("AI.GetGraph2D()"), "");
    // The setting is a global that outlives this test, and the steps below need a floor graph,
    // which is not made outdoors.
    WriteIntGvar("IsMapOutDoor", 0);
    // The tests' settings reach the floor graph (made on first use).
    EXPECT_EQ(m.Eval("AI.IniParamTestJump(1, 900, 2000, 0.003), AI.InsertListTestJump(40, 100, 0)"), "1,1");
    CNodesWorld2D* floor = CNodesWorld2D::GetInstance();
    ASSERT_NE(floor, nullptr);
    EXPECT_TRUE(floor->JumpsEnabled());
    EXPECT_EQ(floor->GetJumpTests().size(), 1u);
    EXPECT_EQ(m.Eval("AI.ClearListTestJump(), AI.ClearListTestWalk(), AI.IniParamTestWalk(0.5)"), "1,1,1");
    EXPECT_TRUE(floor->GetJumpTests().empty());
    EXPECT_TRUE(floor->GetWalkTests().empty());
    EXPECT_EQ(floor->GetMaxSlope(), 0.5f);
    // Only the last call in a Lua list can yield more or fewer than one value. LogGraphs stands in
    // the middle and is padded to nil, while LogGraphsError at the end adds nothing, which leaves
    // "1,nil".
    EXPECT_EQ(m.Eval("AI.AnalizeGraph2D(), AI.LogGraphs('x', 1, 2, 3), AI.LogGraphsError('y')"), "1,nil");
    EXPECT_FALSE(m.Logged("ERROR LogGraphs RGB Incorrecto"));
    // A colour outside 0..255 is refused with its line.
    EXPECT_EQ(m.Run("AI.LogGraphs('x', 1, 256, 3)"), "");
    EXPECT_TRUE(m.Logged("ERROR LogGraphs RGB Incorrecto: 1.000000 256.000000 3.000000\n"));
}

} // namespace
