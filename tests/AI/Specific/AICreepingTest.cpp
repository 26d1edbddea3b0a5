// The creeping corpse (ageing and its death, the catch and its spacing, the
// coffin search shared by the group) and the creeping coffin (its legs, the
// collapse and the regrowth, the crystal, the attack distance).
#include "AI/Specific/AIFactory.h"
#include "GraveArena.h"

#include <string>

namespace {

class AICreepingTest : public GraveArena {
protected:
    void SetUp() override {
        GraveArena::SetUp();
        player->SetPosition(V3D(0, 0, 0));
        Param("CreepingCorpse", "LifeTime", 1000);
        Param("CreepingCorpse", "FXBeforeDeathAdvise", 2);
        Param("CreepingCorpse", "MinTimeBetweenCatch", 0);
        Param("CreepingCorpse", "TimeBetweenCoffinCheck", 1000);
        Param("CreepingCoffin", "TimeWaitingForCatch", 2);
        Param("CreepingCoffin", "OnRegrowthLifePercentage", 80);
        Param("CreepingCoffin", "AttackRevaluationTime", 1);
    }
    // A coffin entity with its "creepingcoffin" smart object.
    cEntity* CoffinSpot(const char* name, float x, float z) {
        cEntity* box = world->CreateEntity(name, x, 0, z, EntityType::Obj);
        CSmartData* d = Spot((std::string(name) + "Object").c_str(), "creepingcoffin", "CreepingCorpse", x, z, "");
        d->oSmartObject->SetObjectEntity(box);
        return box;
    }
    float DeathTimeOf(cAICreepingCorpse* c, float* clock) const {
        return Action(c) == "DeathTime" ? *clock : -1.0f;
    }
};

TEST_F(AICreepingTest, DescriptionsAndFactory) {
    cAICreepingCorpse* corpse = Corpse("Corpse1", 0, 2000);
    cAICreepingCoffin* coffin = Coffin("Coffin1", 500, 2000);
    for (auto [ai, desc] : {std::pair<cAIEnemy*, const char*>{corpse, "CREEPINGCORPSE CHAR"},
                            {coffin, "CREEPINGCOFFIN CHAR"}}) {
        const char* d = desc;
        EXPECT_TRUE(ai->IsThisYourDesc(&d)) << desc;
        ASSERT_TRUE(ai->StartChase()) << desc;
    }
    EXPECT_TRUE(Runs(corpse, "CHASE CREEPINGCORPSE STATE CHAR"));
    EXPECT_TRUE(Runs(coffin, "CHASE CREEPINGCOFFIN STATE CHAR"));
    // The corpse's age starts spread over ten seconds.
    EXPECT_GE(corpse->age, -5.0f);
    EXPECT_LE(corpse->age, 5.0f);
    for (const char* kind : {"CreepingCorpse", "CreepingCoffin", "GraveDigger"}) {
        sCreateAIRequest r;
        r.behaviour = kind;
        cWalkCharEntity* w = Walker((std::string(kind) + "9").c_str(), kind, 3000, 0, 3000);
        EXPECT_EQ(CreateAIFor(w, r), CREATE_AI_CREATED) << kind;
    }
}

// Two corpses of one life time whose ages start at -5 and +5 die 10 s apart;
// each is told once, shortly before.
TEST_F(AICreepingTest, AgesDieTenSecondsApart) {
    Param("CreepingCorpse", "LifeTime", 20);
    cAICreepingCorpse* young = Corpse("Young", 3000, 0);
    cAICreepingCorpse* old = Corpse("Old", -3000, 0);
    young->age = -5.0f;
    old->age = 5.0f;
    float clock = 0.0f, youngDeath = -1.0f, oldDeath = -1.0f;
    for (int i = 0; i < 300 && youngDeath < 0.0f; ++i) {
        clock += 0.1f;
        young->SetStep(0.1f);
        old->SetStep(0.1f);
        if (oldDeath < 0.0f)
            oldDeath = DeathTimeOf(old, &clock);
        if (youngDeath < 0.0f)
            youngDeath = DeathTimeOf(young, &clock);
    }
    ASSERT_GT(oldDeath, 0.0f);
    ASSERT_GT(youngDeath, 0.0f);
    EXPECT_NEAR(youngDeath - oldDeath, 10.0f, 0.15f);
    EXPECT_NEAR(oldDeath, 15.0f, 0.15f);
    // Told once each, with about two seconds left.
    const std::string calls = Calls();
    const std::string advice = "CreepingCorpse.FXBeforeDeathAdvise(entity,";
    ASSERT_EQ(calls.find(advice), 0u) << calls;
    EXPECT_NE(calls.find(advice, advice.size()), std::string::npos) << calls;
    EXPECT_EQ(calls.find(advice, calls.find(advice, advice.size()) + 1), std::string::npos) << calls;
    EXPECT_TRUE(calls.find(",1.9)") != std::string::npos || calls.find(",2.0)") != std::string::npos) << calls;
    EXPECT_TRUE(young->dying && old->dying);
}

// "DeathTime" waits while a "Catch" action runs and starts on the first update after it.
TEST_F(AICreepingTest, DeathTimeWaitsForTheCatch) {
    Param("CreepingCorpse", "LifeTime", 20);
    cAICreepingCorpse* c = Corpse("Catcher", 3000, 0);
    c->age = 30.0f;
    c->dying = true;
    Set(c->GetWalkChar(), "WhipCatchLoop");
    c->SetStep(STEP);
    EXPECT_EQ(Action(c), "WhipCatchLoop");
    Set(c->GetWalkChar(), "Relax");
    c->SetStep(STEP);
    EXPECT_EQ(Action(c), "DeathTime");
}

// The catch spacing is strict: exactly MinTimeBetweenCatch since the last
// catch is not enough. Vial protection forbids the catch, not the approach.
TEST_F(AICreepingTest, CatchSpacingAndVialProtection) {
    cAICreepingCorpse* c = Corpse("Near", 0, 200);
    c->SetEnable(false);
    Set(c->GetWalkChar(), "Relax");
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->SetTimeStamp("LastCreepingAttack");
    Steps(30);
    Set(c->GetWalkChar(), "Relax");
    const float since = GetWorldTime() - stats->GetTimeStamp("LastCreepingAttack");
    Param("CreepingCorpse", "MinTimeBetweenCatch", since);
    Standing();
    EXPECT_FALSE(c->CanCatch());
    EXPECT_FALSE(c->CanApproachForCatch());
    Param("CreepingCorpse", "MinTimeBetweenCatch", since - 0.05f);
    EXPECT_TRUE(c->CanCatch());
    EXPECT_TRUE(c->CanApproachForCatch());
    SetInt("VialProtection", 1);
    EXPECT_FALSE(c->CanCatch());
    EXPECT_TRUE(c->CanApproachForCatch());
    // The approach is chosen: the catch row, reach 50 within a chase of 200.
    cAICharStChaseDoActionEnt* turn = Turn(c);
    ASSERT_NE(turn, nullptr);
    c->ChooseAttack();
    stChaseDoActionParams r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "WhipCoCatchedInit");
    EXPECT_EQ(r.fActMaxDist, 50.0f);
    EXPECT_EQ(r.fMaxDist, 200.0f);
    // Beyond 600 units only the close attack.
    c->GetEntity()->SetPosition(V3D(0, 0, 700));
    c->ChooseAttack();
    r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "Attack");
    EXPECT_EQ(r.fActMaxDist, 200.0f);
}

