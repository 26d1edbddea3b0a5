// The "AISpec" library's second half from Lua: map checks, name lists and
// queries, the floor distance, and the table holding each name once.
#include "AI/AIManagers.h"
#include "AI/AIMapValidator.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIGrenadeController.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/AILib.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "platform/window/MessageBox.h"

#include <lua.hpp>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Checks the AISpec functions for map checks, name lists, floor distance and grenades by calling
// them from Lua and comparing with what the C++ managers hold. Four walking characters share the
// class Beast, and tests give them AIs and teams as needed. Many results live in global managers,
// for teams, behaviours, parameters, warnings, grenades and shown message boxes, so TearDown
// releases them one by one. In the results an empty text means that a call returned nothing, while
// "nil" means that it returned a nil value, and the tests keep the two apart.
class AISpecLib2Test : public ::testing::Test {
protected:
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Beast");
        c->DefAction = c->CreateAction("Relax");
        // An unusual value, so that the floor distance test can tell that its answer of 42 came
        // from this class.
        c->ForcedFloorDist = 42.0f;
        for (const char* n : {"Kestrel", "Ghoul1", "Ghoul2", "Ghoul3"})
            static_cast<cWalkCharEntity*>(world->CreateEntity(n, 0, 0, 0, EntityType::WalkChar))->SetActClass("Beast");
        LuaInstallAILibraries();
        m.Start();
        cAIMapValidator::ReleaseInstance();
        // The count of shown boxes is global too. The map tests expect 0, so it has to start from
        // a clean state.
        MessageBoxResetState();
    }
    void TearDown() override {
        // The script is stopped before the world goes, and the managers follow. A manager left out
        // here would carry its teams, parameters or warnings into the next test.
        m.Stop();
        delete world;
        SetWorld(nullptr);
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        cAIStatisticsManager::Destroy();
        cAIBehaviourManager::Destroy();
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        UnregisterActClasses();
        cAIMapValidator::ReleaseInstance();
        MessageBoxResetState();
        ReleaseGrenadeController();
    }
    cWorld* world = nullptr;
    LibTestMachine m;
};

// One set collects the names of both tables, so a name is caught whether it is repeated within one
// half or across the two. In a Lua table a second function of the same name would silently replace
// the first. Each array ends at the row whose name is null.
TEST_F(AISpecLib2Test, NoFunctionIsRegisteredTwice) {
    std::set<std::string> names;
    for (const luaL_Reg* table : {AISpecLib1Functions(), AISpecLib2Functions()})
        for (const luaL_Reg* f = table; f->name; ++f)
            EXPECT_TRUE(names.insert(f->name).second) << f->name;
    for (const char* n : {"ValidateMap", "CollidesWithGeom", "GetEnemyNameList", "CalculateFloorDist", "HideGrenades"})
        EXPECT_EQ(m.Eval(std::string("type(AISpec.") + n + ")"), "function") << n;
    EXPECT_EQ(m.Eval("type(AISpec.CreateAI)"), "function");
}

