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
        SetCurrentPlayerEntity(nullptr);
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
        return f;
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
    SetCurrentPlayerEntity(other);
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

TEST_F(AIEnemyDLCTest, ChaseTargetThatIsThePlayerIsNeverInReach) {
    EXPECT_FALSE(a->IsChaseTargetInReach(nullptr));
    EXPECT_FALSE(a->ChaseDoActionTargetTest(nullptr));
    cAIEnemyDLC::GetCurrentPlayerEntity();
    SetCurrentPlayerEntity(nullptr);
    player->SetActive(true);
    // the base's answer for a chase state is exercised in the enemy tests; here only the refusals
    EXPECT_FALSE(a->FindJumpTarget(nullptr, 0.0f, 100.0f));
}

} // namespace