// A catch admitted that is no longer possible becomes "Attack" and goes on;
// a possible one stays; "JumpInside" is always admitted.
TEST_F(AICreepingTest, ImpossibleCatchBecomesAttack) {
    cAICreepingCorpse* c = Corpse("Far", 0, 2000);
    c->SetEnable(false);
    cAIStatisticsManager::GetInstance()->SetTimeStamp("LastCreepingAttack");
    Steps(10);
    Set(c->GetWalkChar(), "Relax");
    struct {
        float z;
        const char* action;
        const char* after;
    } cases[] = {{2000, "WhipCoCatchedInit", "Attack"}, {200, "WhipCoCatchedInit", "WhipCoCatchedInit"},
                 {2000, "JumpInside", "JumpInside"}};
    Standing();
    for (const auto& k : cases) {
        c->GetEntity()->SetPosition(V3D(0, 0, k.z));
        stDoActionParams p;
        p.Set(player, 0, 50, k.action, false, 3.14159f, 0, "", false, 0, 0);
        cAICharDoActionEntCreepingCorpse state(c->GetEntity(), c, p);
        const bool admitted = state.CanDoAction();
        if (std::string(k.after) != "WhipCoCatchedInit") {
            EXPECT_TRUE(admitted) << k.action << " at " << k.z;
        }
        EXPECT_STREQ(state.GetDoParams().sAction.c_str(), k.after) << k.z;
    }
}

