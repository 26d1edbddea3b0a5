// The area manager: its pass period, the player's area with the stay rule,
// the second squad's orders along the links, the switch flags, targets,
// helpers, methods, and scripts deleting areas and helpers under it.
#include "AreaTestUtil.h"

#include "AI/Generic/AIObject/AIObject.h"

#include "Global/Script/ScriptHooks.h"
#include "character/WalkChar/WalkCharControl.h"

namespace {

class AreaManagerTest : public AreaTest {
protected:
    void SetInt(const char* member, int value) { ASSERT_TRUE(manager->AccessInt(member, &value, true)) << member; }
    void SetBool(const char* member, bool value) { ASSERT_TRUE(manager->AccessBool(member, &value, true)) << member; }
    void SetText(const char* member, const char* value) {
        ASSERT_TRUE(manager->AccessString(member, &value, true)) << member;
    }
    // Areas 2000 apart along x, each with one helper of the given mask.
    cTriggerAreaEntity* Hall(const char* name, float x, int member = 63) {
        cTriggerAreaEntity* a = Area(name, x);
        Helper(x, member);
        return a;
    }
};

TEST_F(AreaManagerTest, PassesRunEveryAreaSlotTimeAndFollowThePlayer) {
    Hall("A", 0);
    cWalkCharEntity* kestrel = Player(0);
    EXPECT_STREQ(manager->GetDescription(), "Area Manager");
    Step(1, 0.1f);
    EXPECT_EQ(Text(manager, "Actual"), "");
    Step(1, 0.1f);
    EXPECT_EQ(Text(manager, "Actual"), "A");
    EXPECT_EQ(Text(manager, "Previous"), "A");
    EXPECT_EQ(Text(manager, "SecondTeam"), "A"); // orders "actual": the second squad joins
    EXPECT_TRUE(Bool(manager, "bMainAlpha"));
    EXPECT_EQ(Text(manager, "MainName"), "Alpha");
    EXPECT_EQ(Text(manager, "SideName"), "Omega");

    // A player that is not on the player's side is not followed.
    Hall("B", 2000);
    kestrel->GetArrowIndicator().TgType = 0;
    kestrel->SetPosition(V3D(2000, 0, 0));
    Step(2);
    EXPECT_EQ(Text(manager, "Actual"), "A");
}

TEST_F(AreaManagerTest, GoingBackCountsOnlyAfterTheStayTime) {
    Hall("A", 0);
    Hall("B", 2000);
    Hall("Empty", 4000, 0); // helpers without member bits
    cWalkCharEntity* kestrel = Player(0);
    Step(1);
    kestrel->SetPosition(V3D(2000, 0, 0));
    Step(1);
    EXPECT_EQ(Text(manager, "Actual"), "B");
    EXPECT_EQ(Text(manager, "Previous"), "A");
    kestrel->SetPosition(V3D(0, 0, 0));
    Step(74); // 14.8 s back in A
    EXPECT_EQ(Text(manager, "Actual"), "B");
    Step(2);
    EXPECT_EQ(Text(manager, "Actual"), "A");
    EXPECT_EQ(Text(manager, "Previous"), "B");

    kestrel->SetPosition(V3D(4000, 0, 0));
    Step(3);
    EXPECT_EQ(Text(manager, "Actual"), "A");
}

// The second squad under "OrdersNext" waits in the area the player enters,
// coming from "P"; what it does depends on how many links that area has.
TEST_F(AreaManagerTest, OrdersNextDependOnTheLinksOfThePlayersArea) {
    struct Case {
        const char* links; // of "A", besides its first link to "P"
        const char* second;
        int orders;
        const char* event;
    };
    const Case cases[] = {
        {"F", "F", cAreaManager::ORDERS_NEXT, nullptr},             // a corridor: on to the far side
        {"F\nG", "A", cAreaManager::ORDERS_ACTUAL, "onCrossroads"}, // three links
        {"", "A", cAreaManager::ORDERS_ACTUAL, "onDeadend"},        // only the way back
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Hall("P", -2000);
        cTriggerAreaEntity* a = Hall("A", 0);
        Hall("F", 2000), Hall("G", 4000);
        const std::string links = std::string("P") + (*c.links ? "\n" : "") + c.links;
        const char* text = links.c_str();
        ASSERT_TRUE(a->AccessString("Links", &text, true));
        cWalkCharEntity* kestrel = Player(-2000);
        Step(1);
        SetText("SecondTeam", "A");
        SetInt("TeamOrders", cAreaManager::ORDERS_NEXT);
        EXPECT_EQ(Text(manager, "SecondTeam"), "A");
        Arm("onCrossroads", "!APlain");
        Arm("onDeadend", "!APlain");
        kestrel->SetPosition(V3D(0, 0, 0));
        Step(1);
        EXPECT_EQ(Text(manager, "SecondTeam"), c.second) << c.links;
        EXPECT_EQ(Int(manager, "TeamOrders"), c.orders) << c.links;
        EXPECT_EQ(TakeEvents().size(), c.event ? 1u : 0u) << c.links;
    }
}

TEST_F(AreaManagerTest, TeamOrdersApplyOnlyWhenTheyChange) {
    Hall("A", 0);
    Hall("Q", 2000);
    Player(0);
    Step(1);
    SetText("SecondTeam", "Q");
    SetInt("TeamOrders", cAreaManager::ORDERS_ACTUAL); // unchanged: the squad stays in Q
    EXPECT_EQ(Text(manager, "SecondTeam"), "Q");
    SetInt("TeamOrders", cAreaManager::ORDERS_BACK); // applied as "next"
    EXPECT_EQ(Int(manager, "TeamOrders"), cAreaManager::ORDERS_NEXT);
    EXPECT_EQ(Int(manager, "OrdersFar"), 5);
    int v = 1;
    EXPECT_FALSE(manager->AccessInt("OrdersHold", &v, true));
    EXPECT_EQ(Int(manager, "MainOrders"), 5);
}

TEST_F(AreaManagerTest, NewHelpersComeFirstAndQueuedOnesGoAtThePass) {
    cBaseScriptType* one = Object(manager, "oNewHelper");
    cBaseScriptType* two = Object(manager, "oNewHelper");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(one, two);
    EXPECT_EQ(Object(manager, "oFirstHelper"), two);
    EXPECT_EQ(Object(two, "oNext"), one);
    EXPECT_STREQ(two->GetTypeName(), "HelperFPS");
    static_cast<cGameHelper*>(two)->Delete();
    EXPECT_EQ(Object(manager, "oFirstHelper"), one);
    Step(1);
    EXPECT_EQ(manager->GetDeletionList()->next, manager->GetDeletionList());
}

TEST_F(AreaManagerTest, TheSwitchFlagFreezesTheMainAreaAndCatchesUp) {
    Hall("A", 0);
    Hall("B", 2000);
    cWalkCharEntity* kestrel = Player(0);
    Step(1);
    Arm("onActualizeMain", "!AText");
    Arm("onSwitchActual", "!AInt");
    SetBool("bCallonSwitchActual", false);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"text:Kestrel", "int:1"}));
    kestrel->SetPosition(V3D(2000, 0, 0));
    Step(2);
    EXPECT_EQ(Text(manager, "Actual"), "A");
    EXPECT_EQ(manager->GetPendingMainArea(), world->FindEntity("B"));
    TakeEvents();
    SetBool("bCallonSwitchActual", true);
    EXPECT_EQ(Text(manager, "Actual"), "B");
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"text:Kestrel"}));
    EXPECT_EQ(Text(manager, "onSwitchActual"), "!AInt");
}

