// The greater lycanthrope: its states and chase, the pack's surround test
// (three around the player slap at factor 0.5, two never; one computation
// per 0.1 s), the sides the pack tries first, rage, the crazy state by the
// player's hits (never by the crystal), the shout order at a death and the
// walk-and-action with its scheduled clearing.
#include "AI/Specific/AIFactory.h"
#include "PackArena.h"

#include <cmath>
#include <string>

namespace {

class AILycanthropeGreaterTest : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        cAIAttackParamsTable::GetInstance()->SetParams("LycanthropeGreater", 3, 1, 3, 3, 0.0f);
        lycan = Lycan("Lycan1", 0, 300);
        Steps(1);
    }
    // The pack around the player (at the origin) on a circle of 300.
    void Around(int count) {
        for (int i = 1; i < count; ++i) {
            const float a = 6.2831853f * float(i) / float(count);
            const std::string name = "Lycan" + std::to_string(i + 1);
            cAILycanthropeGreater* l = Lycan(name.c_str(), 300.0f * std::sin(a), 300.0f * std::cos(a));
            l->SetEnable(true);
        }
        lycan->SetEnable(true);
        // Past the cached answer's period.
        Steps(int(0.2f / STEP));
    }
    cAILycanthropeGreater* lycan = nullptr;
};

