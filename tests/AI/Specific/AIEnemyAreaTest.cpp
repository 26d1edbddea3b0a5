// The enemy's area state machine, its 0.1 s tick, the special branch of
// Think, and the jump to the player: the once-a-second try, the landing and
// the abandoned jump.
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIState.h"
#include "EnemyFixture.h"
#include "World/BezierModifier.h"

namespace {

class JumpingEnemy : public cAIEnemy {
public:
    using cAIEnemy::cAIEnemy;
    bool FindJumpTarget(V3D* point, float minDistance, float maxDistance) override {
        ++searches;
        lastMin = minDistance;
        lastMax = maxDistance;
        *point = V3D(0, 0, 100);
        return found;
    }
    int searches = 0;
    float lastMin = 0, lastMax = 0;
    bool found = true;
};

class AIEnemyAreaTest : public EnemyFixture {
protected:
    void Tick() { ai->UpdateArea(0.1f); }
    const char* Running() {
        cAIStateController* states = ai->GetStateController();
        cAIComponent* s = states ? states->GetState() : nullptr;
        return s ? s->GetDesc() : "";
    }
};

TEST_F(AIEnemyAreaTest, Transitions) {
    // No area holds the enemy: the player is always in its area.
    ai->SetEnable(true);
    EXPECT_EQ(ai->area, nullptr);
    Tick();
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_IN);
    player->SetPosition(V3D(5000, 0, 5000));
    Tick();
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_IN);

    // An area that forbids attacks outside: the attacking enemy waits facing the player.
    cTriggerAreaEntity* own = Zone("Own", 0, 500, 300);
    own->enemyOutsideTimeout = 0.0f;
    ai->area = own;
    ai->attackMode = true;
    ai->SetAreaState(cAIEnemy::AREA_NOT_IN);
    ai->EnsureStateController();
    Tick();
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_NOT_IN);
    EXPECT_STREQ(Running(), "ORIENT WAIT ENEMY CHAR STATE");
    EXPECT_FALSE(ai->bIsAttacking);
    // Allowed outside with the target in view: attacking outside.
    own->enemyOutsideTimeout = 1.0f;
    ai->SetAreaState(cAIEnemy::AREA_NOT_IN);
    player->SetPosition(V3D(0, 0, -200));
    Tick();
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_ATTACK_OUT);
    // The player in a third area, the enemy outside its own: the outside timer does not run.
    Zone("Third", 0, -1000, 200);
    player->SetPosition(V3D(0, 0, -1000));
    ogre->SetPosition(V3D(0, 0, -500));
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_ATTACK_OUT);
    EXPECT_FLOAT_EQ(ai->outsideTimer, 0.0f);
    // Attack mode over: the return.
    ai->attackMode = false;
    Tick();
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_RETURN);
    EXPECT_STREQ(Running(), "GO TO ORIENT CHAR STATE");
    // The return going wrong: the enemy fights outside without a time limit from then on.
    cAIComponent* goTo = ai->GetStateController()->GetState();
    EXPECT_TRUE(ai->OnChildEvent(EVENT_FAILED, goTo));
    EXPECT_EQ(ai->areaState, cAIEnemy::AREA_ATTACK_OUT);
    EXPECT_FALSE(ai->returnToAreaOnTimeout);
}

TEST_F(AIEnemyAreaTest, TickRunsEveryTenthOfASecondOfAccumulatedTime) {
    ai->SetEnable(true);
    Tick();
    ASSERT_EQ(ai->areaState, cAIEnemy::AREA_IN);
    ai->areaTickClock = 0.0f;
    ai->timeInAreaState = 0.0f;
    ai->UpdateArea(0.05f);
    EXPECT_FLOAT_EQ(ai->timeInAreaState, 0.0f);
    ai->UpdateArea(0.06f);
    EXPECT_NEAR(ai->timeInAreaState, 0.11f, 1e-5f);
    EXPECT_FLOAT_EQ(ai->areaTickClock, 0.0f);
    // A dead enemy runs no area update.
    ogre->SetLife(0);
    ai->UpdateArea(0.2f);
    EXPECT_NEAR(ai->timeInAreaState, 0.11f, 1e-5f);
}

TEST_F(AIEnemyAreaTest, SpecialBranchEndsByTimeOnlyWhileAlive) {
    ai->SetEnable(true);
    ai->StartSpecialStateFor(0.5f, 1);
    ASSERT_TRUE(ai->bIsCrazy);
    Set("Relax");
    EXPECT_TRUE(ai->Think(0.1f));
    EXPECT_EQ(Action(), "Crazy") << "the loop action restarts from Relax";
    EXPECT_TRUE(ai->Think(0.5f));
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(Action(), "CrazyEnd");
}

TEST_F(AIEnemyAreaTest, JumpTriesOncePerSecondLandsAndIsAbandonedWhenBlocked) {
    auto* jumper = new JumpingEnemy(ogre, nullptr, "Ogres");
    ogre->SetAIChar(jumper);
    jumper->jumpAction = "Jump";
    jumper->found = false;
    EXPECT_FALSE(jumper->TryJumpToPlayer(50, 600));
    jumper->found = true;
    EXPECT_FALSE(jumper->TryJumpToPlayer(50, 600)) << "a second try within a second does nothing";
    EXPECT_EQ(jumper->searches, 1);
    Steps(61);
    ASSERT_TRUE(jumper->TryJumpToPlayer(50, 600));
    EXPECT_EQ(jumper->searches, 2);
    EXPECT_FLOAT_EQ(jumper->lastMax, 600.0f);
    EXPECT_FALSE(jumper->IsEnabled());
    EXPECT_TRUE(ogre->IgnoresCollision());
    EXPECT_EQ(Action(), "Jump");
    ASSERT_NE(jumper->GetJumpModifier(), nullptr);
    Steps(60);
    EXPECT_EQ(jumper->GetJumpModifier(), nullptr) << "landed";
    EXPECT_TRUE(jumper->IsEnabled());
    EXPECT_FALSE(ogre->IgnoresCollision());
    V3D at;
    ogre->GetPosition(&at);
    EXPECT_NEAR(at.z, 100.0f, 1.0f);

    // Both curves blocked: nothing changes.
    SetAIGraphVisibilityHook([](const V3D&, const V3D&, const AIObstacleFilter&) { return false; });
    Steps(61);
    lines.clear();
    EXPECT_FALSE(jumper->TryJumpToPlayer(50, 600));
    SetAIGraphVisibilityHook(nullptr);
    EXPECT_EQ(Count("Could not jump to player due to collision"), 1);
    EXPECT_TRUE(jumper->IsEnabled());
    EXPECT_FALSE(ogre->IgnoresCollision());
    EXPECT_EQ(jumper->GetJumpModifier(), nullptr);
}

TEST_F(AIEnemyAreaTest, AIDestroyedInFlightLeavesNoCallAndGivesCollisionBack) {
    auto* jumper = new JumpingEnemy(ogre, nullptr, "Ogres");
    ogre->SetAIChar(jumper);
    ASSERT_TRUE(jumper->TryJumpToPlayer(50, 600));
    ASSERT_TRUE(ogre->IgnoresCollision());
    // A new AI replaces (and deletes) the jumping one before it lands.
    ogre->SetAIChar(new cAIEnemy(ogre, nullptr, "Ogres"));
    EXPECT_FALSE(ogre->IgnoresCollision());
    // The modifier runs out with no call into the deleted AI (the sanitizer build catches one).
    Steps(90);
    EXPECT_EQ(GetBezierModifierManager()->GetCount(), 0);
}

} // namespace
