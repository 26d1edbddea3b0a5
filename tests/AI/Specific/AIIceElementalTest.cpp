// The ice elemental: its bounded hole list and the holes deleted by others,
// the hole test of a punch, the arena tests, the attack choice with its
// opening, the ice ring's replacements and the state integrity check.
#include "AI/Specific/AIFactory.h"
#include "SinkArena.h"
#include "World/WorldClock.h"

#include <string>

namespace {

constexpr float kX = cAIIceElemental::kArenaX;
constexpr float kZ = cAIIceElemental::kArenaZ;

class AIIceElementalTest : public SinkArena {
protected:
    void SetUp() override {
        SinkArena::SetUp();
        Param("IceElemental", "MaxHolesAtATime", 3.0f);
        Param("IceElemental", "HoleRadius", 200.0f);
        cAIAttackParamsTable::GetInstance()->SetParams("IceElemental", 1, 3, 3, 1, 5.0f);
        elemental = Elemental("Ice1", kX, kZ);
        Engaging(elemental);
        Steps(1);
    }
    cEntity* Hole(const char* name, float x, float z) {
        return world->CreateEntity(name, x, 0, z, EntityType::Obj);
    }
    void Place(cEntity* e, float x, float y, float z) { e->SetPosition(V3D(x, y, z)); }
    cAIIceElemental* elemental = nullptr;
};

TEST_F(AIIceElementalTest, DescriptionsDefaultsAndFactory) {
    for (const char* d : {"ICEELEMENTAL CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(elemental->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_TRUE(elemental->openingPending);
    EXPECT_FALSE(elemental->bIceRingActive);
    EXPECT_EQ(cAIAttackParamsTable::GetInstance()->Find("IceElemental")->TimeToWaitUntilNextAttack, 0.0f);
    stDoActionParams p;
    const char* desc = "DO ACTION ENT ENEMY";
    cAIComponent* s = elemental->CreateState(&desc, &p, elemental);
    ASSERT_NE(dynamic_cast<cAICharDoActionEntIceElemental*>(s), nullptr);
    delete s;
    for (const char* m : {"OnHoleCreated", "IsOutOfMapRange", "CheckStateIntegrity"})
        EXPECT_EQ(elemental->CallFunction(m, nullptr, nullptr), 1) << m;
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "IceElemental";
    cWalkCharEntity* w = Walker("Ice9", "IceElemental", 300, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIIceElemental*>(w->GetAIChar()), nullptr);
}

// The fourth hole with at most three asks the scripts to delete the first;
// a hole deleted by anyone else leaves the list; a report without a hole adds nothing.
TEST_F(AIIceElementalTest, HoleListKeepsTheNewestAndForgetsDeletedHoles) {
    cEntity* holes[4] = {Hole("Hole1", 0, 0), Hole("Hole2", 100, 0), Hole("Hole3", 200, 0), Hole("Hole4", 300, 0)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CallObject(elemental, "OnHoleCreated", holes[i]), 0);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(CallObject(elemental, "OnHoleCreated", holes[3]), 0);
    EXPECT_EQ(Calls(), "IceElemental.DeleteHole(Hole1);");
    std::list<cEntity*> now = elemental->Holes();
    EXPECT_EQ(now, (std::list<cEntity*>{holes[1], holes[2], holes[3]}));
    holes[2]->Delete();
    Steps(1);
    now = elemental->Holes();
    EXPECT_EQ(now, (std::list<cEntity*>{holes[1], holes[3]}));
    EXPECT_EQ(CallObject(elemental, "OnHoleCreated", nullptr), 0);
    EXPECT_EQ(CallObject(elemental, "OnHoleCreated", &player->GetControl()), 0);
    EXPECT_EQ(elemental->HoleCount(), 2u);
    // A number is not the hole's signature: the base answers.
    Call(elemental, "OnHoleCreated", {1.0f});
    EXPECT_EQ(elemental->HoleCount(), 2u);
}

TEST_F(AIIceElementalTest, APunchOneUnitBeyondTheRadiusMissesTheHole) {
    EXPECT_FALSE(elemental->IsNearHole(V3D(0, 0, 0)));
    CallObject(elemental, "OnHoleCreated", Hole("Hole1", 1000, 0));
    EXPECT_TRUE(elemental->IsNearHole(V3D(1200, 0, 0)));
    EXPECT_TRUE(elemental->IsNearHole(V3D(1200, 5000, 0))); // on the ground plane
    EXPECT_FALSE(elemental->IsNearHole(V3D(1201, 0, 0)));
    // Without a "DC_Punch" node no punch is near a hole.
    EXPECT_FALSE(elemental->PunchNearHole());
}

TEST_F(AIIceElementalTest, ArenaTestsUseTheGroundPlane) {
    EXPECT_FALSE(elemental->IsOutOfArena());
    Place(elemental->GetEntity(), kX + 5200, 0, kZ);
    EXPECT_FALSE(elemental->IsOutOfArena());
    for (float y : {-9000.0f, 0.0f, 9000.0f}) {
        Place(elemental->GetEntity(), kX + 5201, y, kZ);
        EXPECT_TRUE(elemental->IsOutOfArena()) << y;
    }
    Place(elemental->GetEntity(), kX, 9000.0f, kZ);
    EXPECT_FALSE(elemental->IsOutOfArena());
    // The restart timer runs only inside the arena.
    elemental->cAI::SetStep(1.0f);
    elemental->arenaTimer = 2.5f;
    elemental->RestartInArena();
    EXPECT_EQ(elemental->arenaTimer, 0.0f); // past 3 s: reset, and a new attack turn
    elemental->RestartInArena();
    EXPECT_EQ(elemental->arenaTimer, 1.0f);
    Place(elemental->GetEntity(), kX + 6000, 0, kZ);
    elemental->arenaTimer = 1.0f;
    elemental->RestartInArena();
    EXPECT_EQ(elemental->arenaTimer, 1.0f);
}

// The first attack is the far one, wherever the player stands; then the
// choice by arena and distance, strictly below 7000 for the close one.
TEST_F(AIIceElementalTest, OpeningAttackThenChoiceByDistance) {
    Place(player, kX + 500, 0, kZ);
    cAICharStChaseDoActionEnt* turn = Turn(elemental);
    ASSERT_NE(turn, nullptr);
    elemental->decisionPending = false;
    elemental->EvaluateAttackChoice();
    EXPECT_TRUE(elemental->decisionPending);
    EXPECT_FALSE(elemental->playerNotCovering);
    elemental->ChooseAttackAgainstCover();
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()), "AttackFar");
    EXPECT_EQ(Record(turn).fActMaxDist, 100000.0f);

    elemental->OnAttackDone();
    EXPECT_FALSE(elemental->openingPending);
    const struct {
        float elementalX, playerX;
        bool main;
    } cases[] = {{kX - 3500, kX + 3500, false}, {kX - 3500, kX + 3499, true}, {kX, kX + 500, true}};
    for (const auto& c : cases) {
        Place(elemental->GetEntity(), c.elementalX, 0, kZ);
        Place(player, c.playerX, 0, kZ);
        elemental->attackMode = true;
        elemental->GetDoActionParams()->action = " ";
        elemental->EvaluateAttackChoice();
        EXPECT_TRUE(elemental->decisionPending);
        EXPECT_EQ(elemental->playerNotCovering, c.main) << c.playerX - c.elementalX;
    }
    turn = Turn(elemental);
    ASSERT_NE(turn, nullptr);
    Place(elemental->GetEntity(), kX, 0, kZ);
    Place(player, kX + 500, 0, kZ);
    elemental->ChooseAttack();
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()), "AttackClose");
    EXPECT_EQ(Record(turn).fActMaxDist, 3000.0f);
    elemental->ChooseAttackAgainstCover();
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()), "AttackMid");
    EXPECT_EQ(Record(turn).fActMaxDist, 9000.0f);
    elemental->bIceRingActive = true;
    elemental->ChooseAttackAgainstCover();
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()), "AttackFar");
}