TEST_F(AILycanthropeGreaterTest, DescriptionsStatesAndFactory) {
    for (const char* d : {"LYCANTHROPEGREATER CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(lycan->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_STREQ(lycan->GetDoActionParams()->action.c_str(), " ");
    EXPECT_STREQ(lycan->extraAttackAction.c_str(), "AttackAir");
    ASSERT_TRUE(lycan->StartChase());
    ASSERT_TRUE(Runs(lycan, "CHASE LYCANTHROPEGREATER STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(lycan->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 600.0f);
    EXPECT_GE(p.fMaxDist, 900.0f);
    EXPECT_LE(p.fMaxDist, 1250.0f);
    stDoActionParams dp;
    dp.pTarget = player;
    for (const char* d : {"DO ACTION ENT LYCANTHROPE GREATER", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"}) {
        const char* desc = d;
        cAIComponent* s = lycan->CreateState(&desc, &dp, lycan);
        EXPECT_NE(dynamic_cast<cAICharDoActionEntLycanthropeGreater*>(s), nullptr) << d;
        delete s;
    }
    sCreateAIRequest r;
    r.behaviour = "LycanthropeGreater";
    cWalkCharEntity* w = Walker("Lycan9", "LycanthropeGreater", 600, 0, 600);
    EXPECT_EQ(CreateAIFor(w, r), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAILycanthropeGreater*>(w->GetAIChar()), nullptr);
    r.behaviour = "Gremlin";
    w = Walker("Gremlin9", "Gremlin", -600, 0, 600);
    EXPECT_EQ(CreateAIFor(w, r), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIGremlin*>(w->GetAIChar()), nullptr);
}

// Three around the player: close attacks are all "AttackSlap" and the attack
// target's factor is 0.5; two: never, and the factor is 1.
TEST_F(AILycanthropeGreaterTest, SurroundedPlayerIsSlapped) {
    Around(3);
    for (int pack : {3, 2}) {
        const bool surrounded = pack == 3;
        EXPECT_EQ(cAILycanthropeGreater::IsPlayerSurrounded(), surrounded) << pack;
        cAICharStChaseDoActionEnt* s = Turn(lycan);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Record(s).fSpeed, surrounded ? 0.5f : 1.0f) << pack;
        for (int i = 0; i < 5; ++i) {
            lycan->ChooseAttack();
            const std::string a = Record(s).sAction.c_str();
            if (surrounded) {
                EXPECT_EQ(a, "AttackSlap");
                EXPECT_EQ(Record(s).fActMaxDist, 150.0f);
                EXPECT_EQ(Record(s).fMaxDist, 150.0f);
            } else {
                EXPECT_TRUE(a == "Attack" || a == "Attack0") << a;
            }
        }
        // One of the pack goes.
        if (cEntity* third = world->FindEntity("Lycan3")) {
            third->Delete();
            Steps(int(0.2f / STEP));
        }
    }
}

// Several asking within 0.1 s get the answer computed once.
TEST_F(AILycanthropeGreaterTest, OneComputationPerTenthOfASecond) {
    Around(3);
    const int before = cAILycanthropeGreater::GetSurroundComputations();
    cAILycanthropeGreater::IsPlayerSurrounded();
    const int first = cAILycanthropeGreater::GetSurroundComputations();
    EXPECT_LE(first - before, 1);
    for (int i = 0; i < 10; ++i)
        cAILycanthropeGreater::IsPlayerSurrounded();
    EXPECT_EQ(cAILycanthropeGreater::GetSurroundComputations(), first);
    Steps(int(0.15f / STEP));
    cAILycanthropeGreater::IsPlayerSurrounded();
    EXPECT_EQ(cAILycanthropeGreater::GetSurroundComputations(), first + 1);
}

// After one strafes right the next tries left first, and the other way.
TEST_F(AILycanthropeGreaterTest, PackAlternatesItsFirstSides) {
    Around(3);
    cAIAttackParamsTable::GetInstance()->SetParams("LycanthropeGreater", 3, 1, 3, 2, 0.0f);
    ASSERT_TRUE(lycan->IsInBigGroup());
    auto* other = dynamic_cast<cAILycanthropeGreater*>(world->FindEntity("Lycan2")->GetAIChar());
    ASSERT_TRUE(lycan->StartChase() && other->StartChase());
    auto* a = dynamic_cast<cAICharStChaseLycanthropeGreater*>(lycan->GetStateController()->GetState());
    auto* b = dynamic_cast<cAICharStChaseLycanthropeGreater*>(other->GetStateController()->GetState());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(cAILycanthropeGreater::GetPreferredSide(), 2);
    a->ChooseSide();
    EXPECT_EQ(a->strafeSide, 2);
    EXPECT_EQ(cAILycanthropeGreater::GetPreferredSide(), 1);
    b->ChooseSide();
    EXPECT_EQ(b->strafeSide, 1);
    EXPECT_EQ(cAILycanthropeGreater::GetPreferredSide(), 2);
}

// Below its rage threshold it rages (the effect once) and two of three
// choices are rage attacks; the far attack is always "BlockBreaker".
TEST_F(AILycanthropeGreaterTest, RageAndBlockBreaker) {
    Param("LycanthropeGreater", "RageThresholdPercent", 50);
    cAICharStChaseDoActionEnt* s = Turn(lycan);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(lycan->IsRaging());
    lycan->GetWalkChar()->SetLife(40);
    int rage = 0;
    for (int i = 0; i < 30; ++i) {
        lycan->ChooseAttack();
        const std::string a = Record(s).sAction.c_str();
        rage += a == "Attack1" || a == "RunAttack";
    }
    EXPECT_GT(rage, 10);
    EXPECT_EQ(Calls(), "LycanthropeGreater.OnStartRageFX(Lycan1);");
    lycan->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "BlockBreaker");
    EXPECT_EQ(Record(s).fActMaxDist, 200.0f);
    EXPECT_TRUE(lycan->CounterGauntletAttacks());
    EXPECT_STREQ(Record(s).sAction.c_str(), "Attack2");
    EXPECT_TRUE(lycan->TrySpecialAttack());
    EXPECT_STREQ(Record(s).sAction.c_str(), "AttackAir");
    EXPECT_FALSE(lycan->TrySpecialAttack());
}

// A hit of the player's side below the crazy threshold makes it crazy and it
// keeps that share of its life; a crystal's hit never does.
TEST_F(AILycanthropeGreaterTest, CrazyByThePlayerNeverByTheCrystal) {
    Param("LycanthropeGreater", "CrazyThresholdPercent", 30);
    Param("LycanthropeGreater", "TimeCrazyByPlayer", 3);
    Param("LycanthropeGreater", "AfterCrazyRestorePercent", 40);
    Engaging(lycan);
    cWalkCharEntity* w = lycan->GetWalkChar();
    w->GetHitRecord().SetAttacker("Kestrel");
    w->GetHitRecord().Type = "Crystal";
    w->SetLife(10);
    lycan->OnDamage(10, "Kestrel");
    EXPECT_FALSE(lycan->crazyByPlayer);
    w->GetHitRecord().Type = "Fists";
    lycan->OnDamage(10, "Kestrel");
    EXPECT_TRUE(lycan->crazyByPlayer);
    EXPECT_EQ(w->GetLife(), 30);
    EXPECT_EQ(Call(lycan, "OnCrazyEnd"), 0);
    EXPECT_FALSE(lycan->crazyByPlayer);
    EXPECT_EQ(w->GetLife(), 40);
}

// When the pack shrinks to its big-group threshold through a death, each
// survivor gets one shout call, indices 0, 1, 2 in team order.
TEST_F(AILycanthropeGreaterTest, ShoutOrderAtADeath) {
    Around(4);
    lycan->GetWalkChar()->SetLife(0);
    lycan->OnDeath("Kestrel");
    EXPECT_EQ(Calls(), "LycanthropeGreater.ScheduleShout(Lycan4,0);LycanthropeGreater.ScheduleShout(Lycan3,1);"
                       "LycanthropeGreater.ScheduleShout(Lycan2,2);");
    auto* second = dynamic_cast<cAILycanthropeGreater*>(world->FindEntity("Lycan2")->GetAIChar());
    second->GetWalkChar()->SetLife(0);
    second->OnDeath("Kestrel");
    EXPECT_EQ(Calls(), "") << "below the threshold: no more shouts";
}

// Events 3 and 1 without act-after-facing: the action twice and two
// clearings; with it only event 1 plays. It is never admitted meanwhile; the
// clearing ends it; a lycanthrope gone with its clearing due leaves no call.
TEST_F(AILycanthropeGreaterTest, WalkAndAction) {
    Engaging(lycan);
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int pending = sched->GetPendingCount();
    lycan->GoAndAction(V3D(500, 0, 500), V3D(0, 0, 0), "Howl", false);
    EXPECT_TRUE(lycan->goAndActionActive);
    ASSERT_TRUE(Runs(lycan, "GO TO ORIENT CHAR STATE"));
    EXPECT_FALSE(lycan->CanAttackNow());
    lycan->OnSmartDataReached(EVENT_OBJECTIVE_REACHED);
    EXPECT_EQ(Action(lycan), "Howl");
    lycan->PlayAction("Relax");
    lycan->OnSmartDataReached(EVENT_COMPLETED);
    EXPECT_EQ(Action(lycan), "Howl");
    EXPECT_EQ(sched->GetPendingCount(), pending + 2);
    Steps(int(2.2f / STEP));
    EXPECT_FALSE(lycan->goAndActionActive);
    EXPECT_STREQ(lycan->goAndActionName.c_str(), "");

    lycan->GoAndAction(V3D(500, 0, 500), V3D(0, 0, 0), "Howl", true);
    lycan->PlayAction("Relax");
    lycan->OnSmartDataReached(EVENT_OBJECTIVE_REACHED);
    EXPECT_EQ(Action(lycan), "Relax");
    lycan->OnSmartDataReached(EVENT_COMPLETED);
    EXPECT_EQ(Action(lycan), "Howl");
    EXPECT_EQ(sched->GetPendingCount(), pending + 1);
    lycan->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(sched->GetPendingCount(), pending);
}

// A walk that finds no way ends the walk-and-action: the attack turns come back.
TEST_F(AILycanthropeGreaterTest, FailedWalkEndsTheWalkAndAction) {
    Engaging(lycan);
    lycan->GoAndAction(V3D(500, 0, 500), V3D(0, 0, 0), "Howl", false);
    ASSERT_TRUE(lycan->goAndActionActive);
    lycan->OnChildEvent(EVENT_OBJECTIVE_NOT_FOUND, lycan->GetStateController()->GetState());
    EXPECT_FALSE(lycan->goAndActionActive);
    EXPECT_STREQ(lycan->goAndActionName.c_str(), "");
}

// "GoAndAction" reads "ffffffsf"; a name of 128 characters or more is cut
// to 127 with one log line, and another signature goes to the base.
TEST_F(AILycanthropeGreaterTest, GoAndActionScriptArguments) {
    std::vector<std::string> logged;
    SetDebugSink(
        [](DebugChannel, const char* text, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        },
        &logged);
    const std::string longName(200, 'H');
    sArgCollection args;
    cScriptArgsWriter w(&args);
    for (float f : {500.0f, 0.0f, 500.0f, 0.0f, 0.0f, 0.0f})
        w.WriteFloat(f);
    w.WriteString(longName.c_str());
    w.WriteFloat(1.0f);
    EXPECT_EQ(lycan->CallFunction("GoAndAction", &args, nullptr), 0);
    SetDebugSink(&EnemyArena::Sink, this);
    EXPECT_TRUE(lycan->goAndActionActive);
    EXPECT_TRUE(lycan->actAfterFacing);
    EXPECT_EQ(std::string(lycan->goAndActionName.c_str()), longName.substr(0, 127));
    int cut = 0;
    for (const std::string& l : logged)
        cut += l.find("GoAndAction cut its action name") != std::string::npos;
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(lycan->CallFunction("GoAndAction", nullptr, nullptr), 1);
}

} // namespace
