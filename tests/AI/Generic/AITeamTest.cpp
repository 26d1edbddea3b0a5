// AI teams and meta-teams: membership rules and their log lines, meta-team
// walks, random and nearest members, cursors and bookmarks, and the enemy
// operations that may lose entities while they run.
#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "Actions/ActCtrl.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TeamTest : public ::testing::Test {
protected:
    // The sink is set first so that lines written during the rest of the setup are kept too. The
    // two behaviours are the ones the tests' AIs name.
    void SetUp() override {
        SetDebugSink(&TeamTest::Sink, this);
        world = new cWorld;
        SetWorld(world);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Scouts");
    }
    // The teams go while the AIs still exist, the behaviours only after the world and its AIs. The
    // sink is taken off last because it writes into this fixture, which is about to be destroyed.
    void TearDown() override {
        cAITeamList::Destroy();
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        cAIBehaviourManager::Destroy();
        SetDebugSink(nullptr, nullptr);
    }
    // The hook takes a plain function, so the fixture travels through the user pointer.
    static void Sink(DebugChannel, const char* text, void* user) { static_cast<TeamTest*>(user)->log.push_back(text); }
    // Counts lines equal to the whole text, including its line break, so a part of a longer line
    // does not count.
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }
    // The entity owns the AI once it is set, so no test deletes one itself.
    cAI* AIEntity(const char* name, const char* behaviour, float x = 0, uint32_t type = EntityType::WithLife) {
        cEntity* e = world->CreateEntity(name, x, 0, 0, type);
        cAI* ai = new cAI(e, nullptr, behaviour);
        e->SetAIChar(ai);
        return ai;
    }
    // Fetched anew at each use and not kept, because the list can be destroyed within a test.
    cAITeamList& L() { return *cAITeamList::GetInstance(); }

    cWorld* world = nullptr;
    std::vector<std::string> log;
};