TEST_F(AISpecLib2Test, NameListsKeepMemberOrderAndTheEnabledFilter) {
    // Ghoul1 and Ghoul2 enabled, Ghoul3 disabled
    EXPECT_EQ(m.Run("AISpec.CreateAIBehavSpec('LycanthropeLesser')"), "");
    EXPECT_EQ(m.Eval("AISpec.CreateAI('Ghoul1', 1, 'LycanthropeLesser')"), "1");
    EXPECT_EQ(m.Eval("AISpec.CreateAI('Ghoul2', 1, 'LycanthropeLesser')"), "1");
    EXPECT_EQ(m.Eval("AISpec.CreateAI('Ghoul3', 0, 'LycanthropeLesser')"), "1");
    cAITeamList* teams = cAITeamList::GetInstance();
    for (const char* n : {"Ghoul1", "Ghoul2", "Ghoul3"}) {
        ASSERT_TRUE(teams->AddMember("Pack", "ENEMIES", n));
        // The flag is set by hand after the character joins the team, so the filter's input does
        // not depend on what CreateAI or AddMember left behind.
        world->FindEntity(n)->GetAIChar()->SetEnable(std::string(n) != "Ghoul3");
    }
    const std::string all = m.Eval("table.concat(AISpec.GetEnemyNameList('LycanthropeLesser'), ',')");
    const std::string enabled = m.Eval("table.concat(AISpec.GetActiveEnemyNameList('LycanthropeLesser'), ',')");
    const std::string allFalse = m.Eval("table.concat(AISpec.GetEnemyNameList('LycanthropeLesser', false), ',')");
    cAIEntityList list;
    // The expected order is taken from the team list itself instead of being written out, so the
    // test demands that Lua sees the same order as C++ without fixing which order that is.
    teams->GetMembersByBehaviour("ENEMIES", "LycanthropeLesser", &list, false);
    std::string expected;
    for (cAI* ai : list.ais)
        expected += (expected.empty() ? "" : ",") + std::string(ai->GetEntity()->GetName());
    EXPECT_EQ(all, expected);
    // Two commas mean three names: Ghoul3 is listed although it is disabled.
    EXPECT_EQ(std::count(all.begin(), all.end(), ','), 2);
    // The optional second argument false means enabled ones only, the same as the Active function.
    // Left out, as in the first call, it takes in the disabled ones too.
    EXPECT_EQ(enabled, allFalse);
    EXPECT_EQ(enabled.find("Ghoul3"), std::string::npos);
    EXPECT_NE(enabled.find("Ghoul1"), std::string::npos);
    // A name without members gives an empty table, so a script can loop over the result without
    // testing it. The search for the nearest one gives no result instead.
    EXPECT_EQ(m.Eval("#AISpec.GetEnemyNameList('Nobody')"), "0");
    EXPECT_EQ(m.Eval("AISpec.FindNearestEnemyName('Nobody', 10)"), "");
    // Three characters have this behaviour, but the disabled Ghoul3 is not counted.
    EXPECT_EQ(m.Eval("AISpec.GetNumberOfEntitiesOfType('LycanthropeLesser')"), "2");
}

TEST_F(AISpecLib2Test, MapChecksThroughTheTable) {
    // Must stay ahead of the first ValidateMap call in this test: the same question is answered
    // true once that has run.
    EXPECT_EQ(m.Eval("AISpec.IsInExclusionListTestGraph('LEVELS/1_4_HAUNTING_PATH', 'rightwarg')"), "false")
        << "the list is built by the first ValidateMap";
    // ToolMode 0: the printout, no box
    EXPECT_EQ(m.Run("AISpec.ValidateMap()"), "");
    EXPECT_EQ(MessageBoxShownCount(), 0);
    EXPECT_EQ(m.Eval("AISpec.IsInExclusionListTestGraph('LEVELS/1_4_HAUNTING_PATH', 'rightwarg')"), "true");
    EXPECT_EQ(m.Eval("AISpec.IsInExclusionListTestGraph('levels/1_5_swamp', 'RightWarg')"), "false");

    cAIMapValidator* v = cAIMapValidator::GetInstance();
    // Drops whatever the validation above may have recorded, so that the count below comes from
    // the three calls that follow.
    v->ClearWarnings();
    // Without a last argument the entry counts as an error; with false, as in the next call, it is
    // a warning only. In the third call 0/0 is not a number and the entry is dropped, so three
    // calls leave two entries.
    EXPECT_EQ(m.Run("AISpec.AddGraphWarning('x', 1, 2, 3)"), "");
    EXPECT_EQ(m.Run("AISpec.AddGraphWarning('y', 1, 2, 3, false)"), "");
    EXPECT_EQ(m.Run("AISpec.AddGraphWarning('z', 0/0, 2, 3)"), "");
    ASSERT_EQ(v->GetWarningCount(), 2);
    EXPECT_TRUE(v->GetWarnings()[0].error);
    EXPECT_FALSE(v->GetWarnings()[1].error);
    EXPECT_EQ(v->GetWarnings()[0].kind, 2);
    EXPECT_FLOAT_EQ(v->GetWarnings()[0].position2.y, 2.0f);

    // no result without the class or a name; 0 without a graph
    EXPECT_EQ(m.Eval("AISpec.CollidesWithGeom('levels/x', 'Ghoul1', 'Nope', 0, 0, 0)"), "");
    EXPECT_EQ(m.Eval("AISpec.CollidesWithGeom('levels/x', nil, 'Beast', 0, 0, 0)"), "");
    EXPECT_EQ(m.Eval("AISpec.CollidesWithGeom('levels/x', 'Ghoul1', 'Beast', 0, 0, 0)"), "0");
    // ValidateMapAtLoad with entries: the box
    EXPECT_EQ(m.Run("AISpec.ValidateMapAtLoad()"), "");
    EXPECT_EQ(MessageBoxShownCount(), 0) << "no graph, no smart object, no script entry";
}

