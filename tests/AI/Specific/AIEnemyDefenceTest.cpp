// The enemy's defence: the "PreHit" native reaching the reaction and its
// schedule, the block-or-dodge rules, the block resolution's three ends, the
// refusal of blocks too close together, hit reactions, death and the
// reaction to a blocked attack with the blinding call.
#include "EnemyFixture.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "FileSys/AbstractFile/AbstractFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The HUD declares it; a test executable without the HUD declares its own.
void SetLightPowerUse(int value) {
    if (!FindGvar("ScorerLightPowerUse"))
        static cIGvar own("ScorerLightPowerUse", 0, 0, "Number indicating the Light boxes in use");
    auto* v = dynamic_cast<cIGvar*>(FindGvar("ScorerLightPowerUse"));
    ASSERT_NE(v, nullptr);
    v->SetValue(value);
}

std::vector<std::string>& Blinded() {
    static std::vector<std::string> names;
    return names;
}
void BlindStub(cAbstractFile* args) {
    char name[128];
    if (args && args->ReadString(name, sizeof(name)) >= 0)
        Blinded().push_back(name);
}
void UsableStub(cAbstractFile* args) {
    char name[64];
    if (args && args->ReadString(name, sizeof(name)) >= 0 && std::string(name) == "LightFlash")
        SetNativeScriptResult(1);
}

