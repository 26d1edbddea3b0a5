// The lycan dark lord in human form: its charge (never while blocking, its
// protection only while "Charge" plays), the charged attacks and their end,
// the sideways dashes, the far attack against a long block, the crystal's
// hard reaction and the taunt on waking. "AIEnemy" and "Darklord1" hooks
// are Lua functions that log their calls.
#include "AI/Specific/AIDarklord1.h"
#include "AI/Specific/AIFactory.h"
#include "BossGvars.h"
#include "PackArena.h"

#include <string>

namespace {

class AIDarklord1Test : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        Lua("Darklord1 = { EndChargeFX = function(n) calls = calls .. 'EndChargeFX(' .. n .. ');' end }\n"
            "AIEnemy = { Say = function(t) calls = calls .. 'Say(' .. t .. ');' end }\n");
        Class("Darklord1", {"Charge", "Attack", "Attack1", "Attack2", "Attackb", "Attack1b", "Attack2b", "AttackAir",
                            "DashFront", "DashFront2", "DashLeft", "DashRight", "Block", "HitHardFront"});
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Darklord1");
        for (auto [name, value] : std::initializer_list<std::pair<const char*, float>>{
                 {"MinTimeBetweenCharges", 0.5f}, {"MinTimeBetweenDashes", 0.5f}, {"MaxTimeCharged", 3.0f}})
            Param("Darklord1", name, value);
        lord = Enemy<cAIDarklord1>("Lord", "Darklord1", 0, 300);
        w = static_cast<cWalkCharEntity*>(lord->GetEntity());
        // Past the first charge wait.
        Steps(int(1.0f / STEP));
    }
    void Set(const char* action) { w->GetActCtrl()->PlayAction(action, true, 0.0f); }
    cAIDarklord1* lord = nullptr;
    cWalkCharEntity* w = nullptr;
};

TEST_F(AIDarklord1Test, DescriptionAndFactory) {
    const char* desc = "DARKLORD1 CHAR";
    EXPECT_TRUE(lord->IsThisYourDesc(&desc));
    EXPECT_STREQ(lord->extraAttackAction.c_str(), "AttackAir");
    sCreateAIRequest r;
    r.behaviour = "Darklord1";
    cWalkCharEntity* other = Walker("Lord9", "Darklord1", 600, 0, 600);
    EXPECT_EQ(CreateAIFor(other, r), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIDarklord1*>(other->GetAIChar()), nullptr);
}

// While blocking no charge starts, yet the chase is installed; otherwise the
// charge plays protected, and the first think in another action (here a hit
// cutting it short) drops the protection.
TEST_F(AIDarklord1Test, ChargeNeverWhileBlockingAndProtectedOnlyWhileItPlays) {
    Set("Block");
    ASSERT_TRUE(lord->StartChase());
    EXPECT_TRUE(Runs(lord, "CHASE DARKLORD1 STATE CHAR"));
    EXPECT_EQ(Action(lord), "Block");
    EXPECT_FALSE(w->IsInvulnerable());
    Set("Relax");
    ASSERT_TRUE(lord->StartChase());
    EXPECT_EQ(Action(lord), "Charge");
    EXPECT_TRUE(w->IsInvulnerable());
    lord->Think(STEP);
    EXPECT_TRUE(w->IsInvulnerable()) << "still charging";
    Set("HitHardFront");
    lord->Think(STEP);
    EXPECT_FALSE(w->IsInvulnerable());
}

// After "OnAfterCharge" the close attacks are the charged ones; after
// "MaxTimeCharged" one completed attack ends the charged state (with its
// effect hook) and the plain attacks return.
TEST_F(AIDarklord1Test, ChargedAttacksUntilTheTimeRunsOut) {
    Engaging(lord);
    cAICharStChaseDoActionEnt* s = Turn(lord);
    ASSERT_NE(s, nullptr);
    w->SetInvulnerable(true);
    EXPECT_EQ(Call(lord, "OnAfterCharge"), 0);
    EXPECT_FALSE(w->IsInvulnerable());
    // It asked for an attack: a new attack turn.
    s = EnemyChaseDoAction(lord);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i) {
        lord->ChooseAttack();
        const std::string a = Record(s).sAction.c_str();
        EXPECT_TRUE(a == "Attack1b" || a == "Attack2b") << a;
    }
    lord->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Attackb");
    lord->OnAttackDone();
    EXPECT_TRUE(lord->charged) << "before the charged time runs out";
    Steps(int(3.5f / STEP));
    Calls();
    lord->OnAttackDone();
    EXPECT_FALSE(lord->charged);
    EXPECT_EQ(Calls(), "EndChargeFX(Lord);");
    s = Turn(lord);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i) {
        lord->ChooseAttack();
        const std::string a = Record(s).sAction.c_str();
        EXPECT_TRUE(a == "Attack1" || a == "Attack2") << a;
    }
}

// Defend does nothing while a sideways dash runs; against a player blocking
// for 2.5 s the choice always falls to the far attack.
TEST_F(AIDarklord1Test, NoDefenceInADashAndTheFarAttackAgainstALongBlock) {
    Set("DashLeft");
    for (int sector = 0; sector < 4; ++sector) {
        EXPECT_FALSE(lord->Dodge(sector, 0.0f, 1));
        EXPECT_EQ(Action(lord), "DashLeft");
    }
    Set("Relax");
    Engaging(lord);
    cAICharStChaseDoActionEnt* s = Turn(lord);
    ASSERT_NE(s, nullptr);
    cAIStatisticsManager::GetInstance()->blockTime = 2.5f;
    for (int i = 0; i < 8; ++i) {
        lord->GetDoActionParams()->action = " ";
        lord->EvaluateAttackChoice();
        ASSERT_TRUE(lord->decisionPending);
        EXPECT_FALSE(lord->playerNotCovering);
    }
    lord->ChooseNextAction();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Attack");
}

// A crystal hit always gives the hard reaction.
TEST_F(AIDarklord1Test, CrystalHitGivesTheHardReaction) {
    w->GetHitRecord().Type = "Crystal";
    w->GetHitRecord().Reaction = 1;
    for (int i = 0; i < 3; ++i) {
        Set("Relax");
        lord->OnDamage(5, "Kestrel");
        EXPECT_EQ(Action(lord), "HitHardFront");
    }
}

// Waking, it taunts and names itself on the boss bar.
TEST_F(AIDarklord1Test, TauntsWhenItWakes) {
    Calls();
    BossNameShown();
    lord->SetEnable(true);
    ASSERT_TRUE(lord->OnActivate());
    EXPECT_NE(Calls().find("Say(Lycan_Dark_Lord_Human_Taunt_0);"), std::string::npos);
    EXPECT_EQ(BossNameShown(), "Lord");
}

} // namespace