TEST_F(TeamTest, MembershipRulesAndTheirLogLines) {
    cAI* a = AIEntity("A", "Guards");
    AIEntity("B", "Guards");
    // Has no AI, which makes it the counterpart to the unknown name "Ghost" further down.
    world->CreateEntity("Plain", 0, 0, 0, EntityType::WithLife);

    EXPECT_TRUE(L().AddMember("Red", "ENEMIES", "A"));
    ASSERT_NE(L().FindTeam("Red"), nullptr);
    EXPECT_EQ(a->GetTeam(), L().FindTeam("Red"));
    // A later AddMember with another meta-team keeps the team's.
    EXPECT_TRUE(L().AddMember("Red", "FRIENDS", "B"));
    EXPECT_STREQ(L().FindTeam("Red")->GetMetaTeamName(), "ENEMIES");

    struct Case {
        bool ok;
        const char* line;
    };
    // The calls run as the table is built, in the order of the rows, so all the lines are in the
    // log before the first one is counted. Rows that return a pointer are turned into a bool so
    // that false means refused throughout.
    const Case cases[] = {
        {L().AddMember("Blue", "ENEMIES", "A"), "cAITeam::Insert-> Entidad: A pertenece a Team: Red\n"},
        {L().FindTeam("Red")->Delete("Nobody"), "cAITeam::Delete-> Team: Red NO contiene Miembro: Nobody\n"},
        {L().FindTeam("Red")->Get("Nobody") != nullptr, "cAITeam::Get-> Team: Red NO contiene Miembro: Nobody\n"},
        {L().Insert("Red", "X") != nullptr, "cAITeamList::Insert-> Team: Red ya está creada.\n"},
        {L().Delete("Green"), "cAITeamList::Delete-> Team: Green NO existe.\n"},
        {L().DeleteMember("Green", "A"), "cAITeamList::DeleteMember-> Team: Green NO existe.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.ok) << c.line;
        // Exactly one line per refusal: neither missing nor logged twice on the way through list
        // and team.
        EXPECT_EQ(Count(c.line), 1) << c.line;
    }
    // The team "Blue" was made by the failed AddMember and stays empty.
    ASSERT_NE(L().FindTeam("Blue"), nullptr);
    EXPECT_EQ(L().FindTeam("Blue")->GetNumMembers(), 0);

    // Unknown names and entities without an AI change nothing.
    const size_t before = log.size();
    EXPECT_FALSE(L().AddMember("Red", "ENEMIES", "Ghost"));
    EXPECT_FALSE(L().AddMember("Red", "ENEMIES", "Plain"));
    // Two refused calls, two lines, and the team still has the two members it had before.
    EXPECT_EQ(log.size(), before + 2);
    EXPECT_EQ(L().FindTeam("Red")->GetNumMembers(), 2);

    // Members of a team: the newest first.
    EXPECT_STREQ(L().FindTeam("Red")->GetMemberAt(0)->GetEntityName(), "B");
    // Two members have the indices 0 and 1; the index just past the end answers null.
    EXPECT_EQ(L().FindTeam("Red")->GetMemberAt(2), nullptr);

    // The last member leaving deletes the team; the AI has no team then.
    EXPECT_TRUE(L().DeleteMember("Red", "A"));
    // B is still there, so this leaves the team in place and only clears the link of A's AI.
    EXPECT_EQ(a->GetTeam(), nullptr);
    EXPECT_TRUE(L().DeleteMember("Red", "B"));
    EXPECT_EQ(L().FindTeam("Red"), nullptr);
}

TEST_F(TeamTest, MetaTeamWalksSkipEmptyTeamsButCountThem) {
    AIEntity("A", "Guards");
    AIEntity("B", "Guards");
    AIEntity("C", "Guards");
    L().AddMember("T1", "ENEMIES", "A");
    // Inserted between two teams with members, so that a walk has to step over it in the middle.
    L().Insert("Empty", "ENEMIES");
    L().AddMember("T3", "ENEMIES", "B");
    L().AddMember("T3", "ENEMIES", "C");
    L().Insert("Other", "FRIENDS");

    // The empty team is counted here and can be reached by index, unlike in the walks below. Names
    // are matched with case, hence 0 for "enemies".
    EXPECT_EQ(L().GetNumMetaTeam("ENEMIES"), 3);
    EXPECT_EQ(L().GetNumMetaTeam("enemies"), 0);
    EXPECT_STREQ(L().GetMetaTeamAt("ENEMIES", 1)->GetName(), "Empty");
    // List order is newest first: T3, Empty, T1.
    cAITeam* first = L().FirstMetaTeam("ENEMIES");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "T3");
    EXPECT_STREQ(L().NextMetaTeam("ENEMIES", first)->GetName(), "T1");

    std::vector<std::string> names;
    cAITeam* team = nullptr;
    cAIInfoMemberTeam* m = nullptr;
    // Team and member go in as the current position and come back as the next one through the same
    // variables. The walk crosses from T3 to T1 by itself and ends with false after the last
    // member.
    for (bool more = L().GetFirstMemberOfTeam("ENEMIES", &team, &m); more;
         more = L().GetNextMemberOfTeam("ENEMIES", team, m, &team, &m))
        names.push_back(m->GetEntityName());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));

    // The cyclic walk restarts at the first member.
    cAITeam* t1 = L().FindTeam("T1");
    // A is the only member of the last team, so the next one is C, the newest member of the newest
    // team.
    ASSERT_TRUE(L().GetNextMemberCyclic("ENEMIES", t1, t1->GetMemberAt(0), &team, &m));
    EXPECT_STREQ(m->GetEntityName(), "C");
    // A record of another team is no starting point.
    EXPECT_FALSE(L().GetNextMemberOfTeam("ENEMIES", L().FindTeam("T3"), t1->GetMemberAt(0), &team, &m));
}

TEST_F(TeamTest, RandomMembersNeverDivideByZero) {
    EXPECT_EQ(L().GetMembRandMetaTeam("ENEMIES"), nullptr); // no team at all
    cAITeam* team = nullptr;
    cAIInfoMemberTeam* member = nullptr;
    EXPECT_FALSE(L().GetRandomMetaTeamMember("ENEMIES", &team, &member));
    cAITeam* empty = L().Insert("Empty", "ENEMIES");
    // With no members there is no number to draw from, so the answer is null before any remainder
    // is taken.
    EXPECT_EQ(empty->GetRandomMember(), nullptr);
    EXPECT_EQ(L().GetMembRandMetaTeam("ENEMIES"), nullptr); // the picked team has no members

    cAI* a = AIEntity("A", "Guards");
    cAI* b = AIEntity("B", "Guards");
    L().Delete("Empty");
    L().AddMember("T", "ENEMIES", "A");
    L().AddMember("T", "ENEMIES", "B");
    // The team has members again, but none that may be picked, which is a different case from an
    // empty one.
    a->SetEnable(false);
    b->SetEnable(false);
    EXPECT_EQ(L().GetMembRandMetaTeam("ENEMIES"), nullptr); // all disabled
    b->SetEnable(true);
    // Several seeds give different draws, and each must end at B: a draw that falls on the
    // disabled A may not return it.
    for (int seed = 1; seed < 6; ++seed) {
        SRand(uint32_t(seed));
        EXPECT_EQ(L().GetMembRandMetaTeam("ENEMIES"), b->GetEntity());
    }
    EXPECT_TRUE(L().GetRandomMetaTeamMember("ENEMIES", &team, &member));
    EXPECT_EQ(team, L().FindTeam("T"));
}

