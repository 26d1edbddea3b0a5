// The necromancer: its crazy phase, the charge, the air-attack swaps and the
// off-screen abandon of its do-action, the special-attack cycle of both
// types; and its summons: the affordable counts, the zombie pool, the ring
// invocations, the leeching and the kill of all it raised.
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "CrewArena.h"
#include "Main/Debug/DebugOutput.h"

#include <string>

namespace {

class AINecromancerTest : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        // The player stands on the floor, a body's height above it.
        player->SetPosition(V3D(0, player->GetFloorDist(), 0));
        Steps(60);
        necro = Necromancer("Necro", 0, 600);
        Steps(1);
        for (const char* n : {"MaxZombiesAtATimeNecro1", "MaxZombiesAtATimeNecro2"})
            Param("Necromancer", n, 12);
        Param("Necromancer", "MaxReapersAtATimeNecro2", 3);
        Param("Necromancer", "ZombieCostPercent", 5);
        Param("Necromancer", "ReaperCostPercent", 5);
    }
    int Life() const { return necro->GetWalkChar()->GetLife(); }
    void SetLife(int life) {
        necro->GetWalkChar()->SetInvulnerable(false);
        necro->GetWalkChar()->SetLife(life);
    }
    // Living zombies of the meta-team, enabled.
    void LivingZombies(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "Living" + std::to_string(living++);
            cAIZombie* z = Zombie(name.c_str(), 3000.0f + 100.0f * float(i), 3000);
            z->SetEnable(true);
        }
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<std::string*>(user)->append(text);
    }
    cAINecromancer* necro = nullptr;
    int living = 0;
};

