// The team manager and the attack parameter table: admission by weight under
// the budget, re-queueing, nested stops, the stop timer, the guard during a
// level reset, the per-kind bookkeeping and the release of an attacker.
#include "AI/AIWorldManagers.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "World/WorldServices.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

class TestEnemy : public cAIEnemy {
public:
    using cAIEnemy::cAIEnemy;
    bool CanAttackNow() override {
        if (onCanAttack)
            onCanAttack();
        return canAttack;
    }
    bool BeginAttackTurn() override { return acceptTurn && cAIEnemy::BeginAttackTurn(); }
    bool StartChase() override {
        ++chases;
        return cAIEnemy::StartChase();
    }
    bool RestartChase() override {
        ++restarts;
        if (onRestart)
            onRestart();
        return cAIEnemy::RestartChase();
    }
    bool canAttack = true;
    bool acceptTurn = true;
    int chases = 0;
    int restarts = 0;
    std::function<void()> onCanAttack;
    std::function<void()> onRestart;
};

bool g_resetting = false;

class AITeamManagerTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* e = RegisterActClass("Enemy");
        e->DefAction = e->CreateAction("Relax");
        e->CreateAction("Attack");
        for (const char* k : {"SwordMaster", "WitchChild", "Witch", "Ghoul"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(k);
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        AITeamManagerHooks().levelResetting = [] { return g_resetting; };
        Steps(1);
        // The manager's lines go to the error and general channels.
        SetDebugSink(
            [](DebugChannel, const char* text, void* user) { static_cast<AITeamManagerTest*>(user)->lines.push_back(text); },
            this);
        teams = cAITeamManager::GetInstance();
        table = cAIAttackParamsTable::GetInstance();
    }
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        AITeamManagerHooks().levelResetting = nullptr;
        WorldServices().playerIndex = nullptr;
        g_resetting = false;
        EnemyArena::TearDown();
    }
    // An enabled-looking candidate of a kind, registered in front of its equals.
    TestEnemy* Enemy(const char* name, const char* kind, bool add = true) {
        cWalkCharEntity* w = Walker(name, "Enemy", 500, 0, 0);
        w->SetLife(100);
        auto* ai = new TestEnemy(w, nullptr, kind);
        w->SetAIChar(ai);
        if (add)
            teams->AddCandidate(ai, false);
        return ai;
    }
    std::string Order() const {
        std::string out;
        for (auto* n = teams->GetCandidates().GetFirst(); n; n = n->next)
            out += std::string(out.empty() ? "" : " ") + n->value.c_str();
        return out;
    }
    cAITeamManager* teams = nullptr;
    cAIAttackParamsTable* table = nullptr;
};

TEST_F(AITeamManagerTest, SeedKindsAndLookups) {
    struct Row {
        const char* kind;
        int maxAttackers, weight, sequence, bigGroup, chargeLimit;
        float wait;
    } rows[] = {{"SwordMaster", 2, 2, 2, 2, 1, 5.0f}, {"WitchChild", 2, 3, 1, 0, 1, 2.0f}, {"Witch", 1, 5, 1, 0, 0, 10.0f}};
    for (const Row& r : rows) {
        EXPECT_EQ(table->GetMaxAttackersByName(r.kind), r.maxAttackers) << r.kind;
        EXPECT_EQ(table->GetWeightByName(r.kind), r.weight) << r.kind;
        EXPECT_EQ(table->GetMaxSequenceOfAttacksByName(r.kind), r.sequence) << r.kind;
        EXPECT_EQ(table->GetBigGroupThresholdByName(r.kind), r.bigGroup) << r.kind;
        EXPECT_EQ(table->GetCountLimitByName(r.kind), r.chargeLimit) << r.kind;
        EXPECT_EQ(table->GetCountByName(r.kind), 0) << r.kind;
        EXPECT_FLOAT_EQ(table->GetTimeToWaitUntilNextAttackByName(r.kind), r.wait) << r.kind;
    }
    // Keys keep their case; unknown kinds answer -1 everywhere.
    EXPECT_EQ(table->GetWeightByName("witch"), -1);
    EXPECT_EQ(table->GetCountLimitByName("Ghoul"), -1);
    EXPECT_FLOAT_EQ(table->GetTimeToWaitUntilNextAttackByName("Ghoul"), -1.0f);
    TestEnemy* ghoul = Enemy("G", "Ghoul", false);
    EXPECT_EQ(table->GetWeight(ghoul), -1);
    EXPECT_EQ(table->GetWeight(nullptr), -1);
    EXPECT_FALSE(table->CanAttackAgain(ghoul));
    table->IncrementAttackerCountByName("Ghoul");
    EXPECT_EQ(table->Find("Ghoul"), nullptr);

    // The charge counter stops at 0; a kind set up by script never charges.
    table->DecrementCountByName("Witch");
    EXPECT_EQ(table->GetCountByName("Witch"), 0);
    table->SetParams("Ghoul", 3, 4, 2, 5, 1.5f);
    EXPECT_EQ(table->GetCountLimit(ghoul), 0);
    EXPECT_EQ(table->GetCount(ghoul), 0);
    EXPECT_EQ(table->GetWeight(ghoul), 4);
    EXPECT_EQ(table->GetCurrent(), table->Find("Ghoul"));
}