// Once one corpse sets off for a coffin no corpse looks again until
// TimeBetweenCoffinCheck has passed; the statistics reset clears the time.
TEST_F(AICreepingTest, OneCoffinSearchPerPeriod) {
    cAICreepingCorpse* a = Corpse("CorpseA", -300, 3000);
    cAICreepingCorpse* b = Corpse("CorpseB", 300, 3000);
    CoffinSpot("CoffinA", -300, 3600);
    CoffinSpot("CoffinB", 300, 3600);
    Param("CreepingCorpse", "TimeBetweenCoffinCheck", 2);
    // Nothing holds the bodies up here: each step starts where they stood.
    auto run = [&](float seconds) {
        for (int i = 0; i < int(seconds / STEP); ++i) {
            a->GetEntity()->SetPosition(V3D(-300, 0, 3000));
            b->GetEntity()->SetPosition(V3D(300, 0, 3000));
            Steps(1);
        }
    };
    auto going = [&] { return int(a->GetAssignedSmartData() != nullptr) + int(b->GetAssignedSmartData() != nullptr); };
    run(1.95f);
    EXPECT_EQ(going(), 0);
    run(0.1f);
    ASSERT_EQ(going(), 1) << "one corpse a period";
    const float first = cAICreepingCorpse::GetLastCoffinTime();
    EXPECT_NEAR(first, 2.0f, 0.05f);
    cAICreepingCorpse* goer = a->GetAssignedSmartData() ? a : b;
    EXPECT_TRUE(Runs(goer, "CHASE DO ACTION ENT ENEMY CHAR STATE"));
    EXPECT_STREQ(goer->GetDoActionParams()->action.c_str(), "JumpInside");
    run(1.9f);
    EXPECT_EQ(going(), 1);
    run(0.25f);
    EXPECT_EQ(going(), 2);
    EXPECT_NEAR(cAICreepingCorpse::GetLastCoffinTime() - first, 2.0f, 0.1f);
    // A corpse that lets go gives its coffin back.
    goer->ReleaseSmartData();
    EXPECT_EQ(goer->GetAssignedSmartData(), nullptr);
    cAIStatisticsManager::GetInstance()->Reset();
    EXPECT_EQ(cAICreepingCorpse::GetLastCoffinTime(), 0.0f);
}

// The hit reactions: the last hit's reaction name decides the level; an
// unknown name falls back to the given level; a named action plays at once.
TEST_F(AICreepingTest, HitReactionTable) {
    cAICreepingCorpse* c = Corpse("Hit", 0, 2000);
    c->SetEnable(false);
    struct {
        const char* reaction;
        int side, level;
        bool played;
        const char* action;
    } cases[] = {{"HitSoft", 1, 3, true, "HitSoftBack"}, {"HitMed", 1, 1, true, "HitMedBack"},
                 {"HitHard", 3, 1, true, "HitHardRight"}, {"HitSpecial", 0, 1, true, "HitSpecial"},
                 {"", 0, -1, false, "Relax"},          {"Nameless", 2, 4, true, "HitHardLeft"},
                 {"", 0, 5, true, "HitUp"}};
    for (const auto& k : cases) {
        Set(c->GetWalkChar(), "Relax");
        c->GetWalkChar()->GetHitRecord().ReactionAnim = k.reaction;
        EXPECT_EQ(c->PlayHitReaction(k.side, k.level), k.played) << k.reaction << k.level;
        EXPECT_EQ(Action(c), k.action) << k.reaction << k.level;
    }
}

