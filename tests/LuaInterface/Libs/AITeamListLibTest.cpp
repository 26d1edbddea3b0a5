// The "AITeamList" library from Lua: teams made and dropped through members,
// both iteration patterns with a nested search, team and member objects and
// their methods, wrong objects, and SetMembersActive's flag.
#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/AITeamListLib.h"
#include "World/EntityList.h"
#include "World/World.h"

namespace {

// Drives the team list from Lua against a fresh world of four living entities, A, B, C and X. Each
// has an AI with the behaviour "Guards", and the tests use their names as member names. Scripts
// reach the teams through m; the checks read the results back as text or look at the entities
// directly.
class AITeamListLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        // The behaviour is created before the loop below, because each AI names it when it is
        // constructed.
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
        for (const char* n : {"A", "B", "C", "X"}) {
            cEntity* e = world->CreateEntity(n, 0, 0, 0, EntityType::WithLife);
            e->SetAIChar(new cAI(e, nullptr, "Guards"));
        }
        LuaInstallAITeamListLibrary();
        m.Start();
    }
    void TearDown() override {
        // The machine stops while the teams and entities its handles refer to still exist. The
        // teams then go before the world that holds their members, and the behaviours go last.
        m.Stop();
        cAITeamList::Destroy();
        delete world;
        SetWorld(nullptr);
        cAIBehaviourManager::Destroy();
    }
    cWorld* world = nullptr;
    LibTestMachine m;
};

TEST_F(AITeamListLibTest, TeamsComeAndGoWithTheirMembers) {
    EXPECT_EQ(m.Eval("AITeamList.InsertMember('Red', 'ENEMIES', 'A')"), "1");
    // The first insertion fixes the meta-team: B is accepted with 'FRIENDS', yet the team read
    // below is still ENEMIES.
    EXPECT_EQ(m.Eval("AITeamList.InsertMember('Red', 'FRIENDS', 'B')"), "1");
    EXPECT_EQ(m.Eval("AITeamList.InsertMember('Red', 'ENEMIES', 'A')"), "0");
    ASSERT_EQ(m.Run("t = AITeamList.Get('Red')"), "");
    // New members go to the head of the team, so B comes before A.
    EXPECT_EQ(m.Eval("t.Name, t.MetaTeam, t.Num, t.oFirst.oEnt.Name"), "Red,ENEMIES,2,B");
    // oInd counts from zero at the head: B is 0 and A is 1, which makes 2 the first index out of
    // range.
    EXPECT_EQ(m.Eval("t:oNext(t.oFirst).oEnt.Name, t:oInd(1).oEnt.Name"), "A,A");
    for (const char* none : {"t:oInd(2)", "t:oInd(-5)", "t:oNext(t:oInd(1))", "t:oNext(t)"})
        EXPECT_EQ(m.Eval(none), "") << none;
    // A name in use is refused even with another meta-team. Blue is created without members.
    EXPECT_EQ(m.Eval("AITeamList.Create('Red', 'X'), AITeamList.Create('Blue', 'ENEMIES')"), "0,1");
    EXPECT_EQ(m.Eval("AITeamList.GetNumMetaTeam('ENEMIES')"), "2"); // teams, the empty one included
    EXPECT_EQ(m.Eval("AITeamList.FirstMetaTeam('ENEMIES').Name"), "Red");
    EXPECT_EQ(m.Eval("AITeamList.NextMetaTeam('ENEMIES', t)"), "");
    // The lone comma shows two empty texts. A call that returned no value would read as "nil" in
    // first place.
    EXPECT_EQ(m.Eval("AITeamList.GetFirstMembTeam('Nobody'), AITeamList.GetNextMembTeam('Nobody')"), ",");
    EXPECT_EQ(m.Eval("AITeamList.DeleteMember('Red', 'A'), AITeamList.DeleteMember('Red', 'B')"), "1,1");
    // The team went with its last member, and its script handle with it.
    EXPECT_EQ(m.Eval("AITeamList.Get('Red')"), "");
    EXPECT_EQ(m.Eval("AITeamList.Delete('Blue'), AITeamList.Delete('Blue'), AITeamList.DeleteAll('x')"), "1,0,1");
    // A missing argument is a script error, so Run returns a message instead of an empty text.
    EXPECT_NE(m.Run("AITeamList.Create('OnlyOne')"), "");
}