TEST_F(AITeamManagerTest, AutomaticBudgetFollowsTheHeadKind) {
    struct Case {
        const char* kind;
        int budget;
    } cases[] = {{"SwordMaster", 4}, {"WitchChild", 6}, {"Witch", 5}, {"Ghoul", 1}};
    for (const Case& c : cases) {
        TestEnemy* e = Enemy(c.kind, c.kind);
        e->canAttack = false;
        teams->Update(STEP);
        EXPECT_EQ(teams->GetBudget(), c.budget) << c.kind;
        teams->RemoveCandidate(e);
    }
    teams->SetOptimalWeight(9);
    teams->RecomputeBudget();
    EXPECT_EQ(teams->GetBudget(), 9);
    teams->SetOptimalWeight(-1);
    EXPECT_EQ(teams->GetOptimalWeight(), 9);
    EXPECT_TRUE(teams->IsAutomaticBudget());
}

TEST_F(AITeamManagerTest, EdgeCases) {
    // Equal weights: the later registration stands in front, a requeue goes behind.
    {
        TestEnemy* a = Enemy("A", "SwordMaster");
        TestEnemy* b = Enemy("B", "SwordMaster");
        TestEnemy* w = Enemy("W", "Witch");
        EXPECT_EQ(Order(), "W B A");
        teams->RequeueCandidate(b);
        EXPECT_EQ(Order(), "W A B");
        for (TestEnemy* e : {a, b, w})
            teams->RemoveCandidate(e);
        EXPECT_EQ(Order(), "");
        EXPECT_FALSE(a->candidate);
    }
    // Budget 5 with the witch unable: both witch children go in, total 6.
    {
        TestEnemy* w = Enemy("W2", "Witch");
        TestEnemy* c1 = Enemy("C1", "WitchChild");
        TestEnemy* c2 = Enemy("C2", "WitchChild");
        w->canAttack = false;
        teams->Update(STEP);
        EXPECT_EQ(teams->GetBudget(), 5);
        EXPECT_EQ(teams->GetTotalWeight(), 6);
        EXPECT_TRUE(c1->bIsAttacking && c2->bIsAttacking && c1->attackMode);
        EXPECT_FALSE(w->bIsAttacking);
        EXPECT_EQ(table->GetAttackerCountByName("WitchChild"), 2);
        // A refused turn clears attack mode and admits nothing.
        w->canAttack = true;
        w->acceptTurn = false;
        w->attackMode = true;
        teams->RemoveAttacker(c1);
        teams->Update(STEP);
        EXPECT_FALSE(w->attackMode);
        EXPECT_FALSE(w->bIsAttacking);
        // Nested stops: one restore leaves depth 1, the second resumes and clears the counts.
        teams->StopAttackers();
        teams->StopAttackers();
        EXPECT_EQ(teams->GetTotalWeight(), 0);
        teams->RestoreAttackers();
        EXPECT_TRUE(teams->IsStopped());
        EXPECT_EQ(teams->GetStopDepth(), 1);
        table->SetAttackerCountByName("WitchChild", 2);
        teams->RestoreAttackers();
        EXPECT_FALSE(teams->IsStopped());
        EXPECT_EQ(table->GetAttackerCountByName("WitchChild"), 0);
        EXPECT_EQ(Count("Stop all attackers-> depth 2"), 1);
        EXPECT_EQ(Count("Restore all attackers-> depth 0"), 1);
        for (TestEnemy* e : {w, c1, c2})
            teams->RemoveCandidate(e);
    }
    // A stop without candidates keeps depth 0; one restore resumes.
    teams->StopAttackers();
    EXPECT_TRUE(teams->IsStopped());
    EXPECT_EQ(teams->GetStopDepth(), 0);
    teams->RestoreAttackers();
    EXPECT_FALSE(teams->IsStopped());
}