class AIEnemyDefenceTest : public EnemyFixture {
protected:
    // The game's "PreHit" native, as an attack action's slot callback raises it.
    void RaisePreHit(float time, int dodge) {
        cPy_Function fn;
        ASSERT_TRUE(fn.SetFunc("!PreHit"));
        fn.PushString("Kestrel");
        fn.PushString("Ogre");
        for (float f : {time, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            fn.PushFloat(f);
        fn.PushString("");
        for (int i = 0; i < 5; ++i)
            fn.PushInt(i < 4 ? dodge : 7);
        fn.Call(true);
    }
};

TEST_F(AIEnemyDefenceTest, PreHitShorterThanTheLeadIsScheduledAndRunsOnTheNextUpdate) {
    RaisePreHit(0.25f, 1);
    ASSERT_TRUE(ai->reactionPending) << "the native reached the enemy's reaction";
    EXPECT_STREQ(ai->reactionAttacker, "Kestrel");
    EXPECT_EQ(ai->reactionExtra, 7);
    EXPECT_NEAR(ai->reactionDueTime, GetWorldTime() - 0.05f, 1e-4f);
    EXPECT_EQ(Action(), "Relax");
    ai->UpdatePendingReaction();
    EXPECT_FALSE(ai->reactionPending);
    EXPECT_EQ(Action(), "BlockInit") << "no dodge actions: the enemy blocks";
    EXPECT_EQ(Count("Trying to block"), 1);
    // A reaction to an attacker that is gone ends silently.
    ai->ScheduleReaction("Nobody", 0.0f, V3D(), 1, 0);
    Set("Relax");
    ai->UpdatePendingReaction();
    EXPECT_EQ(Action(), "Relax");
}

TEST_F(AIEnemyDefenceTest, BlockOrDodgeRules) {
    cActClass* cls = RegisterActClass("Ogre");
    cls->CreateAction("DodgeLeft");
    Param("BlockAgainstDodgeProb", 0.0f); // never block by chance
    struct Case {
        int unblockable, dodge;
        const char* expect;
    } cases[] = {{1, 0, "BlockInit"}, {1, 1, "Relax"}, {0, 1, "Relax"}, {0, 0, "BlockInit"}};
    for (const Case& c : cases) {
        Set("Relax");
        ai->lastBlockChange = -100.0f;
        ogre->GetHitRecord().Unblockable = c.unblockable;
        lines.clear();
        ai->ReactToPreHit("Kestrel", 0.0f, V3D(), c.dodge, 0);
        EXPECT_EQ(Action(), c.expect) << c.unblockable << " " << c.dodge;
        EXPECT_EQ(Count("Trying to dodge"), std::string(c.expect) == "Relax" ? 1 : 0);
    }
    // "Bad Luck": the reaction probability refuses.
    Param("ReactionAgainstHitProb", -1.0f);
    Set("Relax");
    lines.clear();
    ai->ReactToPreHit("Kestrel", 0.0f, V3D(), 0, 0);
    EXPECT_EQ(Count("Bad Luck!!"), 1);
}

TEST_F(AIEnemyDefenceTest, BlockResolutionEnds) {
    Param("MaxTimeWithoutHit", 1.0f);
    Param("MaxTimeBlocking", 2.0f);
    // Never hit: "BlockEnd" after the time without hit.
    ASSERT_TRUE(ai->StartBlock(0, 0.0f));
    ASSERT_NE(ai->blockResolution, nullptr);
    EXPECT_FLOAT_EQ(ai->maxTimeWithoutHit, 1.0f);
    Steps(50);
    EXPECT_EQ(Action(), "BlockInit");
    Steps(40);
    EXPECT_EQ(Action(), "BlockEnd");
    EXPECT_EQ(ai->blockResolution, nullptr);
    EXPECT_EQ(Count("'MaxTimeWithoutHit' has expired"), 1);
    // Kept being hit, the player in front within reach: a block attack.
    Set("Relax");
    ai->lastBlockChange = -100.0f;
    ASSERT_TRUE(ai->StartBlock(0, 0.0f));
    for (int i = 0; i < 10 && Action() != "BlockAttack"; ++i) {
        ai->OnHitted("Whip", 1.0f);
        Steps(30);
    }
    EXPECT_EQ(Action(), "BlockAttack");
    EXPECT_EQ(Count("BlockSlot exited with 'BlockAttack'"), 1);
    // The player behind: no block attack; the base dodge does nothing, so "BlockEnd".
    Set("Relax");
    ai->lastBlockChange = -100.0f;
    player->SetPosition(V3D(0, 0, 1000));
    ASSERT_TRUE(ai->StartBlock(0, 0.0f));
    for (int i = 0; i < 10 && Action() == "BlockInit"; ++i) {
        ai->OnHitted("Whip", 1.0f);
        Steps(30);
    }
    EXPECT_EQ(Action(), "BlockEnd");
    EXPECT_EQ(Count("Launching Dodge"), 1);
    // Another action ends the resolution.
    Set("Relax");
    ai->lastBlockChange = -100.0f;
    ASSERT_TRUE(ai->StartBlock(0, 0.0f));
    Set("Walk");
    Steps(20);
    EXPECT_EQ(ai->blockResolution, nullptr);
    EXPECT_EQ(Count("action is different from block: 'Walk'"), 1);
}

TEST_F(AIEnemyDefenceTest, BlocksTooCloseTogetherAreRefused) {
    Param("MinTimeBetweenBlock", 5.0f);
    ai->lastBlockChange = GetWorldTime() - 1.0f;
    EXPECT_FALSE(ai->StartBlock(0, 0.0f));
    EXPECT_EQ(Action(), "Relax");
    EXPECT_EQ(Count("Can\xB4t block so frequently"), 1);
    ai->lastBlockChange = GetWorldTime() - 6.0f;
    EXPECT_TRUE(ai->StartBlock(0, 0.0f));
    EXPECT_EQ(Action(), "BlockInit");
}

TEST_F(AIEnemyDefenceTest, HitReactions) {
    struct Case {
        const char* anim;
        int direction, strength;
        const char* expect;
    } cases[] = {{"HitHard", 2, 1, "HitHardLeft"}, {"", 0, 1, "HitSoftFront"}, {"", 0, 5, "HitUp"},
                 {"", 0, -1, "Walk"},              {"HitFall", 0, 1, "HitFall"}, {"Unknown", 0, 1, "HitSoftFront"}};
    for (const Case& c : cases) {
        Set("Walk");
        ogre->GetHitRecord().ReactionAnim = c.anim;
        ai->PlayHitReaction(c.direction, c.strength);
        EXPECT_EQ(Action(), c.expect) << c.anim << " " << c.direction << " " << c.strength;
    }
}

TEST_F(AIEnemyDefenceTest, DeathFacesTheKillerUnlessTheActionIgnoresIt) {
    Walker("Killer", "Kestrel", 500, 0, 500);
    ai->Die("Killer", "HitDeath");
    EXPECT_EQ(Action(), "HitDeath");
    EXPECT_NEAR(ogre->GetAngles().y, -1.57f, 1e-4f);
    EXPECT_FALSE(ai->canJoinAttacks);
    // An action that keeps playing on death.
    RegisterActClass("Ogre")->FindAction("Walk")->IgnoreDeathAnim = 1;
    Set("Walk");
    ogre->SetAngles(V3D());
    ai->Die("Killer", "HitDeath");
    EXPECT_EQ(Action(), "Walk");
    EXPECT_FLOAT_EQ(ogre->GetAngles().y, 0.0f);
    // No killer of that name: no death animation.
    Set("Relax");
    ai->Die("Nobody", "HitDeath");
    EXPECT_EQ(Action(), "Relax");
}

TEST_F(AIEnemyDefenceTest, BlockedAttackSynchronisedBlindsAroundThePlayer) {
    cWalkCharEntity* far = Walker("Far", "Ogre", 0, 0, 2000);
    // Walking characters carry the 0x10 bit of the mask.
    ASSERT_NE(ogre->GetCollisionMask() & 0x10u, 0u);
    ASSERT_NE(far->GetCollisionMask() & 0x10u, 0u);
    Steps(1); // the world's cells take them in
    static NativeScriptFuncEntry blind, usable;
    if (!FindNativeScriptFunc("TestBlindByBlock"))
        RegisterNativeScriptFunc(&blind, "TestBlindByBlock", &BlindStub);
    if (!FindNativeScriptFunc("TestIsUsable"))
        RegisterNativeScriptFunc(&usable, "TestIsUsable", &UsableStub);
    ASSERT_TRUE(cAIEnemy::BlindEntityByBlockFunc()->SetFunc("!TestBlindByBlock"));
    cSGvar* usableName = dynamic_cast<cSGvar*>(FindGvar("IsActionCurrentlyUsabe"));
    ASSERT_NE(usableName, nullptr);
    usableName->SetValue("!TestIsUsable");
    Blinded().clear();

    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->blockTime = 0.1f;
    stats->rapidBlock = false;
    SetLightPowerUse(1);
    EXPECT_EQ(ai->AttackFailReaction(), 2);
    EXPECT_EQ(Action(), "AttackFail");
    const auto blinded = [](const char* name) {
        return std::find(Blinded().begin(), Blinded().end(), name) != Blinded().end();
    };
    EXPECT_TRUE(blinded("Ogre")) << "500 from the player";
    EXPECT_FALSE(blinded("Far")) << "beyond the blind distance";
    // Without the light power in use nobody is blinded.
    SetLightPowerUse(0);
    Blinded().clear();
    Set("Relax");
    EXPECT_EQ(ai->AttackFailReaction(), 2);
    EXPECT_TRUE(Blinded().empty());
    // A late block.
    stats->blockTime = 0.5f;
    EXPECT_EQ(ai->AttackFailReaction(), 1);
    EXPECT_EQ(Action(), "AttackFailSoft");

    usableName->SetValue("TravelBook.PyIsActionCurrentlyUsabe");
    cAIEnemy::BlindEntityByBlockFunc()->SetFunc("WeaponsAttacks.BlindEntityByBlock");
}

} // namespace