TEST_F(AreaManagerTest, SetActualMovesTheMainAreaOrLogsAnInvalidPoint) {
    Hall("A", 0);
    Hall("B", 2000);
    Arm("onSwitchActual", "!AInt");
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    w.WriteFloat(2000), w.WriteFloat(0), w.WriteFloat(0);
    EXPECT_EQ(manager->CallFunction("SetActual", nullptr, nullptr), 1);
    EXPECT_EQ(manager->CallFunction("SetActual", &args, nullptr), 0);
    EXPECT_EQ(Text(manager, "Actual"), "B");
    EXPECT_EQ(Text(manager, "Previous"), "B");
    EXPECT_FALSE(Bool(manager, "bCallonSwitchActual"));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"int:1"}));

    manager->SetActual(V3D(9000, 0, 0));
    EXPECT_TRUE(Logged("ERROR in cAreaManager::SetActual(V3D(9000.000000,0.000000,0.000000)):\n   Invalid Position."));
    EXPECT_EQ(Text(manager, "Actual"), "B");
    EXPECT_TRUE(TakeEvents().empty());

    // The order probe reports no point, so nothing comes back.
    sArgCollection probe{};
    cScriptArgsWriter p(&probe);
    for (int i = 0; i < 6; ++i)
        p.WriteFloat(0);
    EXPECT_EQ(manager->CallFunction("GetNodePointPos", &probe, nullptr), 0);
    V3D out(1, 1, 1);
    EXPECT_FALSE(manager->ComputeOrderPoint(V3D(0, 0, 0), V3D(0, 0, 0), &out));
    EXPECT_EQ(out, V3D(0, 0, -3300));
    EXPECT_EQ(manager->CallFunction("GetActualPos", &args, nullptr), 0); // wrong letters
}