TEST_F(AINecromancerTest, DescriptionsStatesAndFactory) {
    for (const char* d : {"NECROMANCER CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(necro->IsThisYourDesc(&desc)) << d;
    }
    int type = 0;
    EXPECT_TRUE(necro->AccessInt("iNecroType", &type, false));
    EXPECT_EQ(type, 1);
    stDoActionParams dp;
    dp.pTarget = player;
    for (const char* d : {"DO ACTION ENT LYCANTHROPE GREATER", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"}) {
        const char* desc = d;
        cAIComponent* s = necro->CreateState(&desc, &dp, necro);
        EXPECT_NE(dynamic_cast<cAICharDoActionEntNecromancer*>(s), nullptr) << d;
        delete s;
    }
    ASSERT_TRUE(necro->StartChase());
    EXPECT_TRUE(Runs(necro, "CHASE NECROMANCER STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(necro->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 450.0f);
    EXPECT_GE(p.fMaxDist, 850.0f);
    EXPECT_LE(p.fMaxDist, 1150.0f);
    for (const char* m : {"OnAfterCharge", "OnAfterWave", "OnInvokeZombies", "OnInvokeReapers", "OnAfterLeech",
                          "OnAfterAttackWeb", "KillAllInvoked", "OnCrazyEnd", "RecoverFromCatch"})
        EXPECT_EQ(necro->CallFunction(m, nullptr, nullptr), 1) << m;
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "Necromancer";
    cWalkCharEntity* w = Walker("Necro9", "Necromancer", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAINecromancer*>(w->GetAIChar()), nullptr);
}

// Below its threshold a hit makes it crazy and protected at the threshold; a
// second hit restarts the crazy time; a refused crazy state gives the damage back.
TEST_F(AINecromancerTest, CrazyPhaseBelowThreshold) {
    Param("Necromancer", "CrazyThresholdPercent", 30);
    Param("Necromancer", "TimeCrazyByPlayer", 5);
    Param("Necromancer", "AfterCrazyRestorePercent", 40);
    Engaging(necro);
    SetLife(200);
    necro->OnDamage(10, "Kestrel");
    ASSERT_TRUE(necro->bIsCrazy);
    EXPECT_EQ(necro->iCrazyState, 0);
    EXPECT_EQ(Life(), 300);
    EXPECT_TRUE(necro->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(Calls(), "Necromancer.DoHitCenter(Necro);");
    // Crazy by another cause (a fairy's): a hit below the threshold ends it
    // and starts the player's crazy time afresh.
    necro->SetSpecialState(false, 0);
    necro->GetWalkChar()->SetInvulnerable(false);
    necro->StartSpecialStateFor(5.0f, 1);
    ASSERT_EQ(necro->iCrazyState, 1);
    Steps(60);
    EXPECT_GT(necro->specialElapsed, 0.5f);
    SetLife(250);
    necro->OnDamage(10, "Kestrel");
    EXPECT_TRUE(necro->bIsCrazy);
    EXPECT_EQ(necro->iCrazyState, 0);
    EXPECT_LT(necro->specialElapsed, 0.1f) << "the crazy time restarts";
    EXPECT_GE(Life(), 300);
    // The scripts end the phase: protection off, life at least 40 %.
    EXPECT_EQ(Call(necro, "OnCrazyEnd"), 0);
    EXPECT_FALSE(necro->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(Life(), 400);
    // Refused (the player rides something): the hit is given back.
    necro->SetSpecialState(false, 0);
    cAIStatisticsManager::GetInstance()->SetMountedEntity(player);
    SetLife(190);
    necro->OnDamage(15, "Kestrel");
    EXPECT_FALSE(necro->bIsCrazy);
    EXPECT_EQ(Life(), 205);
    cAIStatisticsManager::GetInstance()->ClearMountedEntity();
}

// While charged an attack done within 1 s of the stamp costs 10 life; the
// charge ends at the first done attack below 20 % of full life.
TEST_F(AINecromancerTest, ChargedCostAndEnd) {
    EXPECT_EQ(Call(necro, "OnAfterCharge"), 0);
    ASSERT_TRUE(necro->bCharged);
    Call(necro, "OnAfterAttackWeb");
    EXPECT_EQ(Life(), 990);
    EXPECT_TRUE(necro->bCharged);
    Steps(90);
    necro->OnAttackDone();
    EXPECT_EQ(Life(), 990) << "more than 1 s after the stamp";
    SetLife(205);
    Call(necro, "OnAfterAttackWeb");
    EXPECT_EQ(Life(), 195);
    EXPECT_FALSE(necro->bCharged);
    EXPECT_EQ(Calls(), "Necromancer.EndChargeFX(Necro);");
    // Charged choices use the "b" rows.
    necro->bCharged = true;
    cAICharStChaseDoActionEnt* s = Turn(necro);
    ASSERT_NE(s, nullptr);
    necro->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "BlockBreakerb");
    EXPECT_EQ(Record(s).fActMaxDist, 700.0f);
}

// The do-action swaps the air attacks for the charged state and abandons a
// far action from off screen, leaving the attackers.
TEST_F(AINecromancerTest, DoActionAirSwapsAndOffScreen) {
    auto make = [&](const char* action, float low, float high) {
        stDoActionParams dp;
        dp.Set(player, low, high, action, false, 0.2f, 0, "", false, 0, 300);
        const char* desc = "DO ACTION ENT LYCANTHROPE GREATER";
        return dynamic_cast<cAICharDoActionEntNecromancer*>(necro->CreateState(&desc, &dp, necro));
    };
    const struct {
        const char* record;
        bool charged;
        const char* played;
    } cases[] = {{"AttackAir", true, "AttackAirb"}, {"AttackAirb", false, "AttackAir"}};
    for (const auto& c : cases) {
        necro->bCharged = c.charged;
        necro->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        cAICharDoActionEntNecromancer* d = make(c.record, 0, 400);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->CanDoAction()) << c.record;
        EXPECT_EQ(Action(necro), c.played) << c.record;
        delete d;
    }
    necro->bCharged = false;
    necro->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    cAICharDoActionEntNecromancer* plain = make("Attack", 0, 250);
    EXPECT_TRUE(plain->CanDoAction());
    delete plain;
    // Off screen: a far action is given up.
    necro->GetEntity()->SetPosition(V3D(5000, 0, 0));
    necro->attackCount = 2;
    cAICharDoActionEntNecromancer* far = make("AttackWeb", 300, 900);
    EXPECT_FALSE(far->CanDoAction());
    EXPECT_EQ(necro->attackCount, 0);
    EXPECT_EQ(necro->fLastAttackTimeStamp, GetWorldTime());
    delete far;
}

// DoSpecialAttack by type, step, charge and what it can afford; the step
// advances even when nothing plays. A type-1 necromancer's first special
// comes at once.
TEST_F(AINecromancerTest, SpecialAttackCycle) {
    const struct {
        int type, step;
        bool charged, zombies, reapers;
        const char* played; // "" nothing
    } cases[] = {
        {1, 0, false, true, false, "Charge"},       {1, 0, true, true, false, "InvokeZombies"},
        {1, 0, true, false, false, ""},             {1, 1, true, false, false, ""},
        {1, 1, false, false, false, "Charge"},      {1, 2, true, true, false, "InvokeZombies"},
        {2, 0, true, false, true, "InvokeReapers"}, {2, 0, false, false, false, "Charge"},
        {2, 0, true, false, false, ""},             {2, 1, true, true, true, "InvokeZombies"},
        {2, 2, false, true, true, "Charge"},        {2, 2, true, false, true, "InvokeReapers"},
        {2, 2, true, true, true, "InvokeZombies"},  {2, 2, true, false, false, ""},
    };
    for (const auto& c : cases) {
        necro->iNecroType = c.type;
        necro->iSpecialStep = c.step;
        necro->bCharged = c.charged;
        Param("Necromancer", c.type == 1 ? "MaxZombiesAtATimeNecro1" : "MaxZombiesAtATimeNecro2", c.zombies ? 12 : 0);
        Param("Necromancer", "MaxReapersAtATimeNecro2", c.reapers ? 3 : 0);
        necro->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        necro->DoSpecialAttack();
        const std::string expected = *c.played ? c.played : "Relax";
        EXPECT_EQ(Action(necro), expected) << c.type << " " << c.step << " " << c.charged;
        EXPECT_EQ(necro->iSpecialStep, (c.step + 1) % 3);
    }
    cAIStatisticsManager::GetInstance()->SetTimeStamp("NecromancerLastSpecialAttack");
    necro->iNecroType = 1;
    EXPECT_TRUE(necro->IsSpecialAttackDue());
    EXPECT_FALSE(necro->IsSpecialAttackDue());
    Steps(11 * 60);
    EXPECT_TRUE(necro->IsSpecialAttackDue());
}

// What its life pays for: the maximum less the living, the floors of 25 %
// and 50 % of full life, the pool's size for zombies.
TEST_F(AINecromancerTest, AffordableCounts) {
    const struct {
        int life, living, pool;
        int zombies, reapers;
    } cases[] = {
        {1000, 0, 2, 2, 3}, {1000, 0, 50, 12, 3}, {400, 0, 50, 3, 0}, {250, 0, 50, 0, 0}, {600, 0, 50, 7, 2},
        {1000, 4, 50, 8, 3},  {1000, 13, 50, 0, 3},
    };
    for (const auto& c : cases) {
        if (c.living > living)
            LivingZombies(c.living - living);
        ASSERT_EQ(living, c.living) << "the table's living zombies only grow";
        necro->lZombiePool.resize(size_t(c.pool));
        SetLife(c.life);
        EXPECT_EQ(necro->CountAffordableZombies(), c.zombies) << c.life << " " << c.living << " " << c.pool;
        EXPECT_EQ(necro->CountAffordableReapers(), c.reapers) << c.life;
    }
}

// The pool holds 50 inactive, protected zombies; a top-up adds at most 5
// and keeps the names the world gave.
TEST_F(AINecromancerTest, ZombiePoolFillsAndTopsUp) {
    ASSERT_EQ(necro->GetZombiePool().size(), 50u);
    for (const std::string& name : necro->GetZombiePool()) {
        auto* w = dynamic_cast<cWalkCharEntity*>(world->FindEntity(name.c_str()));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->IsActive());
        EXPECT_TRUE(w->IsInvulnerable());
        EXPECT_NE(dynamic_cast<cAIZombie*>(w->GetAIChar()), nullptr);
    }
    necro->FillZombiePool(5);
    EXPECT_EQ(necro->GetZombiePool().size(), 50u);
    necro->lZombiePool.resize(43);
    necro->FillZombiePool(5);
    ASSERT_EQ(necro->GetZombiePool().size(), 48u);
    EXPECT_NE(necro->GetZombiePool()[43], "Zombie0") << "the world keeps names unique";
    EXPECT_NE(world->FindEntity(necro->GetZombiePool()[43].c_str()), nullptr);
}

// An invocation takes n names (n + 1 when the angle lands on 6.28), places
// them on the ring, pays 1 % each and hands each to "Necromancer.CreateBall";
// a name whose entity is gone is dropped with a log line; with none
// affordable one name is still tried.
TEST_F(AINecromancerTest, ZombieInvocation) {
    std::string log;
    SetDebugSink(&AINecromancerTest::Sink, &log);
    for (int afford : {4, 7, 3}) {
        Param("Necromancer", "MaxZombiesAtATimeNecro1", float(afford));
        if (cAITeamList::GetInstance()->FindTeam("zombiecrew"))
            cAITeamList::GetInstance()->Delete("zombiecrew");
        necro->FillZombiePool(50);
        SetLife(1000);
        const size_t before = necro->GetZombiePool().size();
        const int n = necro->CountAffordableZombies();
        ASSERT_EQ(n, afford);
        int expected = 0;
        for (float a = 0.0f, step = 6.28f / float(n); expected < int(before);) {
            ++expected;
            a += step;
            if (a > 6.28f)
                break;
        }
        Calls();
        necro->InvokeZombies();
        EXPECT_EQ(int(before - necro->GetZombiePool().size()), expected) << afford;
        EXPECT_GE(expected, n);
        EXPECT_LE(expected, n + 1);
        const cAITeam* crew = cAITeamList::GetInstance()->FindTeam("zombiecrew");
        ASSERT_NE(crew, nullptr);
        EXPECT_EQ(crew->GetNumMembers(), expected);
        EXPECT_EQ(Life(), 1000 - 10 * expected);
        std::string balls;
        for (int i = 0; i < expected; ++i)
            balls += "Necromancer.CreateBall(Necro,entity);";
        EXPECT_EQ(Calls(), balls);
        EXPECT_TRUE(necro->HasZombieCrew());
        EXPECT_FALSE(necro->IsPlayerOutsideInvokeCircle());
        EXPECT_EQ(necro->fInvokeRadius, 375.0f);
    }
    // The "Zombie" section's values after an invocation, kept with their bounds.
    const cAIBehavParamContainer* section = cAIBehavParamManager::GetInstance()->GetBehavParamContainer("Zombie");
    ASSERT_NE(section, nullptr);
    const cAIBehavParam* far = section->GetParam("MedFarDist");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->m_value, 10000.0f);
    EXPECT_EQ(far->m_min, 1.0f);
    // A name whose entity is gone; then nothing affordable: one name tried.
    world->FindEntity(necro->GetZombiePool().front().c_str())->Delete();
    Steps(1);
    SetLife(200);
    const size_t before = necro->GetZombiePool().size();
    necro->InvokeZombies();
    EXPECT_EQ(necro->GetZombiePool().size(), before - 1);
    EXPECT_NE(log.find("could not create zombie"), std::string::npos);
    SetDebugSink(nullptr, nullptr);
}

// Without an affordable reaper none is made, but the "Reaper" row and the
// stamps are set; with some they are placed, hidden and protected in their crew.
TEST_F(AINecromancerTest, ReaperInvocation) {
    necro->iNecroType = 2;
    SetLife(500);
    Steps(30);
    necro->InvokeReapers();
    EXPECT_EQ(cAIAttackParamsTable::GetInstance()->GetMaxAttackersByName("Reaper"), 5);
    EXPECT_EQ(cAIAttackParamsTable::GetInstance()->GetWeightByName("Reaper"), 2);
    EXPECT_EQ(cAIStatisticsManager::GetInstance()->GetTimeStamp("PlayerAttackedByReaper"), GetWorldTime());
    EXPECT_EQ(world->FindEntity("Reaper0"), nullptr);
    EXPECT_FALSE(necro->HasReaperCrew());
    SetLife(1000);
    Calls();
    necro->InvokeReapers();
    EXPECT_TRUE(necro->HasReaperCrew());
    EXPECT_EQ(Life(), 850);
    auto* r = dynamic_cast<cWalkCharEntity*>(world->FindEntity("Reaper0"));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsActive());
    EXPECT_TRUE(r->IsInvulnerable());
    EXPECT_EQ(Calls(), "Necromancer.CreateReaperBall(Necro,entity);Necromancer.CreateReaperBall(Necro,entity);"
                       "Necromancer.CreateReaperBall(Necro,entity);");
}

// Leeching drains the crew's living members and never raises life above
// full; KillAllInvoked brings the rest down.
TEST_F(AINecromancerTest, LeechingAndKillAllInvoked) {
    Param("Necromancer", "MaxZombiesAtATimeNecro1", 2);
    necro->InvokeZombies();
    // Two of three raised (the angle lands on 6.28) come to life; the third stays disabled.
    ASSERT_EQ(cAITeamList::GetInstance()->FindTeam("zombiecrew")->GetNumMembers(), 3);
    std::vector<cAIZombie*> crew;
    for (int i = 0; i < 3; ++i) {
        const cAITeam* team = cAITeamList::GetInstance()->FindTeam("zombiecrew");
        ASSERT_NE(team, nullptr);
        cAIInfoMemberTeam* m = team->GetMemberAt(i);
        auto* z = dynamic_cast<cAIZombie*>(AIOfEntity(world->FindEntity(m->GetEntityName())));
        ASSERT_NE(z, nullptr);
        crew.push_back(z);
    }
    crew[0]->SetEnable(true);
    crew[1]->SetEnable(true);
    SetLife(995);
    Calls();
    necro->LeechZombies();
    EXPECT_EQ(Life(), 1000);
    EXPECT_EQ(Action(necro), "Leech");
    EXPECT_EQ(Action(crew[0]), "DeathDisappear");
    EXPECT_EQ(Action(crew[1]), "DeathDisappear");
    EXPECT_EQ(cAITeamList::GetInstance()->FindTeam("zombiecrew")->GetNumMembers(), 1);
    const std::string calls = Calls();
    EXPECT_EQ(calls.find("Necromancer.CreateLeechBall("), 0u) << calls;
    // Reapers: drained to 0, still listed in their crew until they go.
    necro->iNecroType = 2;
    necro->InvokeReapers();
    auto* reaper = dynamic_cast<cAIReaper*>(AIOfEntity(world->FindEntity("Reaper0")));
    ASSERT_NE(reaper, nullptr);
    reaper->SetEnable(true);
    necro->LeechReapers();
    EXPECT_EQ(reaper->GetWalkChar()->GetLife(), 0);
    // The rest: every enabled zombie and reaper of the enemies.
    crew[2]->SetEnable(true);
    crew[2]->GetWalkChar()->SetLife(50);
    necro->KillAllInvoked();
    EXPECT_EQ(crew[2]->GetWalkChar()->GetLife(), 0);
    EXPECT_GT(crew[0]->GetWalkChar()->GetLife(), 0) << "a leeched zombie is no longer among the enemies";
}

} // namespace
