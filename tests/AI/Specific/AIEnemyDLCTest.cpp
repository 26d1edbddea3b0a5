// The later-content enemy base: the current player, the count of free
// enemies and the fairy retargeting table.
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemyDLC.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "World/WorldServices.h"

#include <cstring>
#include <string>

namespace {

// A later-content kind for the tests (no real kind derives from the base yet).
class cTestDLCEnemy : public cAIEnemyDLC {
public:
    using cAIEnemyDLC::cAIEnemyDLC;
};

class AIEnemyDLCTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* e = RegisterActClass("Ghoul");
        e->DefAction = e->CreateAction("Relax");
        RegisterActClass("Fairy")->DefAction = RegisterActClass("Fairy")->CreateAction("Relax");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Ghouls");
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        a = Enemy("GhoulA", 0, 500);
        Steps(150);
    }
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        ReleaseAITeamList();
        EnemyArena::TearDown();
    }
    cTestDLCEnemy* Enemy(const char* name, float x, float z) {
        cWalkCharEntity* w = Walker(name, "Ghoul", x, 0, z);
        w->SetLife(100);
        auto* ai = new cTestDLCEnemy(w, nullptr, "Ghouls");
        w->SetAIChar(ai);
        ai->SetEnable(true);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", name);
        return ai;
    }
    cEntity* Fairy(const char* name) {
        cWalkCharEntity* f = Walker(name, "Fairy", 0, 0, 300);
        f->SetAIChar(new cAIEnemy(f, nullptr, "Ghouls"));
        f->SetGroupIndex(2); // as a fairy's own AI sets it
        return f;
    }
    // The chase sees its target near: straight at it, in direct mode.
    static void NearTarget(cAIComponent* state) {
        auto* chase = static_cast<cAICharStChase*>(state);
        V3D p;
        chase->GetTargetEntity()->GetPosition(&p);
        chase->SetDirectObjective(p, false);
        chase->Timer(cAICharStChase::T_ENTER_DIRECT).Trigger();
        chase->Timer(cAICharStChase::T_NEAR_REPLAN).SetCountdown(1.0f); // no graph to plan on
        chase->ChaseUpdate();
        ASSERT_TRUE(chase->IsDirectMode());
    }
    static std::string Target(const cAIEnemy* e) { return e->targetName.c_str() ? e->targetName.c_str() : ""; }
    cTestDLCEnemy* a = nullptr;
};

TEST_F(AIEnemyDLCTest, DescAndCurrentPlayer) {
    const char* desc = "AI ENEMY DLC";
    EXPECT_TRUE(a->IsThisYourDesc(&desc));
    desc = "ENEMY CHAR";
    EXPECT_TRUE(a->IsThisYourDesc(&desc));
    EXPECT_STREQ(a->GetDesc(), "AI ENEMY DLC");
    // "Kestrel" without a current player; the world's current player first.
    EXPECT_EQ(cAIEnemyDLC::GetCurrentPlayerEntity(), player);
    cWalkCharEntity* other = Walker("Gwen", "Kestrel", 100, 0, 0);
    GetWorld()->SetCurrentPlayer(other);
    EXPECT_EQ(cAIEnemyDLC::GetCurrentPlayerEntity(), other);
    EXPECT_EQ(a->RulesPlayer(), other);
}

TEST_F(AIEnemyDLCTest, CountFreeEnemiesFilters) {
    cTestDLCEnemy* b = Enemy("GhoulB", 100, 500);
    cTestDLCEnemy* c = Enemy("GhoulC", 200, 500);
    cTestDLCEnemy* d = Enemy("GhoulD", 300, 500);
    EXPECT_EQ(cAIEnemyDLC::CountFreeEnemies(), 4);
    b->targetName = "Fay";                                     // busy with a target
    c->SetEnable(false);                                       // AI off
    static_cast<cWalkCharEntity*>(d->GetEntity())->SetLife(0); // dead
    EXPECT_EQ(cAIEnemyDLC::CountFreeEnemies(), 1);
    c->SetEnable(true);
    c->GetEntity()->SetActive(false); // inactive
    EXPECT_EQ(cAIEnemyDLC::CountFreeEnemies(), 1);
}

TEST_F(AIEnemyDLCTest, FairyRetargetTable) {
    Fairy("Fay");
    Fairy("Fay2");
    // alone against the player: the fairy is ignored (n = 1)
    EXPECT_FALSE(a->SetAttackTargetByName("Fay", false));
    EXPECT_EQ(Target(a), "");
    // a second free enemy: it turns to the fairy
    cTestDLCEnemy* b = Enemy("GhoulB", 100, 500);
    EXPECT_TRUE(a->SetAttackTargetByName("Fay", false));
    EXPECT_EQ(Target(a), "Fay");
    // within 2 s nothing changes
    EXPECT_FALSE(a->SetAttackTargetByName("Fay2", false));
    // every enemy busy with a fairy (n = 0): the next fairy sends it back to the player
    b->targetName = "Fay2";
    Steps(150);
    EXPECT_TRUE(a->SetAttackTargetByName("Fay2", false));
    EXPECT_EQ(Target(a), "Kestrel");
    // the current player's own name clears the target
    Steps(150);
    EXPECT_TRUE(a->SetAttackTargetByName("Kestrel", false));
    EXPECT_EQ(Target(a), "");
    EXPECT_FALSE(a->SetAttackTargetByName("Nobody", false));
}

