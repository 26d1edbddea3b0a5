// An enemy kind's attack choice written into its record and handed to its
// chase do-action, and the special attack that starts only on a change.
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"

namespace {

// Checks how an attack choice travels from the test's record into the running chase do-action of
// one ogre. The functions under test take the record by pointer, rewrite it and pass it to the
// state, so tests compare record with what Held reads back. StartChaseDoAction must come before a
// choice is expected to succeed, since without that state both functions return false.
class AIEnemyAttackChoiceTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* e = RegisterActClass("Ogre");
        e->DefAction = e->CreateAction("Relax");
        for (const char* a : {"Attack", "Smash", "Walk"})
            e->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Ogres");
        InstallEnemyStateRows();
        ogre = Walker("Ogre", "Ogre", 0, 0, 500);
        ogre->SetLife(100);
        ai = new cAIEnemy(ogre, nullptr, "Ogres");
        ogre->SetAIChar(ai);
        // The starting values, "Attack" with a 0 to 100 window and the action stopped, all differ
        // from the "Smash" choice, so every field it writes shows up as a change.
        record.Set(player, 0.0f, 100.0f, 0.0f, 100.0f, 1.0f, 3.0f, "Attack", true, 0.2f, 3, "", false, 0.0f, 0.0f);
    }
    void TearDown() override {
        // The state rows outlive a single test, so each is put back to an empty row.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        // An enabled enemy is a candidate: the managers go with the test.
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        EnemyArena::TearDown();
    }
    cAICharStChaseDoActEnemy* StartChaseDoAction() {
        auto* state = new cAICharStChaseDoActEnemy(ogre, ai, record);
        EXPECT_TRUE(ai->AddLastSubComp(state));
        return state;
    }
    // Fills a separate struct from the state, so a match with record proves that the values were
    // handed over.
    static stChaseDoActionParams Held(cAICharStChaseDoActEnemy* state) {
        stChaseDoActionParams p;
        state->GetParams(&p);
        return p;
    }

    cWalkCharEntity* ogre = nullptr;
    cAIEnemy* ai = nullptr;
    stChaseDoActionParams record;
};

TEST_F(AIEnemyAttackChoiceTest, WithoutAChaseDoActionNothingIsWritten) {
    const stChaseDoActionParams before = record;
    EXPECT_FALSE(WriteEnemyAttackChoice(ai, &record, {"Smash", 50.0f, 250.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(TryEnemySpecialAttack(ai, &record, {"Smash", 50.0f, 250.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(record == before);
    // A successful write clears this flag, so finding it still set confirms that the failed calls
    // stopped before touching the record.
    EXPECT_TRUE(record.bActionStopped);
}

TEST_F(AIEnemyAttackChoiceTest, TheChoiceFillsTheWindowsAndReachesTheState) {
    cAICharStChaseDoActEnemy* state = StartChaseDoAction();
    ASSERT_TRUE(WriteEnemyAttackChoice(ai, &record, {"Smash", 50.0f, 250.0f, 0.0f, 0.0f}));
    EXPECT_STREQ(record.sAction.c_str(), "Smash");
    EXPECT_FLOAT_EQ(record.fActMinDist, 50.0f);
    EXPECT_FLOAT_EQ(record.fActMaxDist, 250.0f);
    EXPECT_FLOAT_EQ(record.fMinDist, 50.0f) << "the chase keeps to the action window";
    EXPECT_FLOAT_EQ(record.fMaxDist, 250.0f);
    EXPECT_FLOAT_EQ(record.fActMaxVert, 0.0f);
    EXPECT_FALSE(record.bActionStopped);
    EXPECT_EQ(record.pTarget, player) << "the rest of the record is kept";
    EXPECT_TRUE(Held(state) == record);
}

TEST_F(AIEnemyAttackChoiceTest, TheSpecialAttackStartsOnlyWhenItChangesWhatRuns) {
    cAICharStChaseDoActEnemy* state = StartChaseDoAction();
    const sEnemyAttackChoice smash{"Smash", 50.0f, 250.0f, 0.0f, 0.0f};
    // The state was built from the record holding "Attack", so "Smash" is a change and starts.
    ASSERT_TRUE(TryEnemySpecialAttack(ai, &record, smash));
    EXPECT_STREQ(Held(state).sAction.c_str(), "Smash");
    EXPECT_TRUE(Held(state) == record);
    // Asked again with the same attack: the state already holds it.
    EXPECT_FALSE(TryEnemySpecialAttack(ai, &record, smash));
    // One number apart is a change.
    EXPECT_TRUE(TryEnemySpecialAttack(ai, &record, {"Smash", 50.0f, 250.0f, 0.0f, 10.0f}));
    // The choice's last number becomes fActMaxVert; raising it from 0 to 10 was enough to restart
    // the same named attack.
    EXPECT_FLOAT_EQ(Held(state).fActMaxVert, 10.0f);
}

} // namespace