TEST_F(AISpecLib2Test, FloorDistanceAndOtherQueries) {
    EXPECT_EQ(m.Eval("AISpec.CalculateFloorDist('Beast')"), "42");
    // An unknown class gives no result at all, while the two lookups after it return an explicit
    // nil.
    EXPECT_EQ(m.Eval("AISpec.CalculateFloorDist('Nope')"), "");
    EXPECT_EQ(m.Eval("AISpec.GetSmartObjectByName('Nope')"), "nil");
    EXPECT_EQ(m.Eval("AISpec.GetEntityMountedByPlayer()"), "nil");
    EXPECT_EQ(m.Run("AISpec.SetTimeStampOf('t')"), "");
    EXPECT_EQ(m.Run("AISpec.SetBehavParamValue('S', 'P', 3, 0, 10)"), "");
    // Section 'S' exists by now, yet 'Q' is reported as undefined: the question is about the
    // parameter, not its section.
    EXPECT_EQ(m.Eval("AISpec.GetBehavParamValue('S', 'P'), AISpec.IsBehavParamDefined('S', 'Q')"), "3,false");
    // Nothing has been prepared for these calls, and only the absence of a script error is
    // checked.
    EXPECT_EQ(m.Run("AISpec.HideGrenades(); AISpec.InsertTelekObjMech('Ghoul1'); AISpec.EnableAreaTeamsTo(1)"), "");
}

// Grenades by script: an entity is listed once and removed; nil and other
// letters raise the argument error and change nothing; an object that is no
// entity (a smart object) changes nothing and is named in one line.
TEST_F(AISpecLib2Test, GrenadeCallsTakeEntitiesOnly) {
    // Asks for the controller at each call, so no pointer to it is kept while scripts run.
    auto count = [] { return cAIGrenadeController::GetInstance()->GetCount(); };
    ASSERT_EQ(m.Run("g = Game.GetEntity('Ghoul1'); AISpec.AddGrenade(g); AISpec.AddGrenade(g)"), "");
    EXPECT_EQ(count(), 1);
    // The last row passes a behaviour value: it is an object, but of a type that the argument
    // check refuses. The smart object further down gets past that check and is turned away with a
    // log line instead.
    for (const char* call : {"AISpec.AddGrenade(nil)", "AISpec.AddGrenade(5)", "AISpec.AddGrenade('Ghoul2')",
                             "AISpec.RemoveGrenade()", "AISpec.RemoveGrenade({})",
                             "AISpec.AddGrenade(AISpec.CreateAIBehavSpec('Pack'))"})
        EXPECT_NE(m.Run(call), "") << call;
    EXPECT_EQ(count(), 1);
    // The log is emptied so that the two warnings can only come from the chunk below.
    m.Log().clear();
    ASSERT_EQ(m.Run("o = AISpec.CreateSmartObject(); AISpec.AddGrenade(o); AISpec.RemoveGrenade(o)"), "");
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(m.Logged("WARNING : AISpec.AddGrenade: the object is no entity\n")) << m.Log();
    EXPECT_TRUE(m.Logged("WARNING : AISpec.RemoveGrenade: the object is no entity\n")) << m.Log();
    // The global g still holds Ghoul1 from the first chunk. One removal is enough to reach 0,
    // because adding it twice listed it once.
    EXPECT_EQ(m.Run("AISpec.RemoveGrenade(g)"), "");
    EXPECT_EQ(count(), 0);
}

} // namespace