// With the ice ring a middle attack is refused and a close one played; a
// close punch near a hole gets stuck (here without a punch node: never).
TEST_F(AIIceElementalTest, IceRingReplacesTheMiddleAttack) {
    stDoActionParams p;
    p.pTarget = player;
    p.sAction = "AttackMid";
    cAICharDoActionEntIceElemental state(elemental->GetEntity(), elemental, p);
    EXPECT_TRUE(state.CanDoAction());
    bool on = true;
    EXPECT_TRUE(elemental->AccessBool("bIceRingActive", &on, true));
    EXPECT_FALSE(state.CanDoAction());
    EXPECT_EQ(Action(elemental), "AttackClose");
    p.sAction = "AttackClose";
    cAICharDoActionEntIceElemental close(elemental->GetEntity(), elemental, p);
    EXPECT_TRUE(close.CanDoAction());
    // Clearing the ring while idle ends the attack turn (and with it the opening).
    Put(elemental, "Relax");
    on = false;
    EXPECT_TRUE(elemental->AccessBool("bIceRingActive", &on, true));
    EXPECT_FALSE(elemental->openingPending);
}

TEST_F(AIIceElementalTest, StateIntegrityReenablesAfterTwoSeconds) {
    ASSERT_TRUE(elemental->StartChase());
    Put(elemental, "Relax");
    EXPECT_EQ(Call(elemental, "CheckStateIntegrity"), 0);
    elemental->SetEnable(false);
    Steps(60);
    elemental->CheckStateIntegrity();
    EXPECT_FALSE(elemental->IsEnabled());
    Steps(70);
    elemental->CheckStateIntegrity();
    EXPECT_TRUE(elemental->IsEnabled());
}

} // namespace
