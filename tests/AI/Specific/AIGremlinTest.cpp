// The gremlin: its chase at a distance with the height following, the
// attack choice (a carried rock always throws, close attacks alternate, no
// special attack at a target in mud), no admission while throwing, the
// rock fetch with its friction, the dodges and their friction, and the
// script methods.
#include "PackArena.h"

namespace {

class AIGremlinTest : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        Param("Gremlin", "MinDistNotAttack", 400);
        Param("Gremlin", "MaxDistNotAttack", 700);
        Param("Gremlin", "RandOffsetMaxDistNotAttack", 100);
        Param("Gremlin", "MaxHeightChase", 300);
        Param("Gremlin", "FrictionDodge", 5);
        Param("AllEnemies", "FrictionDodge", 77);
        gremlin = Gremlin("Gremlin1", 0, 500);
        Steps(1);
    }
    // A rock the gremlin holds (its smart object picked).
    void CarryRock() {
        CSmartData* rock = Spot("Rock1", "rock", "Gremlin", 0, 900, "PickRock");
        gremlin->GoToSmartData(rock, 1.0f, true);
        rock->oSmartObject->SetPicked(true);
        ASSERT_TRUE(gremlin->CarriesRock());
    }
    cAIGremlin* gremlin = nullptr;
};

TEST_F(AIGremlinTest, DescriptionsAndDistantChase) {
    for (const char* d : {"GREMLIN CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(gremlin->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_EQ(gremlin->defaultFriction, gremlin->GetWalkChar()->FlyFric);
    ASSERT_TRUE(gremlin->StartChase());
    ASSERT_TRUE(Runs(gremlin, "CHASE GREMLIN STATE CHAR"));
    stChaseParams p;
    auto* chase = dynamic_cast<cAICharStChaseGremlin*>(gremlin->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    chase->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 400.0f);
    EXPECT_GE(p.fMaxDist, 700.0f);
    EXPECT_LE(p.fMaxDist, 800.0f);
    EXPECT_EQ(p.fTurnSpeed, 10.0f);
    EXPECT_TRUE(chase->CanMoveDuringAction("Attack"));
    EXPECT_TRUE(chase->CanMoveDuringAction("Attack0"));
    EXPECT_FALSE(chase->CanMoveDuringAction("Spit"));
    EXPECT_FALSE(chase->IgnoresLocomotionBlock("Throw"));
}

// Higher than the target by more than MaxHeightChase it descends, below the
// target by more than its radius it rises, every update: also while the
// enemy chase step handles it.
TEST_F(AIGremlinTest, FollowsTheTargetsHeight) {
    ASSERT_TRUE(gremlin->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseGremlin*>(gremlin->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    struct Case {
        float y;
        float up;
    } cases[] = {{400, -0.25f}, {-400, 0.25f}};
    for (const Case& c : cases) {
        gremlin->GetEntity()->SetPosition(V3D(0, c.y, 500));
        chase->GetControl()->Up = 0.0f;
        // The first 0.25 s in the state: the enemy step is still its own.
        chase->ChaseStep();
        EXPECT_EQ(chase->GetControl()->Up, c.up) << c.y;
    }
    gremlin->GetEntity()->SetPosition(V3D(0, 100, 500));
    chase->GetControl()->Up = 0.5f;
    chase->FollowHeight();
    EXPECT_EQ(chase->GetControl()->Up, 0.5f) << "within the window: unchanged";
}

TEST_F(AIGremlinTest, AttackChoice) {
    cAICharStChaseDoActionEnt* s = Turn(gremlin);
    ASSERT_NE(s, nullptr);
    // Close attacks alternate.
    std::string last;
    for (int i = 0; i < 6; ++i) {
        gremlin->ChooseAttack();
        const stChaseDoActionParams r = Record(s);
        EXPECT_NE(std::string(r.sAction.c_str()), last);
        last = r.sAction.c_str();
        EXPECT_EQ(r.fMaxDist, 50.0f);
        EXPECT_EQ(r.fActMaxDist, 500.0f);
        EXPECT_EQ(r.fActMaxVert, 1000.0f);
        EXPECT_EQ(r.bCheckWay, 1);
    }
    // No rock: a spit from 700.
    gremlin->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Spit");
    EXPECT_EQ(Record(s).fActMaxDist, 700.0f);
    // A carried rock always chooses the far attack, and throws.
    CarryRock();
    for (int i = 0; i < 10; ++i) {
        gremlin->GetDoActionParams()->action = " ";
        gremlin->attackMode = true;
        gremlin->EvaluateAttackChoice();
        EXPECT_TRUE(gremlin->decisionPending);
        EXPECT_FALSE(gremlin->playerNotCovering) << i;
    }
    s = Turn(gremlin);
    ASSERT_NE(s, nullptr);
    gremlin->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Throw");
    EXPECT_EQ(Record(s).fActMaxDist, 1000.0f);
    EXPECT_EQ(Record(s).fActMaxVert, 1500.0f);
    EXPECT_EQ(Record(s).bCheckWay, 0);
    // The special throw, once; never at a target in mud.
    Play(player, "Walk");
    EXPECT_TRUE(gremlin->TrySpecialAttack());
    EXPECT_EQ(Record(s).fActMaxDist, 1500.0f);
    EXPECT_EQ(Record(s).fSpeed, 0.5f);
    EXPECT_FALSE(gremlin->TrySpecialAttack());
    RegisterActClass("Kestrel")->CreateAction("WalkMud");
    Play(player, "WalkMud");
    gremlin->ChooseAttackAgainstCover();
    EXPECT_FALSE(gremlin->TrySpecialAttack());
}

// While a throw runs it is never admitted; an admission without a rock
// half of the time fetches one instead, whose arrival raises the friction.
TEST_F(AIGremlinTest, ThrowingAndFetchingRocks) {
    Engaging(gremlin);
    cAIAttackParamsTable::GetInstance()->SetParams("Gremlin", 2, 1, 3, 3, 0.0f);
    gremlin->PlayAction("Throw");
    EXPECT_FALSE(gremlin->CanAttackNow());
    gremlin->PlayAction("Relax");
    Spot("Rock1", "rock", "Gremlin", 0, 900, "PickRock");
    int fetched = 0, admitted = 0;
    for (int i = 0; i < 20 && !fetched; ++i) {
        if (gremlin->BeginAttackTurn())
            ++admitted;
        else if (gremlin->GetAssignedSmartData())
            ++fetched;
    }
    ASSERT_EQ(fetched, 1) << admitted;
    ASSERT_TRUE(Runs(gremlin, "GO TO ORIENT CHAR STATE"));
    gremlin->OnChildEvent(EVENT_OBJECTIVE_REACHED, gremlin->GetStateController()->GetState());
    EXPECT_EQ(gremlin->GetFriction(), cAIGremlin::kPickFriction);
    // Not picked yet: the friction stays; picked: it goes back.
    gremlin->Think(0.1f);
    EXPECT_EQ(gremlin->GetFriction(), cAIGremlin::kPickFriction);
    dynamic_cast<CSmartData*>(gremlin->GetAssignedSmartData())->oSmartObject->SetPicked(true);
    gremlin->Think(0.1f);
    EXPECT_EQ(gremlin->GetFriction(), gremlin->defaultFriction);
    // "OnDeleteRock" returns the rock.
    EXPECT_EQ(Call(gremlin, "OnDeleteRock"), 0);
    EXPECT_EQ(gremlin->GetAssignedSmartData(), nullptr);
}

// Dodge answers: 1, 2 and 5 play their dodge, 3 and 4 play nothing; every
// answer but 0 takes the "Gremlin" section's FrictionDodge, which Think
// restores once no dodge plays. Nothing starts over an attack or a dodge.
TEST_F(AIGremlinTest, DodgesAndTheirFriction) {
    for (const char* busy : {"Attack", "Spit", "Throw", "DodgeLeft"}) {
        gremlin->PlayAction(busy);
        EXPECT_FALSE(gremlin->Dodge(AI_SECTOR_FRONT, 0.0f, 1)) << busy;
        EXPECT_EQ(gremlin->GetFriction(), gremlin->defaultFriction) << busy;
    }
    struct Case {
        int side;
        const char* plays;
        float friction;
    } cases[] = {{0, "Relax", -1.0f},     {1, "DodgeRight", 5.0f}, {2, "DodgeLeft", 5.0f},
                 {3, "Relax", 5.0f},      {4, "Relax", 5.0f},      {5, "DodgeBack", 5.0f}};
    for (const Case& c : cases) {
        gremlin->PlayAction("Relax");
        gremlin->SetFriction(gremlin->defaultFriction);
        EXPECT_EQ(gremlin->ApplyDodgeAnswer(c.side), c.side == 1 || c.side == 2 || c.side == 5) << c.side;
        EXPECT_EQ(Action(gremlin), c.plays) << c.side;
        EXPECT_EQ(gremlin->GetFriction(), c.friction < 0 ? gremlin->defaultFriction : c.friction) << c.side;
    }
    gremlin->SetFriction(5.0f);
    gremlin->PlayAction("DodgeBack");
    gremlin->Think(0.1f);
    EXPECT_EQ(gremlin->GetFriction(), 5.0f);
    gremlin->PlayAction("Relax");
    gremlin->Think(0.1f);
    EXPECT_EQ(gremlin->GetFriction(), gremlin->defaultFriction);
}

TEST_F(AIGremlinTest, AfterThrowAndDiscard) {
    cAICharStChaseDoActionEnt* s = Turn(gremlin);
    ASSERT_NE(s, nullptr);
    gremlin->ChooseAttackAgainstCover();
    EXPECT_EQ(Call(gremlin, "OnAfterThrowRock"), 0);
    EXPECT_STREQ(gremlin->GetDoActionParams()->action.c_str(), " ");
    gremlin->GetDoActionParams()->action = "Spit";
    EXPECT_EQ(Call(gremlin, "DiscartAttack"), 0);
    EXPECT_STREQ(gremlin->GetDoActionParams()->action.c_str(), " ");
    for (const char* m : {"OnAfterThrowRock", "DiscartAttack", "OnDeleteRock"})
        EXPECT_EQ(gremlin->CallFunction(m, nullptr, nullptr), 1) << m;
}

} // namespace
