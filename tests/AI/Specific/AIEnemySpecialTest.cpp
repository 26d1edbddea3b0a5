// The enemy's special states (timed blindness, restart, "light" hits, the
// lengthened crazy-by-player state, kind priorities), the fairies let go on
// deletion and the player's climb onto the enemy.
#include "AI/Specific/AIFairy.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "EnemyFixture.h"
#include "Global/Script/BaseScriptAccess.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "FileSys/AbstractFile/AbstractFile.h"

namespace {

std::vector<std::string>& MountCalls() {
    static std::vector<std::string> names;
    return names;
}
void MountStub(cAbstractFile* args) {
    char name[128];
    if (args && args->ReadString(name, sizeof(name)) >= 0)
        MountCalls().push_back(name);
}

class AIEnemySpecialTest : public EnemyFixture {};

TEST_F(AIEnemySpecialTest, TimedBlindnessRandomAdditionAndRestart) {
    ai->SetEnable(true);
    ai->StartSpecialStateFor(3.0f, 2);
    ASSERT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(ai->iCrazyState, 2);
    EXPECT_FLOAT_EQ(ai->fMaxTimeCrazy, 3.0f) << "exactly its time";
    EXPECT_EQ(Action(), "BlindInit");
    EXPECT_FALSE(ai->canJoinAttacks);
    // It lasts exactly three seconds of thinking.
    for (int i = 0; i < 29; ++i)
        ai->Think(0.1f);
    EXPECT_TRUE(ai->bIsCrazy);
    ai->Think(0.11f);
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(Action(), "BlindEnd");
    EXPECT_EQ(ai->iCrazyState, -1);
    // SetSpecialState alone adds 0.5 to 1.5 s to the previous duration.
    ai->fMaxTimeCrazy = 3.0f;
    ai->SetSpecialState(true, 2);
    EXPECT_GE(ai->fMaxTimeCrazy, 3.5f);
    EXPECT_LE(ai->fMaxTimeCrazy, 4.5f);
    // The same kind again only restarts its time.
    const float duration = ai->fMaxTimeCrazy;
    ai->specialElapsed = 1.0f;
    ai->SetSpecialState(true, 2);
    EXPECT_FLOAT_EQ(ai->specialElapsed, 0.0f);
    EXPECT_FLOAT_EQ(ai->fMaxTimeCrazy, duration);
}

TEST_F(AIEnemySpecialTest, LightHitsKeepBlindnessOthersEndIt) {
    ai->SetSpecialState(true, 2);
    ASSERT_EQ(ai->iCrazyState, 2);
    ogre->GetHitRecord().Type = "light";
    ai->CancelBlindnessOnHit();
    EXPECT_EQ(ai->iCrazyState, 2);
    ogre->GetHitRecord().Type = "WhipGauntlet";
    ai->bIncomingBlindess = true;
    ai->CancelBlindnessOnHit();
    EXPECT_EQ(ai->iCrazyState, -1);
    EXPECT_FALSE(ai->bIncomingBlindess);
}

TEST_F(AIEnemySpecialTest, CrazyByPlayerIsLengthenedAndKindsHavePriorities) {
    ai->SetSpecialState(true, 0);
    ASSERT_EQ(ai->iCrazyState, 0);
    EXPECT_EQ(Action(), "Crazy");
    ogre->SetInvulnerable(true);
    ai->specialElapsed = 3.0f;
    EXPECT_FALSE(ai->CanGoCrazy(2));
    EXPECT_FLOAT_EQ(ai->specialElapsed, 1.0f);
    EXPECT_FALSE(ai->CanGoCrazy(5));
    EXPECT_FLOAT_EQ(ai->specialElapsed, 0.0f) << "never below 0";
    EXPECT_EQ(Count("se va a alargar su tiempo de crazy"), 2);
    ogre->SetInvulnerable(false);
    // Kind 1 is refused over any running state; kind 3 only over a blindness.
    struct Case {
        int running, kind;
        bool accepted;
    } cases[] = {{0, 1, false}, {2, 1, false}, {0, 3, false}, {4, 3, false}, {2, 3, true}, {-1, 1, true}};
    for (const Case& c : cases) {
        ai->iCrazyState = c.running;
        ai->bIsCrazy = c.running != -1;
        EXPECT_EQ(ai->CanGoCrazy(c.kind), c.accepted) << c.running << " " << c.kind;
    }
    // The player rides someone: only the spider web is accepted.
    ai->iCrazyState = -1;
    cAIStatisticsManager::GetInstance()->SetMountedEntity(player);
    EXPECT_FALSE(ai->CanGoCrazy(0));
    EXPECT_TRUE(ai->CanGoCrazy(3));
    cAIStatisticsManager::GetInstance()->SetMountedEntity(nullptr);
    // The dead cannot start one, except kinds 2 and 5.
    ogre->SetLife(0);
    EXPECT_FALSE(ai->CanGoCrazy(0));
    EXPECT_TRUE(ai->CanGoCrazy(5));
}

// An appearance animation, the running action whose script table says
// "IsAditional", keeps the enemy from any crazy state; the flag cleared, it
// goes crazy again.
TEST_F(AIEnemySpecialTest, AnAdditionalActionStopsACrazyState) {
    LuaStart();
    Set("Walk");
    cBaseScriptType* action = ai->RunningAction();
    ASSERT_NE(action, nullptr);
    bool flag = true;
    ASSERT_TRUE(ScriptAccessBool(action, "uDataIsAditional", &flag, true));
    EXPECT_FALSE(ai->CanGoCrazy(0));
    EXPECT_FALSE(ai->CanGoCrazy(3));
    EXPECT_EQ(Count("animacion de aparicion (marcada como adicional)"), 2);
    ai->SetSpecialState(true, 0);
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(Action(), "Walk");
    flag = false;
    ASSERT_TRUE(ScriptAccessBool(action, "uDataIsAditional", &flag, true));
    ai->SetSpecialState(true, 0);
    EXPECT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(Action(), "Crazy");
    LuaClose();
}

TEST_F(AIEnemySpecialTest, FairiesLetGoOnDeletion) {
    cWalkCharEntity* f1 = Walker("Fairy1", "Ogre", 0, 100, 0);
    auto* fairy = new cAIFairy(f1, nullptr, "Fairies");
    f1->SetAIChar(fairy);
    fairy->targetName = "Ogre";
    ai->AddFairy(fairy);
    ai->AddFairy(fairy);
    EXPECT_EQ(ai->fairies.size(), 1u);
    ai->SetSpecialState(true, 1);
    ASSERT_TRUE(ai->bIsCrazy);
    ai->OnEntityDeleted();
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_TRUE(ai->fairies.empty());
    EXPECT_STREQ(fairy->targetName.c_str(), "");
    // Fairies left: no relax; none left: relax and back among the candidates.
    ai->AddFairy(fairy);
    Set("Walk");
    ai->RelaxOrCrazy(0);
    EXPECT_EQ(Action(), "Walk");
    ai->RemoveFairy(fairy);
    ai->RelaxOrCrazy(0);
    EXPECT_EQ(Action(), "Relax");
    EXPECT_TRUE(ai->canJoinAttacks);
}

TEST_F(AIEnemySpecialTest, MountRestoresLifeAndCallsBack) {
    static NativeScriptFuncEntry entry;
    if (!FindNativeScriptFunc("TestMounted"))
        RegisterNativeScriptFunc(&entry, "TestMounted", &MountStub);
    MountCalls().clear();
    Param("OnMountLifeRestorePerc", 25.0f);
    ogre->SetInvulnerable(true);
    ogre->SetLife(100);
    ai->mountCallback = "!TestMounted";
    ai->OnMount();
    EXPECT_EQ(ogre->GetLife(), 150) << "a quarter of the class's 200";
    EXPECT_TRUE(ogre->IsInvulnerable()) << "the flag is restored";
    EXPECT_EQ(cAIStatisticsManager::GetInstance()->GetMountedEntity(), ogre);
    ASSERT_EQ(MountCalls().size(), 1u);
    EXPECT_EQ(MountCalls()[0], "Ogre");
    cAIStatisticsManager::GetInstance()->SetMountedEntity(nullptr);
}

} // namespace