// Coffins ------------------------------------------------------------------------------------------

class AICreepingCoffinTest : public AICreepingTest {
protected:
    void SetUp() override {
        AICreepingTest::SetUp();
        coffin = Coffin("Coffin1", 0, 1000);
        Steps(1);
        coffin->SetEnable(false);
        Set(coffin->GetWalkChar(), "Relax");
    }
    // A blow as the game deals it: the hit record, the life, then the body's
    // update reports the damage.
    void Hit(int life, const char* attacker = "Kestrel", const char* type = "Fists") {
        cWalkCharEntity* w = coffin->GetWalkChar();
        w->GetHitRecord().Type = type;
        w->GetHitRecord().SetAttacker(attacker);
        w->SetLife(life);
        Steps(1);
    }
    int Lost() const {
        int n = 0;
        for (bool present : coffin->legPresent)
            n += !present;
        return n;
    }
    cAICreepingCoffin* coffin = nullptr;
};

TEST_F(AICreepingCoffinTest, CrystalKillsAtAnyLife) {
    Hit(95, "Kestrel", "Crystal");
    EXPECT_EQ(Life(coffin), 0);
    EXPECT_TRUE(coffin->DeathByCatch);
    bool member = false;
    EXPECT_TRUE(coffin->AccessBool("DeathByCatch", &member, false));
    EXPECT_TRUE(member);
    EXPECT_EQ(Lost(), 0);
}