TEST_F(AITeamListLibTest, BothIterationPatterns) {
    ASSERT_EQ(m.Run("for _, n in ipairs({'A', 'B', 'C'}) do AITeamList.InsertMember('Outer', 'M', n) end\n"
                    "AITeamList.InsertMember('Inner', 'M', 'X')"),
              "");
    // By meta-team, passing back the two objects.
    ASSERT_EQ(m.Run("seen = ''\n"
                    "local t, mb = AITeamList.FirstMembMetaTeam('M')\n"
                    "while t do seen = seen .. mb.oEnt.Name; t, mb = AITeamList.NextMembMetaTeam('M', t, mb) end"),
              "");
    // The newer team Inner comes first with X, then Outer's members from newest to oldest. The
    // loop ends when the next call leaves t nil.
    EXPECT_EQ(m.Eval("seen"), "XCBA");
    // By team name, with a nested search kept out of the walk by the bookmark.
    ASSERT_EQ(m.Run("seen = ''\n"
                    "local n = AITeamList.GetFirstMembTeam('Outer')\n"
                    "while n ~= '' do\n"
                    "  seen = seen .. n\n"
                    "  AITeamList.SaveBookMark()\n"
                    "  seen = seen .. AITeamList.GetFirstMembTeam('Inner')\n"
                    "  AITeamList.RestoreBookMark()\n"
                    "  n = AITeamList.GetNextMembTeam('Outer')\n"
                    "end"),
              "");
    // Each of C, B and A is followed by the X of the nested search, so the outer walk resumes at
    // its own place three times.
    EXPECT_EQ(m.Eval("seen"), "CXBXAX");
    // A second object of another kind gives nothing.
    EXPECT_EQ(m.Eval("AITeamList.NextMembMetaTeam('M', AITeamList.Get('Outer'), AITeamList.Get('Inner'))"), "");
    EXPECT_EQ(m.Eval("AITeamList.ViewTeam('Outer'), AITeamList.GetMembRandMetaTeam('Nobody')"), "1,");
}

TEST_F(AITeamListLibTest, OnlyFlagOneEnablesMembers) {
    ASSERT_EQ(m.Run("AITeamList.InsertMember('T', 'M', 'A'); AITeamList.InsertMember('T', 'M', 'B')"), "");
    // The call takes the meta-team 'M', not the team name 'T', and reaches both members. The value
    // 2 switches them off.
    ASSERT_EQ(m.Run("AITeamList.SetMembersActive('M', 2)"), "");
    EXPECT_FALSE(world->FindEntity("A")->IsActive());
    EXPECT_FALSE(world->FindEntity("B")->IsActive());
    ASSERT_EQ(m.Run("AITeamList.SetMembersActive('M', 1)"), "");
    EXPECT_TRUE(world->FindEntity("A")->IsActive());
    EXPECT_TRUE(world->FindEntity("B")->IsActive());
}

TEST_F(AITeamListLibTest, OnUnderAttackTellsTheFirstMembersListEvenIfTheHandlerDropsTheTeam) {
    cEntityList* list = world->CreateEntityList("Pack");
    ASSERT_NE(list, nullptr);
    // Only B joins the list. B is also inserted last, which puts it at the head of the team, so
    // its list is the one told.
    ASSERT_TRUE(world->FindEntity("B")->SetEntityList("Pack"));
    ASSERT_EQ(m.Run("Hits = {}\nfunction Hits.Attacked(e, t) seen = e .. '/' .. t; AITeamList.Delete(t) end\n"
                    "AITeamList.InsertMember('Red', 'M', 'A'); AITeamList.InsertMember('Red', 'M', 'B')"),
              "");
    const char* handler = "Hits.Attacked";
    ASSERT_EQ(list->AccessAny("OnAttackAI", true, &handler, nullptr, nullptr), 1);
    // The handler deletes the team while the team's own method is still running, so that method
    // must not depend on the team after the call.
    ASSERT_EQ(m.Run("t = AITeamList.Get('Red'); t:OnUnderAttack()"), "");
    EXPECT_EQ(m.Eval("seen, AITeamList.Get('Red')"), "B/Red");
}

} // namespace