// The current player stepping between the enemy and its fairy: only once
// the chase do-action has run 2 s, and only when the player is both closer
// than the fairy and within 1.5 body radii, does the running do-action go on
// against the player (and the fairy target is dropped).
TEST_F(AIEnemyDLCTest, PlayerSteppingBetweenTakesOverTheChaseDoAction) {
    const float r = static_cast<cWalkCharEntity*>(a->GetEntity())->GetRadius();
    ASSERT_GT(r, 0.0f);
    struct Case {
        const char* what;
        int steps;       // frames the do-action runs before the player steps in
        float playerGap; // the body gap between the player and the enemy, in body radii
        float fairyGap;  // the body gap between the fairy and the enemy, in body radii
        bool candidate;
        bool gwenIsCurrent; // another character is the current player and steps in
        bool toPlayer;
    } cases[] = {
        {"steps between after 2 s", 150, 1.0f, 3.0f, true, false, true},
        {"the current player, not Kestrel", 150, 1.0f, 3.0f, true, true, true},
        {"steps between before 2 s", 90, 1.0f, 3.0f, true, false, false},
        {"beyond 1.5 radii", 150, 1.6f, 3.0f, true, false, false},
        {"farther than the fairy", 150, 1.2f, 1.0f, true, false, false},
        {"not an attack candidate", 150, 1.0f, 3.0f, false, false, false},
    };
    cWalkCharEntity* gwen = Walker("Gwen", "Kestrel");
    cWalkCharEntity* fay = static_cast<cWalkCharEntity*>(Fairy("Fay"));
    fay->SetLife(100);
    fay->GetAIChar()->SetEnable(false); // it stays where it is put
    V3D at;
    a->GetEntity()->GetPosition(&at);
    for (const Case& c : cases) {
        cAITeamManager* teams = cAITeamManager::GetInstance();
        if (c.candidate)
            teams->AddCandidate(a, false);
        GetWorld()->SetCurrentPlayer(c.gwenIsCurrent ? gwen : nullptr);
        cWalkCharEntity* stepper = c.gwenIsCurrent ? gwen : player;
        // out of the way while the do-action starts
        player->SetPosition(at + V3D(0, 0, -10.0f * r));
        gwen->SetPosition(at + V3D(0, 0, 10.0f * r));
        fay->SetPosition(at + V3D(0, 0, -(2.0f + c.fairyGap) * r));
        a->targetName = "Fay";
        ASSERT_TRUE(a->StartChaseDoAction()) << c.what;
        auto* state =
            dynamic_cast<cAICharStChaseDoActionEnt*>(a->FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15));
        ASSERT_NE(state, nullptr) << c.what;
        stChaseDoActionParams p;
        state->GetParams(&p);
        ASSERT_EQ(p.pTarget, fay) << c.what;
        Steps(c.steps);
        ASSERT_EQ(a->FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE), state) << c.what;
        // the scene of the next think, set exactly (the world moves bodies
        // between the AI's thinks); bodies of one radius each, so the centres
        // lie two radii beyond the gap
        a->GetEntity()->SetPosition(at);
        stepper->SetPosition(at + V3D(-(2.0f + c.playerGap) * r, 0, 0));
        fay->SetPosition(at + V3D(0, 0, -(2.0f + c.fairyGap) * r));
        a->OnChaseDoActionThink(state);
        state->GetParams(&p);
        EXPECT_EQ(p.pTarget, c.toPlayer ? static_cast<cEntity*>(stepper) : fay) << c.what;
        EXPECT_EQ(Target(a), c.toPlayer ? "" : "Fay") << c.what;
        if (c.candidate)
            teams->RemoveCandidate(a);
    }
}

// A chase already after the current player never counts as in reach, while
// the same chase after a fairy does once the player is between them.
TEST_F(AIEnemyDLCTest, ChaseTargetThatIsThePlayerIsNeverInReach) {
    EXPECT_FALSE(a->IsChaseTargetInReach(nullptr));
    EXPECT_FALSE(a->ChaseDoActionTargetTest(nullptr));
    EXPECT_FALSE(a->FindJumpTarget(nullptr, 0.0f, 100.0f));
    const float r = static_cast<cWalkCharEntity*>(a->GetEntity())->GetRadius();
    cWalkCharEntity* fay = static_cast<cWalkCharEntity*>(Fairy("Fay"));
    fay->SetLife(100);
    cWalkCharEntity* gwen = Walker("Gwen", "Kestrel");
    cAITeamManager::GetInstance()->AddCandidate(a, false);
    V3D at;
    a->GetEntity()->GetPosition(&at);
    struct Case {
        const char* what;
        cEntity* current; // null: "Kestrel"
        cEntity* target;
        bool inReach;
    } cases[] = {
        {"after Kestrel", nullptr, player, false},
        {"after the current player", gwen, gwen, false},
        {"after a fairy", nullptr, fay, true},
        {"after Kestrel while another is current", gwen, player, true},
    };
    for (const Case& c : cases) {
        GetWorld()->SetCurrentPlayer(c.current);
        cEntity* current = cAIEnemyDLC::GetCurrentPlayerEntity();
        stChaseParams params;
        params.pTarget = c.target;
        params.fMaxDist = 100000.0f;
        const char* desc = "CHASE ENEMY STATE CHAR";
        cAIComponent* chase = a->CreateState(&desc, &params, a);
        ASSERT_NE(chase, nullptr) << c.what;
        ASSERT_TRUE(a->GetStateController()->ChangeState(chase)) << c.what;
        Steps(150);
        ASSERT_EQ(a->FindSubComponent("CHASE CHAR STATE", false, AI_STATUS_ACTIVE), chase) << c.what;
        // the current player right beside the enemy, its chase target farther off
        a->GetEntity()->SetPosition(at);
        current->SetPosition(at + V3D(0, 0, -r));
        if (c.target != current)
            c.target->SetPosition(at + V3D(0, 0, -4.0f * r));
        NearTarget(chase);
        EXPECT_EQ(a->IsChaseTargetInReach(chase), c.inReach) << c.what;
    }
}

} // namespace