// 60 % costs the nearest leg (front right when no leg end is known), 30 % a
// back leg and the collapse: protected, disabled, "HitDeath", life pinned at
// 30 %, all four pieces gone; the regrowth comes after TimeWaitingForCatch.
TEST_F(AICreepingCoffinTest, LegsCollapseAndRegrowth) {
    Hit(55);
    EXPECT_EQ(coffin->legsLost, 1);
    EXPECT_FALSE(coffin->legPresent[cAICreepingCoffin::LEG_FRONT_RIGHT]);
    EXPECT_EQ(Action(coffin), "HitHardFR");
    Hit(20);
    EXPECT_EQ(coffin->legsLost, 2);
    EXPECT_TRUE(coffin->WithOutLegs);
    EXPECT_EQ(Life(coffin), 30);
    EXPECT_TRUE(coffin->GetWalkChar()->IsInvulnerable());
    EXPECT_FALSE(coffin->IsEnabled());
    EXPECT_EQ(Action(coffin), "HitDeath");
    EXPECT_EQ(Calls(), "CreepingCoffin.CrazySwitch(Coffin1,1.0,0.0);");
    // The script's protection keeps later blows off.
    coffin->GetWalkChar()->SetLife(5);
    EXPECT_EQ(Life(coffin), 30);
    EXPECT_STREQ(coffin->SpecialStateEndName(0), "HitDeathLoop");
    EXPECT_EQ(Calls(), "CreepingCoffin.FakeGlow(Coffin1);");
    Steps(int(2.1f / STEP));
    EXPECT_FALSE(coffin->WithOutLegs);
    EXPECT_EQ(coffin->legsLost, 0);
    EXPECT_EQ(Lost(), 0);
    EXPECT_EQ(Life(coffin), 80);
    EXPECT_TRUE(coffin->IsEnabled());
    EXPECT_FALSE(coffin->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(Action(coffin), "Appear");
    EXPECT_EQ(Calls(), "CreepingCoffin.CrazySwitch(Coffin1,0.0,0.0);");
}

// From above 60 % to below 30 % in one hit only the nearest leg goes; an
// attacker naming nobody costs nothing and leaves the count at 0.
TEST_F(AICreepingCoffinTest, OneLegPerHitAndUnknownAttacker) {
    Hit(55, "Nobody");
    EXPECT_EQ(coffin->legsLost, 0);
    EXPECT_EQ(Lost(), 0);
    Hit(20);
    EXPECT_EQ(coffin->legsLost, 1);
    EXPECT_EQ(Lost(), 1);
    EXPECT_FALSE(coffin->WithOutLegs);
}

// A back leg already lost at 60 % may be the one drawn at 30 %: the collapse hides all four anyway.
TEST_F(AICreepingCoffinTest, BackLegAlreadyLost) {
    coffin->legPresent[cAICreepingCoffin::LEG_REAR_LEFT] = false;
    coffin->legPresent[cAICreepingCoffin::LEG_REAR_RIGHT] = false;
    coffin->legsLost = 1;
    Hit(20);
    EXPECT_TRUE(coffin->WithOutLegs);
    EXPECT_EQ(coffin->legsLost, 2);
}

// A regrowth while a catch runs gives the life back without "Appear"; the
// scheduled check never regrows during a catch.
TEST_F(AICreepingCoffinTest, RegrowthDuringCatch) {
    Hit(55);
    Hit(20);
    Set(coffin->GetWalkChar(), "WhipCatchCoffin");
    Steps(int(2.1f / STEP));
    EXPECT_TRUE(coffin->WithOutLegs) << "no regrowth during a catch";
    EXPECT_EQ(Call(coffin, "Regrowth"), 0);
    EXPECT_FALSE(coffin->WithOutLegs);
    EXPECT_EQ(Life(coffin), 80);
    EXPECT_EQ(Action(coffin), "WhipCatchCoffin");
}

// A coffin destroyed while it waits leaves no scheduled regrowth behind.
TEST_F(AICreepingCoffinTest, DestroyedWhileWaitingLeavesNoCall) {
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int before = sched->GetPendingCount();
    Hit(55);
    Hit(20);
    EXPECT_EQ(sched->GetPendingCount(), before + 1);
    coffin->GetEntity()->Delete();
    coffin = nullptr;
    Steps(1);
    EXPECT_EQ(sched->GetPendingCount(), before);
    Steps(int(2.1f / STEP));
}

// A player farther than 1000 units gets far attacks; exactly 1000 still close ones.
TEST_F(AICreepingCoffinTest, CloseAttacksUpToExactlyAThousand) {
    for (auto [z, close] : {std::pair<float, bool>{1000.0f, true}, {1000.5f, false}}) {
        coffin->GetEntity()->SetPosition(V3D(0, 0, z));
        coffin->attackMode = true;
        coffin->GetDoActionParams()->action = " ";
        Set(coffin->GetWalkChar(), "Relax");
        coffin->EvaluateAttackChoice();
        EXPECT_TRUE(coffin->decisionPending) << z;
        EXPECT_EQ(coffin->playerNotCovering, close) << z;
    }
    // A running attack asks for nothing.
    Set(coffin->GetWalkChar(), "AttackBack");
    coffin->EvaluateAttackChoice();
    EXPECT_FALSE(coffin->decisionPending);
}

// The attack rows: close ones without the approach test, far ones with it,
// each revalued into "AttackBack" within 1500 units.
TEST_F(AICreepingCoffinTest, AttackRowsAndRevaluation) {
    Engaging(coffin);
    coffin->GetEntity()->SetPosition(V3D(0, 0, 1200));
    cAICharStChaseDoActionEnt* turn = Turn(coffin);
    ASSERT_NE(turn, nullptr);
    coffin->ChooseAttack();
    stChaseDoActionParams r = Record(turn);
    EXPECT_TRUE(r.sAction == "Attack" || r.sAction == "Attack1");
    EXPECT_EQ(r.fActMaxDist, 700.0f);
    EXPECT_EQ(r.bCheckWay, 0);
    coffin->ChooseAttackAgainstCover();
    r = Record(turn);
    EXPECT_TRUE(r.sAction == "Attack2" || r.sAction == "AttackBack");
    EXPECT_EQ(r.bCheckWay, 1);
    coffin->RevaluateAttack(dynamic_cast<cAICharStChaseDoActEnemy*>(turn));
    r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "AttackBack");
    EXPECT_FLOAT_EQ(r.fActMaxDist, 99999.9f);
    // The special attack applies only a record that changes something.
    EXPECT_TRUE(coffin->TrySpecialAttack());
    EXPECT_FALSE(coffin->TrySpecialAttack());
}

} // namespace