TEST_F(TeamTest, NearestMember) {
    // Added at 50, 30 and 40, so the nearest of the three is neither first nor last, whichever way
    // the list is walked. Off at 10 and Scout at 5 are nearer still and must be left out for being
    // disabled and for their behaviour.
    AIEntity("Far", "Guards", 50);
    AIEntity("Near", "Guards", 30);
    AIEntity("Mid", "Guards", 40);
    cAI* off = AIEntity("Off", "Guards", 10);
    AIEntity("Scout", "Scouts", 5);
    for (const char* n : {"Far", "Near", "Mid", "Off", "Scout"})
        L().AddMember("T", "ENEMIES", n);
    off->SetEnable(false);
    cEntity* player = world->CreateEntity("Hero", 0, 0, 0, EntityType::WithLife);

    struct Case {
        const char* behaviour;
        float radius;
        const char* want;
    };
    const Case cases[] = {
        {"Guards", 100, "Near"},          // the bound shrinks to each better member
        {"Guards", 30, ""},               // strictly nearer than the radius
        {"Guards", 0, ""},                //
        {AI_ANY_BEHAVIOUR, 100, "Scout"}, // the shared empty text takes any behaviour
        {"", 100, ""},                    // any other empty text is compared
    };
    // A search that finds nobody answers an empty text and never null, so the result can be
    // compared directly.
    for (const Case& c : cases)
        EXPECT_STREQ(L().GetNearestMemberToPoint("ENEMIES", c.behaviour, c.radius, V3D(0, 0, 0)), c.want)
            << c.behaviour << " " << c.radius;
    // Near stands at 30 and is not its own nearest member. Mid is 10 away and Far 20, and Off
    // stays out because it is disabled.
    EXPECT_STREQ(L().GetNearestMemberToEntity("ENEMIES", "Guards", 100, world->FindEntity("Near")), "Mid");
    EXPECT_STREQ(L().GetNearestMemberToEntity("ENEMIES", "Guards", 100, nullptr), "");

    // Only the player form can take disabled AIs; without a player it answers "".
    EXPECT_STREQ(L().GetNearestMemberToPlayer("ENEMIES", "Guards", 100, true), "");
    // The same call gave nothing before the slot was filled. With the flag set the disabled Off at
    // 10 wins; without it the answer goes back to Near.
    world->SetPlayerSlot(0, player);
    EXPECT_STREQ(L().GetNearestMemberToPlayer("ENEMIES", "Guards", 100, true), "Off");
    EXPECT_STREQ(L().GetNearestMemberToPlayer("ENEMIES", "Guards", 100, false), "Near");
}

TEST_F(TeamTest, BookmarksSurviveANestedWalkAndAreClearedWithWhatTheyPointAt) {
    for (const char* n : {"A", "B", "C", "X"})
        AIEntity(n, "Guards");
    L().AddMember("Outer", "M", "A");
    L().AddMember("Outer", "M", "B");
    L().AddMember("Outer", "M", "C");
    L().AddMember("Inner", "N", "X");

    cAITeam* outer = L().FindTeam("Outer");
    std::vector<std::string> walked;
    // The step goes through the list's team cursor, not through outer, so the walk only continues
    // if that cursor points at Outer again after each inner walk.
    for (cAIInfoMemberTeam* m = outer->GetFirstMember(); m; m = L().GetCursorTeam()->GetNextMember()) {
        walked.push_back(m->GetEntityName());
        // Has to come before the lookup of Inner, since FindTeam moves the team cursor. The
        // bookmark keeps the member position along with the team.
        L().SaveBookMark();
        cAITeam* inner = L().FindTeam("Inner");
        for (cAIInfoMemberTeam* i = inner->GetFirstMember(); i; i = inner->GetNextMember())
            walked.push_back(i->GetEntityName());
        // Puts the cursor back on Outer and its current member, so that GetNextMember in the loop
        // head goes on from C to B and then to A.
        L().RestoreBookMark();
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"C", "X", "B", "X", "A", "X"}));

    // A deleted member or team leaves no cursor or bookmark behind.
    EXPECT_EQ(outer->GetFirstMember()->GetEntityName(), std::string("C"));
    L().SaveBookMark();
    // C is both the member under the cursor and the one bookmarked, so the delete has to clear
    // both: the next member is null before the restore and after it.
    outer->Delete("C");
    EXPECT_EQ(outer->GetNextMember(), nullptr);
    outer->RestoreCursor();
    EXPECT_EQ(outer->GetNextMember(), nullptr);
    // Called only for its effect of placing the team cursor; the bookmark then points at the team
    // that is deleted next.
    L().FindTeam("Outer");
    L().SaveBookMark();
    L().Delete("Outer");
    EXPECT_EQ(L().GetCursorTeam(), nullptr);
    L().RestoreBookMark();
    EXPECT_EQ(L().GetCursorTeam(), nullptr);
    L().FindTeam("Inner");
    L().SaveBookMark();
    // Same check for emptying the whole list: restoring the bookmark afterwards must not bring
    // back a deleted team.
    L().DeleteAll();
    L().RestoreBookMark();
    EXPECT_EQ(L().GetCursorTeam(), nullptr);
}