TEST_F(AreaManagerTest, TargetsAndSquadsFollowListsAndArrows) {
    Player(0);
    auto* guard = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 0, 0, 0, EntityType::WalkChar));
    guard->GetArrowIndicator().TgType = cArrowIndicator::TEAM_RED;
    auto* ally = static_cast<cWalkCharEntity*>(world->CreateEntity("Ally", 0, 0, 0, EntityType::WalkChar));
    world->CreateEntityList("Omega");
    ally->SetEntityList("Omega");
    ally->GetArrowIndicator().TgType = 2;
    ally->GetArrowIndicator().bArrowCanTeam = true;
    EXPECT_EQ(manager->GetSquadOf(world->FindEntity("Kestrel")), 1);
    EXPECT_EQ(manager->GetSquadOf(ally), 2);
    EXPECT_EQ(manager->GetSquadOf(guard), 0);
    EXPECT_TRUE(manager->TargetIsEnemy(guard));
    EXPECT_FALSE(manager->TargetIsObject(guard));
    EXPECT_TRUE(manager->TargetIsObject(ally));

    // A target whose owned helper is in use is not free; a dead one is invalid.
    cHelperFPS* h = Helper(0);
    h->SetOwner(guard);
    EXPECT_TRUE(manager->IsValidMainTarget(guard));
    cAIObject ai;
    ai.userLink.Connect(&h->UserLink());
    EXPECT_FALSE(manager->IsValidMainTarget(guard));
    EXPECT_TRUE(manager->IsValidMainTarget(guard, true));
    ai.userLink.Connect(nullptr);

    cBaseScriptType* v = guard;
    ASSERT_TRUE(manager->AccessObject("oMainTarget", &v, true));
    v = h; // not an entity
    EXPECT_FALSE(manager->AccessObject("oMainTarget", &v, true));
    EXPECT_EQ(Object(manager, "oMainTarget"), guard);
    Step(1);
    EXPECT_EQ(Object(manager, "oMainTarget"), guard);
    guard->Delete();
    Step(1);
    EXPECT_EQ(Object(manager, "oMainTarget"), nullptr);
}

// Scripts run inside the pass: one that deletes the squads' areas and a
// helper from an event leaves empty references and a queued helper.
TEST_F(AreaManagerTest, ScriptsDeletingAreasAndHelpersInsideThePassLeaveNothingDangling) {
    static cAreaManager* s_manager;
    s_manager = manager;
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("ADeleteAll"))
        RegisterNativeScriptFunc(&entry, "ADeleteAll", [](cAbstractFile*) {
            for (cTriggerAreaEntity* a = GetFirstTriggerArea(); a; a = a->GetNextArea())
                a->Delete();
            if (cGameHelper* h = s_manager->GetFirstHelper())
                h->Delete();
            AreaEvents().push_back("deleted");
        });
    Hall("A", 0);
    Hall("B", 2000);
    Player(0);
    // The first pass finds the player's area and raises the event from inside.
    Arm("onSwitchActual", "!ADeleteAll");
    Step(1);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"deleted"}));
    Step(3);
    EXPECT_EQ(manager->GetActualArea(), nullptr);
    EXPECT_EQ(manager->GetSecondArea(), nullptr);
    EXPECT_EQ(manager->GetPendingMainArea(), nullptr);
    EXPECT_EQ(Text(manager, "Previous"), "");
    int helpers = 0;
    for (cGameHelper* h = manager->GetFirstHelper(); h; h = h->GetNext()) {
        ++helpers;
        EXPECT_EQ(h->GetArea(), nullptr);
    }
    EXPECT_EQ(helpers, 1);
    SetBool("bCallonSwitchActual", true);
    EXPECT_EQ(Text(manager, "Actual"), "");
}

TEST_F(AreaManagerTest, TheTeamControlCallbackAnswersForAnOmegaPlayer) {
    cWalkCharEntity* kestrel = Player(0);
    Hall("A", 0);
    Step(1);
    EXPECT_FALSE(TeamControlSwitched());
    world->CreateEntityList("Omega");
    kestrel->SetEntityList("Omega");
    Step(1);
    EXPECT_FALSE(Bool(manager, "bMainAlpha"));
    EXPECT_TRUE(TeamControlSwitched());
    EXPECT_EQ(Text(manager, "MainName"), "Omega");
}

} // namespace