TEST_F(AITeamManagerTest, StopTimerAndCatch) {
    TestEnemy* e = Enemy("S", "SwordMaster");
    e->canAttack = false;
    teams->StopAttackers();
    teams->Update(30.0f);
    teams->Update(30.0f);
    EXPECT_TRUE(teams->IsStopped()) << "exactly 60 s";
    teams->Update(0.5f);
    EXPECT_FALSE(teams->IsStopped());
    EXPECT_EQ(teams->GetStopDepth(), 0);
    EXPECT_EQ(Count("Team Manager Reset"), 1);

    cGvar* catchVar = FindGvar("PlayerInCatch");
    if (!catchVar) {
        catchVar = CreateGvar("PlayerInCatch", "INT", "", 0);
        BuildGvarIndex();
    }
    ASSERT_TRUE(catchVar);
    dynamic_cast<cIGvar*>(catchVar)->SetValue(1);
    teams->StopAttackers();
    teams->Update(70.0f);
    EXPECT_TRUE(teams->IsStopped());
    EXPECT_FLOAT_EQ(teams->GetStopTimer(), 0.0f);
    dynamic_cast<cIGvar*>(catchVar)->SetValue(0);
    teams->Update(1.0f);
    EXPECT_FLOAT_EQ(teams->GetStopTimer(), 1.0f);

    // No active player: nothing happens.
    player->SetActive(false);
    Steps(1);
    teams->Update(100.0f);
    EXPECT_TRUE(teams->IsStopped());
}

TEST_F(AITeamManagerTest, StopsSequencesAndLife) {
    TestEnemy* a = Enemy("A", "SwordMaster");
    TestEnemy* b = Enemy("B", "SwordMaster");
    teams->Update(STEP);
    ASSERT_TRUE(a->bIsAttacking && b->bIsAttacking);
    EXPECT_EQ(teams->GetTotalWeight(), 4);
    // An attacker that cannot be forced stays through the stop; the total is 0 anyway.
    b->bCanBeForcedNotToAttack = false;
    teams->StopAttackers();
    EXPECT_FALSE(a->bIsAttacking);
    EXPECT_EQ(a->restarts, 1);
    EXPECT_TRUE(b->bIsAttacking);
    EXPECT_EQ(teams->GetTotalWeight(), 0);
    EXPECT_TRUE(teams->AnyRegisteredAttacker());
    teams->Reset();
    EXPECT_FALSE(teams->AnyRegisteredAttacker());
    EXPECT_TRUE(b->bIsAttacking) << "Reset leaves the enemies' flags";
    b->bIsAttacking = false;

    // Counted attacks end the sequence: stamp, requeue behind the equals, then the wait.
    teams->Update(STEP);
    ASSERT_TRUE(a->bIsAttacking);
    const int chases = a->chases;
    teams->CountAttack(a);
    EXPECT_TRUE(a->bIsAttacking);
    teams->CountAttack(a);
    EXPECT_FALSE(a->bIsAttacking);
    EXPECT_EQ(a->attackCount, 0);
    EXPECT_FLOAT_EQ(a->fLastAttackTimeStamp, GetWorldTime());
    EXPECT_EQ(a->chases, chases + 1);
    EXPECT_EQ(Order(), "B A");
    // CanAttackAgain is false at exactly the waiting time.
    a->fLastAttackTimeStamp = GetWorldTime() - 5.0f;
    EXPECT_FALSE(table->CanAttackAgain(a));
    a->fLastAttackTimeStamp = GetWorldTime() - 5.5f;
    EXPECT_TRUE(table->CanAttackAgain(a));

    // An attacker without life keeps its flag and name and is not chased again.
    teams->AddAttacker(b);
    ASSERT_TRUE(b->bIsAttacking);
    b->GetWalkChar()->SetLife(0);
    const int bChases = b->chases;
    teams->RemoveAttacker(b);
    EXPECT_TRUE(b->bIsAttacking);
    EXPECT_TRUE(b->candidate);
    EXPECT_EQ(b->chases, bChases);
}

TEST_F(AITeamManagerTest, UnknownKindWeightAndSetParams) {
    TestEnemy* s = Enemy("S", "SwordMaster");
    TestEnemy* g = Enemy("G", "Ghoul");
    s->canAttack = g->canAttack = false;
    teams->AddAttacker(s);
    teams->AddAttacker(g);
    EXPECT_EQ(teams->GetTotalWeight(), 1) << "a weight of -1 lowers the total";
    // A known kind keeps its attacker count and recomputes the budget.
    teams->Update(STEP);
    EXPECT_EQ(teams->GetBudget(), 4);
    table->SetParams("SwordMaster", 3, 2, 2, 2, 5.0f);
    EXPECT_EQ(teams->GetBudget(), 6);
    EXPECT_EQ(table->GetAttackerCountByName("SwordMaster"), 1);
    // A new kind does not recompute it.
    teams->SetOptimalWeight(2);
    table->SetParams("Bat", 1, 1, 1, 1, 1.0f);
    EXPECT_EQ(teams->GetBudget(), 6);
}