TEST_F(TeamTest, AnAIThatDiesOrGoesLeavesItsTeam) {
    cAI* a = AIEntity("A", "Guards");
    AIEntity("B", "Guards");
    L().AddMember("T", "ENEMIES", "A");
    L().AddMember("T", "ENEMIES", "B");
    // Death alone takes the AI out of its team; the entity itself stays in the world.
    a->OnDeath("Hero");
    EXPECT_EQ(a->GetTeam(), nullptr);
    // B keeps the team alive. Deleting B's entity next removes the last member and with it the
    // team.
    EXPECT_EQ(L().FindTeam("T")->GetNumMembers(), 1);
    // An entity that goes takes its AI, and the AI its member record.
    delete world->FindEntity("B");
    EXPECT_EQ(L().FindTeam("T"), nullptr);

    // Deleting the team list leaves the AIs without a team.
    cAI* c = AIEntity("C", "Guards");
    L().AddMember("U", "ENEMIES", "C");
    cAITeamList::Destroy();
    // The AI outlives the list here, so its link must be cleared or it would point at a deleted
    // team.
    EXPECT_EQ(c->GetTeam(), nullptr);
}

TEST_F(TeamTest, KillAndDeleteEnemiesOfAType) {
    RegisterActClass("Beast");
    RegisterActClass("Other");
    cAIBehaviourManager::GetInstance()->CreateAIBehav("Beast");
    const char* names[] = {"B1", "B2", "O1", "G1"};
    // The four differ in behaviour and action class: B1 and B2 match "Beast" in both, O1 only in
    // its behaviour, and G1 in neither.
    for (const char* n : names)
        AIEntity(n, n[0] == 'G' ? "Guards" : "Beast");
    static_cast<cWithLifeEntity*>(world->FindEntity("B1"))->SetActClass("Beast");
    static_cast<cWithLifeEntity*>(world->FindEntity("B2"))->SetActClass("Beast");
    static_cast<cWithLifeEntity*>(world->FindEntity("O1"))->SetActClass("Other");
    for (const char* n : names) {
        // Life starts above zero so that a kill shows up as 0 and an untouched entity as 10.
        static_cast<cWithLifeEntity*>(world->FindEntity(n))->SetLife(10);
        L().AddMember("Pack", "ENEMIES", n);
    }

    KillEntitiesOfType("Beast");
    auto life = [&](const char* n) { return static_cast<cWithLifeEntity*>(world->FindEntity(n))->GetLife(); };
    EXPECT_EQ(life("B1"), 0);
    EXPECT_EQ(life("B2"), 0);
    EXPECT_EQ(life("G1"), 10);
    EXPECT_EQ(life("O1"), 10); // another action class
    // Killing only takes the life; it does not queue the entity for deletion.
    EXPECT_FALSE(world->FindEntity("B1")->IsQueuedForDeletion());
    // Still reaches the two entities that were just killed, although their life is already 0.
    DeleteEntitiesOfType("Beast");
    // Deletion is deferred: the entity is marked but can still be found by name, which is why the
    // result of FindEntity may be used here.
    EXPECT_TRUE(world->FindEntity("B1")->IsQueuedForDeletion());
    EXPECT_TRUE(world->FindEntity("B2")->IsQueuedForDeletion());
    EXPECT_FALSE(world->FindEntity("O1")->IsQueuedForDeletion());
}

} // namespace