TEST_F(AITeamManagerTest, GuardDuringLevelResetAndDeRegister) {
    TestEnemy* a = Enemy("A", "SwordMaster");
    g_resetting = true;
    TestEnemy* b = Enemy("B", "SwordMaster");
    EXPECT_FALSE(b->candidate);
    teams->RemoveCandidate(a);
    EXPECT_TRUE(a->candidate);
    teams->Update(STEP);
    EXPECT_FALSE(a->bIsAttacking);
    g_resetting = false;
    teams->DeRegisterEnemy("Nobody");
    teams->DeRegisterEnemy("A");
    EXPECT_FALSE(a->candidate);
    EXPECT_EQ(Order(), "");
}

// The enemies' answers may remove or requeue other candidates mid-walk.
TEST_F(AITeamManagerTest, WalksSurviveCandidatesLeavingDuringCalls) {
    TestEnemy* a = Enemy("A", "SwordMaster");
    TestEnemy* b = Enemy("B", "SwordMaster");
    TestEnemy* c = Enemy("C", "SwordMaster");
    (void)a;
    // C stands first; its answer drops B, which follows it.
    c->onCanAttack = [this] { teams->DeRegisterEnemy("B"); };
    c->canAttack = false;
    teams->Update(STEP);
    EXPECT_FALSE(b->candidate);
    EXPECT_TRUE(a->bIsAttacking);
    // A requeue of the next candidate during the call keeps the walk going.
    teams->Reset();
    a->bIsAttacking = false;
    c->onCanAttack = [this, a] { teams->RequeueCandidate(a); };
    teams->Update(STEP);
    EXPECT_TRUE(a->bIsAttacking);
}

// An attacker whose restart lets it go from the attackers itself is stopped
// without touching its old entry, and is counted out once.
TEST_F(AITeamManagerTest, StoppingAnAttackerThatLeavesDuringItsRestart) {
    TestEnemy* a = Enemy("A", "SwordMaster");
    teams->Update(STEP);
    ASSERT_TRUE(a->bIsAttacking);
    ASSERT_EQ(table->GetAttackerCountByName("SwordMaster"), 1);
    a->onRestart = [this, a] {
        a->onRestart = nullptr;
        teams->RemoveAttacker(a);
    };
    teams->StopAttackers();
    EXPECT_EQ(a->restarts, 1);
    EXPECT_FALSE(a->bIsAttacking);
    EXPECT_EQ(table->GetAttackerCountByName("SwordMaster"), 0);
    EXPECT_EQ(teams->GetAttackers().GetFirst(), nullptr);
}

TEST_F(AITeamManagerTest, ReleaseAttackerInAndOutOfAreas) {
    TestEnemy* a = Enemy("A", "SwordMaster");
    teams->Update(STEP);
    ASSERT_TRUE(a->bIsAttacking);
    // Outside any area, without an assigned one: only removed.
    a->areaState = cAIEnemy::AREA_IN;
    teams->ReleaseAttacker(a);
    EXPECT_FALSE(a->bIsAttacking);
    EXPECT_EQ(a->areaState, cAIEnemy::AREA_IN);

    // With an assigned area it stands outside of: back to the area; inside it: a new chase.
    InstallTriggerAreaClass();
    auto* zone = static_cast<cTriggerAreaEntity*>(world->CreateEntity("Zone", 5000, 0, 0, AreaTypeHash));
    ASSERT_TRUE(zone);
    ASSERT_TRUE(zone->SetBoxesString("5000,0,0#0,0,0#300,200,200"));
    a->area = zone;
    teams->AddAttacker(a);
    teams->ReleaseAttacker(a);
    EXPECT_EQ(a->areaState, cAIEnemy::AREA_RETURN);
    a->returnToAreaOnTimeout = false;
    a->areaState = cAIEnemy::AREA_IN;
    teams->ReleaseAttacker(a);
    EXPECT_EQ(a->areaState, cAIEnemy::AREA_IN);
    a->GetEntity()->SetPosition(V3D(5000, 0, 0));
    const int chases = a->chases;
    teams->ReleaseAttacker(a);
    EXPECT_EQ(a->chases, chases + 1);
}

} // namespace
